// The loop editor's preview: single notes and the loop itself, played on the
// engine's audition track through the track's own sound engine, and the
// transport that moves the preview cursor.
#include "engine/NVManager.h"
#include "ui/loopeditor/NVGraphPanel.h"
#include "ui/loopeditor/NVLoopEditor.h"
#include "ui/loopeditor/NVLoopEditorArea.h"
#include "ui/loopeditor/NVLoopEditorHeader.h"
#include "ui/loopeditor/NVLoopEditorViewports.h"
#include "ui/loopeditor/NVMidiNote.h"

namespace
{
    // How often the preview plays the loop, one copy after the other.
    constexpr int previewCopies = 5;
}

// Stops any playback and replaces the audition track's events with one note: all-notes-off and
// note-on at tick 0, and note-off at tick 960. The velocity is kept at 1 or above because in MIDI
// a note-on of velocity 0 means note-off. Setting notePreview and clearing playing keeps
// timerCallback from moving the cursor or lighting the play button for this note.
void NVLoopEditor::playNote(int note, int velocity)
{
    auto& e = engine();
    e.setPlaybackMode(kStopped);
    auto& audition = e.getAuditionTrack();
    audition.clearEvents();
    audition.resetEngine();
    audition.addMessage(juce::MidiMessage::allNotesOff(1).withTimeStamp(0.0));
    audition.addMessage(
        juce::MidiMessage::noteOn(1, juce::jlimit(0, 127, note), (juce::uint8) juce::jlimit(1, 127, velocity))
            .withTimeStamp(0.0));
    audition.addMessage(juce::MidiMessage::noteOff(1, juce::jlimit(0, 127, note)).withTimeStamp(960.0));
    audition.publishEvents();
    e.setPlaybackMode(kPreviewing);
    notePreview = true;
    playing = false;
}

juce::MidiMessageSequence NVLoopEditor::previewEvents() const
{
    // Copies follow each other a loop length apart, so the loop plays round without a gap.
    std::vector<juce::MidiMessage> events;
    for (int k = 0; k < previewCopies; ++k)
    {
        // Copy k starts k loop lengths in. With maxTicks 3840, a note at tick 100 of length 200
        // sounds in copy 2 from tick 7780 to 7980.
        const double offset = (double) (k * maxTicks);
        for (auto* n : area->getLiveNotes())
        {
            const int note = juce::jlimit(0, 127, n->note);
            events.push_back(juce::MidiMessage::noteOn(1, note, (juce::uint8) juce::jlimit(1, 127, n->velocity))
                                 .withTimeStamp(offset + (double) n->tick));
            events.push_back(juce::MidiMessage::noteOff(1, note).withTimeStamp(
                offset + (double) (n->tick + (juce::uint64) n->length)));
        }
    }
    // The graph gets the events in copy order, before sorting. The sort is stable, so at equal
    // timestamps the push order holds: a note that ends exactly at the loop end is switched off
    // before a note of the next copy at that tick is switched on.
    graph->auditionSequence(events, maxTicks, previewCopies);
    // Sorted once, then added in order: each addition lands at the end.
    std::stable_sort(events.begin(), events.end(),
                     [](const juce::MidiMessage& a, const juce::MidiMessage& b)
                     { return a.getTimeStamp() < b.getTimeStamp(); });
    juce::MidiMessageSequence sequence;
    for (const auto& m : events)
        sequence.addEvent(m);
    return sequence;
}

void NVLoopEditor::startPlayback()
{
    auto& e = engine();
    auto& audition = e.getAuditionTrack();
    audition.clearEvents();
    // The sequence is rebuilt from the live notes on each start, so edits are heard the next time
    // playback starts. Playback begins at the cursor, converted from pixels to ticks.
    for (const auto* holder : previewEvents())
        audition.addMessage(holder->message);
    audition.resetEngine();
    audition.publishEvents();
    e.startAuditioning((juce::int64) cursor * ticksPerPixel);
    playing = true;
    notePreview = false;
}

void NVLoopEditor::stopPlayback()
{
    engine().setPlaybackMode(kStopped);
    playing = false;
    notePreview = false;
}

void NVLoopEditor::togglePlayback()
{
    auto& e = engine();
    // A running note preview is stopped first. If that leaves the engine stopped, the press goes
    // on to start the loop instead of only silencing the note.
    if (notePreview)
    {
        e.setPlaybackMode(kStopped);
        notePreview = false;
    }
    if (e.getPlaybackMode() != kStopped)
    {
        e.setPlaybackMode(kStopped);
        playing = false;
    }
    else
    {
        e.setPlaybackMode(kStopped);
        startPlayback();
    }
}

void NVLoopEditor::goToStart()
{
    stopPlayback();
    setCursor(0);
}

void NVLoopEditor::loopPlayback()
{
    stopPlayback();
    setCursor(0);
    startPlayback();
}

void NVLoopEditor::moveCursorBy(int ticks)
{
    // From where the preview plays, or from the cursor when it is stopped.
    const juce::int64 step = ticks < 0 ? -((juce::int64) -ticks % maxTicks) : (juce::int64) ticks % maxTicks;
    // The step is cut to less than one loop length, keeping its sign, and the target is clamped to
    // 0..maxTicks. With maxTicks 3840, a step of -5000 becomes -1160, and from tick 500 the cursor
    // lands at 0. While playing, playback restarts from the new spot.
    const juce::int64 from = playing ? engine().getLoopEditorTick() % maxTicks : (juce::int64) cursor * ticksPerPixel;
    const auto to = juce::jlimit<juce::int64>(0, maxTicks, from + step);
    setCursor((int) (to / ticksPerPixel));
    if (playing)
        startPlayback();
}

void NVLoopEditor::goToEnd()
{
    // Puts the cursor 50 pixels before the loop's right end, or at 0 when the loop is narrower
    // than that. Playback is left as it is.
    setCursor(juce::jmax(0, getLoopWidth() - 50));
}

void NVLoopEditor::setTempo(int bpm)
{
    engine().getAuditionPlayHead().setNewBPM((double) juce::jlimit(1, 999, bpm));
}

void NVLoopEditor::updatePositionDisplay()
{
    auto* display = dynamic_cast<juce::Label*>(findChild("positionDisplay"));
    if (display == nullptr)
        return;
    // Where the cursor lies in the song: bar, beat and tick.
    const double span = (loopEnd - loopStart) * 120.0;
    const auto t = (juce::int64) cursor * ticksPerPixel;
    const auto song = (juce::int64) loopStart * 120 + (juce::int64)((double) t / (double) maxTicks * span);
    // Bars of 1920 ticks are split into four beats of 480, so song tick 2500 reads 2:2:100.
    const auto bar = song / 1920 + 1, beat = song % 1920 / 480 + 1, tick = song % 480;
    display->setText(juce::String(bar) + ":" + juce::String(beat) + ":" + juce::String(tick).paddedLeft('0', 3),
                     juce::dontSendNotification);
}

void NVLoopEditor::timerCallback()
{
    auto& e = engine();
    const bool auditioning = e.getPlaybackMode() == kPreviewing;
    // During a note preview the play button keeps its state, so a single note does not light it.
    if (!notePreview)
        if (auto* play = dynamic_cast<juce::Button*>(findChild("playButton")))
            play->setToggleState(auditioning, juce::dontSendNotification);
    // When playback ends in the engine, playing is cleared here, which stops the cursor updates
    // below.
    if (playing && !auditioning)
        playing = false;
    if (playing)
    {
        cursor = (int) (e.getLoopEditorTick() % maxTicks / ticksPerPixel);
        followCursor();
        updatePositionDisplay();
        header->repaint();
        area->repaint();
    }
}
