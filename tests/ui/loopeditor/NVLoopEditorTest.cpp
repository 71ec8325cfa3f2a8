// The loop editor's grid on a real engine: the cases of its behaviour that
// pin numbers, driven with the mouse and the editor's buttons.
#include "tests/ui/loopeditor/NVLoopEditorFixture.h"

namespace
{
    using Notes = std::vector<std::array<int, 4>>;

    // Four notes in a loop of four beats (1920 ticks at 480 a beat), shown at
    // 2 ticks a pixel: 960 pixels of loop.
    struct LoopEditorGrid : LoopEditorFixture
    {
        // Opens a loop ending at tick 1920 with four notes given as tick, key and length; the
        // tests below expect each to read back with velocity 100, as in { 400, 36, 200, 100 }.
        void openFourNotes()
        {
            open(writeLoop({ { 400, 36, 200 }, { 600, 38, 100 }, { 960, 40, 100 }, { 1500, 42, 100 } }, {}, 1920));
        }
    };
}

TEST_F(LoopEditorGrid, OpensAtTheLoopsLengthWithRowsNamedByTheTablasStrokes)
{
    openFourNotes();
    EXPECT_EQ(editor->getMaxTicks(), 1920);
    EXPECT_EQ(editor->getTicksPerPixel(), 2);
    EXPECT_EQ(editor->getRowHeight(), 12);
    EXPECT_EQ(editor->getCanvasMargin(), 100);
    // The area is the loop's pixels plus the margin: 1920 ticks at 2 a pixel is 960, and 960 plus
    // 100 is 1060.
    EXPECT_EQ(editor->getArea().getWidth(), 960 + 100);
    // There are 129 rows of 12 pixels: one for each key from 0 to 127, and one more below the
    // last, where the add-mode test finds that a click adds nothing.
    EXPECT_EQ(editor->getArea().getHeight(), 12 * 129);
    // Rows are counted down from key 127, so the highest note, key 42, is row 85, and the editor
    // scrolls there.
    EXPECT_EQ(editor->getTopRow(), 127 - 42); // the highest note
    EXPECT_EQ(liveNotes(),
              (Notes { { 400, 36, 200, 100 }, { 600, 38, 100, 100 }, { 960, 40, 100, 100 }, { 1500, 42, 100, 100 } }));
    // There is one name per key; keys without a stroke, such as 35, have an empty name.
    const auto& names = editor->getStrokeNames();
    ASSERT_EQ(names.size(), 128);
    EXPECT_EQ(names[36], "DHA");
    EXPECT_EQ(names[38], "NA");
    EXPECT_EQ(names[40], "TIN");
    EXPECT_EQ(names[35], "");
    EXPECT_EQ(dynamic_cast<juce::Label*>(editor->findChild("snapField"))->getText(), "1/16");

    // The column writes the names: light pixels in DHA's row, none in the unnamed row above NA.
    auto& column = editor->getStrokes();
    // The strokes column is painted into a cleared RGB image of its own size so that its pixels
    // can be counted.
    juce::Image image(juce::Image::RGB, column.getWidth(), column.getHeight(), true);
    {
        juce::Graphics g(image);
        column.paintEntireComponent(g, false);
    }
    // Counts pixels brighter than 0.6 over 11 pixel lines from the top of a key's row, across the
    // column's full width; named rows must show text, and unnamed rows such as 35 and 57 nothing.
    auto lightPixels = [&](int note)
    {
        int count = 0;
        for (int y = rowY(note, 0); y < rowY(note, 0) + 11; ++y)
            for (int x = 0; x < column.getWidth(); ++x)
                count += image.getPixelAt(x, y).getBrightness() > 0.6f;
        return count;
    };
    EXPECT_GT(lightPixels(36), 10);
    EXPECT_GT(lightPixels(38), 10);
    EXPECT_EQ(lightPixels(35), 0);
    EXPECT_EQ(lightPixels(37 + 20), 0);
}

// A left click at a pixel sets the selection's start and a right click sets its end; trim keeps
// only the selected span. With no selection, or with one covering all 960 pixels, nothing changes
// and nothing enters the undo history.
TEST_F(LoopEditorGrid, TrimDoesNothingWithoutARangeOrWithTheWholeLoop)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, bool>> clicks; // x, right button
        juce::int64 maxTicks;
        Notes notes;
    };
    const Notes all = { { 400, 36, 200, 100 }, { 600, 38, 100, 100 }, { 960, 40, 100, 100 }, { 1500, 42, 100, 100 } };
    const Case cases[] = {
        { "no range", {}, 1920, all },
        { "the whole loop", { { 0, false }, { 960, true } }, 1920, all },
        // Keeping 480..1440: what starts before 480 or from 1440 goes, the rest moves to 0.
        { "480 to 1440", { { 240, false }, { 720, true } }, 960, { { 120, 38, 100, 100 }, { 480, 40, 100, 100 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        openFourNotes();
        // Clicks land at pixel x with y 100 in the area; pixels 240 and 720 are ticks 480 and 1440
        // at 2 ticks a pixel.
        for (auto [at, rightButton] : c.clicks)
            click(editor->getArea(), { at, 100 }, rightButton ? right() : left());
        press("trimButton");
        EXPECT_EQ(editor->getMaxTicks(), c.maxTicks);
        EXPECT_EQ(liveNotes(), c.notes);
        // Only a trim that changed the loop leaves an undo step, and the case recognises one by a
        // length other than 1920.
        EXPECT_EQ(editor->getUndoManager().canUndo(), c.maxTicks != 1920);
        // The selection is cleared (-1) after a trim, whether or not the trim changed anything.
        EXPECT_EQ(editor->getSelectionStart(), -1);
        // Undo restores both the length and every note, including the two that were trimmed away.
        if (editor->getUndoManager().canUndo())
        {
            press("undoButton");
            EXPECT_EQ(editor->getMaxTicks(), 1920);
            EXPECT_EQ(liveNotes(), all);
        }
        // TearDown then SetUp rebuild the fixture, so the next case opens on a fresh engine and
        // editor.
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
}

// x(480) and x(960) give pixels 240 and 480, so the selection is held in pixels and covers ticks
// 480 to 960. Deleting it removes 480 ticks and pulls every later note back by that much.
TEST_F(LoopEditorGrid, DeletingFrom480To960)
{
    openFourNotes();
    click(editor->getArea(), { x(480), 100 });
    click(editor->getArea(), { x(960), 100 }, right());
    EXPECT_EQ(editor->getSelectionStart(), 240);
    EXPECT_EQ(editor->getSelectionEnd(), 480);
    press("deleteButton");

    struct Expected
    {
        int startedAt;
        bool alive;
        int tick, length;
    };
    // The note at 400 with length 200 would end at 600; it is cut to length 79, so its last tick
    // is 479.
    const Expected expected[] = {
        { 400, true, 400, 79 },   // reaches into the range: shortened to end before it
        { 600, false, 600, 100 }, // starts inside: deleted
        { 960, true, 480, 100 },  // starts exactly at its end: kept, moved to its start
        { 1500, true, 1020, 100 },
    };
    // Deleted notes stay in the area's list with alive set to false, so the list still holds four
    // entries in their first order.
    const auto& notes = editor->getArea().getNotes();
    ASSERT_EQ(notes.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(expected[i].startedAt);
        EXPECT_EQ(notes[i]->alive, expected[i].alive);
        if (expected[i].alive)
        {
            EXPECT_EQ((int) notes[i]->tick, expected[i].tick);
            EXPECT_EQ(notes[i]->length, expected[i].length);
            // A live note's x is its tick divided by 2; for example, the note now at 1020 sits at
            // pixel 510.
            EXPECT_EQ(notes[i]->getX(), expected[i].tick / 2);
        }
        else
        {
            // A dead note is given empty bounds so that it no longer shows.
            EXPECT_TRUE(notes[i]->getBounds().isEmpty());
        }
    }
    // The length is 1920 less the 480 deleted ticks.
    EXPECT_EQ(editor->getMaxTicks(), 1440);
    EXPECT_EQ(editor->getSelectionStart(), -1);

    press("undoButton");
    EXPECT_EQ(editor->getMaxTicks(), 1920);
    EXPECT_EQ(liveNotes(),
              (Notes { { 400, 36, 200, 100 }, { 600, 38, 100, 100 }, { 960, 40, 100, 100 }, { 1500, 42, 100, 100 } }));
    // Redo deletes again, leaving three live notes and 1440 ticks.
    press("redoButton");
    EXPECT_EQ(editor->getMaxTicks(), 1440);
    EXPECT_EQ(liveNotes().size(), 3u);
}

// A selection that is the whole loop is refused by delete: the length, the four notes and the
// empty undo history all stay as they were.
TEST_F(LoopEditorGrid, DeletingTheWholeLoopLeavesItAsItIs)
{
    openFourNotes();
    click(editor->getArea(), { 960, 100 }, right()); // start unset: from 0 to the end
    press("deleteButton");
    EXPECT_EQ(editor->getMaxTicks(), 1920);
    EXPECT_EQ(liveNotes().size(), 4u);
    EXPECT_FALSE(editor->getUndoManager().canUndo());
}

// The loop's end is at pixel 960, and only a press right on it grabs the border, not one 10 pixels
// to the left. The new end is the drop pixel times 2: 720 gives 1440 and drops the note at 1500;
// 500 gives 1000 and cuts the note at 960 from 100 ticks to 39, so it ends at 999; 1100 gives 2200
// and leaves every note alone.
TEST_F(LoopEditorGrid, DraggingTheEndLeftCutsAndRightLengthens)
{
    struct Case
    {
        const char* what;
        int toX;
        juce::int64 maxTicks;
        Notes notes;
    };
    const Case cases[] = {
        { "left to 1440", 720, 1440, { { 400, 36, 200, 100 }, { 600, 38, 100, 100 }, { 960, 40, 100, 100 } } },
        { "left to 1000: the note at 960 ends before it",
          500,
          1000,
          { { 400, 36, 200, 100 }, { 600, 38, 100, 100 }, { 960, 40, 39, 100 } } },
        { "right to 2200",
          1100,
          2200,
          { { 400, 36, 200, 100 }, { 600, 38, 100, 100 }, { 960, 40, 100, 100 }, { 1500, 42, 100, 100 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        openFourNotes();
        auto& area = editor->getArea();
        EXPECT_TRUE(area.isOnBorder(960));
        EXPECT_FALSE(area.isOnBorder(950));
        drag(area, { 960, 300 }, { c.toX, 320 });
        EXPECT_EQ(editor->getMaxTicks(), c.maxTicks);
        EXPECT_EQ(liveNotes(), c.notes);
        EXPECT_EQ(editor->getUndoManager().getUndoDescription(), "Drag border");
        // After each drag, the area's width follows the new loop width plus the margin.
        EXPECT_EQ(area.getWidth(), editor->getLoopWidth() + editor->getCanvasMargin());
        // In every case, undo restores 1920 ticks and all four notes.
        press("undoButton");
        EXPECT_EQ(editor->getMaxTicks(), 1920);
        EXPECT_EQ(liveNotes().size(), 4u);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
}

// Each case opens a single note on key 40 and drags it dx pixels to the right and two rows down.
// At 480 ticks a quarter the loop shows at 2 ticks a pixel: 40 pixels is 80 ticks, taking 240 to
// 320, and the nearest multiple of 120 is 360; 10 pixels gives 260, whose nearest multiple is 240.
// At 96 a quarter it shows at 1 tick a pixel: 48 + 17 = 65, and the nearest multiple of 24 is 72.
// With Ctrl held the unsnapped tick stays.
TEST_F(LoopEditorGrid, DraggedNotesSnapUnlessCtrlIsHeldAndNewNotesNeverSnap)
{
    struct Case
    {
        const char* what;
        int division, end, tick, dx;
        bool ctrl;
        int expectedTick;
    };
    // Snap 1/16: 120 song ticks. The loop lies on quarter beats 0 to 16.
    const Case cases[] = {
        { "snapped to the grid", 480, 1920, 240, 40, false, 360 }, // 320 -> 360
        { "Ctrl held", 480, 1920, 240, 40, true, 320 },
        { "snapped down", 480, 1920, 240, 10, false, 240 }, // 260 -> 240
        // A file of 96 ticks a quarter note snaps to the song's sixteenths: 24 of its ticks.
        { "a file of another division", 96, 384, 48, 17, false, 72 },
        { "a file of another division, Ctrl held", 96, 384, 48, 17, true, 65 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        open(writeLoop({ { c.tick, 40, c.division / 4 } }, {}, c.end, c.division), 0, 16);
        auto* note = noteAt(c.tick);
        ASSERT_NE(note, nullptr);
        // The grab point lies inside the note, away from its right edge and from its velocity
        // line, which the velocity test uses for other kinds of drag.
        const juce::Point<int> grab(2, 6);
        // Two rows down as well: the note moves to a lower note.
        drag(*note, grab, grab + juce::Point<int>(c.dx, 2 * editor->getRowHeight()), c.ctrl ? ctrlLeft() : left());
        EXPECT_EQ((int) note->tick, c.expectedTick);
        EXPECT_EQ(note->note, 38);
        // Once the drag ends, the guide is hidden again (-1).
        EXPECT_EQ(editor->getGuideX(), -1);
        press("undoButton");
        EXPECT_EQ((int) note->tick, c.tick);
        EXPECT_EQ(note->note, 40);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }

    // Add mode: a click adds a note exactly where it lands, selected alone.
    openFourNotes();
    press("addModeButton");
    EXPECT_EQ(editor->getMode(), NVLoopEditor::addMode);
    // Pixel 37 is tick 74, which is off the 120-tick grid, and the note is added there unsnapped,
    // with length 100 and velocity 100.
    click(editor->getArea(), { 37, rowY(45) });
    auto* added = noteAt(74);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->note, 45);
    EXPECT_EQ(added->length, 100);
    EXPECT_EQ(added->velocity, 100);
    EXPECT_EQ(editor->getSelectedNotes(), juce::Array<NVMidiNote*> { added });
    // Undo marks the added note dead and drops it from the selection; redo revives the same
    // object.
    press("undoButton");
    EXPECT_FALSE(added->alive);
    EXPECT_TRUE(editor->getSelectedNotes().isEmpty());
    press("redoButton");
    EXPECT_TRUE(added->alive);
    // Below the last row there is no note to add.
    click(editor->getArea(), { 300, 128 * editor->getRowHeight() + 2 });
    EXPECT_EQ(liveNotes().size(), 5u);
}

TEST_F(LoopEditorGrid, VelocityDraggedPastTheNoteStaysWithin1And127)
{
    open(writeLoop({ { 480, 40, 200, 64 } }, {}, 1920));
    auto* note = noteAt(480);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->velocityLineY(), 5); // 12 - 64 / 127 * 12
    struct Case
    {
        int toY, velocity;
    };
    // Velocity follows the pointer's y across the 12-pixel note and is clamped to 1..127; the
    // fraction is dropped, so 105.8 becomes 105.
    const Case cases[] = {
        { -10, 127 }, // above the note's top
        { 0, 127 },   // (12 - 0 + 1) / 12 * 127 = 137
        { 3, 105 },   // (12 - 3 + 1) / 12 * 127 = 105.8
        { 11, 21 },   // (12 - 11 + 1) / 12 * 127 = 21.2
        { 30, 1 },    // below its bottom
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.toY);
        const juce::Point<int> onLine(30, note->velocityLineY());
        // Every drag starts on the velocity line at x 30, so it changes the velocity and leaves
        // the tick at 480.
        drag(*note, onLine, { 30, c.toY });
        EXPECT_EQ(note->velocity, c.velocity);
        EXPECT_EQ((int) note->tick, 480);
        // Undo between cases restores velocity 64, so each case starts from the same line.
        press("undoButton");
        EXPECT_EQ(note->velocity, 64);
    }

    // The right edge resizes, unsnapped.
    drag(*note, { note->getWidth() - 1, 2 }, { note->getWidth() + 19, 2 }); // 20 pixels: 40 ticks
    // The length goes from 200 to 240, and resizing leaves the velocity at 64.
    EXPECT_EQ(note->length, 240);
    EXPECT_EQ(note->velocity, 64);
}

// Each loop, of end ticks, opens with one note; the test zooms in once, then out twice. Loops of
// 1920 and 9000 open at 2 ticks a pixel, go to 1, then to 4 (1, then 2, then 4). Loops of 300 and
// 800 open at 1 and stay there through both zoom-outs, and the 300-tick loop has a 222-pixel
// margin instead of 100.
TEST_F(LoopEditorGrid, ZoomingKeepsShortLoopsAtLeast421PixelsWide)
{
    struct Case
    {
        int end;
        int openTpp, openMargin, inTpp, inMargin, outTpp, outMargin;
    };
    const Case cases[] = {
        { 300, 1, 222, 1, 222, 1, 222 }, // narrower than 421 pixels at 1 tick a pixel: a wider margin
        { 800, 1, 100, 1, 100, 1, 100 },
        { 1920, 2, 100, 1, 100, 4, 100 },
        { 9000, 2, 100, 1, 100, 4, 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.end);
        open(writeLoop({ { 0, 40, 50 } }, {}, c.end));
        EXPECT_EQ(editor->getTicksPerPixel(), c.openTpp);
        EXPECT_EQ(editor->getCanvasMargin(), c.openMargin);
        press("hZoomInButton");
        EXPECT_EQ(editor->getTicksPerPixel(), c.inTpp);
        EXPECT_EQ(editor->getCanvasMargin(), c.inMargin);
        // For example, 1920 / 1 + 100 = 2020 pixels after zooming in.
        EXPECT_EQ(editor->getArea().getWidth(), c.end / c.inTpp + c.inMargin);
        press("hZoomOutButton");
        press("hZoomOutButton");
        EXPECT_EQ(editor->getTicksPerPixel(), c.outTpp);
        EXPECT_EQ(editor->getCanvasMargin(), c.outMargin);
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }

    // Rows: 12 pixels at opening, halved down to 3 and doubled up to 48.
    openFourNotes();
    // Row heights halve from 12 down to a floor of 3 and double up to a cap of 48; presses past
    // either limit change nothing.
    const std::pair<const char*, int> rows[] = { { "vZoomOutButton", 6 }, { "vZoomOutButton", 3 },
                                                 { "vZoomOutButton", 3 }, { "vZoomInButton", 6 },
                                                 { "vZoomInButton", 12 }, { "vZoomInButton", 24 },
                                                 { "vZoomInButton", 48 }, { "vZoomInButton", 48 } };
    for (auto [button, height] : rows)
    {
        press(button);
        EXPECT_EQ(editor->getRowHeight(), height);
        // The note at 960, of length 100, stays at 2 ticks a pixel: x 480 and width 50, with y at
        // 87 rows (key 40 counted down from 127) times the row height.
        EXPECT_EQ(noteAt(960)->getBounds(), juce::Rectangle<int>(480, (127 - 40) * height, 50, height));
    }
}

// A note added at 1900 on key 50 with length 100 would end at 2000. The note at 1500 is moved
// right by 420 ticks' worth of pixels, so it starts at 1920, exactly the loop's end. Ok then
// writes the loop back, and its note-ons and note-offs are checked for channel 1.
TEST_F(LoopEditorGrid, OkEndsANoteReachingPastTheLoopAtItsEnd)
{
    openFourNotes();
    press("addModeButton");
    click(editor->getArea(), { x(1900), rowY(50) }); // 1900 + 100 reaches past 1920
    press("selectModeButton");
    auto* last = noteAt(1500);
    ASSERT_NE(last, nullptr);
    editor->setCurrentNote(last);
    editor->moveCurrentByOffset(x(1920 - 1500), 0, true, false); // starts at the end: dropped
    EXPECT_EQ((int) last->tick, 1920);
    press("okButton");

    struct Written
    {
        int tick, key;
        bool on;
    };
    std::vector<Written> notes;
    int allNotesOff = -1;
    for (const auto* holder : loopEvents())
    {
        const auto& m = holder->message;
        if (m.isNoteOnOrOff())
        {
            notes.push_back({ (int) m.getTimeStamp(), m.getNoteNumber(), m.isNoteOn() });
            EXPECT_EQ(m.getChannel(), 1);
        }
        if (m.isAllNotesOff())
            allNotesOff = (int) m.getTimeStamp();
    }
    // At tick 600 the off of key 36 comes before the on of key 38. The note moved to 1920 writes
    // nothing, and the one at 1900 is ended by a note-off at 1920.
    const std::vector<std::tuple<int, int, bool>> expected = {
        { 400, 36, true }, { 600, 36, false },  { 600, 38, true },  { 700, 38, false },
        { 960, 40, true }, { 1060, 40, false }, { 1900, 50, true }, { 1920, 50, false },
    };
    ASSERT_EQ(notes.size(), expected.size());
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(std::make_tuple(notes[i].tick, notes[i].key, notes[i].on), expected[i]) << i;
    // An all-notes-off is written at the loop's end, 1920.
    EXPECT_EQ(allNotesOff, 1920);
    EXPECT_TRUE(engine->getUndoManager().canUndo()); // the song's own history has the edit
}

TEST_F(LoopEditorGrid, RubberBandAndTheDeleteKeyRemoveSelectedNotes)
{
    openFourNotes();
    // Around the notes at 600 (NA) and 960 (TIN).
    drag(editor->getArea(), { x(560), rowY(41, 0) }, { x(1100), rowY(37, 0) });
    ASSERT_EQ(editor->getSelectedNotes().size(), 2);
    EXPECT_TRUE(editor->isCurrentNote(noteAt(600)));
    EXPECT_TRUE(editor->isCurrentNote(noteAt(960)));
    // keyPressed returns true for the handled Delete key; both selected notes die and the
    // selection empties.
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(liveNotes(), (Notes { { 400, 36, 200, 100 }, { 1500, 42, 100, 100 } }));
    EXPECT_TRUE(editor->getSelectedNotes().isEmpty());
    // Ctrl+Z undoes the deletion of both notes in one step.
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ(liveNotes().size(), 4u);
}

TEST_F(LoopEditorGrid, CancelLeavesTheLoopAsItWas)
{
    openFourNotes();
    const auto before = engine->getLoopFilePath(0, 0);
    press("addModeButton");
    click(editor->getArea(), { 100, rowY(60) });
    bool result = true;
    // onFinished reports whether the edit was accepted; result starts as true, so reading false
    // proves that the callback ran.
    editor->onFinished = [&result](bool accepted) { result = accepted; };
    press("cancelButton");
    EXPECT_FALSE(result);
    // The added note leaves the loop's file path and the song's undo history untouched.
    EXPECT_EQ(engine->getLoopFilePath(0, 0), before);
    EXPECT_FALSE(engine->getUndoManager().canUndo());
}

// windowBounds keeps stored bounds that fit on the screen. Bounds that reach past it, like 900 +
// 900 = 1800 against 1280, and a missing stored value both give 800 by 580 centred: (1280 - 800) /
// 2 = 240 and (800 - 580) / 2 = 110.
TEST_F(LoopEditorGrid, TheWindowOpensWhereItWasLeftWhenThatIsOnTheScreen)
{
    const juce::Rectangle<int> screen(0, 0, 1280, 800);
    struct Case
    {
        const char* what;
        juce::Rectangle<int> stored, expected;
    };
    const Case cases[] = {
        { "none stored", {}, { 240, 110, 800, 580 } },
        { "on the screen", { 10, 20, 900, 600 }, { 10, 20, 900, 600 } },
        { "partly off the screen", { 900, 20, 900, 600 }, { 240, 110, 800, 580 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NVLoopEditor::windowBounds(c.stored, screen), c.expected) << c.what;
}

// setSnap(4) writes the song's quantize grid, and the field shows "1/4"; a quarter-beat grid is
// 480 ticks. The drag is driven with hand-built events, so the state between the drag and the
// release can be checked.
TEST_F(LoopEditorGrid, TheSnapFieldSetsTheSongsGridAndTheGuideShowsWhereANoteLands)
{
    open(writeLoop({ { 240, 40, 120 } }, {}, 1920));
    auto* field = dynamic_cast<juce::Label*>(editor->findChild("snapField"));
    ASSERT_NE(field, nullptr);
    editor->setSnap(4);
    EXPECT_EQ(engine->getQuantizeGrid(), 4);
    EXPECT_EQ(field->getText(), "1/4");

    auto* note = noteAt(240);
    ASSERT_NE(note, nullptr);
    const juce::Point<int> grab(2, 6), to(42, 6); // 80 ticks later: 320, a quarter beat's grid is 480
    note->mouseDown(event(*note, grab, left(), grab, false));
    note->mouseDrag(event(*note, to, left(), grab, true));
    // The dragged position, 320 ticks, snaps to 480, which the guide shows at pixel 240; the note
    // itself is drawn where the pointer put it, and its tick stays 240 until release.
    EXPECT_EQ(editor->getGuideX(), 240);
    EXPECT_EQ(note->getX(), 120 + 40); // shown moved, not yet moved
    EXPECT_EQ((int) note->tick, 240);
    note->mouseDrag(event(*note, to, ctrlLeft(), grab, true));
    EXPECT_EQ(editor->getGuideX(), 160); // Ctrl: where the mouse is
    // The release carries no Ctrl, so the snapped tick, 480, is the one stored, and the guide is
    // hidden.
    note->mouseUp(event(*note, to, left(), grab, true));
    EXPECT_EQ((int) note->tick, 480);
    EXPECT_EQ(editor->getGuideX(), -1);
}
