/*
 * Holds sets of timed lyrics and reads and writes them as semicolon-separated lyrics text.
 * NVLyrics keeps its items in list order and numbers their lines; the lookups by time and by line
 * assume that positions and line numbers rise along the list. NVLyricsFile parses leniently
 * through splitFields and leadingNumber, so short lines and stray text become empty fields and
 * zeros. write replaces separators inside texts so that its output reads back field for field.
 */
#include "engine/NVLyrics.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

NVLyricsItem* NVLyrics::addItem()
{
    return items.add(new NVLyricsItem());
}

void NVLyrics::sortAndUpdate()
{
    int line = 1;
    for (auto* item : items)
    {
        item->line = line;
        if (item->lineEnd)
            ++line;
    }
}

NVLyricsItem* NVLyrics::getItemAt(double t) const
{
    NVLyricsItem* found = nullptr;
    for (auto* item : items)
    {
        // The scan stops at the first later item, so the result is right only when positions rise
        // along the list.
        if (item->position > t)
            break;
        found = item;
    }
    return found;
}

juce::Array<NVLyricsItem*> NVLyrics::getItemsAround(const NVLyricsItem* item) const
{
    const int first = (item == nullptr || item->line < 2) ? 1 : item->line - 1;
    juce::Array<NVLyricsItem*> around;
    for (auto* each : items)
    {
        // Breaking early relies on line numbers never falling along the list, as sortAndUpdate
        // leaves them.
        if (each->line > first + 2)
            break;
        if (each->line >= first)
            around.add(each);
    }
    return around;
}

namespace
{
    // Splits at every separator, keeping empty fields.
    juce::StringArray splitFields(const juce::String& line)
    {
        juce::StringArray fields;
        int start = 0;
        for (;;)
        {
            const int at = line.indexOfChar(start, ';');
            if (at < 0)
                break;
            fields.add(line.substring(start, at));
            start = at + 1;
        }
        // The text after the last separator is always a field, so "a;;b" gives "a", "", "b" and ""
        // gives one empty field.
        fields.add(line.substring(start));
        return fields;
    }

    // The number's characters at the start of the field: sign, digits and an optional fraction.
    std::string leadingNumber(const juce::String& field, bool fraction)
    {
        auto p = field.getCharPointer();
        while (p.isWhitespace())
            ++p;
        std::string number;
        // A "+" is consumed but not kept.
        if (*p == '-' || *p == '+')
        {
            if (*p == '-')
                number += '-';
            ++p;
        }
        bool digits = false;
        while (p.isDigit())
        {
            number += (char) *p++;
            digits = true;
        }
        // A dot with no digits after it is left unread: "3.x" gives "3", and "  12.50s" gives
        // "12.50".
        if (fraction && *p == '.')
        {
            ++p;
            std::string decimals;
            while (p.isDigit())
                decimals += (char) *p++;
            if (!decimals.empty())
            {
                number += "." + decimals;
                digits = true;
            }
        }
        return digits ? number : std::string();
    }

    juce::String cleanField(const juce::String& text)
    {
        return text.replaceCharacters(";\r\n", "   ");
    }
}

double NVLyricsFile::readDecimal(const juce::String& field)
{
    const auto number = leadingNumber(field, true);
    if (number.empty())
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Out-of-range and non-finite values read as 0, the same as a missing number.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

int NVLyricsFile::readInteger(const juce::String& field)
{
    const auto number = leadingNumber(field, false);
    if (number.empty())
        return 0;
    long long value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too long for long long is clamped by its sign, so "99999999999999999999" gives the
    // largest int. Smaller overflows are clamped on the next line.
    if (result.ec == std::errc::result_out_of_range)
        return number[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return (int) juce::jlimit<long long>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

juce::String NVLyricsFile::formatPosition(double position)
{
    if (!std::isfinite(position))
        return "0";
    char buffer[400];
    // Fixed format without a precision gives the shortest text that reads back exactly. 400 bytes
    // hold the widest finite double in fixed form.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), position, std::chars_format::fixed);
    if (result.ec != std::errc())
        return "0";
    return juce::String(buffer, (size_t) (result.ptr - buffer));
}

namespace
{
    // Well-formed UTF-8 only: no overlong forms, surrogates or code points
    // beyond U+10FFFF. JUCE's own check lets overlong forms through, and its
    // strings then count their bytes wrong when they are copied.
    bool isWellFormedUTF8(const unsigned char* s, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const unsigned c = s[i];
            if (c == 0)
                return true; // the text ends there, as JUCE reads it
            size_t extra = 0;
            unsigned low = 0x80, high = 0xbf;
            if (c < 0x80)
                extra = 0;
            else if (c >= 0xc2 && c <= 0xdf)
                extra = 1;
            else if (c >= 0xe0 && c <= 0xef)
            {
                extra = 2;
                low = c == 0xe0 ? 0xa0 : 0x80;
                high = c == 0xed ? 0x9f : 0xbf;
            }
            else if (c >= 0xf0 && c <= 0xf4)
            {
                extra = 3;
                low = c == 0xf0 ? 0x90 : 0x80;
                high = c == 0xf4 ? 0x8f : 0xbf;
            }
            else
                return false;
            // A sequence cut short by the end of the data fails the check instead of reading past
            // it.
            if (i + extra >= size)
                return false;
            for (size_t k = 1; k <= extra; ++k)
            {
                const unsigned b = s[i + k];
                // Only the first continuation byte has narrowed bounds. The later ones take the
                // full continuation range.
                if (b < (k == 1 ? low : 0x80u) || b > (k == 1 ? high : 0xbfu))
                    return false;
            }
            i += extra + 1;
        }
        return true;
    }
}

juce::String NVLyricsFile::decode(const void* data, size_t size)
{
    auto* bytes = static_cast<const unsigned char*>(data);
    // A UTF-8 byte-order mark is dropped before the check, so it never appears in the text.
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }
    if (size == 0)
        return {};
    if (isWellFormedUTF8(bytes, size))
        return juce::String::fromUTF8(reinterpret_cast<const char*>(bytes), (int) size);
    // Each byte is widened to the code point of the same value, which is the Latin-1 reading. The
    // appended zero ends the text, and so does any zero byte in the data.
    std::vector<juce::juce_wchar> wide(bytes, bytes + size);
    wide.push_back(0);
    return juce::String(juce::CharPointer_UTF32(wide.data()));
}

float NVLyricsFile::read(const juce::String& text, juce::OwnedArray<NVLyrics>& sets)
{
    sets.clear(true);
    juce::StringArray lines;
    int start = 0;
    for (;;)
    {
        const int at = text.indexOfChar(start, '\n');
        // Lines are split at LF only. A trailing CR is removed later by trim.
        lines.add(text.substring(start, at < 0 ? text.length() : at));
        if (at < 0)
            break;
        start = at + 1;
    }

    float tempo = 120.0f;
    const auto header = splitFields(lines[0].trim());
    if (header.size() >= 2)
    {
        // A tempo of 0 or below would stop the lyrics from ever moving.
        const int value = readInteger(header[1]);
        if (value > 0)
            tempo = (float) juce::jmin(value, maxTempo);
    }

    int previous = 0;
    NVLyrics* current = nullptr;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        // The first blank line ends the items, and any lines after it are ignored.
        if (line.isEmpty())
            break;
        const auto fields = splitFields(line);
        // A new set starts whenever the first field differs from the line before, so numbers 1, 1,
        // 2, 1 make three sets. Sets are numbered by order, not by this field.
        const int number = readInteger(fields[0]);
        if (number != previous)
        {
            previous = number;
            current = sets.add(new NVLyrics(sets.size() + 1));
            current->name = fields[1];
            current->fontName = fields[2];
        }
        // Because previous starts at 0, a line numbered 0 (or unreadable) before any set has no
        // set to join and is skipped.
        if (current == nullptr)
            continue;
        auto* item = current->addItem();
        item->position = readDecimal(fields[3]);
        item->text = fields[4];
        // Fields past the end read as empty through StringArray, so a short line gives empty text,
        // position 0 and false flags.
        item->spaceAfter = fields[5] == "1";
        item->lineEnd = fields[6] == "1";
    }
    return tempo;
}

juce::String NVLyricsFile::write(const juce::OwnedArray<NVLyrics>& sets, float tempo)
{
    // The tempo is clamped to 1 through maxTempo and rounded, matching what read accepts.
    juce::String text = "CSV;" + juce::String(juce::roundToInt(juce::jlimit(1.0f, (float) maxTempo, tempo))) + "\n";
    int number = 0;
    for (auto* set : sets)
    {
        ++number;
        // Every item line repeats its set's number, name and font, which is how read groups the
        // items back into sets.
        const auto head = juce::String(number) + ";" + cleanField(set->name) + ";" + cleanField(set->fontName) + ";";
        for (auto* item : set->items)
            text << head << formatPosition(item->position) << ";" << cleanField(item->text) << ";"
                 << (item->spaceAfter ? "1" : "0") << ";" << (item->lineEnd ? "1" : "0") << "\n";
    }
    return text;
}
