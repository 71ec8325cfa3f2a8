/*
 * Builds one instrument track's MIDI and audio events from its main sequence. Refresh reads the
 * cell count and the composition's beats factor, forgets held stroke notes and walks the main
 * sequence with AddMIDIEvents; each cell's item is played over its duration, and
 * AddEventsWithinRange sends it to mStrokes as a stroke, into a nested sequence of strokes, to a
 * MIDI file read through the global reader, or to an audio loop measured in samples. Positions are
 * shares of the main sequence, which TickOf turns into ticks as the header length plus 480 ticks
 * per cell. A sequence with a clip area plays only that part of its file, and its track link fills
 * the rest of the span.
 */
#include "model/TWTrackEvents.h"

#include "model/TWComposition.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWLoopFiles.h"
#include "model/TWMIDIFileReader.h"
#include "model/TWRhythmicSequence.h"
#include "model/TWRuntimeTrackSink.h"
#include "model/TWSequencedItem.h"
#include "model/TWSettings.h"

#include <cmath>
#include <filesystem>

namespace
{
    TWMIDIFileReader* gReader = nullptr;

    // Only the text after the last dot counts, compared in lower case, so .MID matches and a name
    // without a dot does not.
    bool isMIDIPath(const std::string& path)
    {
        const auto dot = path.find_last_of('.');
        if (dot == std::string::npos)
            return false;
        std::string ext = path.substr(dot);
        for (auto& c : ext)
            c = (char) std::tolower((unsigned char) c);
        return ext == ".mid";
    }

    // A clip area v selects (v div 1000)/100 .. (v mod 1000)/100 of the file.
    bool clipAreaOf(const TWRhythmicSequence& sequence, LMFraction& start, LMFraction& end)
    {
        const auto& area = sequence.GetClipArea();
        // -1 marks a sequence without a clip area; otherwise v = 25075 selects 25/100 to 75/100,
        // that is 1/4 to 3/4.
        if (area == LMFraction(-1))
            return false;
        const long long v = (long long) area.numerator() / (long long) area.denominator();
        start = LMFraction(v / 1000, 100);
        end = LMFraction(v % 1000, 100);
        return true;
    }

    bool fileExists(const std::string& path)
    {
        std::error_code error;
        // The error_code overload keeps filesystem errors from throwing; a path that cannot be
        // checked counts as absent.
        return !path.empty() && std::filesystem::is_regular_file(path, error);
    }
}

void TWSetMIDIFileReader(TWMIDIFileReader* reader)
{
    gReader = reader;
}
TWMIDIFileReader* TWGetMIDIFileReader()
{
    return gReader;
}

TWTrackEvents::TWTrackEvents(TWInstrumentTrack& track)
    : mTrack(track)
    , mStrokes(track)
{
    // The tempo is truncated to a whole number; a zero denominator leaves mTempo as it was.
    mHeader = GetSettings()->GetMIDIHeaderLength();
    if (auto* composition = track.GetComposition())
    {
        const auto& tempo = composition->GetTempo();
        if (tempo.denominator() != 0)
            mTempo = (int) ((long long) tempo.numerator() / (long long) tempo.denominator());
    }
    if (auto* sink = track.GetRuntimeTrack())
        mSampleRate = sink->GetClipSampleRate();
}

LMFraction TWTrackEvents::TickOf(const LMFraction& position) const
{
    return LMFraction(mHeader) + LMFraction(480) * mCellCount * position;
}

bool TWTrackEvents::Refresh()
{
    auto* main = mTrack.GetMainSequence();
    if (main == nullptr)
        return false;
    mCellCount = main->GetCellCountFraction();
    // A zero beats factor would divide cell durations by zero, so 1 is used instead.
    LMFraction factor = 1;
    if (auto* composition = mTrack.GetComposition())
        if (composition->GetBeatsFactor() != LMFraction(0))
            factor = composition->GetBeatsFactor();
    // Notes held from an earlier pass are forgotten first, so the first stroke ends no stale note.
    mStrokes.ClearPlayingNotes();
    AddMIDIEvents(*main, 0, factor);
    return true;
}

void TWTrackEvents::AddMIDIEvents(const TWRhythmicSequence& sequence, const LMFraction& offset,
                                  const LMFraction& factor)
{
    LMFraction p = 0;
    const int cells = (int) sequence.GetCellCount();
    for (int i = 0; i < cells; ++i)
    {
        const auto* cell = sequence.GetSequencedItem(i);
        if (cell == nullptr)
            continue;
        const auto* item = cell->GetItem();
        const auto duration = cell->GetDuration() / factor;
        const auto* loop =
            item != nullptr && item->isSequence() ? static_cast<const TWRhythmicSequence*>(item) : nullptr;
        LMFraction clipStart, clipEnd;
        // Items that are not sequences, and sequences without a clip area, play whole within their
        // own cell.
        if (loop == nullptr || !clipAreaOf(*loop, clipStart, clipEnd))
        {
            // A loop plays its file; a stroke, or a sequence of strokes of
            // older content, its strokes (the silent stroke plays nothing).
            if (item != nullptr)
                AddEventsWithinRange(*item, duration, 0, 1, offset + p, true);
            p += duration;
            continue;
        }

        // With a clip area: the instance runs on over the following cells that continue it.
        const LMFraction s = p;
        p += duration;
        while (i + 1 < cells)
        {
            const auto* next = sequence.GetSequencedItem(i + 1);
            // The instance runs on until a missing cell or a cell with cell index 0, which starts
            // a new one.
            if (next == nullptr || next->GetCellIndex() == 0)
                break;
            p += next->GetDuration() / factor;
            ++i;
        }
        const LMFraction span = p - s;
        auto* link = loop->GetTrackLink();
        // With a link the clip is not stretched: it keeps the file's timing and covers only
        // span*used, leaving the remainder for the linked sequence.
        AddEventsWithinRange(*loop, span, clipStart, clipEnd, offset + s, link == nullptr);
        if (link != nullptr && link != loop)
        {
            auto* linked = dynamic_cast<TWRhythmicSequence*>(link);
            const LMFraction used = clipEnd - clipStart;
            // A clip of 1/4..3/4 uses 1/2 of the span, and the link plays in the other 1/2 right
            // after it.
            const LMFraction rest = span * (LMFraction(1) - used);
            if (linked != nullptr && rest > LMFraction(0))
            {
                LMFraction linkStart = 0, linkEnd = 1;
                clipAreaOf(*linked, linkStart, linkEnd);
                AddEventsWithinRange(*linked, rest, linkStart, linkEnd, offset + s + span * used, true);
            }
        }
    }
    // The notes strokes leave sounding end with the sequence.
    if (p > LMFraction(0) && mTrack.GetInstrument() != nullptr)
        mStrokes.CloseNotes(TickAt(offset + p));
}

void TWTrackEvents::AddEventsWithinRange(const TWRhythmicItem& item, const LMFraction& duration, const LMFraction& from,
                                         const LMFraction& to, const LMFraction& position, bool stretch)
{
    const std::string path = item.GetUnderlyingPath();
    // An item without a file is a stroke or a stroke sequence; nested cells come back here through
    // AddStrokeCells.
    if (path.empty())
    {
        if (!item.isSequence())
            mStrokes.PlayStroke(item, TickAt(position));
        else
            AddStrokeCells(static_cast<const TWRhythmicSequence&>(item), duration, from, to, position, stretch);
        return;
    }
    const std::string playing = TWLoopFiles::getUnderlyingFilePath(path);
    // A missing file plays nothing and is not reported.
    if (!fileExists(playing))
        return;
    if (isMIDIPath(playing))
        AddMIDILoop(playing, duration, from, to, TickOf(position), stretch);
    else
        AddAudioLoop(path, duration, position);
}

void TWTrackEvents::AddMIDILoop(const std::string& path, const LMFraction& duration, const LMFraction& from,
                                const LMFraction& to, const LMFraction& base, bool stretch)
{
    std::vector<TWMIDIFileEvent> events;
    if (gReader == nullptr || !gReader->ReadFirstTrack(path, events) || events.empty())
        return;
    const long long last = events.back().tick;
    // A file whose last event is at tick 0 has no length to scale by.
    if (last < 1)
        return;

    const LMFraction length((long long) last, 1);
    const LMFraction scale = LMFraction(480) * mCellCount * duration;
    // Stretched, the clipped part fills the whole duration; unstretched, the whole file does, so
    // the clip covers only its share of it.
    const LMFraction divisor = stretch ? (to - from) * length : length;
    if (divisor == LMFraction(0))
        return;
    for (const auto& event : events)
    {
        if (event.bytes.empty())
            continue;
        const LMFraction t((long long) event.tick, 1);
        const LMFraction r = t / length;
        // Events outside from..to of the file are dropped; events exactly at either end are kept.
        if (r < from || r > to)
            continue;
        // For a 960-tick file with from 1/4 and to 3/4, stretched, the divisor is 480 and an event
        // at tick 480 gives local (480-240)/480 = 1/2, halfway through the duration.
        const LMFraction local = (t - from * length) / divisor;
        const auto tick = (long long) (scale.toDouble() * local.toDouble() + base.toDouble());

        const std::uint8_t status = event.bytes[0];
        // Note-on and note-off on any channel become note-on on channel 1, note-off as velocity 0;
        // any other message is passed on as its bytes.
        const bool noteOn = (status & 0xF0) == 0x90 && event.bytes.size() >= 3;
        const bool noteOff = (status & 0xF0) == 0x80 && event.bytes.size() >= 3;
        if (noteOn || noteOff)
        {
            const int velocity = noteOn ? event.bytes[2] : 0;
            mTrack.AddMIDIEvent(tick, 0x90, event.bytes[1], velocity);
        }
        else
        {
            mTrack.AddMIDIMessage(tick, event.bytes.data(), event.bytes.size());
        }
    }
}

void TWTrackEvents::AddStrokeCells(const TWRhythmicSequence& sequence, const LMFraction& duration,
                                   const LMFraction& from, const LMFraction& to, const LMFraction& position,
                                   bool stretch)
{
    const LMFraction total = sequence.GetTotalDuration();
    // Unstretched, span 1 maps the cells' shares of the sequence one to one onto the duration.
    const LMFraction span = stretch ? to - from : LMFraction(1);
    // A sequence holding itself, or nested deeper than any library does, stops here.
    if (total <= LMFraction(0) || span <= LMFraction(0) || mDepth >= 8)
        return;
    // mDepth bounds recursion through AddEventsWithinRange and is restored on the way out, so
    // sibling cells start at the same depth.
    ++mDepth;
    LMFraction before = 0;
    const int cells = (int) sequence.GetCellCount();
    for (int i = 0; i < cells; ++i)
    {
        const auto* cell = sequence.GetSequencedItem(i);
        if (cell == nullptr)
            continue;
        // offset is the share of the sequence before this cell; a cell starting outside from..to
        // is skipped, while one starting inside keeps its full length.
        const LMFraction offset = before / total;
        before += cell->GetDuration();
        const auto* item = cell->GetItem();
        if (item == nullptr || offset < from || offset >= to)
            continue;
        // With duration 1, from 0, to 1 and total 4, a cell of duration 1 after 2 starts at
        // position + 1/2 and lasts 1/4.
        const LMFraction at = position + duration * (offset - from) / span;
        const LMFraction length = duration * (cell->GetDuration() / total) / span;
        AddEventsWithinRange(*item, length, 0, 1, at, true);
    }
    --mDepth;
}

void TWTrackEvents::AddAudioLoop(const std::string& path, const LMFraction& duration, const LMFraction& position)
{
    // A tempo of 120 gives 480*120/60 = 960 ticks a second; a tempo of 0 adds no audio event.
    const double ticksPerSecond = 480.0 * mTempo / 60.0;
    if (ticksPerSecond <= 0.0)
        return;
    const auto startTick = (long long) TickOf(position).toDouble();
    const auto endTick = (long long) TickOf(position + duration).toDouble();
    // Sample = rate * tick / ticks per second, header ticks included since TickOf adds mHeader; at
    // 48000 samples a second, tick 960 at tempo 120 gives sample 48000.
    const auto startSample = (std::uint64_t) std::max(0.0, (double) mSampleRate * (double) startTick / ticksPerSecond);
    const auto endSample = (std::uint64_t) std::max(0.0, (double) mSampleRate * (double) endTick / ticksPerSecond);
    mTrack.AddAudioLoop(startSample, endSample, path);
}
