// The loop editor's controller lanes on a real engine: pitch bend and volume
// points, lane switches, range removal and the events that pass through.
#include "tests/ui/loopeditor/NVLoopEditorFixture.h"

namespace
{
    // A non-note event as (tick, status byte, data) for comparisons.
    struct Message
    {
        // The tick is the timestamp cut to an int, and the bytes are the whole raw message, so the
        // status byte (with its channel), the data and any meta or sysex payload all count in a
        // comparison.
        int tick;
        std::vector<juce::uint8> bytes;
        bool operator==(const Message& o) const { return tick == o.tick && bytes == o.bytes; }
        // Orders by tick first, then by the bytes compared one by one. This gives select() one
        // fixed order, so two sequences holding the same events in different orders come out
        // equal.
        bool operator<(const Message& o) const { return std::tie(tick, bytes) < std::tie(o.tick, o.bytes); }
    };
    // Lets gtest print a Message when an expectation fails. For example, a channel 1 pitch wheel
    // of 10000 at tick 240 prints as "240: e0 10 4e": 10000 is 78 * 128 + 16.
    std::ostream& operator<<(std::ostream& out, const Message& m)
    {
        out << m.tick << ":";
        for (auto b : m.bytes)
            out << " " << juce::String::toHexString((int) b);
        return out;
    }
    using Messages = std::vector<Message>;

    // Copies the bytes out of the message, so the Message no longer depends on the
    // juce::MidiMessage or on the sequence that held it.
    Message message(const juce::MidiMessage& m)
    {
        const auto* data = m.getRawData();
        return { (int) m.getTimeStamp(), std::vector<juce::uint8>(data, data + m.getRawDataSize()) };
    }
    // Returns a copy with its timestamp set to the tick. The initializer lists use it to place
    // each event.
    juce::MidiMessage at(juce::MidiMessage m, int tick)
    {
        return m.withTimeStamp(tick);
    }

    // The events of a sequence that pass `keep`, sorted.
    template <class Keep>
    Messages select(const juce::MidiMessageSequence& events, Keep keep)
    {
        Messages result;
        for (const auto* holder : events)
            if (keep(holder->message))
                result.push_back(message(holder->message));
        // Sorting makes the result independent of the order the sequence holds its events in, such
        // as a file read back compared with events in the order they were added.
        std::sort(result.begin(), result.end());
        return result;
    }
    bool pitchWheel(const juce::MidiMessage& m)
    {
        return m.isPitchWheel();
    }
    bool volume(const juce::MidiMessage& m)
    {
        // Counts controller 11 on any channel as volume. Controllers 7, 1 and 64 in the
        // pass-through test are not picked.
        return m.isController() && m.getControllerNumber() == 11;
    }
    bool notNote(const juce::MidiMessage& m)
    {
        // Keeps meta events too, so expectations built with it must list the all-notes-off and end
        // of track written at the loop's end.
        return !m.isNoteOnOrOff();
    }

    struct LoopEditorLanes : LoopEditorFixture
    {
        NVClickableLabel* caption(const char* name) { return dynamic_cast<NVClickableLabel*>(editor->findChild(name)); }
        // Clicks 5 pixels into the caption. The tests then check getLane() to see that the click
        // switched the shown lane.
        void showLane(const char* captionName) { click(*caption(captionName), { 5, 5 }); }
        // Returns the first point whose tick, cut to an int, equals `tick`, or nullptr. The tests
        // use lane 0 for pitch bend and lane 1 for volume, matching the checks against the two
        // lane constants.
        NVMidiEvent* pointAt(int lane, int tick)
        {
            for (auto* p : editor->getGraph().getLanePoints(lane))
                if ((int) p->tick == tick)
                    return p;
            return nullptr;
        }
    };
}

TEST_F(LoopEditorLanes, SwitchingLanesKeepsEveryPitchWheelMessage)
{
    // The pitch wheel at 480 is on channel 2 and the volume at 700 on channel 3, so the exact
    // comparisons below also show that channels survive.
    const std::initializer_list<juce::MidiMessage> controllers = {
        at(juce::MidiMessage::pitchWheel(1, 8192), 0),           at(juce::MidiMessage::pitchWheel(1, 10000), 240),
        at(juce::MidiMessage::pitchWheel(2, 3000), 480),         at(juce::MidiMessage::pitchWheel(1, 16383), 960),
        at(juce::MidiMessage::pitchWheel(1, 0), 1200),           at(juce::MidiMessage::controllerEvent(1, 11, 90), 100),
        at(juce::MidiMessage::controllerEvent(3, 11, 127), 700),
    };
    const auto file = writeLoop({ { 0, 36, 100 } }, controllers, 1920);
    // Holds the same events as the file, so select() can pick each kind out for comparison.
    juce::MidiMessageSequence original;
    for (const auto& m : controllers)
        original.addEvent(m);
    open(file);
    EXPECT_EQ(editor->getLane(), NVLoopEditor::pitchBendLane);
    EXPECT_EQ(editor->getGraph().getHeight(), NVGraphPanel::pitchBendHeight);
    EXPECT_EQ(editor->getGraph().getLanePoints(NVLoopEditor::pitchBendLane).size(), 5);
    EXPECT_EQ(editor->getGraph().getLanePoints(NVLoopEditor::volumeLane).size(), 2);
    // Only the points of the shown lane are visible. Both lanes' points exist from the start,
    // which is why the sizes above hold before any switch.
    EXPECT_TRUE(pointAt(0, 240)->isVisible());
    EXPECT_FALSE(pointAt(1, 100)->isVisible());

    showLane("volumeCaption");
    EXPECT_EQ(editor->getLane(), NVLoopEditor::volumeLane);
    EXPECT_EQ(editor->getGraph().getHeight(), 128);
    EXPECT_FALSE(pointAt(0, 240)->isVisible());
    EXPECT_TRUE(pointAt(1, 100)->isVisible());
    press("addModeButton");
    // The new point lands on channel 1, as the expectation at 108 assumes.
    click(editor->getGraph(), { 300, 64 }); // tick 600, (128 - 64) * 150 / 128 = 75
    // Switching lanes three more times must neither repeat nor lose any point. The exact
    // equalities below would catch either.
    showLane("pitchBendCaption");
    showLane("volumeCaption");
    showLane("pitchBendCaption");
    press("okButton");

    const auto written = loopEvents();
    EXPECT_EQ(select(written, pitchWheel), select(original, pitchWheel));
    auto volumes = select(original, volume);
    volumes.push_back(message(at(juce::MidiMessage::controllerEvent(1, 11, 75), 600)));
    std::sort(volumes.begin(), volumes.end());
    EXPECT_EQ(select(written, volume), volumes);
}

TEST_F(LoopEditorLanes, AddingAPointAndUndoingItSurvivesLaneSwitches)
{
    open(writeLoop({ { 0, 36, 100 } }, { at(juce::MidiMessage::pitchWheel(1, 9000), 300) }, 1920));
    press("addModeButton");
    // The truncation shows: 250 * 16383 / 500 is 8191.5, and the value stored is 8191.
    click(editor->getGraph(), { 100, 250 }); // pitch bend: tick 200, (500 - 250) * 16383 / 500 = 8191
    auto* added = pointAt(0, 200);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->value, 8191);
    // Adding a point selects it. After switching to select mode the drag then moves this point.
    EXPECT_EQ(editor->getSelectedEvents(), juce::Array<NVMidiEvent*> { added });
    press("selectModeButton");
    // At 2 ticks a pixel, 10 pixels is 20 ticks, so the point moves from 200 to 220.
    drag(*added, { 2, 2 }, { 12, 2 }); // 10 pixels later
    EXPECT_EQ((int) added->tick, 220);
    showLane("volumeCaption");
    showLane("pitchBendCaption");
    // Both undo steps outlast the two lane switches. The first undo reverts the move and the
    // second removes the point.
    press("undoButton"); // the move
    EXPECT_EQ((int) added->tick, 200);
    press("undoButton"); // the point
    EXPECT_EQ(pointAt(0, 200), nullptr);
    EXPECT_EQ(editor->getGraph().getLanePoints(0).size(), 1);
    press("redoButton");
    // Redo brings back the same object, not a copy, so `added` is still usable for the next check.
    EXPECT_EQ(pointAt(0, 200), added);
    press("redoButton");
    EXPECT_EQ((int) added->tick, 220);
    // Points after the points of the same tick, in time order.
    const auto points = editor->getGraph().getLanePoints(0);
    // After redo the point at 220 sits before the bend at 300 that was loaded from the file.
    EXPECT_TRUE(
        std::is_sorted(points.begin(), points.end(), [](NVMidiEvent* a, NVMidiEvent* b) { return a->tick < b->tick; }));
}

TEST_F(LoopEditorLanes, VolumeAboveMaxStaysAt127AndPitchBendWithin0To16383)
{
    open(writeLoop(
        { { 0, 36, 100 } },
        { at(juce::MidiMessage::controllerEvent(1, 11, 80), 100), at(juce::MidiMessage::pitchWheel(1, 8192), 0) },
        1920));
    showLane("volumeCaption");
    press("addModeButton");
    struct Added
    {
        int y, value;
    };
    const Added added[] = {
        { 5, 127 },  // above the "max" line: raised to it
        { 19, 127 }, // (128 - 19) * 150 / 128 = 127.7
        { 20, 126 }, // 126.6
        { 64, 75 },  //
        { 127, 1 },  // the bottom row
        { 200, 0 },  // below the lane
    };
    // Each click moves one pixel right, starting at 201. Each point therefore gets its own tick, x
    // * 2: 402, 404 and so on up to 412.
    int x = 200;
    for (const auto& a : added)
    {
        SCOPED_TRACE(a.y);
        click(editor->getGraph(), { ++x, a.y });
        auto* point = pointAt(1, x * 2);
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->value, a.value);
    }

    press("selectModeButton");
    auto* existing = pointAt(1, 100);
    ASSERT_NE(existing, nullptr);
    EXPECT_EQ(existing->getY(), 56); // centred on int(128 - 80 / 150 * 128) - 1 = 58
    // Drags 100 pixels up, far above the max line. The value stops at 127.
    drag(*existing, { 2, 2 }, { 2, -98 });
    EXPECT_EQ(existing->value, 127);
    EXPECT_TRUE(editor->getSelectedEvents().isEmpty());

    showLane("pitchBendCaption");
    auto* bend = pointAt(0, 0);
    ASSERT_NE(bend, nullptr);
    // Dragging 300 pixels up or 400 pixels down from 8192 stops at 16383 or at 0. Undo after each
    // drag puts the bend back to 8192, so both drags start from the same value.
    const std::pair<int, int> drags[] = { { -300, 16383 }, { 400, 0 } };
    for (auto [dy, value] : drags)
    {
        drag(*bend, { 2, 2 }, { 2, 2 + dy });
        EXPECT_EQ(bend->value, value) << dy;
        press("undoButton");
        EXPECT_EQ(bend->value, 8192);
    }
}

TEST_F(LoopEditorLanes, RemovingARangeRemovesControllersInsideAndMovesLaterOnes)
{
    open(writeLoop({ { 0, 36, 100 } },
                   {
                       at(juce::MidiMessage::controllerEvent(1, 11, 10), 100),
                       at(juce::MidiMessage::controllerEvent(1, 11, 20), 480),
                       at(juce::MidiMessage::controllerEvent(1, 11, 30), 700),
                       at(juce::MidiMessage::controllerEvent(1, 11, 40), 960),
                       at(juce::MidiMessage::controllerEvent(1, 11, 50), 1500),
                       at(juce::MidiMessage::pitchWheel(1, 1000), 600),
                       at(juce::MidiMessage::pitchWheel(1, 2000), 960),
                       at(juce::MidiMessage::programChange(1, 7), 500),
                       at(juce::MidiMessage::textMetaEvent(1, "tihai"), 960),
                   },
                   1920));
    const auto before = select(editor->buildSequence(), notNote);
    // The two clicks mark a range from tick 480 to 960.
    click(editor->getArea(), { x(480), 100 });
    click(editor->getArea(), { x(960), 100 }, right());
    press("deleteButton");

    // Everything from 480 up to but not including 960 is gone, including the program change at
    // 500. Events at 960 or later move back 480 ticks: 1500 becomes 1020. The loop shrinks to
    // 1440, where the all-notes-off and end of track are written.
    const Messages expected = {
        message(at(juce::MidiMessage::controllerEvent(1, 11, 10), 100)),
        message(at(juce::MidiMessage::controllerEvent(1, 11, 40), 480)), // exactly at the end: kept, moved
        message(at(juce::MidiMessage::pitchWheel(1, 2000), 480)),
        message(at(juce::MidiMessage::textMetaEvent(1, "tihai"), 480)),
        message(at(juce::MidiMessage::controllerEvent(1, 11, 50), 1020)),
        message(at(juce::MidiMessage::allNotesOff(1), 1440)),
        message(at(juce::MidiMessage::endOfTrack(), 1440)),
    };
    auto sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(select(editor->buildSequence(), notNote), sorted);
    // The lanes show what is left, where it now lies.
    ASSERT_NE(pointAt(1, 480), nullptr);
    EXPECT_EQ(pointAt(1, 480)->value, 40);
    EXPECT_EQ(pointAt(1, 700), nullptr);

    // Undo restores exactly the events seen before the removal, and redo gives the shortened form
    // again.
    press("undoButton");
    EXPECT_EQ(select(editor->buildSequence(), notNote), before);
    press("redoButton");
    EXPECT_EQ(select(editor->buildSequence(), notNote), sorted);
}

TEST_F(LoopEditorLanes, OtherEventsPassThroughAndThoseBeyondTheEndAreDropped)
{
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    // Kinds neither lane edits: tempo, text, a program change on channel 10, controllers 7, 1 and
    // 64, channel pressure and sysex. The text at 1920 lies exactly at the loop's end.
    const std::initializer_list<juce::MidiMessage> others = {
        at(juce::MidiMessage::tempoMetaEvent(500000), 0),
        at(juce::MidiMessage::textMetaEvent(3, "Teental"), 0),
        at(juce::MidiMessage::programChange(10, 5), 0),
        at(juce::MidiMessage::controllerEvent(2, 7, 100), 10),
        at(juce::MidiMessage::controllerEvent(1, 1, 64), 20),
        at(juce::MidiMessage::channelPressureChange(1, 33), 30),
        at(juce::MidiMessage::createSysExMessage(sysex, 4), 40),
        at(juce::MidiMessage::controllerEvent(1, 64, 127), 1000),
        at(juce::MidiMessage::textMetaEvent(1, "sam"), 1920),
    };
    juce::MidiMessageSequence original;
    for (const auto& m : others)
        original.addEvent(m);
    open(writeLoop({ { 0, 36, 100 } }, others, 1920));
    auto& graph = editor->getGraph();

    // Nothing beyond the loop's end is written: the lanes' view of it...
    juce::MidiMessageSequence upTo500;
    // With an end of 500, only the seven events at tick 40 or earlier are written. The controller
    // at 1000 and the text at 1920 are left out.
    graph.updateMIDISequence(upTo500, 500);
    EXPECT_EQ(select(upTo500, notNote).size(), 7u);
    EXPECT_EQ(select(upTo500, notNote).back().tick, 40);

    // ...and OK: everything else comes back unchanged.
    press("okButton");
    // At the real end of 1920, all nine events come back, including the text exactly at 1920, plus
    // the all-notes-off and end of track placed there.
    auto expected = select(original, notNote);
    expected.push_back(message(at(juce::MidiMessage::allNotesOff(1), 1920)));
    expected.push_back(message(at(juce::MidiMessage::endOfTrack(), 1920)));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(select(loopEvents(), notNote), expected);
}

TEST_F(LoopEditorLanes, APointDraggedPastTheEndIsNotWritten)
{
    open(writeLoop({ { 0, 36, 100 } },
                   { at(juce::MidiMessage::controllerEvent(1, 11, 100), 1800),
                     at(juce::MidiMessage::controllerEvent(1, 11, 90), 1900) },
                   1920));
    showLane("volumeCaption");
    auto* point = pointAt(1, 1800);
    ASSERT_NE(point, nullptr);
    // 70 pixels at 2 ticks a pixel is 140 ticks, so the point moves from 1800 to 1940, past the
    // end at 1920.
    drag(*point, { 2, 2 }, { 2 + 70, 2 }); // 140 ticks later: 1940
    EXPECT_EQ((int) point->tick, 1940);
    press("okButton");
    EXPECT_EQ(select(loopEvents(), volume),
              (Messages { message(at(juce::MidiMessage::controllerEvent(1, 11, 90), 1900)) }));
}

TEST_F(LoopEditorLanes, TheDeleteKeyRemovesSelectedPointsAndNotesTogether)
{
    open(writeLoop({ { 0, 36, 100 }, { 480, 38, 100 } },
                   { at(juce::MidiMessage::pitchWheel(1, 12000), 200), at(juce::MidiMessage::pitchWheel(1, 4000), 600),
                     at(juce::MidiMessage::pitchWheel(1, 9000), 1200) },
                   1920));
    auto& graph = editor->getGraph();
    // The rubber band catches the bends at 200 and 600 but not the one at 1200.
    drag(graph, { 50, 0 }, { 400, 499 }); // ticks 100 to 800
    EXPECT_EQ(editor->getSelectedEvents().size(), 2);
    // Makes the note at 480 the current note, so the delete key removes it along with the two
    // selected points.
    editor->setCurrentNote(noteAt(480));
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(graph.getLanePoints(0).size(), 1);
    EXPECT_EQ(liveNotes().size(), 1u);
    // A single undo restores both the points and the note, so the delete was one undo step.
    press("undoButton");
    EXPECT_EQ(graph.getLanePoints(0).size(), 3);
    EXPECT_EQ(liveNotes().size(), 2u);
}
