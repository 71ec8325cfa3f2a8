#pragma once
#include <juce_core/juce_core.h>

// Writes a whole file so that a crash or a power cut at any moment leaves
// either the old file or the new one, never a part: the bytes go to a hidden
// file beside the target, are forced to the disk, and the hidden file is then
// renamed over the target (and the folder's entry forced to the disk too).
namespace NVAtomicFile
{
    // False when anything failed; the target is then as it was.
    bool write(const juce::File& target, const void* data, size_t size);
    inline bool write(const juce::File& target, const juce::String& text)
    {
        return write(target, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    // The hidden file a write of `target` goes through.
    juce::File partialFileFor(const juce::File& target);
}
