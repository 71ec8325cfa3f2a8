#pragma once
#include "engine/NVLoopEditorHost.h"
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/arrangement/NVSplitPanel.h"
#include "ui/main/NVMainPanel.h"

#include <gtest/gtest.h>

#include <cmath>

// The real main panel in a window on the desktop, on a real engine at
// 44.1 kHz and 120 BPM with a beat of 60 pixels, holding a song made as New
// makes it: a soundtrack on track 0 and three takes on "YOUR VOICE" (track
// 1) at quarter beats 16, 48 and 96, each 16 quarter beats long.
struct NVArrangementFixture : ::testing::Test
{
    // Records what the engine shows for editing.
    struct Editors : NVLoopEditorHost
    {
        void editMidiLoop(const juce::String& title, int, int, int, int, const juce::MidiMessageSequence&, int) override
        {
            titles.add(title);
        }
        void editAudioLoop(const juce::String& title, int, int, int, int, juce::AudioBuffer<float>&) override
        {
            titles.add(title);
        }
        juce::StringArray titles;
    };

    void SetUp() override
    {
        home = NVTest::freshHome();
        engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        engine->setLoopEditorHost(&editors);
        engine->prepareToPlay(512, 44100.0);
        setBeatWidth(60);
        ASSERT_TRUE(engine->newSoundtrackSong(audioFile("Backing.wav", 30.0, 2).getFullPathName()));
        for (int start : { 16, 48, 96 })
            ASSERT_TRUE(engine->dragFileToTrackAt(
                1, start, audioFile("take" + juce::String(start) + ".wav", 2.0, 1).getFullPathName(),
                "take" + juce::String(start), 0, true, false));
        engine->getSelection().clear();
        window = std::make_unique<juce::Component>("Nadavo Recorder");
        panel = new NVMainPanel();
        window->setSize(panel->getWidth(), panel->getHeight());
        window->addAndMakeVisible(panel);
        window->addToDesktop(0);
        window->setVisible(true);
        panel->refresh(engine->getCurrentSong());
    }

    void TearDown() override
    {
        engine->setPlaybackMode(kStopped);
        engine->setRecordingAudioTrack(-1);
        delete panel;
        window.reset();
        engine->setLoopEditorHost(nullptr);
        engine->setDialogHost(nullptr);
        NVManager::kill();
    }

    // A file of `seconds` whose samples come from `value` (a quiet tone by default).
    juce::File audioFile(
        const juce::String& name, double seconds, int channels,
        float (*value)(int, int) = [](int, int i) { return 0.25f * std::sin((float) i * 0.05f); })
    {
        auto file = home.getChildFile(name);
        EXPECT_TRUE(NVTest::writeAudioFile(file, channels, (int) (seconds * 44100), 44100.0, value));
        return file;
    }
    // A one-beat MIDI loop with a note at tick 130.
    juce::File midiFile(const juce::String& name)
    {
        juce::MidiMessageSequence track;
        track.addEvent(juce::MidiMessage::noteOn(1, 40, (juce::uint8) 100).withTimeStamp(130));
        track.addEvent(juce::MidiMessage::noteOff(1, 40).withTimeStamp(200));
        track.addEvent(juce::MidiMessage::endOfTrack().withTimeStamp(480));
        track.updateMatchedPairs();
        auto file = home.getChildFile(name);
        EXPECT_TRUE(NVTest::writeMidiFile(file, track));
        return file;
    }

    void setBeatWidth(int width)
    {
        while (engine->getBeatWidth() < width)
            engine->zoomHorizontally(true);
        while (engine->getBeatWidth() > width)
            engine->zoomHorizontally(false);
    }

    // The view's parts.
    NVTracksPanel& tracks() { return panel->getSplitPanel().getTracksPanel(); }
    NVTrackLoopsPanel& timeline() { return tracks().getLoopsPanel(); }
    NVTrackLoopsRow& row(int track) { return *timeline().getLoopsPanel().getRow(track); }
    NVLoopUI& loopUI(int track, int loop) { return *row(track).getLoop(loop); }
    NVTrackHeader& header(int track) { return *tracks().getControlsPanel().getControls().getHeader(track); }

    // The engine's loops of a track as {start, end} in quarter beats.
    std::vector<std::pair<int, int>> loops(int track) const
    {
        std::vector<std::pair<int, int>> out;
        auto* t = engine->getTrack(track);
        for (int i = 0; t != nullptr && i < t->getNumLoops(); ++i)
            out.emplace_back(t->getLoop(i)->start, t->getLoop(i)->end);
        return out;
    }

    // Mouse events as the framework makes them, at positions local to `c`.
    static juce::MouseEvent event(juce::Component& c, juce::Point<int> at, juce::Point<int> downAt,
                                  juce::ModifierKeys mods, int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                                downAt.toFloat(), now, clicks, dragged);
    }
    static juce::ModifierKeys left(juce::ModifierKeys extra = {})
    {
        return extra.withFlags(juce::ModifierKeys::leftButtonModifier);
    }
    static void press(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = left())
    {
        c.mouseDown(event(c, at, at, mods));
    }
    static void release(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = left())
    {
        c.mouseUp(event(c, at, at, mods));
    }
    // Press, drag and release as one gesture, with the positions given in the
    // coordinates of `frame` (by default `c`'s own). As with a real mouse, each
    // event is local to where `c` is when it comes, so a component that moves
    // under the mouse gets positions relative to its new place.
    static void dragGesture(juce::Component& c, juce::Point<int> from, juce::Point<int> to,
                            juce::ModifierKeys mods = left(), juce::Component* frame = nullptr)
    {
        const auto local = [&](juce::Point<int> p) { return frame != nullptr ? c.getLocalPoint(frame, p) : p; };
        const auto down = local(from);
        c.mouseDown(event(c, down, down, mods));
        c.mouseDrag(event(c, local(to), down, mods, 1, true));
        c.mouseUp(event(c, local(to), down, mods, 1, true));
    }

    // The painted component.
    static juce::Image paint(juce::Component& c) { return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f); }

    // With NADAVO_SHOTS naming a folder, a painted component is kept there as a PNG.
    static void keepShot(const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::SystemStats::getEnvironmentVariable("NADAVO_SHOTS", {});
        if (folder.isEmpty())
            return;
        juce::FileOutputStream out(juce::File(folder).getChildFile(name));
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }

    juce::File home;
    NVScriptedDialogs dialogs;
    Editors editors;
    NVManager* engine = nullptr;
    std::unique_ptr<juce::Component> window;
    NVMainPanel* panel = nullptr;
};
