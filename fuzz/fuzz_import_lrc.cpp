// Imports arbitrary bytes as an LRC file: nothing crashes, a set comes back
// only with timed words, and it survives "Lyrics.nvc" as the same items.
#include "LyricsRoundTrip.h"

#include "engine/NVLyricsImport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    juce::String error;
    auto set = NVLyricsImport::fromLRC(NVLyricsFile::decode(data, size), 90.0, error);
    if (set == nullptr)
    {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (set->items.isEmpty() || !set->items.getLast()->lineEnd)
        std::abort();
    for (auto* item : set->items)
        if (item->text.isEmpty())
            std::abort();
    juce::OwnedArray<NVLyrics> sets;
    sets.add(set.release());
    CheckLyricsRoundTrip(sets, 90.0f);
    return 0;
}
