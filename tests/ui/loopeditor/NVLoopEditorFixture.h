#pragma once
#include "engine/NVManager.h"
#include "engine/NVMidiFiles.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/loopeditor/NVGraphPanel.h"
#include "ui/loopeditor/NVLoopEditor.h"
#include "ui/loopeditor/NVLoopEditorArea.h"
#include "ui/loopeditor/NVLoopEditorControls.h"
#include "ui/loopeditor/NVLoopEditorHeader.h"
#include "ui/loopeditor/NVMidiEvent.h"
#include "ui/loopeditor/NVMidiNote.h"

#include <gtest/gtest.h>

// A real engine with a song of one Tabla track (track 0), a MIDI loop dropped
// on it and the real loop editor opened on that loop in a window-sized parent.
// Mouse events are delivered to the components as the framework would.
struct LoopEditorFixture : ::testing::Test
{
    void SetUp() override
    {
        home = NVTest::freshHome();
        engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        engine->prepareToPlay(512, 44100.0);
        engine->newSong();
        ASSERT_EQ(engine->appendTrack("Tabla"), 0);
        window = std::make_unique<juce::Component>("window");
        window->setSize(NVLoopEditor::defaultWidth, NVLoopEditor::defaultHeight);
    }

    void TearDown() override
    {
        editor.reset();
        window.reset();
        engine->setDialogHost(nullptr);
        NVManager::kill();
    }

    // A note as the fixtures give it.
    struct Note
    {
        int tick, key, length, velocity = 100;
    };

    // The loop's file: notes, other events, an end of track at `end`.
    juce::File writeLoop(std::initializer_list<Note> notes, std::initializer_list<juce::MidiMessage> others, int end,
                         int division = 480)
    {
        juce::MidiMessageSequence track;
        for (const auto& n : notes)
        {
            track.addEvent(juce::MidiMessage::noteOn(1, n.key, (juce::uint8) n.velocity), n.tick);
            track.addEvent(juce::MidiMessage::noteOff(1, n.key), n.tick + n.length);
        }
        for (const auto& m : others)
            track.addEvent(m);
        track.addEvent(juce::MidiMessage::endOfTrack(), end);
        track.updateMatchedPairs();
        auto file = home.getChildFile("loop" + juce::String(++files) + ".mid");
        EXPECT_TRUE(NVTest::writeMidiFile(file, track, division));
        return file;
    }

    // Drops the file at quarter beat `start` (its own length when 0) and
    // opens the editor on the loop, with the events editLoop would hand over.
    void open(const juce::File& file, int start = 0, int length = 0)
    {
        ASSERT_TRUE(engine->dragFileToTrackAt(0, start, file.getFullPathName(), "loop", length, true, true));
        auto* loop = engine->getTrack(0)->getLoop(0);
        ASSERT_NE(loop, nullptr);
        engine->getUndoManager().clearUndoHistory(); // the song's history then holds only the editor's edits
        juce::MidiFile midi;
        ASSERT_TRUE(NVMidiFiles::read(juce::File(engine->getLoopFilePath(0, 0)), midi));
        editor.reset();
        editor = std::make_unique<NVLoopEditor>(0, 0, loop->start, loop->end, *midi.getTrack(0),
                                                NVMidiFiles::divisionOf(midi));
        window->addAndMakeVisible(editor.get());
        editor->setBounds(window->getLocalBounds());
    }

    // What the loop plays from now: the first track of its file.
    juce::MidiMessageSequence loopEvents()
    {
        juce::MidiFile midi;
        EXPECT_TRUE(NVMidiFiles::read(juce::File(engine->getLoopFilePath(0, 0)), midi));
        return midi.getNumTracks() > 0 ? *midi.getTrack(0) : juce::MidiMessageSequence();
    }

    // Mouse events -----------------------------------------------------------------------
    static juce::ModifierKeys left() { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier); }
    static juce::ModifierKeys ctrlLeft()
    {
        return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    }

    static juce::MouseEvent event(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods,
                                  juce::Point<int> down, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods, 1.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &c, &c, now, down.toFloat(), now, 1, dragged);
    }
    // Press and release without moving.
    static void click(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = left())
    {
        c.mouseDown(event(c, at, mods, at, false));
        c.mouseUp(event(c, at, mods, at, false));
    }
    // Press at `from`, drag to `to` and release there.
    static void drag(juce::Component& c, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = left())
    {
        c.mouseDown(event(c, from, mods, from, false));
        c.mouseDrag(event(c, to, mods, from, true));
        c.mouseUp(event(c, to, mods, from, true));
    }

    void press(const juce::String& button)
    {
        auto* b = dynamic_cast<juce::Button*>(editor->findChild(button));
        ASSERT_NE(b, nullptr) << button;
        b->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    // Where a note's row lies in the grid, and a loop tick's x.
    int rowY(int note, int within = 6) const { return (127 - note) * editor->getRowHeight() + within; }
    int x(int tick) const { return tick / editor->getTicksPerPixel(); }

    // The live notes of the grid as {tick, key, length, velocity}, in time order.
    std::vector<std::array<int, 4>> liveNotes() const
    {
        std::vector<std::array<int, 4>> result;
        for (auto* n : editor->getArea().getLiveNotes())
            result.push_back({ (int) n->tick, n->note, n->length, n->velocity });
        std::sort(result.begin(), result.end());
        return result;
    }
    NVMidiNote* noteAt(int tick) const
    {
        for (auto* n : editor->getArea().getLiveNotes())
            if ((int) n->tick == tick)
                return n;
        return nullptr;
    }

    juce::File home;
    NVManager* engine = nullptr;
    NVScriptedDialogs dialogs;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<NVLoopEditor> editor;
    int files = 0;
};
