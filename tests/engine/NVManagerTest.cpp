/*
 * Tests the manager singleton's settings, folders, songs, instruments, tracks, play position and
 * log. EngineTest gives each test an empty home in SetUp and destroys the singleton in TearDown.
 * start gets the instance and hands it the scripted dialog host, which answers questions and file
 * choosers from a queue and records what was asked. Settings are read and written directly as an
 * XML properties file: the manager reads it when created and writes it when killed. A test can
 * therefore seed the file, start, kill and read the file back.
 */
#include "engine/NVManager.h"
#include "engine/NVMidiTrack.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWSettings.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // Every key the manager is expected to write at exit; audioSettings only when an audio device
    // was open.
    const char* const kAllKeys[] = { "pluginList",     "audioSettings",    "ExtMIDITool",      "ExtAudioTool",
                                     "ForceMonoInput", "MainWindowBounds", "LoopEditorBounds", "AudioEditorBounds",
                                     "LAMEPath",       "AdditionalLatency" };

    // Opens the settings file as XML with no timed saving; writeSettings saves it explicitly.
    std::unique_ptr<juce::PropertiesFile> openSettings()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        return std::make_unique<juce::PropertiesFile>(NVUserSettings::getSettingsFile(), options);
    }

    // Stores each pair and saves; an empty array still calls save. ASSERT here returns only from
    // this helper, and the calling test carries on.
    void writeSettings(const juce::StringPairArray& values)
    {
        auto props = openSettings();
        for (auto& key : values.getAllKeys())
            props->setValue(key, values[key]);
        ASSERT_TRUE(props->save());
    }

    // Every test starts a fresh engine in an empty home and kills it at the end.
    struct EngineTest : ::testing::Test
    {
        void SetUp() override { home = NVTest::freshHome(); }
        void TearDown() override { NVManager::kill(); }

        NVManager& start()
        {
            auto* engine = NVManager::getInstance();
            engine->setDialogHost(&dialogs);
            return *engine;
        }

        juce::File home;
        NVScriptedDialogs dialogs;
    };
}

// With no settings file every setting has its default, no song is open and no device rate is
// known.
TEST_F(EngineTest, FreshStartHasDefaultsAndWritesEveryKeyAtExit)
{
    auto& engine = start();
    auto& s = engine.getSettings();
    EXPECT_EQ(s.extMIDITool, "");
    EXPECT_EQ(s.extAudioTool, "");
    EXPECT_FALSE(s.forceMonoInput);
    EXPECT_EQ(s.lamePath, "/usr/local/bin/lame");
    EXPECT_EQ(s.additionalLatency, 0);
    EXPECT_TRUE(s.mainWindowBounds.isEmpty());
    EXPECT_EQ(engine.getSampleRate(), 0.0);
    EXPECT_EQ(engine.getPlaybackMode(), kStopped);
    EXPECT_EQ(engine.getQuantizeGrid(), 16);
    EXPECT_EQ(engine.getSelectedTrack(), -1);
    EXPECT_EQ(engine.getCurrentSong(), nullptr);
    // 42 instruments, the first of them "Audio".
    EXPECT_EQ(engine.getNumInstruments(), 42);
    EXPECT_EQ(engine.getInstrumentByIndex(0)->getName(), "Audio");
    EXPECT_FLOAT_EQ(engine.getAuditionTrack().getVolume(), 1.0f);
    EXPECT_FLOAT_EQ(engine.getAuditionTrack().getPan(), 0.5f);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(engine.getTypeface(i), nullptr) << i;

    engine.initialiseAudio(); // no device here: runs on at rate 0 without a message
    EXPECT_TRUE(dialogs.getQuestions().empty());
    // Whether a device opened decides whether audioSettings must be among the written keys.
    const bool deviceOpen = engine.getDeviceManager().getCurrentAudioDevice() != nullptr;
    // Killing the manager writes the settings file that is read back below.
    NVManager::kill();

    // The device state is written only when a device was open.
    auto props = openSettings();
    for (auto* key : kAllKeys)
    {
        if (juce::String(key) != "audioSettings" || deviceOpen)
        {
            EXPECT_TRUE(props->containsKey(key)) << key;
        }
    }
    // Defaults appear in the file as text: the flag as "0", the latency as "0".
    EXPECT_EQ(props->getValue("LAMEPath"), "/usr/local/bin/lame");
    EXPECT_EQ(props->getValue("ForceMonoInput"), "0");
    EXPECT_EQ(props->getValue("AdditionalLatency"), "0");
}

// Seeded values must reach the settings object when the manager starts and come back unchanged in
// the file after kill.
TEST_F(EngineTest, SettingsSurviveARun)
{
    writeSettings({});
    {
        juce::StringPairArray values;
        values.set("ExtMIDITool", "/opt/midi editor");
        values.set("ExtAudioTool", "/usr/bin/audacity");
        values.set("ForceMonoInput", "1");
        values.set("MainWindowBounds", "10 20 800 600");
        values.set("LoopEditorBounds", "1 2 3 4");
        // An empty bounds string reads as an empty rectangle.
        values.set("AudioEditorBounds", "");
        values.set("LAMEPath", "/opt/lame");
        values.set("AdditionalLatency", "35");
        writeSettings(values);
    }
    auto& engine = start();
    auto& s = engine.getSettings();
    EXPECT_EQ(s.extMIDITool, "/opt/midi editor");
    EXPECT_TRUE(s.forceMonoInput);
    // Bounds strings read as x, y, width, height separated by blanks.
    EXPECT_EQ(s.mainWindowBounds, juce::Rectangle<int>(10, 20, 800, 600));
    EXPECT_EQ(s.loopEditorBounds, juce::Rectangle<int>(1, 2, 3, 4));
    EXPECT_TRUE(s.audioEditorBounds.isEmpty());
    EXPECT_EQ(s.lamePath, "/opt/lame");
    EXPECT_EQ(s.additionalLatency, 35);
    NVManager::kill();

    auto props = openSettings();
    EXPECT_EQ(props->getValue("ExtMIDITool"), "/opt/midi editor");
    EXPECT_EQ(props->getValue("ExtAudioTool"), "/usr/bin/audacity");
    EXPECT_EQ(props->getValue("ForceMonoInput"), "1");
    EXPECT_EQ(props->getValue("MainWindowBounds"), "10 20 800 600");
    EXPECT_EQ(props->getValue("LoopEditorBounds"), "1 2 3 4");
    EXPECT_EQ(props->getValue("LAMEPath"), "/opt/lame");
    EXPECT_EQ(props->getValue("AdditionalLatency"), "35");
}

// A blank or whitespace-only encoder path reads as the default, and the default is what gets
// written back at exit.
TEST_F(EngineTest, BlankLamePathBecomesTheDefault)
{
    for (auto* stored : { "", "   ", "\t " })
    {
        // Each stored value starts from a new empty home.
        NVTest::freshHome();
        juce::StringPairArray values;
        values.set("LAMEPath", stored);
        writeSettings(values);
        EXPECT_EQ(start().getSettings().lamePath, "/usr/local/bin/lame") << "'" << stored << "'";
        NVManager::kill();
        EXPECT_EQ(openSettings()->getValue("LAMEPath"), "/usr/local/bin/lame");
    }
}

// Not XML, truncated XML, stray bytes and an empty file all leave defaults, still allow a new
// song, and are replaced at exit by a file holding the default path.
TEST_F(EngineTest, GarbageSettingsFileLeavesDefaults)
{
    const char* const garbage[] = { "this is not xml", "<PROPERTIES><VALUE name=", "\x01\x02\xff\xfe", "" };
    for (auto* text : garbage)
    {
        NVTest::freshHome();
        auto file = NVUserSettings::getSettingsFile();
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        auto& engine = start();
        EXPECT_EQ(engine.getSettings().lamePath, "/usr/local/bin/lame");
        EXPECT_EQ(engine.getSettings().additionalLatency, 0);
        EXPECT_TRUE(engine.getSettings().mainWindowBounds.isEmpty());
        EXPECT_NE(engine.newSong(), nullptr);
        NVManager::kill();
        EXPECT_EQ(openSettings()->getValue("LAMEPath"), "/usr/local/bin/lame");
    }
}

TEST_F(EngineTest, UnreadableSettingsFileLeavesDefaults)
{
    // A folder where the settings file should be: nothing can be read or written there.
    NVUserSettings::getSettingsFile().createDirectory();
    auto& engine = start();
    EXPECT_EQ(engine.getSettings().lamePath, "/usr/local/bin/lame");
    EXPECT_EQ(engine.getSettings().extMIDITool, "");
    EXPECT_NE(engine.newSong(), nullptr);
    NVManager::kill(); // the save fails quietly
    // The folder is still there, so nothing was written in its place.
    EXPECT_TRUE(NVUserSettings::getSettingsFile().isDirectory());
}

TEST_F(EngineTest, LamePathFallsBackToThePath)
{
    auto& s = start().getSettings();
    s.lamePath = "/usr/local/bin/lame";
    const auto resolved = s.resolveLAMEPath();
    // The default path stays when that file exists; otherwise /usr/bin/lame when that exists;
    // otherwise the default is returned unchanged.
    const char* expected = juce::File("/usr/local/bin/lame").existsAsFile() ? "/usr/local/bin/lame"
                           : juce::File("/usr/bin/lame").existsAsFile()     ? "/usr/bin/lame"
                                                                            : "/usr/local/bin/lame";
    EXPECT_EQ(resolved, expected);
    s.lamePath = "/somewhere/else/lame";
    // Any other path is returned as set, whether or not a file exists there.
    EXPECT_EQ(s.resolveLAMEPath(), "/somewhere/else/lame"); // a chosen path is kept
}

// Every folder lies in one application folder under home; the user path ends with "/".
TEST_F(EngineTest, FoldersLiveUnderTheHome)
{
    auto& engine = start();
    const auto user = home.getChildFile("Nadavo Recorder").getFullPathName() + "/";
    EXPECT_EQ(engine.getUserPath(), user);
    EXPECT_EQ(engine.getLibraryPath(), user + "Library/Binaries");
    EXPECT_EQ(engine.getCurrentGroovesFolder(), user + "Songs");
    EXPECT_EQ(engine.getCurrentGroovesTempFolder(false), user + "Songs/temp");
    EXPECT_EQ(engine.getFixedGrooveFilePath(), user + "Songs/temp/Main.nvc");
    EXPECT_EQ(NVUserSettings::getSettingsFile().getFullPathName(), user + "Nadavo Recorder.settings");
    // Only the ending of the sound engines path is checked.
    EXPECT_TRUE(engine.getSoundEnginesPath().endsWith("/Sound Engines/"));
}

// With true the temp folder is emptied of files and subfolders, its path returned, and no warning
// shown.
TEST_F(EngineTest, TempFolderIsRecreatedEmpty)
{
    auto& engine = start();
    const juce::File temp(engine.getCurrentGroovesTempFolder(true));
    ASSERT_TRUE(temp.isDirectory());
    temp.getChildFile("old.wav").replaceWithText("x");
    temp.getChildFile("sub").createDirectory();
    EXPECT_EQ(engine.getCurrentGroovesTempFolder(true), temp.getFullPathName());
    EXPECT_EQ(temp.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE(dialogs.getQuestions().empty());
}

// A plain file where the songs folder belongs makes recreation fail: an empty result and exactly
// one warning with an OK button.
TEST_F(EngineTest, TempFolderThatCannotBeCreatedWarns)
{
    auto& engine = start();
    const juce::File songs(engine.getCurrentGroovesFolder());
    songs.getParentDirectory().createDirectory();
    songs.replaceWithText("a file where the songs folder should be");
    EXPECT_EQ(engine.getCurrentGroovesTempFolder(true), "");
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    const auto& q = dialogs.getQuestions()[0];
    EXPECT_EQ(q.title, "Warning");
    EXPECT_EQ(q.text, "Can't recreate temp folder.");
    EXPECT_EQ(q.buttons, juce::StringArray("OK"));
    // The blocking file is removed before TearDown.
    songs.deleteFile();
}

// Cancel returns false and the song stays modified; No returns true, clears the flag and saves
// nothing; Yes saves to the file the chooser returns and clears the flag.
TEST_F(EngineTest, ModifiedSongAsksBeforeItIsDiscarded)
{
    auto& engine = start();
    auto* first = engine.newSong();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(dialogs.getQuestions().empty()); // nothing to ask about

    struct Case
    {
        const char* answer;
        bool agrees;
    };
    for (const Case c : { Case { "Cancel", false }, Case { "No", true }, Case { "Yes", true } })
    {
        // Each case starts with an empty record, so exactly one question is expected.
        dialogs.clearRecord();
        engine.setSongModified(true);
        dialogs.answerNext(c.answer);
        const auto chosen = home.getChildFile("answered.nvz");
        // Only Yes saves, so only then is a file queued for the chooser.
        if (juce::String(c.answer) == "Yes")
            dialogs.chooseNext(chosen); // the new song is saved under a name asked for
        EXPECT_EQ(engine.optionallySaveSong(), c.agrees) << c.answer;
        EXPECT_EQ(chosen.existsAsFile(), juce::String(c.answer) == "Yes") << c.answer;
        ASSERT_EQ(dialogs.getQuestions().size(), 1u);
        const auto& q = dialogs.getQuestions()[0];
        EXPECT_EQ(q.title, "Song was modified");
        EXPECT_EQ(q.text, "The current song was modified. Do you wish to save changes?");
        EXPECT_EQ(q.buttons, juce::StringArray({ "Yes", "No", "Cancel" }));
        EXPECT_EQ(engine.isSongModified(), !c.agrees) << c.answer;
    }

    engine.setSongModified(true);
    dialogs.answerNext("Cancel");
    // newSong asks first; Cancel returns the current song instead of a new one.
    EXPECT_EQ(engine.newSong(), engine.getCurrentSong()); // cancelled: the same song stays
    EXPECT_TRUE(engine.isSongModified());
}

TEST_F(EngineTest, NewSongIsEmptyAt120BeatsPerMinute)
{
    auto& engine = start();
    auto* song = engine.newSong();
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->getName(), "");
    EXPECT_EQ(song->getTempo(), 120);
    EXPECT_EQ(song->barSize, 4);
    EXPECT_FLOAT_EQ(song->getVolume(), 0.9f);
    EXPECT_EQ(song->getNumTracks(), 0);
    EXPECT_FALSE(engine.isSongModified());
    EXPECT_TRUE(juce::File(engine.getCurrentGroovesTempFolder(false)).isDirectory());
    // These global settings are reset for a new song.
    EXPECT_FALSE(GetSettings()->GetAlternateChannels());
    EXPECT_EQ(GetSettings()->GetMIDIHeaderLength(), 0);
}

// getInstrument matches whole names ignoring case, so "Tabl" finds nothing; index 42 is one past
// the last of the 42 instruments.
TEST_F(EngineTest, InstrumentsAreFoundIgnoringCase)
{
    auto& engine = start();
    ASSERT_NE(engine.getInstrument("tabla"), nullptr);
    EXPECT_EQ(engine.getInstrument("tabla")->getName(), "Tabla");
    EXPECT_EQ(engine.getInstrumentByName("SYNTH PAD")->getEngineName(), "SynthPad");
    EXPECT_EQ(engine.getInstrument("Tabl"), nullptr);
    EXPECT_EQ(engine.getInstrumentByIndex(42), nullptr);
    EXPECT_EQ(engine.getInstrumentByIndex(-1), nullptr);

    struct Case
    {
        const char* maker;
        const char* name;
        bool inbuilt;
    };
    // The maker compares ignoring case, but not every name under that maker counts, another
    // maker's "Tabla" does not, and empty fields give false.
    const Case cases[] = { { "Kelvora", "Tabla", true },   { "KELVORA", "Sitar", true },
                           { "Kelvora", "mirelo", false }, { "kelvora", "TOLVANE", false },
                           { "Someone", "Tabla", false },  { "", "", false } };
    for (const auto& c : cases)
    {
        juce::PluginDescription d;
        d.manufacturerName = c.maker;
        d.name = c.name;
        EXPECT_EQ(NVManager::isInbuiltPlugin(d), c.inbuilt) << c.maker << "/" << c.name;
    }
}

// Appends one track per instrument in index order: "Audio" gives an audio track with no plugin,
// every other gives a built-in plugin named after the engine name.
TEST_F(EngineTest, EveryInstrumentTrackGetsASoundEngine)
{
    auto& engine = start();
    engine.newSong();
    for (int i = 0; i < engine.getNumInstruments(); ++i)
    {
        auto* instrument = engine.getInstrumentByIndex(i);
        const int index = engine.appendTrack(instrument->getName());
        auto* track = engine.getTrack(index);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->getInstrument(), instrument);
        if (instrument->getName() == "Audio")
        {
            EXPECT_TRUE(track->isAudioTrack());
            EXPECT_EQ(track->getPlugin(), nullptr);
        }
        else
        {
            ASSERT_NE(track->getPlugin(), nullptr) << instrument->getName();
            EXPECT_TRUE(NVManager::isInbuiltPlugin(track->getPlugin()->getPluginDescription()));
            EXPECT_EQ(track->getPlugin()->getName(), instrument->getEngineName());
        }
    }
    EXPECT_TRUE(dialogs.getQuestions().empty());

    // The composition grows with the song, one track for each.
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    ASSERT_EQ((int) composition->GetTrackCount(), engine.getCurrentSong()->getNumTracks());
    EXPECT_EQ(juce::String(composition->GetTrack(1)->GetName().data()), "Accordion");
    EXPECT_EQ(engine.getTrack(1)->getCaption(), "Accordion");
    EXPECT_TRUE(engine.isSongModified());
}

// Every mapping has 128 names. Tabla names come from the engines file; piano has none, so note n
// gets the pitch name of n mod 12 with octave n / 12: 61 gives C#5, 127 gives G10.
TEST_F(EngineTest, StrokeNamesComeFromTheEnginesFile)
{
    auto& engine = start();
    engine.newSong();
    const int tabla = engine.appendTrack("Tabla");
    const int piano = engine.appendTrack("Piano");
    auto* bare = new NVMidiTrack();
    engine.getCurrentSong()->appendTrack(bare);

    struct Case
    {
        int track;
        int note;
        const char* name;
    };
    // A track with no instrument and an index with no track both give 128 empty names.
    const Case cases[] = {
        { tabla, 36, "DHA" },         { tabla, 38, "NA" }, { tabla, 0, "" },      { tabla, 120, "" },
        { piano, 61, "C#5" },         { piano, 0, "C0" },  { piano, 127, "G10" }, // no stroke-name file: pitch names
        { bare->getIndex(), 60, "" }, { 99, 60, "" },                             // no instrument, no track
    };
    for (const auto& c : cases)
    {
        const auto names = engine.getStrokesMapping(c.track);
        ASSERT_EQ(names.size(), 128) << c.track;
        EXPECT_EQ(names[c.note], c.name) << c.track << "/" << c.note;
    }
}

// An engine in a folder that does not exist: the audio track is either refused or left without a
// plugin.
TEST_F(EngineTest, MissingSynthIsReported)
{
    auto& engine = start();
    engine.newSong();
    const int index = engine.appendTrack("Audio");
    NVInstrument nowhere;
    nowhere.name = "Nowhere";
    nowhere.engineName = "NoSuchEngine";
    nowhere.pluginFolder = "/nonexistent/";
    EXPECT_FALSE(engine.setTrackInstrument(index, &nowhere, false) && engine.getTrack(index)->getPlugin() != nullptr);

    auto* midi = new NVMidiTrack();
    engine.getCurrentSong()->appendTrack(midi);
    // A MIDI track keeps the instrument but gets no plugin, and exactly one "Synth not found"
    // question is asked.
    EXPECT_FALSE(engine.setTrackInstrument(midi->getIndex(), &nowhere, false));
    EXPECT_EQ(midi->getInstrument(), &nowhere); // keeps the instrument, stays silent
    EXPECT_EQ(midi->getPlugin(), nullptr);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Synth not found");
    EXPECT_EQ(dialogs.getQuestions()[0].text, "Nadavo requires a synth to be installed on your system.");
}

TEST_F(EngineTest, TrackEngineStateRoundTrips)
{
    auto& engine = start();
    engine.newSong();
    auto* track = dynamic_cast<NVMidiTrack*>(engine.getTrack(engine.appendTrack("Tabla")));
    ASSERT_NE(track, nullptr);
    ASSERT_NE(track->getPlugin(), nullptr);
    // Choosing the last program makes the state differ from a fresh plugin's, so copying it to a
    // second Tabla track is observable.
    track->getPlugin()->setCurrentProgram(track->getPlugin()->getNumPrograms() - 1);
    const auto state = track->getPluginState();
    EXPECT_TRUE(state.isNotEmpty());

    auto* other = dynamic_cast<NVMidiTrack*>(engine.getTrack(engine.appendTrack("Tabla")));
    ASSERT_TRUE(other->setPluginState(state));
    EXPECT_EQ(other->getPluginState(), state);
    EXPECT_EQ(other->getPlugin()->getCurrentProgram(), track->getPlugin()->getCurrentProgram());

    // A track with no plugin gives an empty state and refuses any state set on it.
    NVMidiTrack bare;
    EXPECT_EQ(bare.getPluginState(), "");
    EXPECT_FALSE(bare.setPluginState(state));
}

// Positions run at 480 ticks per beat: 2.5 beats give tick 1200 and at least 150 pixels at 60 per
// beat. Cursor x 30 is half a beat, 240 ticks; 32 beats are 1920 pixels.
TEST_F(EngineTest, PositionAndZoom)
{
    auto& engine = start();
    engine.newSong();
    EXPECT_EQ(engine.getBeatWidth(), 60);
    engine.setCurrentPos(2.5);
    EXPECT_EQ(engine.getLastRenderedTick(), 1200);
    EXPECT_EQ(engine.getPlayPositionSamples(), 0u); // no device: rate 0
    EXPECT_GE(engine.getPlayCursorX(), 150);
    engine.setPlayCursorX(30);
    EXPECT_EQ(engine.getLastRenderedTick(), 240);
    engine.setMinimumNrOfBeats(32);
    EXPECT_EQ(engine.getPlayCursorMax(), 1920);

    // Zooming clamps the beat width to 200 pixels in and 10 out.
    for (int i = 0; i < 30; ++i)
        engine.zoomHorizontally(true);
    EXPECT_EQ(engine.getBeatWidth(), 200);
    for (int i = 0; i < 30; ++i)
        engine.zoomHorizontally(false);
    EXPECT_EQ(engine.getBeatWidth(), 10);
    // The beat width lives in global settings, so it is set back to 60.
    GetSettings()->SetTVBeatWidth(60);
}

// reinitVariables clears selection, the modified flag, the position and the recording track, and
// the minimum length falls back to an empty composition's.
TEST_F(EngineTest, ReinitResetsPerSongState)
{
    auto& engine = start();
    engine.newSong();
    engine.setSelectedTrack(3);
    engine.setSongModified(true);
    engine.setCurrentPos(4.0);
    engine.reinitVariables();
    EXPECT_EQ(engine.getSelectedTrack(), -1);
    EXPECT_TRUE(engine.getSelectedLoops().isEmpty());
    EXPECT_FALSE(engine.isSongModified());
    EXPECT_EQ(engine.getLastRenderedTick(), 0);
    EXPECT_EQ(engine.getRecordingAudioTrack(), -1);
    EXPECT_EQ(engine.getMinimumNrOfBeats(), 4); // an empty composition is four beats long
}

// lockProcess stops playback and marks the dialog host busy until unlockProcess.
TEST_F(EngineTest, LockProcessStopsAndSilences)
{
    auto& engine = start();
    engine.setPlaybackMode(kPlaying);
    engine.lockProcess();
    EXPECT_EQ(engine.getPlaybackMode(), kStopped);
    EXPECT_TRUE(engine.isProcessLocked());
    EXPECT_TRUE(dialogs.isBusy());
    engine.unlockProcess();
    EXPECT_FALSE(engine.isProcessLocked());
    EXPECT_FALSE(dialogs.isBusy());
}

// With no dialog host, each question and file chooser is declined and logged as "Declined" with
// its title.
TEST_F(EngineTest, WithoutADialogHostEveryQuestionIsDeclinedAndLogged)
{
    auto* engine = NVManager::getInstance(); // nobody answers for it
    engine->newSong();
    auto* song = engine->getCurrentSong();
    engine->setSongModified(true);
    // The declined "Song was modified" question keeps the old song.
    EXPECT_EQ(engine->newSong(), song); // "Song was modified" declined: the song is kept
    EXPECT_TRUE(engine->isSongModified());
    EXPECT_FALSE(engine->saveCurrentSong(true, false)); // the file chooser is cancelled
    NVManager::kill();

    // The log is read after kill, when the manager is gone.
    juce::StringArray log;
    NVLog::getLogFile().readLines(log);
    const auto logged = [&log](const juce::String& text)
    {
        for (auto& line : log)
            if (line.contains("Declined") && line.contains(text))
                return true;
        return false;
    };
    EXPECT_TRUE(logged("Song was modified")) << log.joinIntoString("\n");
    EXPECT_TRUE(logged("Choose a file to save")) << log.joinIntoString("\n");
}

// Saves and opens are logged with the full archive path, and the warning for a missing song with
// its title in quotes.
TEST_F(EngineTest, TheLogKeepsWarningsAndSongsSavedAndOpened)
{
    auto& engine = start();
    engine.newSong();
    const auto archive = home.getChildFile("kept.nvz");
    dialogs.chooseNext(archive);
    ASSERT_TRUE(engine.saveCurrentSong(true, false));
    engine.newSong();
    ASSERT_NE(engine.loadSong(archive.getFullPathName()), nullptr);
    engine.loadSong(home.getChildFile("missing.nvz").getFullPathName()); // "Song not found"
    NVManager::kill();

    const auto log = NVLog::getLogFile().loadFileAsString();
    for (const auto& text : { "Saved the song to " + archive.getFullPathName(),
                              "Opened the song " + archive.getFullPathName(), juce::String("\"Song not found\"") })
        EXPECT_TRUE(log.contains(text)) << text << "\n" << log;
}
