/*
 * Tests TWRhythmicCycle editing on cycles whose cells each name a rhythmic item, a cell index into
 * it and a duration. A run of cells of one item with consecutive cell indices forms one instance.
 * The tests check how boundaries, offsets, splits, merges, insertions, removals and clones treat
 * these runs while the total duration holds. A cycle that uses an item is listed among that item's
 * clients and leaves the list when its last cell of that item goes. The fixture builds a factory
 * and root folder on a Tabla instrument and lays the loop cells into a main cycle.
 */
#include "ModelTestSupport.h"

#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWRhythmicCycle.h"

namespace
{
    // A main sequence of 8 silent cells of 1/8 in which loop L has an instance
    // of three cells (2..4, cell indices 0, 1, 2) and one of one cell (6).
    class CellsTest : public UserFolderTest
    {
    protected:
        void SetUp() override
        {
            // In Google Test a SetUp override replaces the base one, so the base is called
            // explicitly and before anything else.
            UserFolderTest::SetUp();
            TWFactory* factory = mInstrument.AddFactory();
            TWRootFolder* root = factory->AddRootFolder();
            // The container's default stroke is the silent item that every new cell starts with.
            // The cast gives null if it is not a rhythmic item.
            mSilence = dynamic_cast<TWRhythmicItem*>(factory->GetContainer().GetDefaultStroke());
            // As ANewCycleIsMadeOfSilentCells shows, (1, 4, 8, 2) yields four cells of 1/4, 8
            // beats and a wrap at 2. Here (1, 8, 8, 8) gives eight silent cells of 1/8, and L gets
            // one cell of 1.
            mMain = factory->CreateRhythmicCycle("Main", "", root, 1, 8, 8, 8);
            mLoop = factory->CreateRhythmicCycle("L", "", root, 1, 1, 1, 1);
            for (int i = 2; i <= 4; ++i)
                Place(i, static_cast<unsigned short>(i - 2));
            Place(6, 0);
        }
        // Removing before adding keeps the cell count at 8, and with the same 1/8 duration the
        // total stays at 1. The removed cell is dropped.
        void Place(int index, unsigned short cellIndex)
        {
            mMain->RemoveItem(index);
            mMain->AddItem(mMain->NewCell(mLoop, cellIndex, LMFraction(1, 8)), index);
        }
        TWSequencedItem* Cell(int i) const { return mMain->GetSequencedItem(i); }
        // Instance numbers start at 1, and GetInstanceBoundaries returns false past the last one.
        // For L here the loop succeeds for 1 and 2, stops at 3 and returns 2.
        int Instances(const TWRhythmicItem* item) const
        {
            int count = 0, first = 0, last = 0;
            while (mMain->GetInstanceBoundaries(item, count + 1, first, last))
                ++count;
            return count;
        }

        TWGMInstrument mInstrument { "Tabla" };
        TWRhythmicItem* mSilence = nullptr;
        TWRhythmicCycle* mMain = nullptr;
        TWRhythmicCycle* mLoop = nullptr;
    };

    TEST_F(CellsTest, ANewCycleIsMadeOfSilentCells)
    {
        TWRhythmicCycle* cycle = mInstrument.GetFactory()->CreateRhythmicCycle(
            "New", "", mInstrument.GetFactory()->GetRootFolder(), 1, 4, 8, 2);
        ASSERT_EQ(cycle->GetCellCount(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(cycle->GetSequencedItem(i)->GetItem(), mSilence);
            EXPECT_EQ(cycle->GetSequencedItem(i)->GetDuration(), LMFraction(1, 4));
            EXPECT_EQ(cycle->GetSequencedItem(i)->GetOwner(), cycle);
        }
        EXPECT_EQ(cycle->GetTotalDuration(), LMFraction(1));
        EXPECT_EQ(cycle->GetCellCountFraction(), LMFraction(4));
        EXPECT_EQ(cycle->GetNumberOfBeats(), LMFraction(8));
        EXPECT_EQ(cycle->GetWrapAt(), LMFraction(2));
        // -1 and 120 are the defaults that a new cycle gets for its clip area and tempo.
        EXPECT_EQ(cycle->GetClipArea(), LMFraction(-1));
        EXPECT_EQ(cycle->GetTempo(), LMFraction(120));
        // Creating the cycle registers it as a client of the silent item that its cells use.
        EXPECT_NE(mSilence->GetClients().index(cycle), RW_NPOS);
    }

    TEST_F(CellsTest, InstancesAreRunsOfConsecutiveCellIndices)
    {
        struct Case
        {
            int cell;
            int first;
            int last;
        };
        // Each case pairs a cell with the instance it falls in. Any cell of 2..4 reports the whole
        // run, while the lone L cell and the silent cells report only themselves.
        const Case cases[] = { { 3, 2, 4 }, { 2, 2, 4 }, { 4, 2, 4 }, { 6, 6, 6 }, { 0, 0, 0 }, { 5, 5, 5 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.cell);
            int first = -1, last = -1;
            ASSERT_TRUE(mMain->GetBoundSequences(Cell(c.cell), first, last));
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
        // A cell that belongs to no cycle gives false.
        TWSequencedItem stranger;
        int first = 0, last = 0;
        EXPECT_FALSE(mMain->GetBoundSequences(&stranger, first, last));

        ASSERT_TRUE(mMain->GetInstanceBoundaries(mLoop, 2, first, last));
        EXPECT_EQ(first, 6);
        EXPECT_EQ(last, 6);
        EXPECT_EQ(Instances(mLoop), 2);
        // Instance number 0 and a null item are both refused.
        EXPECT_FALSE(mMain->GetInstanceBoundaries(mLoop, 0, first, last));
        EXPECT_FALSE(mMain->GetInstanceBoundaries(nullptr, 1, first, last));
        // Every silent cell is an instance of its own.
        EXPECT_EQ(Instances(mSilence), 4);
        EXPECT_NE(mLoop->GetClients().index(mMain), RW_NPOS);
    }

    TEST_F(CellsTest, OffsetsAndCellsAtOffsets)
    {
        EXPECT_EQ(mMain->GetItemOffset(0), LMFraction(0));
        // An offset is the sum of the durations before the cell, here 3 × 1/8. An index past the
        // end gives the whole length, 1.
        EXPECT_EQ(mMain->GetItemOffset(3), LMFraction(3, 8));
        EXPECT_EQ(mMain->GetItemOffset(99), LMFraction(1));
        LMFraction rest;
        // 5/16 falls in cell 2, which spans 4/16 to 6/16, so the rest is 1/16. A point exactly on
        // a boundary belongs to the cell that starts there, and 1 or a negative offset lies
        // outside every cell.
        EXPECT_EQ(mMain->GetItemAtOffset(LMFraction(5, 16), rest), 2);
        EXPECT_EQ(rest, LMFraction(1, 16));
        EXPECT_EQ(mMain->GetItemAtOffset(LMFraction(3, 8), rest), 3);
        EXPECT_EQ(rest, LMFraction(0));
        EXPECT_EQ(mMain->GetItemAtOffset(LMFraction(1), rest), -1);
        EXPECT_EQ(mMain->GetItemAtOffset(LMFraction(-1, 8), rest), -1);
        // Cell 4 ends the 2..4 instance. Its ancestor offset, 4 × 1/8, is its own offset in the
        // main cycle, while its ancestor duration is that of the whole instance, 3 × 1/8.
        EXPECT_EQ(Cell(4)->GetAncestorOffset(), LMFraction(4, 8));
        EXPECT_EQ(Cell(4)->GetAncestorDuration(), LMFraction(3, 8));
    }

    TEST_F(CellsTest, SplittingAOneCellInstanceMakesEqualInstances)
    {
        // Cell 6 of 1/8 becomes three cells of 1/24 at cell index 0, each a one-cell instance.
        // That gives 8 − 1 + 3 = 10 cells and 1 + 3 = 4 instances of L.
        ASSERT_TRUE(mMain->SplitItem(Cell(6), 3));
        ASSERT_EQ(mMain->GetCellCount(), 10u);
        for (int i = 6; i <= 8; ++i)
        {
            EXPECT_EQ(Cell(i)->GetItem(), mLoop);
            EXPECT_EQ(Cell(i)->GetDuration(), LMFraction(1, 24));
            EXPECT_EQ(Cell(i)->GetCellIndex(), 0);
        }
        EXPECT_EQ(Instances(mLoop), 4);
        EXPECT_EQ(mMain->GetTotalDuration(), LMFraction(1));
        EXPECT_FALSE(mMain->SplitItem(Cell(6), 0));
    }

    TEST_F(CellsTest, SplittingAnInstanceCopiesAllItsCells)
    {
        // The 2..4 instance of 3/8 becomes two copies of 3/16, each holding cell indices 0 to 2 at
        // 1/16. That gives 8 − 3 + 6 = 11 cells and 2 + 1 = 3 instances.
        ASSERT_TRUE(mMain->SplitItem(Cell(3), 2));
        ASSERT_EQ(mMain->GetCellCount(), 11u);
        const unsigned short indices[] = { 0, 1, 2, 0, 1, 2 };
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(Cell(2 + i)->GetItem(), mLoop);
            EXPECT_EQ(Cell(2 + i)->GetCellIndex(), indices[i]);
            EXPECT_EQ(Cell(2 + i)->GetDuration(), LMFraction(1, 16));
        }
        EXPECT_EQ(Instances(mLoop), 3);
        EXPECT_EQ(mMain->GetTotalDuration(), LMFraction(1));
    }

    TEST_F(CellsTest, MergingStretchesTheInstanceOverTheFollowingCells)
    {
        // Instance 2..4 takes cell 5 as well: 3/8 stretched to 4/8.
        ASSERT_TRUE(mMain->MergeItems(Cell(2), 4));
        ASSERT_EQ(mMain->GetCellCount(), 7u);
        for (int i = 2; i <= 4; ++i)
            EXPECT_EQ(Cell(i)->GetDuration(), LMFraction(1, 6));
        EXPECT_EQ(Cell(5)->GetItem(), mLoop);
        EXPECT_EQ(mMain->GetTotalDuration(), LMFraction(1));

        // A count within the instance changes nothing.
        ASSERT_TRUE(mMain->MergeItems(Cell(3), 2));
        EXPECT_EQ(mMain->GetCellCount(), 7u);

        // Swallowing the second instance of L: the silent cell 0 takes all.
        ASSERT_TRUE(mMain->MergeItems(Cell(0), 100));
        ASSERT_EQ(mMain->GetCellCount(), 1u);
        EXPECT_EQ(Cell(0)->GetDuration(), LMFraction(1));
        EXPECT_EQ(mLoop->GetClients().index(mMain), RW_NPOS);
        EXPECT_FALSE(mMain->MergeItems(Cell(0), 0));
    }

    TEST_F(CellsTest, MergingAfterSplittingRestoresTheInstance)
    {
        ASSERT_TRUE(mMain->SplitItem(Cell(6), 4));
        // Splitting into four and merging four back gives one 1/8 cell again, so here the two
        // operations undo each other.
        ASSERT_TRUE(mMain->MergeItems(Cell(6), 4));
        EXPECT_EQ(mMain->GetCellCount(), 8u);
        EXPECT_EQ(Cell(6)->GetDuration(), LMFraction(1, 8));
        EXPECT_EQ(mMain->GetTotalDuration(), LMFraction(1));
    }

    TEST_F(CellsTest, InsertedAndRemovedCells)
    {
        // Two silent cells of 1/8 are added after the last cell.
        mMain->InsertItems(8, 2);
        ASSERT_EQ(mMain->GetCellCount(), 10u);
        EXPECT_EQ(Cell(9)->GetItem(), mSilence);
        EXPECT_EQ(Cell(9)->GetDuration(), LMFraction(1, 8));
        TWSequencedItem* removed = mMain->RemoveItem(6);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(removed->GetItem(), mLoop);
        EXPECT_EQ(mMain->RemoveItem(99), nullptr);
        EXPECT_EQ(mMain->RemoveItem(-1), nullptr);
        // After cell 6 is removed, only the 2..4 instance of L is left.
        EXPECT_EQ(Instances(mLoop), 1);
    }

    TEST_F(CellsTest, ACloneHasItsOwnCells)
    {
        std::unique_ptr<TWRhythmicItem> clone(mMain->Clone());
        auto* copy = dynamic_cast<TWRhythmicCycle*>(clone.get());
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->GetCellCount(), 8u);
        // The copy has new cells, owned by itself, that still point at the same L.
        EXPECT_NE(copy->GetSequencedItem(3), Cell(3));
        EXPECT_EQ(copy->GetSequencedItem(3)->GetItem(), mLoop);
        EXPECT_EQ(copy->GetSequencedItem(3)->GetOwner(), copy);
        // The copy registered itself as a client of L and of the silent item. It is removed from
        // both before the unique_ptr frees it, so neither item lists a deleted cycle.
        mLoop->RemoveClient(copy);
        mSilence->RemoveClient(copy);
    }
} // namespace
