/*
 * Turns UltraStar and LRC lyrics text into one NVLyrics set whose positions are beats at a given
 * tempo. Each parser collects Words with positions taken from its own time base. makeSet then
 * drops untimed or empty words, orders the rest stably by position and builds numbered items.
 * fromFile checks the extension, existence and size of the file, decodes its bytes with
 * NVLyricsFile::decode, picks the parser by extension and names the set after the file.
 */
#include "engine/NVLyricsImport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // A word or syllable before it becomes an item.
    struct Word
    {
        double position = 0.0;
        juce::String text;
        bool spaceAfter = false;
        bool lineEnd = false;
    };

    juce::StringArray splitLines(const juce::String& text)
    {
        juce::StringArray lines;
        lines.addLines(text); // splits at LF, CR LF and lone CR
        return lines;
    }

    // Sorted by position (keeping the file's order for equal ones), made into a set.
    std::unique_ptr<NVLyrics> makeSet(std::vector<Word>& words, juce::String& error)
    {
        // Words with non-finite positions or empty texts are dropped before the empty check, so a
        // file holding only such words reports no timed lyrics.
        words.erase(std::remove_if(words.begin(), words.end(),
                                   [](const Word& w) { return !std::isfinite(w.position) || w.text.isEmpty(); }),
                    words.end());
        if (words.empty())
        {
            error = "no timed lyrics found";
            return nullptr;
        }
        std::stable_sort(words.begin(), words.end(),
                         [](const Word& a, const Word& b) { return a.position < b.position; });
        // The last word always ends a line, so the last line is closed.
        words.back().lineEnd = true;
        auto set = std::make_unique<NVLyrics>();
        for (const auto& word : words)
        {
            auto* item = set->addItem();
            item->position = word.position;
            item->text = word.text;
            // A word that ends a line also gets a space, so joined lines never fuse two words.
            item->spaceAfter = word.spaceAfter || word.lineEnd;
            item->lineEnd = word.lineEnd;
        }
        set->sortAndUpdate();
        return set;
    }

    // A decimal with "." or "," (UltraStar headers are written both ways); NaN when there is none.
    double headerNumber(const juce::String& value)
    {
        // "120,5" reads as 120.5. With no digit at all the result is NaN rather than 0, which lets
        // fromUltraStar reject a missing BPM.
        const auto text = value.trim().replaceCharacter(',', '.');
        if (!text.containsAnyOf("0123456789"))
            return std::nan("");
        return NVLyricsFile::readDecimal(text);
    }

    // Reads a whole number (with sign) at `p`, after blanks; false when there is none.
    bool readNumber(juce::String::CharPointerType& p, double& value)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        auto start = p;
        if (*p == '-' || *p == '+')
            ++p;
        // Only a sign and digits are taken, and reading stops at any other character, such as a
        // dot.
        if (!p.isDigit())
            return false;
        while (p.isDigit())
            ++p;
        value = NVLyricsFile::readDecimal(juce::String(start, p));
        return true;
    }
}

std::unique_ptr<NVLyrics> NVLyricsImport::fromUltraStar(const juce::String& text, double tempo, juce::String& error)
{
    // bpm starts as NaN, so a file without a usable #BPM header fails below.
    double bpm = std::nan(""), gap = 0.0, offset = 0.0;
    bool relative = false;
    struct Note
    {
        double beat;
        juce::String text;
        bool lineEnd = false;
    };
    std::vector<Note> notes;

    for (const auto& line : splitLines(text))
    {
        auto p = line.getCharPointer();
        while (*p == ' ' || *p == '\t')
            ++p;
        const auto type = *p;
        if (type == '#')
        {
            const auto rest = juce::String(p + 1);
            // Keys match without regard to case or the blanks around them, so "#bpm : 300" sets
            // bpm.
            const auto key = rest.upToFirstOccurrenceOf(":", false, false).trim().toUpperCase();
            const auto value = rest.fromFirstOccurrenceOf(":", false, false);
            if (key == "BPM")
                bpm = headerNumber(value);
            else if (key == "GAP")
                gap = headerNumber(value);
            else if (key == "RELATIVE")
                relative = value.trim().equalsIgnoreCase("yes");
        }
        else if (type == ':' || type == '*' || type == 'F' || type == 'R' || type == 'G')
        {
            ++p;
            double start = 0.0, length = 0.0, pitch = 0.0;
            if (!readNumber(p, start) || !readNumber(p, length) || !readNumber(p, pitch))
                continue; // a note line without its numbers
            // Only one blank is the separator. A second blank stays at the start of the text and
            // marks the note as starting a word.
            if (*p == ' ' || *p == '\t')
                ++p; // the separator; a further blank begins a new word
            // In relative mode each note's beat is shifted by the offset built up from earlier
            // line breaks.
            notes.push_back({ start + offset, juce::String(p) });
        }
        else if (type == '-')
        {
            ++p;
            double first = 0.0, second = 0.0;
            const bool hasFirst = readNumber(p, first);
            const bool hasSecond = hasFirst && readNumber(p, second);
            // A line break marks the last note before it. A break before any note is ignored.
            if (!notes.empty())
                notes.back().lineEnd = true;
            if (relative && hasFirst)
                offset += hasSecond ? second : first;
        }
        else if (type == 'E')
        {
            break;
        }
        // Anything else (duet markers, stray text) is skipped.
    }

    if (!std::isfinite(bpm) || bpm <= 0.0)
    {
        error = "no #BPM header above 0";
        return nullptr;
    }
    if (!std::isfinite(gap))
        gap = 0.0;

    std::vector<Word> words;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // A syllable needs a space after it when its own text ends with one or the next note's
        // text begins with one.
        const bool wordStartsNext = i + 1 < notes.size() && notes[i + 1].text.startsWithChar(' ');
        const auto syllable = note.text.trim();
        if (syllable.isEmpty())
        {
            // A blank syllable only separates words (and may end a line).
            if (!words.empty())
            {
                words.back().spaceAfter = true;
                // The blank note's line end is carried over to the previous word so the break
                // isn't lost.
                words.back().lineEnd = words.back().lineEnd || note.lineEnd;
            }
            continue;
        }
        Word word;
        // Seconds = gap / 1000 + beat × 60 / (4 × bpm); beats at the lyrics tempo = seconds × tempo / 60.
        word.position = (gap * 4.0 * bpm + note.beat * 60000.0) * tempo / (240000.0 * bpm);
        word.text = syllable;
        word.spaceAfter = note.text.endsWithChar(' ') || wordStartsNext;
        word.lineEnd = note.lineEnd;
        words.push_back(word);
    }
    return makeSet(words, error);
}

namespace
{
    // "mm:ss", "mm:ss.xx", "mm:ss.xxx" or "mm:ss:xx" as milliseconds; false when it is none of these.
    bool parseTime(const juce::String& tag, double& ms)
    {
        const auto trimmed = tag.trim();
        auto p = trimmed.getCharPointer();
        auto digitsAt = [&p](juce::String& out)
        {
            auto start = p;
            while (p.isDigit())
                ++p;
            out = juce::String(start, p);
            // Each part is limited to 9 digits, which keeps its value far inside the range of
            // getLargeIntValue.
            return out.isNotEmpty() && out.length() <= 9;
        };
        juce::String minutes, seconds, fraction;
        // The character after the minutes is consumed whatever it is, so a tag such as "12" or
        // "12x30" fails here.
        if (!digitsAt(minutes) || *p++ != ':' || !digitsAt(seconds))
            return false;
        if (*p == '.' || *p == ':')
        {
            ++p;
            if (!digitsAt(fraction))
                return false;
        }
        // Any trailing characters make the whole tag not a time.
        if (!p.isEmpty())
            return false;
        ms = minutes.getLargeIntValue() * 60000.0 + seconds.getLargeIntValue() * 1000.0;
        if (fraction.isNotEmpty())
            ms += fraction.getLargeIntValue() * 1000.0 / std::pow(10.0, fraction.length());
        return true;
    }

    // A line's text cut at its word times: each segment's start (ms) and text.
    struct Segment
    {
        double ms;
        juce::String text;
    };

    std::vector<Segment> splitAtWordTimes(const juce::String& text, double lineMs)
    {
        // The first segment starts at the line's time and holds the text before any word time.
        std::vector<Segment> segments { { lineMs, {} } };
        int from = 0;
        for (;;)
        {
            const int open = text.indexOfChar(from, '<');
            const int close = open < 0 ? -1 : text.indexOfChar(open, '>');
            double ms = 0.0;
            if (open < 0 || close < 0)
            {
                // An unclosed "<" and everything after it stay as text.
                segments.back().text += text.substring(from);
                break;
            }
            if (parseTime(text.substring(open + 1, close), ms))
            {
                segments.back().text += text.substring(from, open);
                // Example: "a <00:01.00>b" at line time 500 gives the segments {500, "a "} and
                // {1000, "b"}.
                segments.push_back({ ms, {} });
            }
            else
            {
                segments.back().text += text.substring(from, close + 1); // not a time: plain text
            }
            from = close + 1;
        }
        return segments;
    }
}

std::unique_ptr<NVLyrics> NVLyricsImport::fromLRC(const juce::String& text, double tempo, juce::String& error)
{
    constexpr double maxWordSpacing = 600.0; // ms between words spread over a gap
    double offset = 0.0;
    // Each entry is one line time with the text that follows the line's tags.
    std::vector<Segment> lines; // a line time and the rest of the line
    for (const auto& raw : splitLines(text))
    {
        const auto line = raw.trim();
        std::vector<double> times;
        int pos = 0;
        // Leading tags are read in turn, and several time tags put the line in once per time. A
        // tag without "]" stops the tag reading.
        while (line[pos] == '[')
        {
            const int close = line.indexOfChar(pos, ']');
            if (close < 0)
                break;
            const auto tag = line.substring(pos + 1, close);
            double ms = 0.0;
            if (parseTime(tag, ms))
                times.push_back(ms);
            else if (tag.startsWithIgnoreCase("offset:"))
                offset = NVLyricsFile::readDecimal(tag.fromFirstOccurrenceOf(":", false, false));
            pos = close + 1;
        }
        // A line without a time tag adds nothing, so lines with only other tags, or with no tags,
        // are dropped.
        for (double ms : times)
            lines.push_back({ ms, line.substring(pos) });
    }
    // The sort is stable, so lines with the same time keep their file order.
    std::stable_sort(lines.begin(), lines.end(), [](const Segment& a, const Segment& b) { return a.ms < b.ms; });

    std::vector<Word> words;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // A line's words may run up to the next line's time. The last line has no next time, and
        // -1 makes the cap below apply.
        const double lineEndMs = i + 1 < lines.size() ? lines[i + 1].ms : -1.0;
        const auto segments = splitAtWordTimes(lines[i].text, lines[i].ms);
        const size_t firstWord = words.size();
        for (size_t s = 0; s < segments.size(); ++s)
        {
            juce::StringArray tokens;
            tokens.addTokens(segments[s].text, " \t", "");
            tokens.removeEmptyStrings();
            if (tokens.isEmpty())
            {
                // A blank-only segment that follows a word of this line marks that word as
                // followed by a space.
                if (!words.empty() && words.size() > firstWord && segments[s].text.isNotEmpty())
                    words.back().spaceAfter = true;
                continue;
            }
            const bool startsWithBlank = segments[s].text.startsWithChar(' ') || segments[s].text.startsWithChar('\t');
            if (startsWithBlank && words.size() > firstWord)
                words.back().spaceAfter = true;
            // The words of a segment share its time span: up to the next time in the text.
            const double start = segments[s].ms;
            double end = s + 1 < segments.size() ? segments[s + 1].ms : lineEndMs;
            const double n = tokens.size();
            // Example: three words starting at 10000 ms before a line at 11500 are 500 ms apart.
            // Before a line at 20000 the span is capped to 1800 ms, so they are 600 ms apart.
            if (end < start || end - start > maxWordSpacing * n)
                end = start + maxWordSpacing * n;
            for (int k = 0; k < tokens.size(); ++k)
            {
                Word word;
                // The offset is subtracted and the milliseconds become beats: 10000 ms at tempo
                // 120 is 20 beats.
                const double ms = start + (end - start) * k / n - offset;
                word.position = ms * tempo / 60000.0;
                word.text = tokens[k];
                // Every word but the last in a segment gets a space. The last gets one only when
                // the segment text ends in blanks.
                word.spaceAfter = k + 1 < tokens.size() || segments[s].text.trimEnd() != segments[s].text;
                words.push_back(word);
            }
        }
        // The last word of each timed line ends that line. A line that yields no words adds
        // nothing.
        if (words.size() > firstWord)
            words.back().lineEnd = true;
    }
    return makeSet(words, error);
}

bool NVLyricsImport::canImport(const juce::File& file)
{
    return file.hasFileExtension(".txt;.lrc");
}

std::unique_ptr<NVLyrics> NVLyricsImport::fromFile(const juce::File& file, double tempo, juce::String& error)
{
    // 16 MiB: larger files are refused before any bytes are loaded.
    constexpr juce::int64 maxSize = 16 * 1024 * 1024;
    if (!canImport(file))
    {
        error = "not an UltraStar (.txt) or LRC (.lrc) file";
        return nullptr;
    }
    if (!file.existsAsFile())
    {
        error = "no such file";
        return nullptr;
    }
    if (file.getSize() > maxSize)
    {
        error = "the file is too large for lyrics";
        return nullptr;
    }
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
    {
        error = "the file can't be read";
        return nullptr;
    }
    const auto text = NVLyricsFile::decode(bytes.getData(), bytes.getSize());
    // Every extension canImport accepts other than ".lrc", which is ".txt", goes to the UltraStar
    // parser.
    auto set = file.hasFileExtension(".lrc") ? fromLRC(text, tempo, error) : fromUltraStar(text, tempo, error);
    if (set != nullptr)
        set->name = file.getFileNameWithoutExtension();
    return set;
}
