#pragma once
#include <juce_core/juce_core.h>

// One word or syllable of a lyrics set, timed in beats at the lyrics tempo.
struct NVLyricsItem
{
    juce::String text;
    bool spaceAfter = true;
    bool lineEnd = false;
    double position = 1.0;
    int line = 1;
};

// One set of timed lyrics of a song.
class NVLyrics
{
public:
    explicit NVLyrics(int number = 1)
        : id(number)
    {
    }

    // Appends an item with the defaults and returns it.
    NVLyricsItem* addItem();
    // Numbers the lines from 1: an item whose lineEnd is set ends its line.
    void sortAndUpdate();
    // The last item at or before `t` (beats at the lyrics tempo), scanning in
    // list order; null when there are no items or `t` is before the first.
    NVLyricsItem* getItemAt(double t) const;
    // The items of three lines: the one before `item`'s line, its own and the
    // next (the first three lines when `item` is null or on line 1).
    juce::Array<NVLyricsItem*> getItemsAround(const NVLyricsItem* item) const;

    // Where a song position (beats at the song tempo) falls in the lyrics'
    // beats: lyricsTempo / songTempo × songBeats (0 without a song tempo).
    static double lyricsBeat(double songBeats, double lyricsTempo, double songTempo)
    {
        return songTempo > 0.0 ? lyricsTempo / songTempo * songBeats : 0.0;
    }

    int id = 1;
    juce::String name;
    juce::String fontName;
    juce::OwnedArray<NVLyricsItem> items;
};

// The lyrics file "Lyrics.nvc": a header line "CSV;TEMPO", then one line per
// item, "set;name;font;position;text;spaceAfter;lineEnd", fields separated by
// ";" without quoting; an empty line ends the list.
namespace NVLyricsFile
{
    static constexpr const char* fileName = "Lyrics.nvc";
    // Tempos in the file are whole numbers from 1 up to this.
    static constexpr int maxTempo = 1000000000;

    // Reads the file's text into `sets` (emptied first), leniently: missing or
    // non-numeric fields read as empty text or 0. The lyrics tempo read from
    // the header: 120 when it has none (or one that is not above 0), at most maxTempo.
    float read(const juce::String& text, juce::OwnedArray<NVLyrics>& sets);
    // The file's text for the sets, numbered 1, 2, 3 ... in order. A ";" or
    // a line break inside a text is written as a space so that every item
    // reads back as one line of seven fields.
    juce::String write(const juce::OwnedArray<NVLyrics>& sets, float tempo);
    // A file's bytes as text: UTF-8 (after a byte-order mark, if any), or
    // Latin-1 when the bytes are not valid UTF-8.
    juce::String decode(const void* data, size_t size);
    // Positions as plain decimals with the fewest digits that read back as
    // the same number ("12.5", "83.3333333333333").
    juce::String formatPosition(double position);
    // The number at the start of `field` (after blanks and a sign): digits
    // with an optional fraction; 0 when there is none, or it is out of range.
    double readDecimal(const juce::String& field);
    int readInteger(const juce::String& field);
}
