/*
 * Turns strokes into MIDI note events on one instrument track. PlayStroke gets a note number from
 * NoteOf, which asks the track's run-time sink for the note under the stroke's name, then its
 * alias, then the name of each audible single stroke of a melodic or joined stroke, and skips the
 * library's silent stroke. One note is held at a time, in the instrument's playing part or in
 * mPartlessNote when no part is found, and each new stroke first ends the held note. A pass calls
 * ClearPlayingNotes before its first stroke and CloseNotes after its last.
 */
#include "model/TWStrokeEvents.h"

#include "model/TWFactory.h"
#include "model/TWInstrument.h"
#include "model/TWInstrumentPart.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWMelodicStroke.h"
#include "model/TWRuntimeTrackSink.h"
#include "model/TWStroke.h"

namespace
{
    const TWMultiStroke* multiStrokeOf(const TWRhythmicItem& stroke)
    {
        // Melodic and joined strokes are the only kinds that combine single strokes; any other
        // item answers null, so NoteOf has no third lookup for it.
        if (auto* melodic = dynamic_cast<const TWMelodicStroke*>(&stroke))
            return &const_cast<TWMelodicStroke*>(melodic)->GetMultiStroke();
        if (auto* joined = dynamic_cast<const TWJoinedStroke*>(&stroke))
            return &joined->mMultiStroke;
        return nullptr;
    }
}

TWStrokeEvents::TWStrokeEvents(TWInstrumentTrack& track)
    : mTrack(track)
{
}

bool TWStrokeEvents::IsSilent(const TWRhythmicItem& stroke)
{
    // The test is identity: the stroke is silent when it is the very object its factory gives as
    // the default for its folder, and a stroke with no factory can still match by name and alias.
    if (const TWFactory* factory = stroke.GetFactory())
        if (factory->GetDefaultStroke(stroke.GetFolder()) == &stroke)
            return true;
    // A copy of the silent stroke that is not its library's default.
    return stroke.GetName() == RWCString("S") && stroke.GetAlias(nullptr) == RWCString("Silence");
}

int TWStrokeEvents::FindNote(const std::string& name) const
{
    const TWRuntimeTrackSink* sink = mTrack.GetRuntimeTrack();
    // Answers -1 when the track has no run-time sink or the name is empty, so an empty alias never
    // matches a row.
    return sink != nullptr && !name.empty() ? sink->GetStrokeNote(name) : -1;
}

int TWStrokeEvents::NoteOf(const TWRhythmicItem& stroke) const
{
    if (IsSilent(stroke))
        return -1;
    // The name is tried before the alias, and the first non-negative note wins.
    for (const RWCString& name : { stroke.GetName(), stroke.GetAlias(nullptr) })
    {
        const int note = FindNote(name.str());
        if (note >= 0)
            return note;
    }
    // forEach cannot stop early, so the check found < 0 keeps the note of the first audible single
    // stroke that has one and ignores the rest.
    int found = -1;
    if (const TWMultiStroke* multi = multiStrokeOf(stroke))
        multi->GetStrokes().forEach(
            [&](RWCollectable* single)
            {
                if (auto* audible = dynamic_cast<TWAudibleStroke*>(single); audible != nullptr && found < 0)
                    found = FindNote(audible->GetName().str());
            });
    return found;
}

TWInstrumentPart* TWStrokeEvents::PlayingPart() const
{
    const TWInstrument* instrument = mTrack.GetInstrument();
    if (instrument == nullptr)
        return nullptr;
    // The main part wins; otherwise the first entry of GetParts that is a TWInstrumentPart,
    // skipping any other collectables.
    if (TWInstrumentPart* main = instrument->GetMainInstrumentPart())
        return main;
    for (RWCollectable* p : instrument->GetParts())
        if (auto* part = dynamic_cast<TWInstrumentPart*>(p))
            return part;
    return nullptr;
}

int TWStrokeEvents::Holding() const
{
    const TWInstrumentPart* part = PlayingPart();
    // -1 means no note is sounding.
    return part != nullptr ? part->GetPlayingNote() : mPartlessNote;
}

void TWStrokeEvents::Hold(int note)
{
    if (TWInstrumentPart* part = PlayingPart())
        part->SetPlayingNote(note);
    else
        mPartlessNote = note;
}

void TWStrokeEvents::ClearPlayingNotes()
{
    // Sends no events, so a note left sounding by an earlier pass is forgotten, not ended.
    mPartlessNote = -1;
    if (const TWInstrument* instrument = mTrack.GetInstrument())
        for (RWCollectable* p : instrument->GetParts())
            if (auto* part = dynamic_cast<TWInstrumentPart*>(p))
                part->SetPlayingNote(-1);
}

void TWStrokeEvents::PlayStroke(const TWRhythmicItem& stroke, long long tick)
{
    const int note = NoteOf(stroke);
    // The -1 of no note and any value outside the MIDI range 0..127 play nothing and leave the
    // held note sounding.
    if (note < 0 || note > 127)
        return;
    const int sounding = Holding();
    if (sounding >= 0)
        mTrack.AddMIDIEvent(tick, 0x90, sounding, 0);
    mTrack.AddMIDIEvent(tick, 0x90, note, kVelocity);
    Hold(note);
}

bool TWStrokeEvents::CloseNotes(long long tick)
{
    bool closed = false;
    // Checks the partless note and then every part, not only the playing one, so a note held
    // anywhere is ended and reset to -1.
    if (mPartlessNote >= 0)
    {
        mTrack.AddMIDIEvent(tick, 0x90, mPartlessNote, 0);
        closed = true;
    }
    mPartlessNote = -1;
    if (const TWInstrument* instrument = mTrack.GetInstrument())
        for (RWCollectable* p : instrument->GetParts())
            if (auto* part = dynamic_cast<TWInstrumentPart*>(p); part != nullptr && part->GetPlayingNote() >= 0)
            {
                mTrack.AddMIDIEvent(tick, 0x90, part->GetPlayingNote(), 0);
                part->SetPlayingNote(-1);
                closed = true;
            }
    return closed;
}
