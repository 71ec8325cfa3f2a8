/* A test LV2 plug-in that crashes the process that loads it: its instantiate
   call writes through a null pointer. Only plug-in scans in a child process
   survive it. The descriptor is declared here so no LV2 headers are needed. */
#include <stddef.h>
#include <stdint.h>

typedef struct
{
    const char* URI;
    void* (*instantiate)(const void* descriptor, double rate, const char* bundle, const void* const* features);
    void (*connect_port)(void* instance, uint32_t port, void* data);
    void (*activate)(void* instance);
    void (*run)(void* instance, uint32_t frames);
    void (*deactivate)(void* instance);
    void (*cleanup)(void* instance);
    const void* (*extension_data)(const char* uri);
} Descriptor;

static void* instantiate(const void* descriptor, double rate, const char* bundle, const void* const* features)
{
    (void) descriptor;
    (void) rate;
    (void) bundle;
    (void) features;
    volatile int* nowhere = NULL;
    *nowhere = 1;
    return (void*) nowhere;
}

static void connectPort(void* instance, uint32_t port, void* data)
{
    (void) instance;
    (void) port;
    (void) data;
}

static void run(void* instance, uint32_t frames)
{
    (void) instance;
    (void) frames;
}

static void cleanup(void* instance)
{
    (void) instance;
}

static const void* extensionData(const char* uri)
{
    (void) uri;
    return NULL;
}

static const Descriptor descriptor = {
    "http://nadavo.local/test-plugins/crash-on-load", instantiate, connectPort, NULL, run, NULL, cleanup, extensionData,
};

__attribute__((visibility("default"))) const Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &descriptor : NULL;
}
