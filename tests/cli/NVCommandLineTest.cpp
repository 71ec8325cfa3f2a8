/*
 * Runs the nadavo command-line tool in process, capturing its standard output and error. Each test
 * checks the exit code and the printed text: 2 for usage errors, 1 for failures, 0 for success.
 * Several tests first build a fresh home folder. Some save a real song archive through the engine
 * singleton, then read it back with the info and lyrics commands. The scan and plugins tests need
 * a LADSPA delay plug-in installed in /usr/lib/ladspa. The last test exercises the console dialog
 * host on its own.
 */
#include "cli/NVCommandLine.h"
#include "cli/NVConsoleDialogs.h"
#include "engine/NVManager.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWEffect.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWRhythmicCycle.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sstream>

namespace
{
    struct Result
    {
        int code;
        std::string out;
        std::string err;
    };

    // Each call builds a new NVCommandLine on fresh string streams, so output from one run never
    // shows up in the next.
    Result run(const juce::StringArray& args)
    {
        std::ostringstream out, err;
        const int code = NVCommandLine(out, err).run(args);
        return { code, out.str(), err.str() };
    }
}

TEST(NVCommandLine, UsageErrorsExitTwo)
{
    struct Case
    {
        juce::StringArray args;
        const char* message;
    };
    // Every usage error must exit 2, name its specific problem and print the usage text. --wait 61
    // is refused just like a non-number.
    const Case cases[] = {
        { {}, "no command" },
        { { "frobnicate" }, "unknown command 'frobnicate'" },
        { { "render-note", "Tabla" }, "needs INSTRUMENT NOTE" },
        { { "render-note", "Tabla", "200", "x.wav" }, "NOTE must be" },
        { { "render-note", "Tabla", "60", "x.wav", "0" }, "VELOCITY" },
        { { "calibrate", "--wait", "soon" }, "--wait needs a number of seconds" },
        { { "calibrate", "--wait", "61" }, "--wait needs a number of seconds" },
        { { "calibrate", "--loud" }, "unknown argument '--loud'" },
        { { "scan", "LV2" }, "scan needs FORMAT FILE" },
        { { "scan", "VST", "/x.so" }, "FORMAT must be LV2, VST3 or LADSPA" },
    };
    for (const auto& c : cases)
    {
        const auto r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args.joinIntoString(" ");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: nadavo"), std::string::npos) << r.err;
    }
}

TEST(NVCommandLine, CalibrateExplainsItselfAndFailsCleanlyWithoutADevice)
{
    // --help succeeds with code 0 and prints to standard output, not to standard error.
    const auto help = run({ "calibrate", "--help" });
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: nadavo calibrate"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("AdditionalLatency"), std::string::npos) << help.out;
    EXPECT_NE(run({ "--help" }).out.find("calibrate"), std::string::npos);

    // No device here (or, under a JACK server, nothing connected back): nothing measured or stored.
    const auto home = NVTest::freshHome();
    const auto failed = run({ "calibrate" });
    // Exit code 1 with nothing on standard output shows that no measurement was reported.
    EXPECT_EQ(failed.code, 1);
    const bool explained = failed.err.find("nadavo: no audio device could be opened") != std::string::npos
                           || failed.err.find("nadavo: No test signal came back") != std::string::npos;
    EXPECT_TRUE(explained) << failed.err;
    EXPECT_TRUE(failed.out.empty()) << failed.out;
}

TEST(NVCommandLine, ScanPrintsWhatAPluginFileHoldsAsXml)
{
    // LADSPA prints while it loads: the text goes elsewhere and the output stays one document.
    const auto found = run({ "scan", "LADSPA", "/usr/lib/ladspa/delay_1898.so" });
    // The plug-in file must be installed on the test machine. Three child elements means three
    // types, each stored as PluginDescription XML that loadFromXml accepts.
    ASSERT_EQ(found.code, 0) << found.err;
    auto xml = juce::parseXML(juce::String(found.out));
    ASSERT_NE(xml, nullptr) << found.out;
    EXPECT_TRUE(xml->hasTagName("SCANRESULT"));
    EXPECT_EQ(xml->getStringAttribute("format"), "LADSPA");
    EXPECT_EQ(xml->getStringAttribute("file"), "/usr/lib/ladspa/delay_1898.so");
    ASSERT_EQ(xml->getNumChildElements(), 3);
    juce::PluginDescription first;
    ASSERT_TRUE(first.loadFromXml(*xml->getChildElement(0)));
    EXPECT_EQ(first.name, "Simple delay line, noninterpolating");

    // An unknown LV2 URI exits 1 but still prints an empty SCANRESULT that parses, so a reader of
    // the output gets a document either way.
    const auto none = run({ "scan", "LV2", "http://nadavo.local/no-such-plugin" });
    EXPECT_EQ(none.code, 1);
    xml = juce::parseXML(juce::String(none.out));
    ASSERT_NE(xml, nullptr) << none.out;
    EXPECT_EQ(xml->getNumChildElements(), 0);
}

TEST(NVCommandLine, PluginsScansTheStoredFoldersIntoTheSettingsAndListsThem)
{
    const auto home = NVTest::freshHome();
    const auto folder = home.getChildFile("ladspa");
    ASSERT_TRUE(folder.createDirectory());
    // The folder holds one working copy of the system plug-in and one text file named like a
    // library, so the scan must report both an added type and a failure.
    ASSERT_TRUE(juce::File("/usr/lib/ladspa/delay_1898.so").copyFileTo(folder.getChildFile("delay.so")));
    folder.getChildFile("broken.so").replaceWithText("not a library");
    // The folders last chosen in "Browse Effects", as the settings file keeps them.
    const auto settingsFile = NVUserSettings::getSettingsFile();
    settingsFile.getParentDirectory().createDirectory();
    // The setting's name is "lastPluginScanPath_" followed by the format name; plugins --scan
    // takes its folder from it.
    settingsFile.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                 "  <VALUE name=\"lastPluginScanPath_LADSPA\" val=\""
                                 + folder.getFullPathName() + "\"/>\n</PROPERTIES>\n");

    const auto scanned = run({ "plugins", "--scan", "LADSPA" });
    ASSERT_EQ(scanned.code, 0) << scanned.err;
    // Each type is printed as one line of tab-separated fields.
    const std::string delay = "LADSPA\teffect\tSimple delay line, noninterpolating\tLADSPA-Simple delay line";
    EXPECT_NE(scanned.out.find(delay), std::string::npos) << scanned.out;
    EXPECT_NE(scanned.err.find("failed to load: " + folder.getChildFile("broken.so").getFullPathName().toStdString()),
              std::string::npos)
        << scanned.err;
    EXPECT_TRUE(settingsFile.loadFileAsString().contains("lastPluginScanPath_LADSPA"));

    // The list was kept in the settings.
    const auto listed = run({ "plugins" });
    ASSERT_EQ(listed.code, 0) << listed.err;
    // Both outputs are sorted case-sensitively, so the comparison holds whatever order each
    // command prints its lines in.
    auto lines = [](const std::string& text)
    {
        auto result = juce::StringArray::fromLines(juce::String(text));
        result.sort(false);
        return result;
    };
    EXPECT_EQ(lines(listed.out), lines(scanned.out));
    // A format argument without --scan exits 2, the usage-error code.
    EXPECT_EQ(run({ "plugins", "LV2" }).code, 2);
}

TEST(NVCommandLine, PathsFollowTheHome)
{
    const auto home = NVTest::freshHome();
    const auto r = run({ "paths" });
    EXPECT_EQ(r.code, 0);
    // The Songs folder sits under the fresh home, showing that paths are derived from the home
    // rather than fixed.
    EXPECT_NE(r.out.find((home.getFullPathName() + "/Nadavo Recorder/Songs").toStdString()), std::string::npos)
        << r.out;
    // The tool writes its settings on the way out, as the program does.
    EXPECT_TRUE(home.getChildFile("Nadavo Recorder/Nadavo Recorder.settings").existsAsFile());
}

TEST(NVCommandLine, RenderNoteWritesAudibleAudio)
{
    const auto home = NVTest::freshHome();
    const auto out = home.getChildFile("tabla.wav");
    // The arguments are an instrument given in lower case, note 38, the output file, velocity 110
    // and a final 1. The file must be 44100 samples long, with both channels peaking above 0.01.
    const auto r = run({ "render-note", "tabla", "38", out.getFullPathName(), "110", "1" });
    ASSERT_EQ(r.code, 0) << r.err;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(out));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 44100);
    juce::Range<float> levels[2];
    reader->readMaxLevels(0, reader->lengthInSamples, levels, 2);
    EXPECT_GT(levels[0].getEnd(), 0.01f);
    EXPECT_GT(levels[1].getEnd(), 0.01f);

    // An unknown instrument is a failure (1), not a usage error, since the arguments themselves
    // are well formed.
    const auto missing = run({ "render-note", "Kazoo", "60", out.getFullPathName() });
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no instrument named 'Kazoo'"), std::string::npos);
}

namespace
{
    // A song archive made by the engine: a soundtrack with one loop and a
    // muted tabla track with two, tempo 90, a title and an author.
    struct SongEffect
    {
        int track;
        juce::PluginDescription description;
        const char* state;
    };
    // Two effect records for track 0, one with an empty saved state and one with a non-empty one,
    // so the state flag is checked both ways. The same list builds the song and checks what info
    // prints.
    std::vector<SongEffect> songEffects()
    {
        auto describe = [](const char* format, const char* name, const char* file)
        {
            juce::PluginDescription d;
            d.pluginFormatName = format;
            d.name = name;
            d.fileOrIdentifier = file;
            // Both ID fields get one fixed value, so each description is fully determined and its
            // identifier string is repeatable.
            d.uniqueId = d.deprecatedUid = 0x6d73bf81;
            return d;
        };
        return { { 0, describe("LV2", "MDA Delay", "http://drobilla.net/plugins/mda/Delay"), "" },
                 { 0, describe("VST3", "Hall - Reverb", "/opt/vst3/Hall.vst3"), "c3RhdGU=" } };
    }

    // Builds the song through the engine singleton and saves it as evening.nvz in folder. It
    // returns an empty File when saving fails, which callers catch with existsAsFile.
    juce::File writeSongArchive(const juce::File& folder)
    {
        auto* engine = NVManager::getInstance();
        NVScriptedDialogs dialogs;
        engine->setDialogHost(&dialogs);
        engine->newSong();
        const juce::File temp(engine->getCurrentGroovesTempFolder(false));
        // A 0.1-second mono clip (4410 samples at 44100 Hz) alternating between 0.1 and -0.1. It
        // goes in the song's temp folder, where loops refer to it by file name.
        NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 1, 4410, 44100.0,
                               [](int, int i) { return i % 2 ? 0.1f : -0.1f; });
        temp.getChildFile("RZ100000.mid").replaceWithText("not really MIDI");
        engine->appendTrack("Audio");
        engine->appendTrack("Tabla");
        engine->setTrackCaption(0, "SOUNDTRACK");
        engine->setMuteTrack(1, true);
        engine->setTrackVolume(1, 0.25f);
        struct Loop
        {
            int track, start, length;
            const char* file;
            const char* name;
        };
        // Each loop is track, start and length: the second tabla loop starts at 20 with length 8,
        // which info later reports as end 28.
        for (const auto& l : { Loop { 0, 0, 16, "RZ100000.wav", "Backing" }, Loop { 1, 8, 4, "RZ100000.mid", "Theka" },
                               Loop { 1, 20, 8, "RZ100000.mid", "Theka 2" } })
        {
            auto* item = GetCompositionsMgr()->AddTrackItem(l.track, l.start, l.length);
            item->SetUnderlyingName(l.file);
            item->SetName(l.name);
        }
        GetCompositionsMgr()->GetComposition(0)->SetTempo(LMFraction(90));
        // Effect records as the program stores them: plug-in identifier and saved state.
        for (const auto& e : songEffects())
            GetCompositionsMgr()
                ->GetComposition(0)
                ->GetTrack(e.track)
                ->AddTrackEffect(e.description.createIdentifierString().toStdString())
                ->SetState(e.state);
        engine->getCurrentSong()->setInfo(0, "Evening \"Raag\"");
        engine->getCurrentSong()->setInfo(2, "Anjali");
        const auto archive = folder.getChildFile("evening.nvz");
        // The save dialog is scripted to return the archive path, so saving needs no person.
        dialogs.chooseNext(archive);
        const bool saved = engine->saveCurrentSong(true, false);
        engine->setDialogHost(nullptr);
        // The singleton is destroyed so that the command-line runs that follow load the archive
        // into a new manager.
        NVManager::kill();
        return saved ? archive : juce::File();
    }

    juce::File writeZip(const juce::File& file, const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        juce::ZipFile::Builder builder;
        for (const auto& [name, content] : entries)
            builder.addEntry(new juce::MemoryInputStream(content.toRawUTF8(), content.getNumBytesAsUTF8(), true), 5,
                             name, juce::Time::getCurrentTime());
        // FileOutputStream appends to an existing file, so the old file is deleted first, leaving
        // a zip that holds only these entries.
        file.deleteFile();
        juce::FileOutputStream out(file);
        builder.writeToStream(out, nullptr);
        return file;
    }
}

TEST(NVCommandLine, InfoPrintsTheSongAsJson)
{
    const auto home = NVTest::freshHome();
    const auto archive = writeSongArchive(home);
    ASSERT_TRUE(archive.existsAsFile());
    // The program's own song temp folder is left alone.
    const auto marker = home.getChildFile("Nadavo Recorder/Songs/temp/RZ100123.wav");
    marker.replaceWithText("the song the program has open");

    const auto r = run({ "info", archive.getFullPathName() });
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(marker.existsAsFile());
    EXPECT_EQ(NVTest::currentHome(), home);

    const auto json = juce::JSON::parse(juce::String(r.out));
    ASSERT_TRUE(json.isObject()) << r.out;
    EXPECT_EQ(json["name"].toString(), "evening");
    EXPECT_EQ((int) json["tempo"], 90);
    EXPECT_EQ((int) json["barSize"], 4);
    // writeSongArchive sets neither the song volume nor the lyrics tempo, so these are the values
    // a new song starts with.
    EXPECT_DOUBLE_EQ((double) json["volume"], 0.9);
    EXPECT_DOUBLE_EQ((double) json["lyricsTempo"], 120.0);
    EXPECT_EQ(json["info"]["Title"].toString(), "Evening \"Raag\"");
    EXPECT_EQ(json["info"]["Author"].toString(), "Anjali");
    // Every info field is printed whether set or not, so the object has exactly numInfoFields
    // properties.
    ASSERT_EQ(json["info"].getDynamicObject()->getProperties().size(), NVSong::numInfoFields);
    for (auto* field : NVSong::infoFieldNames)
        EXPECT_TRUE(json["info"].hasProperty(field)) << field;

    const auto* tracks = json["tracks"].getArray();
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->size(), 2);
    struct Track
    {
        const char* caption;
        const char* instrument;
        bool audio;
        bool mute;
        double volume;
        int loops;
    };
    // The first track was appended as "Audio" and given a caption; the second keeps its instrument
    // name as caption. Both keep pan 0.5.
    const Track expected[] = { { "SOUNDTRACK", "Audio", true, false, 1.0, 1 },
                               { "Tabla", "Tabla", false, true, 0.25, 2 } };
    for (int i = 0; i < 2; ++i)
    {
        const auto& t = tracks->getReference(i);
        EXPECT_EQ((int) t["index"], i);
        EXPECT_EQ(t["caption"].toString(), expected[i].caption);
        EXPECT_EQ(t["instrument"].toString(), expected[i].instrument);
        EXPECT_EQ((bool) t["audio"], expected[i].audio);
        EXPECT_EQ((bool) t["mute"], expected[i].mute);
        EXPECT_DOUBLE_EQ((double) t["volume"], expected[i].volume);
        EXPECT_DOUBLE_EQ((double) t["pan"], 0.5);
        EXPECT_EQ(t["loops"].size(), expected[i].loops);
    }
    // Each track's effect records, named without the known-plug-in list.
    const auto expectedEffects = songEffects();
    ASSERT_EQ(tracks->getReference(0)["effects"].size(), (int) expectedEffects.size());
    EXPECT_EQ(tracks->getReference(1)["effects"].size(), 0);
    for (int i = 0; i < (int) expectedEffects.size(); ++i)
    {
        const auto& e = tracks->getReference(0)["effects"][i];
        const auto& d = expectedEffects[(size_t) i].description;
        EXPECT_EQ(e["name"].toString(), d.name);
        EXPECT_EQ(e["format"].toString(), d.pluginFormatName);
        EXPECT_EQ(e["identifier"].toString(), d.createIdentifierString());
        // The state is reported only as a flag: true when a non-empty saved state is present.
        EXPECT_EQ((bool) e["state"], juce::String(expectedEffects[(size_t) i].state).isNotEmpty());
    }
    const auto& loop = tracks->getReference(1)["loops"][1];
    EXPECT_EQ(loop["name"].toString(), "Theka 2");
    EXPECT_EQ((int) loop["start"], 20);
    EXPECT_EQ((int) loop["end"], 28);
    EXPECT_EQ(loop["file"].toString(), "RZ100000.mid");

    // Progress goes to standard error as one line rewritten in place.
    EXPECT_NE(r.err.find("\rLoading song evening... 0%"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\rLoading complete 100%"), std::string::npos) << r.err;
    // Ending with a newline lets later output start on a line of its own.
    EXPECT_EQ(r.err.back(), '\n');
}

// Amending a song on a machine that lacks its effects' plug-ins keeps their
// records and states: importing lyrics must not strip a song's effects.
TEST(NVCommandLine, ALyricsImportKeepsEffectsThisMachineCannotBuild)
{
    const auto home = NVTest::freshHome();
    const auto archive = writeSongArchive(home);
    ASSERT_TRUE(archive.existsAsFile());
    const auto lyrics = home.getChildFile("words.lrc");
    lyrics.replaceWithText("[00:01.00]first line\n[00:03.00]second line\n");
    // The import rewrites the archive; the info call after it proves that both effect records and
    // their state flags came through.
    const auto imported = run({ "lyrics", archive.getFullPathName(), "--import", lyrics.getFullPathName() });
    ASSERT_EQ(imported.code, 0) << imported.err;

    const auto r = run({ "info", archive.getFullPathName() });
    ASSERT_EQ(r.code, 0) << r.err;
    const auto json = juce::JSON::parse(juce::String(r.out));
    const auto& effects = json["tracks"][0]["effects"];
    const auto expected = songEffects();
    ASSERT_EQ(effects.size(), (int) expected.size()) << r.out;
    for (int i = 0; i < (int) expected.size(); ++i)
    {
        EXPECT_EQ(effects[i]["identifier"].toString(), expected[(size_t) i].description.createIdentifierString());
        EXPECT_EQ((bool) effects[i]["state"], juce::String(expected[(size_t) i].state).isNotEmpty());
    }
}

TEST(NVCommandLine, InfoFailsCleanly)
{
    const auto home = NVTest::freshHome();
    const auto text = home.getChildFile("notes.nvz");
    text.replaceWithText("not a zip");
    // One zip lacks Main.nvc and one holds a Main.nvc that can't be read, so the two archive
    // errors past the zip check are both reached.
    const auto noSong = writeZip(home.getChildFile("nosong.nvz"), { { "SongInfo.nvc", "<SongInfo/>" } });
    const auto corrupt = writeZip(home.getChildFile("corrupt.nvz"), { { "Main.nvc", "QN313 no composition" } });

    struct Case
    {
        juce::StringArray args;
        int code;
        const char* message;
    };
    // A directory is reported as "no such file", like a missing path. Bad arguments exit 2 and bad
    // files exit 1, and no case prints anything on standard output.
    const Case cases[] = {
        { { "info", home.getChildFile("missing.nvz").getFullPathName() }, 1, "no such file: " },
        { { "info", home.getFullPathName() }, 1, "no such file: " },
        { { "info", text.getFullPathName() }, 1, "not a song archive (not a zip file): " },
        { { "info", noSong.getFullPathName() }, 1, "not a song archive (no Main.nvc): " },
        { { "info", corrupt.getFullPathName() }, 1, "can't read the song in " },
        { { "info" }, 2, "info needs SONG.nvz" },
        { { "info", "a.nvz", "b.nvz" }, 2, "info takes one SONG.nvz" },
        { { "info", "--frobnicate" }, 2, "unknown option '--frobnicate'" },
    };
    for (const auto& c : cases)
    {
        const auto r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.joinIntoString(" ");
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const auto help = run({ "info", "--help" });
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage: nadavo info SONG.nvz"), std::string::npos);
    EXPECT_NE(run({ "--help" }).out.find("info SONG.nvz"), std::string::npos);
}

TEST(NVConsoleDialogs, AnswersWithoutAskingAndDrawsOneProgressLine)
{
    struct Case
    {
        juce::StringArray buttons;
        int answer;
    };
    // With nobody to ask, these cases expect Cancel's index when it is offered and otherwise 0; no
    // buttons give -1.
    const Case cases[] = {
        { { "OK" }, 0 }, { { "Yes", "No", "Cancel" }, 2 }, { { "Retry", "Ignore" }, 0 }, { {}, -1 }
    };
    for (const auto& c : cases)
        EXPECT_EQ(NVConsoleDialogs::answerFor(c.buttons), c.answer) << c.buttons.joinIntoString("/");

    std::ostringstream err;
    NVConsoleDialogs dialogs(err);
    // chooseFile returns an empty File and prints a line saying it cancelled.
    EXPECT_EQ(dialogs.chooseFile(true, "Choose a file to save...", {}, "*.nvz"), juce::File());
    dialogs.showProgress("Saving song...", "Saving song x...");
    dialogs.setProgress("Processing file # 10", 0.5);
    // Each "\r" redraw overwrites the line before it. "Done 50%" (8 characters) is padded with 16
    // spaces to cover the 24 characters of "Processing file # 10 50%".
    dialogs.setProgress("Done", -1.0); // keeps the fraction; covers the longer line
    // The message box picks Cancel, index 2, prints its title, text and chosen button on a line of
    // its own, and records the title.
    EXPECT_EQ(
        dialogs.showMessageBox(NVDialogHost::Icon::warning, "Song was modified", "Save?", { "Yes", "No", "Cancel" }),
        2);
    dialogs.hideProgress();
    // The message first ends the progress line with a newline; the progress line then appears once
    // more, ended by a newline.
    EXPECT_EQ(err.str(), "nadavo: Choose a file to save... (no file chooser here: cancelled)\n"
                         "\rSaving song x... 0%"
                         "\rProcessing file # 10 50%"
                         "\rDone 50%                "
                         "\nnadavo: Song was modified: Save? [Cancel]\n"
                         "\rDone 50%\n"); // the line starts afresh after the message
    EXPECT_EQ(dialogs.getTitlesShown(), juce::StringArray("Song was modified"));
}
