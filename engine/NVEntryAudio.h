#pragma once
#include "engine/NVClipCache.h"
#include "engine/NVZipFormat.h"

// The samples of a deflated WAV or AIFF entry of a song archive, inflated
// straight into the memory that then holds them as floats. Files of 16 bits
// and one or two channels are converted there in place, front to back, so
// that the song's audio is never held twice, as bytes and as floats; other
// files are decoded from the inflated bytes as any file is. Either way the
// samples are exactly those the format's reader gives.
namespace NVEntryAudio
{
    struct Result
    {
        NVClipCache::Samples samples; // null when the bytes are no audio file
        double sampleRate = 0.0;
        bool damaged = false; // the bytes disagree with the entry's checksum
        juce::String error;   // why the entry can't be read
    };

    // `in` is this thread's own stream on the archive; `wav` picks the format.
    Result inflateAndDecode(juce::FileInputStream& in, const NVZip::Entry& entry, bool wav);
}
