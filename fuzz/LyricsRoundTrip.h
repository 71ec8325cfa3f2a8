// What every lyrics set read or imported must satisfy: finite positions, and
// the same items after it is written as "Lyrics.nvc" and read back.
#pragma once

#include "engine/NVLyrics.h"

#include <cmath>
#include <cstdlib>

inline void CheckLyricsRoundTrip(juce::OwnedArray<NVLyrics>& sets, float tempo)
{
    if (!(tempo >= 1.0f && tempo <= (float) NVLyricsFile::maxTempo))
        std::abort();
    for (auto* set : sets)
    {
        set->sortAndUpdate();
        for (auto* item : set->items)
            if (!std::isfinite(item->position) || item->line < 1)
                std::abort();
        // The current item at any moment lies at or before it (items need not be
        // in order), and what is shown around it includes it.
        for (auto* probe : set->items)
        {
            auto* current = set->getItemAt(probe->position);
            if (current != nullptr && current->position > probe->position)
                std::abort();
            if (current != nullptr && !set->getItemsAround(current).contains(current))
                std::abort();
        }
        if (set->items.size() > 0 && set->getItemAt(set->items[0]->position) == nullptr)
            std::abort(); // the first item is always reached at its own position
        (void) set->getItemsAround(nullptr);
    }

    juce::OwnedArray<NVLyrics> again;
    const float tempoAgain = NVLyricsFile::read(NVLyricsFile::write(sets, tempo), again);
    if (tempoAgain != tempo)
        std::abort();
    // A set without items writes no lines and is not read back.
    int expected = 0;
    for (auto* set : sets)
        if (!set->items.isEmpty())
        {
            auto* other = again[expected++];
            if (other == nullptr || other->items.size() != set->items.size())
                std::abort();
            if (other->name != set->name.replaceCharacters(";\r\n", "   "))
                std::abort();
            for (int i = 0; i < set->items.size(); ++i)
            {
                const auto& a = *set->items[i];
                const auto& b = *other->items[i];
                if (a.position != b.position || a.spaceAfter != b.spaceAfter || a.lineEnd != b.lineEnd
                    || b.text != a.text.replaceCharacters(";\r\n", "   "))
                    std::abort();
            }
        }
    if (again.size() != expected)
        std::abort();
}
