/*
 * Builds the 128-entry table of stroke names by MIDI note, either from a "note;name" file or from
 * pitch names.
 */
#include "sound/NVStrokeMapping.h"

juce::String NVStrokeMapping::getPitchName(int note)
{
    // The octave is note / 12 with no offset, so note 60 gives pitch class 0 and octave 5, "C5";
    // note 127 gives "G10".
    static const char* const pitchClasses[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    if (note < 0)
        return {};
    return juce::String(pitchClasses[note % 12]) + juce::String(note / 12);
}

juce::StringArray NVStrokeMapping::getDefaultNames()
{
    juce::StringArray names;
    for (int note = 0; note < numNotes; ++note)
        names.add(getPitchName(note));
    return names;
}

juce::StringArray NVStrokeMapping::read(const juce::File& defFile)
{
    if (!defFile.existsAsFile())
        return getDefaultNames();

    juce::StringArray names;
    for (int note = 0; note < numNotes; ++note)
        names.add({});

    juce::StringArray lines;
    lines.addLines(defFile.loadFileAsString());
    for (const auto& raw : lines)
    {
        // Splits on ";" with no quote characters. A line without ";" gives one piece, and
        // pieces[1] is then empty, which clears that note's name. Text after a second ";" is
        // ignored.
        const auto pieces = juce::StringArray::fromTokens(raw.trim(), ";", "");
        if (pieces.isEmpty())
            continue;
        // getIntValue skips leading white space and stops at the first non-digit.
        const int note = pieces[0].getIntValue();
        // Entries start out empty, so notes the file doesn't name stay empty rather than falling
        // back to pitch names.
        if (note > 0 && note < numNotes)
            names.set(note, pieces[1].trim());
    }
    return names;
}
