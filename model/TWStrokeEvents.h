#pragma once

#include <string>

class TWInstrumentPart;
class TWInstrumentTrack;
class TWRhythmicItem;

// How the strokes of older songs play. A stroke sounds one note on the
// track's instrument: the row of the track's stroke names (the run-time
// track's sound engine) named like the stroke, then like its alias, then like
// the sound of one of the single strokes it combines (case ignored). It plays
// with velocity 100 on channel 1 in the instrument's main part, which holds
// one sounding note: a stroke ends the note before it at its own tick, and
// CloseNotes ends the last one. The library's silent stroke, strokes without
// a named note and strokes of a track without a run-time track play nothing;
// glides suppress nothing.
class TWStrokeEvents
{
public:
    static constexpr int kVelocity = 100;

    explicit TWStrokeEvents(TWInstrumentTrack& track);

    // Forgets the note every part of the instrument holds.
    void ClearPlayingNotes();
    // Plays the stroke at `tick`.
    void PlayStroke(const TWRhythmicItem& stroke, long long tick);
    // Ends every note the parts hold at `tick`; false when none sounded.
    bool CloseNotes(long long tick);

    // The note the stroke plays, or -1 for none.
    int NoteOf(const TWRhythmicItem& stroke) const;
    // Whether the stroke is the silent stroke of its library.
    static bool IsSilent(const TWRhythmicItem& stroke);

private:
    int FindNote(const std::string& name) const;
    // The part the strokes play in: "Main", else the first part; nil when the
    // instrument has none (the notes are then kept here).
    TWInstrumentPart* PlayingPart() const;
    int Holding() const;
    void Hold(int note);

    TWInstrumentTrack& mTrack;
    int mPartlessNote = -1;
};
