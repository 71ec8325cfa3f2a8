#pragma once
#include <juce_core/juce_core.h>

// A small memory file system (tmpfs) mounted on a folder for as long as the
// object lives, to test full and read-only disks. Mounting needs the right to
// (root); without it isMounted() is false and the test skips.
class NVScratchDisk
{
public:
    // `options` as mount takes them: "size=64k", "ro,size=64k".
    NVScratchDisk(const juce::File& folder, const juce::String& options);
    ~NVScratchDisk();

    bool isMounted() const { return mounted; }
    const juce::File& getFolder() const { return folder; }

private:
    juce::File folder;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE(NVScratchDisk)
};
