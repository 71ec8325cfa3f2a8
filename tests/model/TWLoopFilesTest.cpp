/*
 * Tests the loop-file helpers and a loop move between libraries. Loop binaries are named RZ plus a
 * number, counted separately for each extension in a folder. Dropped files are copied into the
 * compositions temp path under the next free name, and MIDI copies go through a converter when one
 * is set. A "_quant" twin stands in for its plain MIDI file. Each case writes its files through
 * Touch under mHome or Temp(), and every naming case gets a folder of its own.
 */
#include "CompositionTestSupport.h"

#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWLoopFiles.h"
#include "model/TWRhythmicCycle.h"

#include <filesystem>

namespace
{
    namespace fs = std::filesystem;
    using namespace TWLoopFiles;

    class LoopFilesTest : public CompositionTest
    {
    protected:
        // Dropped copies and moved loop binaries are written here, so the checks read them back
        // from this path.
        std::string Temp() const { return GetSettings()->GetDefaultCompositionsTempPath(); }
        // The text defaults to "x" because naming looks only at which files exist. Tests that
        // check copied contents pass their own text.
        void Touch(const std::string& folder, const std::string& name, const std::string& text = "x")
        {
            // Creating the folder first lets cases write into fresh directories such as names0.
            fs::create_directories(folder);
            WriteFile(folder + "/" + name, text);
        }
    };

    // Example: with RZ100000.mid and RZ100004.mid present, .mid gives RZ100005.mid but .wav starts
    // at RZ100000.wav. The lowercase rz100007.wav and the non-numeric RZtake.mid are not counted.
    TEST_F(LoopFilesTest, NamesAreCountedPerExtension)
    {
        struct Case
        {
            std::vector<std::string> files;
            const char* extension;
            const char* next;
        };
        const Case cases[] = {
            { {}, ".mid", "RZ100000.mid" },
            { { "RZ100000.mid", "RZ100004.mid" }, ".mid", "RZ100005.mid" },
            { { "RZ100000.mid", "RZ100004.mid" }, ".wav", "RZ100000.wav" },
            { { "RZ100000.wav", "Other.wav", "rz100007.wav" }, ".wav", "RZ100001.wav" },
            // The highest number, even past six digits, and never a file's name.
            { { "RZ999999.aif", "RZ1000000.aif" }, ".aif", "RZ1000001.aif" },
            { { "RZ100002.mid", "RZtake.mid" }, ".mid", "RZ100003.mid" },
            { { "RZtake.mid" }, ".mid", "RZ100000.mid" },
            { { "RZ100000.mid", "RZ100000_quant.mid" }, ".mid", "RZ100001.mid" },
            // A quantized twin holds its number, with or without its own file:
            // a new file under that number would play the old twin.
            { { "RZ100000.mid", "RZ100005_quant.mid" }, ".mid", "RZ100006.mid" },
            { { "RZ100003_quant.mid" }, ".mid", "RZ100004.mid" },
            { { "RZ100003_quant.mid" }, ".wav", "RZ100000.wav" },
        };
        // Each case gets its own folder (names0, names1, and so on), so files from earlier cases
        // cannot raise later counts.
        int n = 0;
        for (const Case& c : cases)
        {
            const std::string folder = mHome + "/names" + std::to_string(n++);
            for (const std::string& file : c.files)
                Touch(folder, file);
            EXPECT_EQ(getNextAvailableBinaryName(folder, c.extension), c.next) << folder;
        }
        // The folder is made when missing.
        EXPECT_EQ(getNextAvailableBinaryName(mHome + "/new/folder", ".wav"), "RZ100000.wav");
        // The name is only returned, but the folder it was counted in now exists.
        EXPECT_TRUE(fs::is_directory(mHome + "/new/folder"));
    }

    // The copy keeps the source's extension case (.WAV), holds the same bytes, and its name is
    // returned. A missing path or a folder returns "".
    TEST_F(LoopFilesTest, DroppedFilesAreCopiedUnderTheNextName)
    {
        Touch(mHome, "voice.WAV", "RIFF");
        Touch(mHome, "groove.mid", "MThd");
        EXPECT_EQ(dragBinaryFileCopy(mHome + "/voice.WAV"), "RZ100000.WAV");
        EXPECT_EQ(ReadFile(Temp() + "/RZ100000.WAV"), "RIFF");
        // The first copy now sits in Temp(), so the same source is given the next number.
        EXPECT_EQ(dragBinaryFileCopy(mHome + "/voice.WAV"), "RZ100001.WAV");
        EXPECT_EQ(dragBinaryFileCopy(mHome + "/missing.wav"), "");
        EXPECT_EQ(dragBinaryFileCopy(mHome), ""); // a folder is no file

        // A MIDI copy goes through the engine's conversion once one is set.
        std::vector<std::string> converted;
        SetMIDIType0Converter(
            [&](const std::string& path)
            {
                converted.push_back(path);
                return true;
            });
        // The name starts again at RZ100000 because .mid is counted apart from the two .WAV
        // copies.
        EXPECT_EQ(dragBinaryFileCopy(mHome + "/groove.mid"), "RZ100000.mid");
        // With a second argument, numbering restarts at RZ100000, although Temp() already holds
        // two .WAV copies. The converter is not called for this WAV.
        EXPECT_EQ(dragBinaryFileCopy(mHome + "/voice.WAV", mHome + "/other"), "RZ100000.WAV");
        // The lambda captures the local vector by reference, so it is removed before that vector
        // goes out of scope.
        SetMIDIType0Converter(nullptr);
        // The converter gets the copy's path in Temp(), not the source path, and it is called
        // once, for the MIDI file only.
        EXPECT_EQ(converted, std::vector<std::string> { Temp() + "/RZ100000.mid" });
        EXPECT_EQ(ReadFile(Temp() + "/RZ100000.mid"), "MThd");
    }

    // Only .mid, .wav, .aif and .aiff pass, in any letter case, and the leading dot is required.
    TEST_F(LoopFilesTest, FileTypesTwinsAndSharedFiles)
    {
        for (const char* e : { ".mid", ".MiD", ".wav", ".WAV", ".aif", ".AIFF", ".aiff" })
            EXPECT_TRUE(allowFileType(e)) << e;
        for (const char* e : { ".mp3", "mid", "", ".midi", ".ogg" })
            EXPECT_FALSE(allowFileType(e)) << e;

        const std::string loop = Temp() + "/RZ100000.mid";
        EXPECT_EQ(getUnderlyingFilePath(loop), loop); // no twin yet
        Touch(Temp(), "RZ100000_quant.mid");
        // Once RZ100000_quant.mid exists, it is returned in place of the plain .mid path.
        EXPECT_EQ(getUnderlyingFilePath(loop), Temp() + "/RZ100000_quant.mid");
        // The uppercase .MID path and the .wav path come back unchanged, even with the twin
        // present.
        EXPECT_EQ(getUnderlyingFilePath(Temp() + "/RZ100000.MID"), Temp() + "/RZ100000.MID");
        EXPECT_EQ(getUnderlyingFilePath(Temp() + "/RZ100000.wav"), Temp() + "/RZ100000.wav");

        // hasUniqueBinary(paths, index, path) is false when another entry differs from it only in
        // letter case. An empty list is always unique.
        const std::vector<std::string> paths = { "/t/RZ100000.mid", "/t/rz100000.MID", "/t/RZ100001.mid" };
        EXPECT_FALSE(hasUniqueBinary(paths, 0, paths[0])); // differs only in case from loop 1
        EXPECT_FALSE(hasUniqueBinary(paths, 1, paths[1]));
        EXPECT_TRUE(hasUniqueBinary(paths, 2, paths[2]));
        EXPECT_TRUE(hasUniqueBinary({}, 0, "/t/RZ1.mid"));
    }

    // The moved copy gets a new RZ binary with the source's bytes, its composer is re-registered
    // in the track's symbols, and its cells are mapped to the track library's items.
    TEST_F(LoopFilesTest, ALoopBroughtFromALibraryGetsItsOwnFileAndItems)
    {
        ASSERT_EQ(Song().AddInstrumentTrack("GM", 0, "Tabla", 0, 4, 100, 0), 1);
        TWFactory* track = Song().GetTrack(0)->GetTrackFactory();
        // A library outside the song, with a loop whose cells use a pattern.
        TWGMInstrument instrument("Tabla");
        TWFactory* library = instrument.AddFactory();
        TWRootFolder* root = library->AddRootFolder();
        TWFolder* cycles = library->CreateSubFolder("Loops\\Cycles\\");
        TWRhythmicPattern* theka = library->CreateRhythmicPattern("Theka", "", cycles, 2, 2, 2);
        TWRhythmicCycle* teental = library->CreateRhythmicCycle("Teental", "", cycles, 1, 4, 16, 4);
        teental->SetUnderlyingName("teental.mid");
        teental->SetComposer("Ustad");
        // Item 1 is replaced by a cell that uses the theka pattern, so the move has to carry a
        // pattern from one library to another.
        teental->RemoveItem(1);
        teental->AddItem(teental->NewCell(theka, 0, LMFraction(1, 4)), 1);
        // The source binary sits under its underlying name in the default binaries path. The
        // copy's contents show it was read from there.
        Touch(GetSettings()->GetDefaultBinariesPath(), "teental.mid", "MThd");

        TWFolder* target = track->AddNewComponentFolder();
        auto* copy = dynamic_cast<TWRhythmicCycle*>(track->MoveItem(teental, target, ""));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, teental);
        EXPECT_EQ(copy->GetItemPath(), "Comp#1\\Teental");
        EXPECT_EQ(copy->GetUnderlyingName(), "RZ100000.mid");
        EXPECT_EQ(ReadFile(Temp() + "/RZ100000.mid"), "MThd");
        EXPECT_EQ(*copy->GetComposer(), "Ustad");
        // AddSymbol returns the copy's composer pointer, which shows the text is held in the
        // track's own symbol table.
        EXPECT_EQ(track->GetSymbolManager().AddSymbol(1, "Ustad"), copy->GetComposer());
        // Its cells use the track library's items only.
        EXPECT_EQ(copy->GetSequencedItem(0)->GetItem(), track->GetContainer().GetDefaultStroke());
        TWRhythmicItem* movedTheka = copy->GetSequencedItem(1)->GetItem();
        EXPECT_EQ(movedTheka->GetFactory(), track);
        EXPECT_EQ(movedTheka->GetName(), "Theka");
        EXPECT_EQ(teental->GetSequencedItem(1)->GetItem(), theka); // the source is left alone
        // The copy is not listed among the source pattern's clients.
        EXPECT_EQ(theka->GetClients().index(copy), RW_NPOS);
        // Moving it again finds the copy already there.
        EXPECT_EQ(track->MoveItem(teental, target, ""), copy);
        (void) root;
    }
} // namespace
