#pragma once
#include "engine/NVLyrics.h"

#include <memory>

// Lyrics from the files singers already have, as a new lyrics set whose
// positions are in beats at the song's lyrics tempo (seconds × tempo / 60,
// the song starting at 0):
// - UltraStar text (".txt"): the #BPM and #GAP headers (and #RELATIVE), note
//   lines ":", "*", "F", "R", "G" ("TYPE START LENGTH PITCH TEXT", START in
//   quarter beats of #BPM after #GAP milliseconds), line breaks "-", end "E".
//   A leading or trailing blank in a syllable's text marks a word boundary.
// - LRC (".lrc"): line times "[mm:ss.xx]" (several per line allowed),
//   enhanced word times "<mm:ss.xx>", "[offset:ms]". Words without a time of
//   their own are spread evenly until the next time (at most 0.6 s apart).
// Both accept CRLF line ends, a UTF-8 byte-order mark and Latin-1 text; lines
// they don't understand are skipped. Null, with the reason in `error`, when
// the text yields no timed words.
namespace NVLyricsImport
{
    std::unique_ptr<NVLyrics> fromUltraStar(const juce::String& text, double tempo, juce::String& error);
    std::unique_ptr<NVLyrics> fromLRC(const juce::String& text, double tempo, juce::String& error);

    // Whether the file's extension is one the importers read (".txt", ".lrc").
    bool canImport(const juce::File& file);
    // Reads a file by its extension into a set named after the file.
    std::unique_ptr<NVLyrics> fromFile(const juce::File& file, double tempo, juce::String& error);
}
