// The loop editor as the engine opens it: in its modal window through the
// program's editor host, previewing on the audition track with the track's
// own sound engine, and handing the edit back.
#include "tests/ui/loopeditor/NVLoopEditorFixture.h"
#include "ui/NVEditorHost.h"
#include "ui/dialogs/NVModalWindow.h"

namespace
{
    // Unlike the base fixture, this opens the editor through the engine's editLoop, in its modal
    // window with the editor host.
    struct LoopEditorSession : LoopEditorFixture
    {
        void dropLoop()
        {
            // Three notes 200 ticks long at 0, 480 and 960, one bend at 240, and a loop 1920 ticks
            // long.
            const auto file = writeLoop({ { 0, 36, 200 }, { 480, 38, 200 }, { 960, 40, 200 } },
                                        { juce::MidiMessage::pitchWheel(1, 9000).withTimeStamp(240) }, 1920);
            // The loop is named "Teental", which is the name the window title shows.
            ASSERT_TRUE(engine->dragFileToTrackAt(0, 0, file.getFullPathName(), "Teental", 0, true, true));
            // Clears the undo history, so the song's undo afterwards holds only what the editor
            // writes.
            engine->getUndoManager().clearUndoHistory();
        }

        // Opens the loop through the engine; `during` runs with the editor's window shown,
        // once its modal loop runs.
        void edit(std::function<void(NVModalWindow&, NVLoopEditor&)> during)
        {
            NVEditorHost host;
            engine->setLoopEditorHost(&host);
            // Set only when the callback finds the editor. If editLoop returns without showing it,
            // the check after editLoop fails.
            bool ran = false;
            // A message, not a timer: inside a timer's callback no other timer would run.
            juce::MessageManager::callAsync(
                [&]
                {
                    // Looks through the top-level windows for an NVModalWindow holding an
                    // NVLoopEditor. The first match runs `during` once.
                    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                        if (auto* w = dynamic_cast<NVModalWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                            if (auto* e = dynamic_cast<NVLoopEditor*>(w->getContentComponent()))
                            {
                                ran = true;
                                during(*w, *e);
                                return;
                            }
                });
            // Returns once `during` closes the editor by cancel, OK or Escape. The async message
            // is delivered from inside the window's modal loop.
            EXPECT_TRUE(engine->editLoop(0, 0));
            EXPECT_TRUE(ran);
            // Clears the engine's pointer to the host before the host goes out of scope.
            engine->setLoopEditorHost(nullptr);
        }

        // Renders `blocks` device blocks of 512 frames; the loudest sample.
        float render(int blocks)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            float peak = 0.0f;
            for (int b = 0; b < blocks; ++b)
            {
                // Cleared before each block, so the peak reflects only what each block renders.
                buffer.clear();
                engine->getNextAudioBlock(juce::AudioSourceChannelInfo(&buffer, 0, 512));
                peak = juce::jmax(peak, buffer.getMagnitude(0, 512));
            }
            return peak;
        }
    };

    std::vector<std::tuple<int, int, int>> auditionNotes(NVManager& engine)
    {
        // Note-offs are stored with velocity 0, so the tuples tell them apart from note-ons.
        std::vector<std::tuple<int, int, int>> notes; // tick, note, velocity (0: off)
        for (const auto* holder : engine.getAuditionTrack().getEvents())
            if (holder->message.isNoteOnOrOff())
                notes.emplace_back((int) holder->message.getTimeStamp(), holder->message.getNoteNumber(),
                                   holder->message.isNoteOn() ? holder->message.getVelocity() : 0);
        return notes;
    }
}

TEST_F(LoopEditorSession, PreviewPlaysThroughTheTracksEngineLentToTheAuditionTrack)
{
    dropLoop();
    // Kept so the test can check the same plugin is lent to the audition track during the edit and
    // returned afterwards.
    auto* trackEngine = engine->getTrack(0)->getPlugin();
    ASSERT_NE(trackEngine, nullptr);
    edit(
        [&](NVModalWindow& window, NVLoopEditor& e)
        {
            EXPECT_EQ(window.getName(), "Loop Editor - Teental (Tabla)");
            EXPECT_EQ(engine->getAuditionTrack().getPlugin(), trackEngine);

            // One note: an all-notes-off and the note, ended 960 ticks later.
            e.playNote(38, 90);
            EXPECT_EQ(engine->getPlaybackMode(), kPreviewing);
            EXPECT_TRUE(e.isNotePreview());
            EXPECT_EQ(auditionNotes(*engine),
                      (std::vector<std::tuple<int, int, int>> { { 0, 38, 90 }, { 960, 38, 0 } }));
            EXPECT_TRUE(engine->getAuditionTrack().getEvents().getEventPointer(0)->message.isAllNotesOff());
            EXPECT_GT(render(20), 0.01f) << "the tabla sounds";

            // The loop: five copies, a loop length (1920 ticks) apart, from the cursor.
            e.goToStart();
            EXPECT_EQ(engine->getPlaybackMode(), kStopped);
            // The cursor is in pixels. At 2 ticks a pixel, 100 pixels is tick 200.
            e.setCursor(100); // tick 200
            e.togglePlayback();
            EXPECT_TRUE(e.isPlaying());
            EXPECT_FALSE(e.isNotePreview());
            EXPECT_EQ(engine->getPlaybackMode(), kPreviewing);
            EXPECT_EQ(engine->getLoopEditorTick(), 200);
            const auto notes = auditionNotes(*engine);
            // 30 events: 5 copies × 3 notes × a note-on and a note-off each.
            ASSERT_EQ(notes.size(), 30u);
            // Each copy is placed from its loop start at k * 1920, even though playback begins at
            // tick 200.
            for (int k = 0; k < 5; ++k)
                for (auto [tick, note] : { std::pair { 0, 36 }, std::pair { 480, 38 }, std::pair { 960, 40 } })
                    EXPECT_NE(std::find(notes.begin(), notes.end(), std::make_tuple(k * 1920 + tick, note, 100)),
                              notes.end())
                        << k << " " << tick;
            int bends = 0;
            for (const auto* holder : engine->getAuditionTrack().getEvents())
                bends += holder->message.isPitchWheel();
            // One bend per copy.
            EXPECT_EQ(bends, 5);
            EXPECT_NE(engine->getAuditionTrack().getPublishedEvents(), nullptr);
            EXPECT_GT(render(40), 0.01f);
            EXPECT_GT(engine->getLoopEditorTick(), 200);
            // The cursor follows the audition.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(120);
            // The cursor is the audition tick wrapped to the 1920-tick loop, then divided by 2
            // ticks a pixel.
            EXPECT_EQ(e.getCursor(), (int) (engine->getLoopEditorTick() % 1920 / 2));

            // Play again stops; the tempo field sets the audition's tempo.
            e.togglePlayback();
            EXPECT_EQ(engine->getPlaybackMode(), kStopped);
            EXPECT_FALSE(e.isPlaying());
            auto* tempo = dynamic_cast<juce::Label*>(e.findChild("tempoField"));
            ASSERT_NE(tempo, nullptr);
            tempo->setText("96", juce::sendNotificationSync);
            EXPECT_EQ(engine->getAuditionPlayHead().getTempo(), 96.0);

            // The transport moves the cursor.
            struct Move
            {
                const char* button;
                int cursor;
            };
            e.setCursor(400);
            // Back and forward step 100 pixels. End goes to 50 pixels before the loop's 960-pixel
            // width, and stop returns to 0.
            const Move moves[] = { { "backButton", 300 }, { "forwardButton", 400 }, { "endButton", 960 - 50 },
                                   { "startButton", 0 },  { "forwardButton", 100 }, { "stopButton", 0 } };
            for (const auto& m : moves)
            {
                dynamic_cast<juce::Button*>(e.findChild(m.button))->triggerClick();
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
                EXPECT_EQ(e.getCursor(), m.cursor) << m.button;
            }
            // Cancel closes the window without writing, which lets editLoop return.
            e.cancel();
        });
    EXPECT_EQ(engine->getAuditionTrack().getPlugin(), nullptr) << "the engine went back to its track";
    EXPECT_EQ(engine->getTrack(0)->getPlugin(), trackEngine);
    EXPECT_EQ(engine->getPlaybackMode(), kStopped);
}

TEST_F(LoopEditorSession, TheWindowKeepsItsBoundsAndOkWritesTheLoop)
{
    dropLoop();
    const auto original = engine->getLoopFilePath(0, 0);
    const juce::Rectangle<int> moved(50, 60, 820, 600);
    edit(
        [&](NVModalWindow& window, NVLoopEditor&)
        {
            // The first opening uses the default width, since no bounds have been saved yet.
            EXPECT_EQ(window.getWidth(), NVLoopEditor::defaultWidth);
            window.setBounds(moved);
            // Escape closes the window without writing.
            static_cast<juce::Component&>(window).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        });
    // The moved bounds are saved to the settings even though Escape wrote nothing.
    EXPECT_EQ(engine->getSettings().loopEditorBounds, moved);
    EXPECT_EQ(engine->getLoopFilePath(0, 0), original);

    edit(
        [&](NVModalWindow& window, NVLoopEditor& e)
        {
            EXPECT_EQ(window.getBounds(), moved);
            e.setMode(NVLoopEditor::addMode);
            // Pixel 700 is tick 1400, and the y is 3 pixels into key 45's row.
            click(e.getArea(), { 700, (127 - 45) * e.getRowHeight() + 3 });
            dynamic_cast<juce::Button*>(e.findChild("okButton"))->triggerClick();
        });
    // OK writes a new file rather than replacing the old one, which is why the song's undo can
    // switch back to it.
    EXPECT_NE(engine->getLoopFilePath(0, 0), original);
    int added = 0;
    for (const auto* holder : loopEvents())
        added += holder->message.isNoteOn() && holder->message.getNoteNumber() == 45
                 && (int) holder->message.getTimeStamp() == 1400;
    EXPECT_EQ(added, 1);
    // The song's undo brings the old file back.
    ASSERT_TRUE(engine->getUndoManager().undo());
    EXPECT_EQ(engine->getLoopFilePath(0, 0), original);
}
