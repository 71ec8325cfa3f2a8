// Writes the seed corpora of the model's fuzz targets with the program's own
// writers. Usage: fuzz_make_model_seeds <corpus folder>
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWFactory.h"
#include "model/TWFolder.h"
#include "model/TWInstrument.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWPlaybackMgr.h"
#include "model/TWRegisterModelClasses.h"
#include "model/TWRhythmicCycle.h"
#include "model/TWSettings.h"
#include "persist/RWGraphIO.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
    // Writes one tag byte and then the saved text, the layout fuzz_read_library expects; the
    // result is the stream's state after the write.
    bool WriteSeed(const std::filesystem::path& folder, const char* name, char tagIndex, const std::string& text)
    {
        std::filesystem::create_directories(folder);
        std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
        // A char is written as one raw byte: 10 becomes 0x0A, which fuzz_read_library maps to
        // kTags[10], "QN312".
        file << tagIndex << text;
        return static_cast<bool>(file);
    }
} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; otherwise the usage is printed and the exit status is 2.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // The model classes are registered before any model object is built or saved.
    TWRegisterModelClasses();
    const std::filesystem::path corpus(argv[1]);
    std::filesystem::create_directories(corpus / "read_preferences");
    std::filesystem::create_directories(corpus / "read_patches");

    TWSettings settings;
    settings.GetFields().trackVolume = 80;
    // `ok` gathers the checked writes. Each later one is written `call && ok`, so the call still
    // runs after an earlier failure.
    bool ok = settings.SaveSettingsTo((corpus / "read_preferences" / "current").string());

    TWPlaybackMgr patches;
    TWMIDIPatch banjo;
    banjo.SetName("Banjo");
    banjo.mBank = 109;
    patches.AddUserPatch(banjo);
    // A copy of the built-in "Tabla" patch, renamed, so the seed holds two user entries: one new
    // patch and one copied from the table.
    TWMIDIPatch tabla = *patches.GetDefaultPatch("Tabla");
    tabla.SetName("My Tabla");
    patches.AddUserPatch(tabla);
    ok = patches.SavePatchesTo((corpus / "read_patches" / "two-entries").string()) && ok;

    TWGMInstrument instrument("Tabla");
    instrument.AddInstrumentPart("Main", 0, 127, 0, false);
    TWFactory* factory = instrument.AddFactory();
    TWRootFolder* root = factory->AddRootFolder();
    TWFolder* cycles = factory->CreateSubFolder("Loops\\Cycles\\");
    TWRhythmicCycle* loop = factory->CreateRhythmicCycle("Teental", "", cycles, 1, 4, 16, 4);
    loop->SetUnderlyingName("RZ100000.mid");
    loop->AddStyle("Delhi");
    TWRhythmicCycle* main = factory->CreateRhythmicCycle("Main", "", root, 1, 8, 8, 8);
    main->RemoveItem(2);
    // Item 2, removed just before, is replaced by a cell of the Teental loop lasting 1/8. The cell
    // is then split in two, so the seed carries a split cell.
    main->AddItem(main->NewCell(loop, 0, LMFraction(1, 8)), 2);
    main->SplitItem(main->GetSequencedItem(2), 2);
    // One saved text is written under three tag bytes (10, 5, 1), so the same library is read as
    // "QN312", "QN304" and "3.0".
    const std::string library = rwSaveToString(&instrument);
    ok = WriteSeed(corpus / "read_library", "library-qn312", 10, library) && ok;
    ok = WriteSeed(corpus / "read_library", "library-qn304", 5, library) && ok;
    ok = WriteSeed(corpus / "read_library", "library-3.0", 1, library) && ok;

    // Songs: a soundtrack song with a loop on each track, an effect, an
    // engine state and a loop range; and the same text under older tags.
    GetSettings()->LoadSettings();
    TWCompositionsMgr* songs = GetCompositionsMgr();
    songs->ClearComposition(0);
    TWComposition* song = songs->GetComposition(0);
    song->AddInstrumentTrack("Audio", 0, "Audio", 0, 4, 100, 0);
    song->AddInstrumentTrack("GM", 9, "Tabla", 0, 4, 100, 0);
    songs->AddTrackItem(0, 0, 16)->SetUnderlyingName("RZ100000.wav");
    songs->AddTrackItem(1, 8, 4)->SetUnderlyingName("RZ100000.mid");
    song->GetTrack(1)->AddTrackEffect("Reverb");
    song->GetTrack(1)->SetSavedEngineState("M?AAAA");
    song->AddLoopRange(0, 1920, 2);
    const std::filesystem::path folder = corpus / "read_composition";
    std::filesystem::create_directories(folder);
    ok = songs->SaveComposition((folder / "song-QN313.nvc").string()) && ok;
    std::ifstream in(folder / "song-QN313.nvc", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* tag : { "QN310", "QN311", "QN304" })
    {
        // Each tag is five characters like "QN313", so replacing the first occurrence keeps the
        // text's length unchanged.
        std::string older = text;
        older.replace(older.find("QN313"), 5, tag);
        // These older-tag copies are not checked, so they do not affect `ok`.
        std::ofstream out(folder / (std::string("song-") + tag + ".nvc"), std::ios::binary | std::ios::trunc);
        out << older;
    }
    // A small one: no tracks, one loop range.
    songs->ClearComposition(0);
    // After clearing, the song has no tracks and gets a single loop range from 480 to 960.
    songs->GetComposition(0)->AddLoopRange(480, 960, 1);
    ok = songs->SaveComposition((folder / "empty-song.nvc").string()) && ok;
    // The exit status is 0 only when every checked write succeeded.
    return ok ? 0 : 1;
}
