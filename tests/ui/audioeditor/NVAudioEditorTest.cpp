/*
 * These tests drive the audio editor through a fixture. Each call to edit() opens the song's take
 * in an NVAudioEditor and runs a lambda that clicks, presses named buttons or changes the volume
 * the way a user would. Results are checked by comparing the editor's working buffer (takeOf) with
 * slices of the original take, the engine's play position and mode, the loop file on disk and both
 * undo managers. The assertions fix the geometry: a 5 s take is 220500 samples on an area 700
 * pixels wide, so 140 pixels make a second and one pixel is 315 samples. The last test checks the
 * ruler and position-text formatting in isolation.
 */
#include "tests/ui/audioeditor/NVAudioEditorFixture.h"
#include "ui/audioeditor/NVAudioEditActions.h"

using AudioEditor = NVAudioEditorFixture;

namespace
{
    using Range = std::pair<juce::int64, juce::int64>;

    // Renders one device block of the engine on this thread, as the audio thread would.
    juce::AudioBuffer<float> renderBlock(NVManager& engine, int length = 512)
    {
        // The buffer is cleared first, so any channel the engine leaves untouched reads as
        // silence.
        juce::AudioBuffer<float> out(2, length);
        out.clear();
        // The info covers the whole buffer, so the engine fills `length` samples from start offset
        // 0.
        engine.getNextAudioBlock(juce::AudioSourceChannelInfo(&out, 0, length));
        return out;
    }

    // The largest step from one sample to the next, over all channels.
    float largestStep(const juce::AudioBuffer<float>& b)
    {
        // Only the size of the step counts, not its sign. An empty or one-sample buffer returns 0.
        float step = 0.0f;
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 1; i < b.getNumSamples(); ++i)
                step = juce::jmax(step, std::abs(b.getSample(c, i) - b.getSample(c, i - 1)));
        return step;
    }
}

// Each case opens the take in the editor, drives it as a user would and ends
// with OK (setting `kept` to what the song must then play) or Cancel.
TEST_F(AudioEditor, EditsSelectionsAndTheTransportDoWhatTheUserAsked)
{
    // The values are n = 220500 (5 s) and second = 44100. Clicks at 140 and 280 pixels select
    // exactly this one-to-two-second range.
    const int n = takeLength, second = 44100;
    const Range wholeRange { 0, n }, oneToTwo { second, 2 * second };
    using Script = std::function<void(NVAudioEditor&, juce::AudioBuffer<float> & kept)>;
    // Each case owns its script. A script that never assigns `kept` marks a run that ends with
    // Cancel.
    struct Case
    {
        const char* name;
        Script script;
    };

    const Case cases[] = {
        { "trim 1 s .. 2 s of a 5 s take leaves 1 s; one undo gives back the 5 s",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>& kept)
          {
              // A left click (false) sets the selection start and a right click (true) sets the
              // end, both in pixels.
              click(e, 140, false);
              click(e, 280, true);
              EXPECT_EQ(e.getSampleRange(), oneToTwo);
              press(e, "trimButton");
              EXPECT_TRUE(same(takeOf(e), part(second, 2 * second))); // sample for sample
              // Trimming clears both selection marks to -1.
              EXPECT_EQ(e.getSelectionStart(), -1);
              EXPECT_EQ(e.getSelectionEnd(), -1);
              press(e, "undoButton");
              EXPECT_TRUE(same(takeOf(e), whole()));
              // Nothing is left to undo, so the trim was a single undo step.
              EXPECT_FALSE(e.getUndoManager().canUndo());
              press(e, "redoButton");
              EXPECT_TRUE(same(takeOf(e), part(second, 2 * second)));
              kept = part(second, 2 * second);
              press(e, "okButton");
          } },
        { "delete without a selection empties the take; undo restores it",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              // With no selection the sample range covers the whole take, so delete removes
              // everything.
              EXPECT_EQ(e.getSampleRange(), wholeRange);
              press(e, "deleteButton");
              EXPECT_EQ(takeOf(e).getNumSamples(), 0);
              press(e, "undoButton");
              EXPECT_TRUE(same(takeOf(e), whole()));
              press(e, "cancelButton");
          } },
        { "fade in or out without a selection does nothing",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              press(e, "fadeInButton");
              press(e, "fadeOutButton");
              EXPECT_TRUE(same(takeOf(e), whole()));
              EXPECT_FALSE(e.getUndoManager().canUndo());
              // A trim of the whole take does nothing either.
              press(e, "trimButton");
              EXPECT_FALSE(e.getUndoManager().canUndo());
              press(e, "cancelButton");
          } },
        { "two edits, then one undo takes back both; an edit after an undo or redo goes back alone",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>& kept)
          {
              click(e, 140, false);
              click(e, 280, true);
              press(e, "fadeOutButton");
              changeVolume(e, "50");
              // The fade and the volume change made back to back are one undo step: a single undo
              // returns to the untouched take.
              press(e, "undoButton");
              EXPECT_TRUE(same(takeOf(e), whole()));
              EXPECT_FALSE(e.getUndoManager().canUndo());
              press(e, "fadeOutButton");
              const juce::AudioBuffer<float> faded(takeOf(e));
              EXPECT_FALSE(same(faded, whole()));
              press(e, "undoButton");
              EXPECT_TRUE(same(takeOf(e), whole()));
              press(e, "redoButton");
              EXPECT_TRUE(same(takeOf(e), faded));
              // After an undo and a redo, this volume change is its own step, so undoing it leaves
              // the redone fade.
              changeVolume(e, "50");
              press(e, "undoButton");
              EXPECT_TRUE(same(takeOf(e), faded));
              kept = faded;
              press(e, "okButton");
          } },
        { "forward near the end lands at n - 100; back, start and end",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              const auto position = [this] { return (juce::int64) engine->getPlayPositionSamples(); };
              // Forward moves one second, but never past n - 100. From n - 1000 it stops at
              // 220400.
              engine->setPlayPositionSamples((juce::uint64)(n - 1000));
              press(e, "fwdButton");
              EXPECT_EQ(position(), n - 100);
              pump(60);
              // 220400 / 44100 is 4.9977 s, shown with the milliseconds cut off as 0:04:997.
              EXPECT_EQ(e.getPositionText(), "0:04:997");
              press(e, "startButton");
              EXPECT_EQ(position(), 0);
              press(e, "fwdButton");
              EXPECT_EQ(position(), second);
              // Back from 1.5 s lands at 0.5 s. A second press would reach -0.5 s, so it stops at
              // 0.
              engine->setPlayPositionSamples((juce::uint64)(second * 3 / 2));
              press(e, "bwdButton");
              EXPECT_EQ(position(), second / 2);
              press(e, "bwdButton");
              EXPECT_EQ(position(), 0);
              press(e, "endButton");
              EXPECT_EQ(position(), n - 100);
              // 220400 / 315 = 699.68, so the play cursor sits at pixel 699.
              EXPECT_EQ(e.getPlayCursor(), (n - 100) / pixel);
              press(e, "stopButton");
              // Stop returns the position to the start, not to where playback began.
              EXPECT_EQ(position(), 0);
              press(e, "cancelButton");
          } },
        { "volume +50 % multiplies the selection by 1.5; 0 % does nothing",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>& kept)
          {
              click(e, 140, false);
              click(e, 280, true);
              // A volume change of 0 % leaves the samples alone and records no undo step.
              changeVolume(e, "0");
              EXPECT_TRUE(same(takeOf(e), whole()));
              EXPECT_FALSE(e.getUndoManager().canUndo());
              juce::String title;
              changeVolume(e, "50", &title);
              EXPECT_EQ(title, "Change Volume");
              // A change of +50 % means a gain of 1 + 0.5 = 1.5 on the selected samples only.
              EXPECT_TRUE(same(takeOf(e), gained(second, 2 * second, 1.5f)));
              EXPECT_EQ(e.getSampleRange(), oneToTwo); // the selection stays
              kept = gained(second, 2 * second, 1.5f);
              press(e, "okButton");
          } },
        { "a left click at x = 0 clears the start; a right click left of the start clears the end",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              // The selection is held in pixels, with -1 meaning unset.
              const auto selection = [&e] { return std::make_pair(e.getSelectionStart(), e.getSelectionEnd()); };
              click(e, 140, false);
              click(e, 420, true);
              EXPECT_EQ(selection(), std::make_pair(140, 420));
              click(e, 0, false);
              // With the start cleared, the range runs from sample 0 to 420 * 315 = 132300.
              EXPECT_EQ(selection(), std::make_pair(-1, 420));
              EXPECT_EQ(e.getSampleRange(), Range(0, 420 * pixel));
              click(e, 280, false);
              // A right click left of the start (210 < 280) clears the end instead of setting it.
              click(e, 210, true);
              EXPECT_EQ(selection(), std::make_pair(280, -1));
              click(e, 350, true);
              click(e, 364, false); // at or beyond the end: the start stays
              EXPECT_EQ(selection(), std::make_pair(280, 350));
              // Pixel 800 is past the 700-pixel area, so the click counts as outside and clears
              // the end.
              click(e, 800, true); // outside the area
              EXPECT_EQ(selection(), std::make_pair(280, -1));
              // The last argument is the y position. At 10 the click lands in the 21-pixel ruler
              // and moves the play position to 350 * 315 = 110250.
              click(e, 350, false, 10); // in the ruler: the selection goes, the position moves
              EXPECT_EQ(selection(), std::make_pair(-1, -1));
              EXPECT_EQ(engine->getPlayPositionSamples(), (juce::uint64)(350 * pixel));
              press(e, "cancelButton");
          } },
        { "fades follow the equal-power curve from silence to full and back",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              click(e, 140, false);
              click(e, 280, true);
              press(e, "fadeInButton");
              auto wanted = whole();
              // Fade-in gain is sin(pi/2 * i / (second - 1)), so it runs from exactly 0 at i = 0
              // to exactly 1 at the last selected sample.
              for (int i = 0; i < second; ++i)
                  for (int c = 0; c < 2; ++c)
                      wanted.setSample(c, second + i,
                                       original.getSample(c, second + i)
                                           * (float) std::sin(juce::MathConstants<double>::halfPi * i / (second - 1)));
              EXPECT_TRUE(same(takeOf(e), wanted, 1e-6f));
              EXPECT_EQ(takeOf(e).getSample(0, second), 0.0f);
              // Halfway the sound is at -3 dB, not -6 dB as a straight line would make it.
              EXPECT_NEAR(takeOf(e).getSample(0, second + second / 2) / original.getSample(0, second + second / 2),
                          std::sqrt(0.5), 1e-4);
              press(e, "undoButton");
              // The end (560, which is 4 s) is set before the start (420, which is 3 s), so the
              // start is left of an existing end and is accepted.
              click(e, 560, true);
              click(e, 420, false);
              press(e, "fadeOutButton");
              // The fade-out keeps full gain on its first sample and reaches silence on its last.
              EXPECT_EQ(takeOf(e).getSample(1, 3 * second), original.getSample(1, 3 * second));
              EXPECT_NEAR(takeOf(e).getSample(1, 4 * second - 1), 0.0f, 1e-6f);
              press(e, "cancelButton");
          } },
        { "a cut crossfades its join: no click",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              // Joined as they are, the two sides of this cut would step by far more
              // than the tone ever moves from one sample to the next.
              const float natural = largestStep(original);
              // This guards the test itself: the samples on either side of the cut differ by over
              // ten times the largest natural step, so a join made without smoothing would fail
              // the check below.
              ASSERT_GT(std::abs(original.getSample(0, second + pixel) - original.getSample(0, second - 1)),
                        10 * natural);
              click(e, 140, false);
              // Selecting from 140 to 141 removes exactly one pixel, which is 315 samples.
              click(e, 141, true);
              press(e, "deleteButton");
              const auto& take = takeOf(e);
              ASSERT_EQ(take.getNumSamples(), n - pixel);
              // The largest step anywhere in the take stays under twice the natural one, so the
              // join is smoothed.
              EXPECT_LT(largestStep(take), 2 * natural);
              // Before the cut nothing changed; after the crossfade the take goes on as it was.
              EXPECT_TRUE(same(part(0, second),
                               [&]
                               {
                                   juce::AudioBuffer<float> b(2, second);
                                   for (int c = 0; c < 2; ++c)
                                       b.copyFrom(c, 0, take, c, 0, second);
                                   return b;
                               }()));
              // The comparison starts 315 samples after the join and steps by 997. It passes only
              // if the crossfade ends within those 315 samples and everything later is the
              // original shifted by one pixel.
              for (int i = second + pixel; i < n - pixel; i += 997)
                  EXPECT_EQ(take.getSample(1, i), original.getSample(1, i + pixel)) << i;
              press(e, "undoButton");
              EXPECT_TRUE(same(takeOf(e), whole()));
              press(e, "cancelButton");
          } },
        { "a cut from the start fades the new start in; one to the end fades the new end out",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              // A right click with no start selects from sample 0 to 1 s.
              click(e, 140, true);
              press(e, "deleteButton");
              ASSERT_EQ(takeOf(e).getNumSamples(), n - second);
              EXPECT_LT(std::abs(takeOf(e).getSample(0, 0)), 0.01f);
              // At 44100 Hz, 441 samples make 10 ms. Sample 441 already matches the original, so
              // the fade-in at a new start is shorter than that.
              const int declick = 441; // 10 ms
              EXPECT_EQ(takeOf(e).getSample(0, declick), original.getSample(0, second + declick));
              // A left click with no end selects from 560 to the end. The 176400 remaining samples
              // still span 700 pixels, which leaves 176400 * 560 / 700 = 141120.
              click(e, 560, false);
              press(e, "deleteButton");
              const int left = takeOf(e).getNumSamples();
              EXPECT_EQ(left, (n - second) * 560 / width);
              EXPECT_LT(std::abs(takeOf(e).getSample(1, left - 1)), 0.01f);
              EXPECT_EQ(takeOf(e).getSample(1, left - declick - 1), original.getSample(1, second + left - declick - 1));
              // The two deletes were consecutive edits, so they form one undo step.
              press(e, "undoButton"); // both cuts
              EXPECT_TRUE(same(takeOf(e), whole()));
              press(e, "cancelButton");
          } },
        { "play previews the working buffer; an undo while it plays stops it first",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              click(e, 140, false);
              click(e, 280, true);
              press(e, "trimButton");
              press(e, "playButton");
              EXPECT_EQ(engine->getPlaybackMode(), kPreviewing);
              // The first rendered block is the trimmed working buffer, which begins at the
              // original's 1 s mark. So the preview plays the editor's buffer, not the song.
              const auto block = renderBlock(*engine);
              EXPECT_TRUE(same(block, part(second, second + 512)));
              pump(60);
              EXPECT_TRUE(e.findButton("playButton")->getToggleState());
              // The trimmed second fills 700 pixels, so 512 samples put the cursor at 700 * 512 /
              // 44100 = 8.
              EXPECT_EQ(e.getPlayCursor(), width * 512 / second);
              press(e, "undoButton");
              // The undo stops the preview before the buffer changes.
              EXPECT_EQ(engine->getPlaybackMode(), kStopped);
              EXPECT_TRUE(same(takeOf(e), whole()));
              press(e, "loopButton"); // from the start
              EXPECT_EQ(engine->getPlaybackMode(), kPreviewing);
              EXPECT_TRUE(same(renderBlock(*engine), part(0, 512)));
              press(e, "playButton");
              EXPECT_EQ(engine->getPlaybackMode(), kStopped);
              press(e, "cancelButton");
          } },
        { "zooming keeps set edges on their samples and stops at 8 pixels a sample",
          [&](NVAudioEditor& e, juce::AudioBuffer<float>&)
          {
              click(e, 140, false);
              click(e, 280, true);
              // Each horizontal zoom-in doubles the area width. Pixel edges scale with it (140
              // becomes 280), so the sample range stays the same.
              press(e, "zoomInHButton");
              EXPECT_EQ(e.getArea().getWidth(), 1400);
              EXPECT_EQ(e.getSelectionStart(), 280);
              EXPECT_EQ(e.getSampleRange(), oneToTwo);
              press(e, "zoomOutHButton");
              // A second zoom-out would go below 700 pixels, so the width stays at the view width.
              press(e, "zoomOutHButton"); // never narrower than the view
              EXPECT_EQ(e.getArea().getWidth(), width);
              // Fitting the one-second selection into 700 pixels needs 5 s * 700 = 3500 pixels,
              // scrolled to pixel 700.
              press(e, "viewSelectionButton");
              EXPECT_EQ(e.getArea().getWidth(), 3500);
              EXPECT_EQ(e.getViewport().getViewPositionX(), 700);
              EXPECT_EQ(e.getScrollBar().getCurrentRangeStart(), 700.0);
              EXPECT_EQ(e.getScrollBar().getMaximumRangeLimit(), 3500.0);
              EXPECT_EQ(e.getSampleRange(), oneToTwo);
              press(e, "viewAllButton");
              EXPECT_EQ(e.getArea().getWidth(), width);
              // Fifteen doublings would give 700 * 32768 pixels, but the width stops at 8 pixels a
              // sample: 8 * 220500 = 1764000.
              for (int i = 0; i < 15; ++i)
                  press(e, "zoomInHButton");
              EXPECT_EQ(e.getArea().getWidth(), 8 * n);
              EXPECT_EQ(e.getSampleRange(), oneToTwo);
              // The scroll bar moves the view.
              e.getScrollBar().setCurrentRangeStart(8.0 * n - 700.0);
              pump();
              EXPECT_EQ(e.getViewport().getViewPositionX(), 8 * n - 700);
              press(e, "cancelButton");
          } },
    };

    // The loop file from before any case runs is kept, so Cancel can be checked against it.
    const auto originalFile = loopFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::AudioBuffer<float> kept;
        edit([&](NVAudioEditor& e) { c.script(e, kept); });
        // No `kept` means the case ended with Cancel. The song must keep its file and record no
        // undo step.
        if (kept.getNumChannels() == 0)
        {
            EXPECT_EQ(loopFile(), originalFile);
            EXPECT_FALSE(engine->getUndoManager().canUndo());
            continue;
        }
        // OK wrote the take to a new 16-bit file; the song's undo goes back to the old one.
        ASSERT_NE(loopFile(), originalFile);
        EXPECT_TRUE(loopFile().hasFileExtension(".aif"));
        const auto sound = NVTest::readAudioFile(loopFile());
        // The tolerance is 1.5 steps of a 16-bit sample, which allows for the rounding done when
        // OK writes the file.
        EXPECT_TRUE(same(sound.samples, kept, 1.5f / 32768.0f));
        ASSERT_TRUE(engine->getUndoManager().undo());
        // The engine's undo alone does not do this step, so the test does it here.
        engine->refreshMIDIEvents(); // as the main window's undo does
        EXPECT_EQ(loopFile(), originalFile);
        // Clearing the history keeps each case's undo checks independent of the cases before it.
        engine->getUndoManager().clearUndoHistory();
    }
}

TEST_F(AudioEditor, OpensAtItsStoredSizeLendsItsBufferAndGivesEverythingBackOnClosing)
{
    // The song is moved to 2 s so the test can check that the editor starts at 0 and puts the song
    // position back on closing.
    engine->setCurrentPos(2.0);
    const auto songPosition = engine->getPlayPositionSamples();
    ASSERT_GT(songPosition, 0u);
    engine->setSongModified(false);
    juce::Rectangle<int> shownAt;
    edit(
        [&](NVAudioEditor& e)
        {
            EXPECT_EQ(findShown<NVAudioEditor>().first->getName(), "Audio Editor - take (Audio)");
            // The editor opens at 746 by 580 with a waveform area of 700 by 435, 46 pixels
            // narrower than the editor.
            EXPECT_EQ(e.getWidth(), 746);
            EXPECT_EQ(e.getHeight(), 580);
            EXPECT_EQ(e.getArea().getWidth(), width);
            EXPECT_EQ(e.getArea().getHeight(), 435);
            EXPECT_EQ(e.getSampleRange(), Range(0, takeLength));
            // While the editor is open, the engine previews the editor's working buffer directly.
            EXPECT_EQ(engine->getPlayback().getPreviewBuffer(), &takeOf(e));
            EXPECT_EQ(engine->getPlayPositionSamples(), 0u);
            EXPECT_EQ(e.getSampleRateText(), "44100 Hz");
            pump(60);
            EXPECT_EQ(e.getPositionText(), "0:00:000");
            EXPECT_EQ(e.findButton("trimButton")->getTooltip(), "Delete unselected area");
            EXPECT_EQ(e.findButton("deleteButton")->getTooltip(), "Delete selected area");
            // A left click alone selects from 1 s to the end. The delete is then thrown away by
            // Escape, so the file below keeps every sample.
            click(e, 140, false);
            press(e, "deleteButton");
            shownAt = e.getScreenBounds();
            // Escape closes the window as Cancel does.
            auto* window = e.getTopLevelComponent();
            // The key press is sent to the top-level window, where Escape is handled.
            window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
            pump();
        });
    // After closing, the preview buffer is released, the shown bounds are stored, the song
    // position comes back, and no undo step or file change remains.
    EXPECT_EQ(engine->getPlayback().getPreviewBuffer(), nullptr);
    EXPECT_EQ(engine->getSettings().audioEditorBounds, shownAt);
    EXPECT_EQ(engine->getPlayPositionSamples(), songPosition);
    EXPECT_FALSE(engine->getUndoManager().canUndo());
    EXPECT_EQ(NVTest::readAudioFile(loopFile()).samples.getNumSamples(), takeLength);

    // Bounds that do not fit the display are not used.
    engine->getSettings().audioEditorBounds = { -5000, 0, 746, 580 };
    edit(
        [&](NVAudioEditor& e)
        {
            EXPECT_EQ(e.getWidth(), NVAudioEditor::defaultWidth);
            EXPECT_EQ(e.getHeight(), NVAudioEditor::defaultHeight);
            // The area keeps the same 46-pixel margin at the default width.
            EXPECT_EQ(e.getArea().getWidth(), NVAudioEditor::defaultWidth - 46);
            press(e, "cancelButton");
        });
}

TEST_F(AudioEditor, TheVolumeArrowsStepWithinAHundredPercentButTypedValuesAreTaken)
{
    edit(
        [&](NVAudioEditor& e)
        {
            struct Case
            {
                juce::String typed;
                const char* button;
                int shown;
            };
            // The arrows step by 1 and clamp to [-100, 100]: 99 up gives 100, 0 down gives -1, and
            // a typed 250 up is pulled back to 100. Text that is not a number counts as 0, so
            // "abc" up gives 1.
            const Case cases[] = {
                { "99", "volUpButton", 100 },     { "100", "volUpButton", 100 }, { "-100", "volDownButton", -100 },
                { "0", "volDownButton", -1 },     { "250", "volUpButton", 100 }, { "abc", "volUpButton", 1 },
                { "-99", "volDownButton", -100 },
            };
            NVAudioVolChange dialog(e);
            for (const auto& c : cases)
            {
                // The text is set without notification, so the arrow click is what reads it.
                dialog.getValueLabel().setText(c.typed, juce::dontSendNotification);
                dialog.findButton(c.button)->triggerClick();
                pump(10);
                EXPECT_EQ(dialog.getValue(), c.shown) << c.typed << " " << c.button;
            }
            // Text that is no number changes nothing; a typed 250 % multiplies by 3.5.
            changeVolume(e, "loud");
            EXPECT_FALSE(e.getUndoManager().canUndo());
            changeVolume(e, "250");
            EXPECT_TRUE(same(takeOf(e), gained(0, takeLength, 3.5f)));
            press(e, "cancelButton");
        });
}

TEST_F(AudioEditor, DrawsTheWaveformTheSelectionAndTheRuler)
{
    edit(
        [&](NVAudioEditor& e)
        {
            auto& area = e.getArea();
            click(e, 140, false);
            click(e, 280, true);
            const auto image = area.createComponentSnapshot(area.getLocalBounds());
            // The ruler takes the top 21 pixels. Channel 0 has the upper half of the rest, centred
            // at 21 + 414 / 4 = 124.
            const int bandCentre = 21 + (area.getHeight() - 21) / 4; // channel 0
            const auto at = [&image](int x, int y) { return image.getPixelAt(x, y); };
            // Outside the selection the waveform is shaded orange; inside it is green on black.
            EXPECT_GT(at(210, bandCentre - 20).getGreen(), 210);
            EXPECT_EQ(at(210, bandCentre - 20).getRed(), 0x29);
            EXPECT_GT(at(70, 25).getRed(), 40); // shaded
            EXPECT_EQ(at(210, 25), juce::Colours::black);
            // These are the pixels of the selection's start and end marks.
            EXPECT_EQ(at(139, 200).getRed(), 255); // the start mark
            EXPECT_EQ(at(280, 200).getRed(), 255); // the end mark
            // The ruler's labels: 1"0 a second in, at 140 pixels.
            EXPECT_EQ(juce::String(NVAudioEditorArea::timeLabel(10)), "1\"0");

            // At the deepest zoom, scrolled to the end, the last samples are drawn as lines.
            for (int i = 0; i < 15; ++i)
                press(e, "zoomInHButton");
            // Scrolling past the area's width leaves the view at the end of the take.
            e.getViewport().setViewPosition(area.getWidth(), 0);
            const auto visible = e.getViewport().getViewArea();
            const auto end = area.createComponentSnapshot(visible);
            int green = 0;
            for (int x = 0; x < end.getWidth(); ++x)
                for (int y = 21; y < end.getHeight(); ++y)
                    green += end.getPixelAt(x, y).getGreen() > 150 ? 1 : 0;
            // More bright-green pixels than the view is wide means the waveform lines were drawn,
            // not just a centre line.
            EXPECT_GT(green, visible.getWidth()); // more than the centre lines
            press(e, "cancelButton");
        });
}

TEST(AudioEditorRuler, LabelsAreAtLeastFortyPixelsApartInRoundSteps)
{
    struct Case
    {
        // The width in pixels and the duration in tenths go in. The label spacing in pixels and
        // the step in tenths come out.
        double width, tenths, spacing, step;
    };
    // In each case, spacing = width / tenths * step. For three minutes, 754 / 1800 = 0.4189 pixels
    // a tenth; a step of 160 gives 67 pixels, and 80 would give only 33.5, under 40.
    const Case cases[] = {
        { 500, 50, 10 * 2 * 2.5, 5 },        // 10 px a tenth: every half second
        { 754, 50, 15.08 * 2 * 2.5, 5 },     // the default editor on five seconds
        { 500, 5, 100, 1 },                  // half a second over the whole width
        { 500, 20, 50, 2 },                  // 25 px a tenth: every two tenths
        { 754, 1800, 0.4189 * 5 * 32, 160 }, // three minutes: every 16 seconds
    };
    for (const auto& c : cases)
    {
        const auto [spacing, step] = NVAudioEditorArea::labelSpacing(c.width, c.tenths);
        EXPECT_NEAR(spacing, c.spacing, 0.02) << c.width << " " << c.tenths;
        EXPECT_EQ(step, c.step) << c.width << " " << c.tenths;
        EXPECT_GE(spacing, 40.0);
    }
    EXPECT_EQ(NVAudioEditorArea::timeLabel(125), "12\"5");
    EXPECT_EQ(NVAudioEditorArea::timeLabel(0), "0\"0");
    // 44100 * 61 + 441 samples is 61.01 s, which is 1 minute, 1 second and 10 ms.
    EXPECT_EQ(NVAudioEditor::positionText(44100 * 61 + 441, 44100.0), "1:01:010");
    // With a rate of 0, 220400 samples give the same text they give at 44100 Hz.
    EXPECT_EQ(NVAudioEditor::positionText(220400, 0.0), "0:04:997");
}
