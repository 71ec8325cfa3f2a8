// Reads arbitrary bytes as "Lyrics.nvc": nothing crashes, every position is
// finite, and what was read survives being written and read again.
#include "LyricsRoundTrip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    juce::OwnedArray<NVLyrics> sets;
    const float tempo = NVLyricsFile::read(NVLyricsFile::decode(data, size), sets);
    CheckLyricsRoundTrip(sets, tempo);
    return 0;
}
