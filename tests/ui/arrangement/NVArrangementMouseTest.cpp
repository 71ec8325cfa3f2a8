/*
 * Drives the arrangement view with synthetic presses, drags and key presses, then checks what the
 * engine holds afterwards: cursor, loop range, selection, loop positions, quantizing, playback
 * mode, zoom and scrolling. Each test starts from the fixture's song, on which track 0 is the
 * soundtrack and track 1 holds three takes at quarter beats 16–32, 48–64 and 96–112. The
 * table-driven tests run their rows in order, and each row starts from the state the one before it
 * left. Geometry is checked too: after every engine change the rows must be redrawn at the
 * engine's positions and scale.
 */
#include "tests/ui/arrangement/NVArrangementFixture.h"

using Arrangement = NVArrangementFixture;

namespace
{
    using P = juce::Point<int>;
}

// The cursor lands on the pressed song pixel, which is the view pixel plus the scroll. For
// example, at scroll 500 a drag from 100 to 200 puts the cursor at 600 and gives the range
// 600–700. A loop range is set only when the drag covers at least 3 pixels, and its ends are
// always put in order.
TEST_F(Arrangement, RulerDragsSetTheCursorAndAnOrderedRangeOrNone)
{
    const struct
    {
        int scroll, from, to;
        // With no range, start still holds the pressed pixel, as the click row shows (start 100,
        // end 0).
        int start, end; // the range afterwards (end 0: none)
    } cases[] = {
        { 0, 100, 100, 100, 0 },     // a click
        { 0, 100, 102, 100, 0 },     // 2 pixels: too short
        { 0, 100, 98, 100, 0 },      // 2 pixels leftwards
        { 0, 100, 103, 100, 103 },   // 3 pixels: a range
        { 0, 300, 120, 120, 300 },   // right to left: ordered
        { 0, 50, -20, 50, 0 },       // dragged off the left end
        { 500, 100, 200, 600, 700 }, // scrolled: song pixels
    };
    for (const auto& c : cases)
    {
        timeline().scrollToPosition(c.scroll);
        // A scroll the panel cannot reach would shift every expected song pixel, so the test stops
        // here instead of reporting misleading values.
        ASSERT_EQ(timeline().getScrollX(), c.scroll);
        dragGesture(timeline(), { c.from, 10 }, { c.to, 10 });
        EXPECT_EQ(engine->getPlayCursorX(), c.scroll + c.from) << c.from << " to " << c.to;
        EXPECT_EQ(engine->getLoopRangeStartX(), c.start) << c.from << " to " << c.to;
        EXPECT_EQ(engine->getLoopRangeEndX(), c.end) << c.from << " to " << c.to;
        // The range drag must be over after the release, so the next row begins a new gesture.
        EXPECT_FALSE(timeline().isDraggingRange());
    }
}

TEST_F(Arrangement, WhileATrackIsArmedARulerPressOnlyMovesTheCursor)
{
    // A 100–300 range is made first, so the test can show that the armed press leaves it alone.
    dragGesture(timeline(), { 100, 10 }, { 300, 10 });
    ASSERT_EQ(engine->getLoopRangeEndX(), 300);
    engine->setPlayCursorX(120);
    engine->setRecordingAudioTrack(1);
    const int start = engine->getLoopRangeStartX(), end = engine->getLoopRangeEndX();

    press(timeline(), { 400, 5 });
    EXPECT_FALSE(timeline().isDraggingRange());
    EXPECT_EQ(engine->getPlayCursorX(), 400);
    // A drag arrives between press and release, as it would in a real gesture; it may move neither
    // the range nor the armed track.
    timeline().mouseDrag(event(timeline(), { 600, 5 }, { 400, 5 }, left(), 1, true));
    release(timeline(), { 600, 5 });
    EXPECT_EQ(engine->getLoopRangeStartX(), start);
    EXPECT_EQ(engine->getLoopRangeEndX(), end);
    EXPECT_EQ(engine->getRecordingAudioTrack(), 1);
}

// Loop ids follow the table: track × 10000 + loop index, so loop 2 of track 1 is 10002 and the
// soundtrack's loop is 0. Shift adds to the selection and never toggles it off. A plain press
// replaces the selection. A press on a row's empty part clears the loops but selects the row's
// track. A press below the rows selects no track (-1).
TEST_F(Arrangement, PressesSelectLoopsAndTracks)
{
    const auto shift = left(juce::ModifierKeys::shiftModifier);
    const struct
    {
        const char* step;
        int track, loop; // loop -1: the row's empty part; track -1: below the rows
        juce::ModifierKeys mods;
        juce::Array<int> selected;
        int selectedTrack;
    } steps[] = {
        { "plain press", 1, 0, left(), { 10000 }, 1 },
        { "Shift adds", 1, 2, shift, { 10000, 10002 }, 1 },
        { "Shift again keeps", 1, 2, shift, { 10000, 10002 }, 1 },
        { "plain press: only that one", 1, 1, left(), { 10001 }, 1 },
        { "the soundtrack", 0, 0, left(), { 0 }, 0 },
        { "an empty part of a row", 1, -1, left(), {}, 1 },
        { "Shift adds to nothing", 1, 1, shift, { 10001 }, 1 },
        { "below the rows", -1, -1, left(), {}, -1 },
    };
    for (const auto& s : steps)
    {
        // The target is chosen by the row's fields. A press below the rows goes 10 pixels above
        // the timeline's bottom. A press on a row's empty part goes at x 600, which is past that
        // row's takes.
        if (s.track < 0)
            press(timeline(), { 300, timeline().getHeight() - 10 }, s.mods);
        else if (s.loop < 0)
            press(row(s.track), { 600, 20 }, s.mods);
        else
            press(loopUI(s.track, s.loop), { 10, 20 }, s.mods);
        EXPECT_EQ(engine->getSelectedLoops(), s.selected) << s.step;
        EXPECT_EQ(engine->getSelectedTrack(), s.selectedTrack) << s.step;
    }
}

TEST_F(Arrangement, DeleteRemovesTheSelectedLoopsOnlyWhenThereAreSome)
{
    const juce::KeyPress del(juce::KeyPress::deleteKey);
    // Returning false passes the key on to other handlers, and nothing is deleted.
    EXPECT_FALSE(timeline().keyPressed(del)); // nothing selected: passed on
    EXPECT_EQ(loops(1).size(), 3u);

    press(loopUI(1, 0), { 10, 20 });
    press(loopUI(1, 2), { 10, 20 }, left(juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE(timeline().keyPressed(del));
    // Loops 0 and 2 were selected, so only the take at 48–64 remains.
    EXPECT_EQ(loops(1), (std::vector<std::pair<int, int>> { { 48, 64 } }));
    EXPECT_TRUE(engine->getSelectedLoops().isEmpty());
    EXPECT_EQ(row(1).getNumLoops(), 1); // the row shows what is left
    // At the default beat width of 60, one quarter beat is 15 pixels, so quarter beat 48 sits at x
    // 720.
    EXPECT_EQ(row(1).getLoop(0)->getX(), 48 * 60 / 4);
    EXPECT_FALSE(timeline().keyPressed(del));
}

TEST_F(Arrangement, MovingAndResizingStopAtTheLeftEndAndTwentyPixels)
{
    setBeatWidth(80); // 20 pixels are one quarter beat
    panel->refresh(engine->getCurrentSong());
    auto& loop = loopUI(1, 0);
    ASSERT_EQ(loop.getX(), 16 * 20);
    ASSERT_EQ(loop.getWidth(), 16 * 20);

    // The right edge dragged over the loop's left end: the preview stops at
    // 20 pixels, and so does the loop.
    const P edge { 16 * 20 + 319, 20 }, over { 16 * 20 - 50, 20 };
    // 16 × 20 + 319 is the last pixel of the 320-pixel loop, given in row coordinates and
    // converted to the loop's own. A press there grabs the right edge for a resize.
    loop.mouseDown(event(loop, loop.getLocalPoint(&row(1), edge), loop.getLocalPoint(&row(1), edge), left()));
    // Dragged 50 pixels left of the loop's start, the width stops at 20 pixels, which is one
    // quarter beat.
    loop.mouseDrag(event(loop, loop.getLocalPoint(&row(1), over), loop.getLocalPoint(&row(1), edge), left(), 1, true));
    EXPECT_TRUE(loop.isResizing());
    EXPECT_EQ(loop.getWidth(), 20);
    EXPECT_EQ(loops(1)[0], std::make_pair(16, 32)); // nothing sent before the release
    loop.mouseUp(event(loop, loop.getLocalPoint(&row(1), over), loop.getLocalPoint(&row(1), edge), left(), 1, true));
    // The clamped width becomes a length of one unit, so the loop is 16–17.
    EXPECT_EQ(loops(1)[0], std::make_pair(16, 17));

    // Moved far to the left: it stops at 0.
    dragGesture(loopUI(1, 0), { 16 * 20 + 5, 20 }, { -300, 20 }, left(), &row(1));
    // The press 5 pixels into the loop and the release at -300 would put the left edge below 0.
    // The start stops at 0 and the one-unit length is kept.
    EXPECT_EQ(loops(1)[0], std::make_pair(0, 1));
    EXPECT_EQ(loopUI(1, 0).getX(), 0);

    // A move in the open lands where the loop's left edge was let go.
    dragGesture(loopUI(1, 1), { 48 * 20 + 40, 20 }, { 48 * 20 + 40 + 8 * 20, 20 }, left(), &row(1));
    EXPECT_EQ(loops(1)[1], std::make_pair(56, 72));
    EXPECT_TRUE(engine->isLoopSelected(1, 1));
    EXPECT_TRUE(engine->getUndoManager().canUndo());

    // Dragging a take onto another one: the engine decides, and the view shows what it decided.
    dragGesture(loopUI(1, 1), { 56 * 20 + 10, 20 }, { 96 * 20 + 10, 20 }, left(), &row(1));
    // Wherever the engine put the loops, the row must show the same number of them, each at its
    // start × 20.
    EXPECT_EQ(row(1).getNumLoops(), (int) loops(1).size());
    for (int i = 0; i < row(1).getNumLoops(); ++i)
        EXPECT_EQ(row(1).getLoop(i)->getX(), loops(1)[(size_t) i].first * 20) << i;
}

TEST_F(Arrangement, OnTheSoundtrackGesturesOnlySelect)
{
    auto& soundtrack = loopUI(0, 0);
    const auto before = loops(0);
    // A drag that would move a take leaves the soundtrack where it is and only selects it (id 0).
    dragGesture(soundtrack, { 30, 20 }, { 400, 20 });
    EXPECT_EQ(loops(0), before);
    EXPECT_EQ(engine->getSelectedLoops(), juce::Array<int> { 0 });
    dragGesture(loopUI(0, 0), { soundtrack.getWidth() - 1, 20 }, { 100, 20 }); // its right edge
    EXPECT_EQ(loops(0), before);

    loopUI(0, 0).mouseDoubleClick(event(loopUI(0, 0), { 30, 20 }, { 30, 20 }, left(), 2));
    // A double-click on the soundtrack opens no editor; editors.titles records each editor that is
    // opened.
    EXPECT_TRUE(editors.titles.isEmpty());
    press(loopUI(0, 0), { 30, 20 }, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    // dismissAllActiveMenus returns whether any menu was open, so it checks for a menu and closes
    // it in one call.
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());

    // Delete with the soundtrack selected: the key is taken, the soundtrack stays.
    EXPECT_TRUE(timeline().keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(loops(0), before);
    // The soundtrack row also refuses audio files dropped on it.
    EXPECT_FALSE(row(0).isInterestedInFileDrag({ audioFile("more.wav", 1.0, 1).getFullPathName() }));

    // The same gestures on a take.
    loopUI(1, 0).mouseDoubleClick(event(loopUI(1, 0), { 30, 20 }, { 30, 20 }, left(), 2));
    EXPECT_EQ(editors.titles, juce::StringArray { "Audio Editor - take16 (Audio)" });
    press(loopUI(1, 0), { 30, 20 }, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    // A Ctrl press also opens the loop menu.
    press(loopUI(1, 0), { 30, 20 }, left(juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F(Arrangement, TheLoopMenuRenamesDeletesAndQuantizes)
{
    // Flattens the menu, submenus included, into "id text" strings. Separators are skipped and
    // disabled items get " (off)", so a menu's whole shape can be compared as one array.
    const auto itemsOf = [](const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (!it.getItem().isSeparator)
                items.add(juce::String(it.getItem().itemID) + " " + it.getItem().text
                          + (it.getItem().isEnabled ? "" : " (off)"));
        return items;
    };
    EXPECT_EQ(itemsOf(loopUI(1, 0).createMenu()),
              juce::StringArray({ "1 Edit Loop", "2 Rename Loop", "3 Delete Loop" }));

    // Rename: the label's editor, committed.
    loopUI(1, 1).menuItemChosen(NVLoopUI::renameItem);
    // The rename item opens the label's text editor; hideEditor(false) commits the typed text to
    // the engine.
    auto* editor = loopUI(1, 1).getLabel().getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText("Chorus", juce::dontSendNotification);
    loopUI(1, 1).getLabel().hideEditor(false);
    EXPECT_EQ(engine->getCurrentSong()->GetLoop(1, 1)->name, "Chorus");

    loopUI(1, 0).menuItemChosen(NVLoopUI::deleteItem);
    // Deleting loop 0 shifts the list, so the renamed take is now loop 0 in the row.
    EXPECT_EQ(loops(1), (std::vector<std::pair<int, int>> { { 48, 64 }, { 96, 112 } }));
    ASSERT_EQ(row(1).getNumLoops(), 2);
    EXPECT_EQ(row(1).getLoop(0)->getLoopName(), "Chorus");

    // A MIDI track has the quantize grid.
    const int tabla = engine->appendTrack("Tabla");
    ASSERT_TRUE(engine->dragFileToTrackAt(tabla, 0, midiFile("beat.mid").getFullPathName(), "beat", 0, true, false));
    panel->refresh(engine->getCurrentSong());
    auto& midi = loopUI(tabla, 0);
    auto items = itemsOf(midi.createMenu());
    // The quantize ids are 600 plus the grid division (616 is 1/16), and 600 turns quantizing off.
    // Finalize (699) stays disabled until the loop is quantized.
    EXPECT_EQ(items, juce::StringArray({ "1 Edit Loop", "2 Rename Loop", "3 Delete Loop", "0 Quantize", "600 Off",
                                         "601 1/1", "602 1/2", "604 1/4", "606 1/6", "608 1/8", "612 1/12", "616 1/16",
                                         "624 1/24", "648 1/48", "699 Finalize (off)" }));
    midi.menuItemChosen(616);
    EXPECT_EQ(engine->getQuantizeGrid(), 16);
    EXPECT_TRUE(midi.isQuantized());
    EXPECT_TRUE(engine->isLoopQuantized(tabla, 0));
    EXPECT_TRUE(itemsOf(midi.createMenu()).contains("699 Finalize"));
    midi.menuItemChosen(NVLoopUI::quantizeOff);
    EXPECT_FALSE(midi.isQuantized());
    EXPECT_FALSE(engine->isLoopQuantized(tabla, 0));
    midi.menuItemChosen(612);
    EXPECT_EQ(engine->getQuantizeGrid(), 12);
    // The path is read before finalizing; the check after it needs the file that path names to
    // exist.
    const auto own = juce::File(engine->getLoopFilePath(tabla, 0));
    midi.menuItemChosen(NVLoopUI::finalizeItem);
    EXPECT_FALSE(midi.isQuantized());
    EXPECT_FALSE(engine->isLoopQuantized(tabla, 0));
    EXPECT_TRUE(own.existsAsFile()); // the quantized notes are now the loop's own
}

// Space toggles between playing and stopped. Shift with the arrows zooms by 10 pixels a beat, and
// each step redraws the loops. For example, at 70 the loop at quarter beat 16 moves to x 280.
TEST_F(Arrangement, KeysOfTheTimeline)
{
    EXPECT_TRUE(timeline().keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(engine->getPlaybackMode(), kPlaying);
    EXPECT_TRUE(timeline().keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(engine->getPlaybackMode(), kStopped);

    // Shift and the arrows zoom, and the rows are drawn at the new scale.
    auto& viewport = timeline().getViewport();
    EXPECT_TRUE(viewport.keyPressed(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(engine->getBeatWidth(), 70);
    EXPECT_EQ(loopUI(1, 0).getX(), 16 * 70 / 4);
    EXPECT_TRUE(viewport.keyPressed(juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(engine->getBeatWidth(), 60);
    EXPECT_EQ(loopUI(1, 0).getX(), 16 * 60 / 4);
    // Keys the timeline does not handle return false, so they pass on.
    EXPECT_FALSE(timeline().keyPressed(juce::KeyPress('a')));
}

// While playing, the view scrolls so that the cursor sits in the middle of the timeline. A cursor
// left of the middle causes no scroll, and while stopped the view does not follow. For example, a
// cursor at 2000 gives a scroll of 2000 − half.
TEST_F(Arrangement, TheViewFollowsTheCursorWhilePlaying)
{
    const int half = timeline().getWidth() / 2;
    engine->setPlayCursorX(half - 10);
    engine->setPlaybackMode(kPlaying);
    timeline().timerCallback();
    EXPECT_EQ(timeline().getScrollX(), 0);
    engine->setPlaybackMode(kStopped);
    engine->setPlayCursorX(2000);
    timeline().timerCallback(); // stopped: stays
    EXPECT_EQ(timeline().getScrollX(), 0);
    engine->setPlaybackMode(kPlaying);
    timeline().timerCallback();
    EXPECT_EQ(timeline().getScrollX(), 2000 - half);
    // The headers follow the rows' vertical position through the main panel.
    EXPECT_EQ(panel->getScrollX(), 2000 - half);
}
