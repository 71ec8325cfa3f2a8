/*
 * Test-process setup and file helpers. NVJuceEnvironment::SetUp creates a per-process run folder,
 * points NADAVO_HOME at a new home inside it, starts JUCE's GUI support and keeps X errors from
 * ending the process; TearDown shuts JUCE down and deletes the run folder. freshHome can be called
 * again for a new empty home, currentHome reads the variable back, and the read and write helpers
 * move audio or MIDI between files and memory.
 */
#include "tests/support/NVTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
    juce::File& runFolder()
    {
        // Unique per process: test processes run in parallel and each deletes its own folder.
        static juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                       .getChildFile("nadavo-tests-" + juce::Uuid().toString());
        return folder;
    }

    // The program ignores X errors as JUCE does for an application (a window
    // asked about just after it went); a test process is no application, and
    // Xlib's default handler would end it on the first such error.
    int ignoreXError(void*, void*)
    {
        return 0;
    }

    void ignoreXErrors()
    {
        // The same library JUCE opens by name, kept open for the process.
        auto* x11 = ::dlopen("libX11.so.6", RTLD_LAZY);
        if (x11 == nullptr)
            return;
        using Handler = int (*)(void*, void*);
        if (auto* set = reinterpret_cast<Handler (*)(Handler)>(::dlsym(x11, "XSetErrorHandler")))
            set(ignoreXError);
    }
}

juce::File NVTest::freshHome()
{
    // getNonexistentChildFile gives "home" or a numbered variant, so each call gets an unused
    // folder.
    auto home = runFolder().getNonexistentChildFile("home", "", false);
    home.createDirectory();
    ::setenv("NADAVO_HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}

juce::File NVTest::currentHome()
{
    // If NADAVO_HOME is unset the default is empty, giving an empty File.
    return juce::File(juce::SystemStats::getEnvironmentVariable("NADAVO_HOME", {}));
}

bool NVTest::writeAudioFile(const juce::File& file, int channels, int length, double rate, float (*value)(int, int))
{
    juce::AudioBuffer<float> buffer(channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, value(c, i));

    std::unique_ptr<juce::AudioFormat> format;
    // Any extension other than wav is written as AIFF.
    if (file.hasFileExtension("wav"))
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();
    // The old file is deleted first because the output stream would otherwise append to it rather
    // than replace it.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), rate, (unsigned) channels, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // Only once the writer exists does it take over the stream; if creating it fails, the
    // unique_ptr still frees the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer(buffer, 0, length);
}

NVTest::Sound NVTest::readAudioFile(const juce::File& file)
{
    Sound result;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    // An unreadable file gives a Sound with its default fields.
    if (reader == nullptr)
        return result;
    result.channels = (int) reader->numChannels;
    result.bits = (int) reader->bitsPerSample;
    result.rate = reader->sampleRate;
    result.samples.setSize(result.channels, (int) reader->lengthInSamples);
    reader->read(&result.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return result;
}

bool NVTest::writeMidiFile(const juce::File& file, const juce::MidiMessageSequence& track, int division)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(division);
    midi.addTrack(track);
    // As in writeAudioFile, the old file is removed first so the stream does not append to it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && midi.writeTo(out);
}

void NVJuceEnvironment::SetUp()
{
    runFolder().createDirectory();
    NVTest::freshHome();
    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    ignoreXErrors();
}

void NVJuceEnvironment::TearDown()
{
    juce.reset();
    runFolder().deleteRecursively();
}
