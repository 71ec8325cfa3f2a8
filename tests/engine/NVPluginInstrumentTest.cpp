#include "engine/NVTrack.h"
#include "model/TWMIDIPatch.h"
#include "model/TWPlaybackMgr.h"
#include "model/TWRegisterModelClasses.h"
#include "tests/engine/NVSongFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;

    /** Quarter notes of a rising arpeggio for one bar. */
    void writeArpeggio(const juce::File& file)
    {
        juce::MidiMessageSequence track;
        const int notes[] = { 60, 64, 67, 72 };
        for (int beat = 0; beat < 4; ++beat)
        {
            auto on = juce::MidiMessage::noteOn(1, notes[beat], (juce::uint8) 110);
            on.setTimeStamp(beat * 480);
            track.addEvent(on);
            auto off = juce::MidiMessage::noteOff(1, notes[beat]);
            off.setTimeStamp(beat * 480 + 400);
            track.addEvent(off);
        }
        ASSERT_TRUE(NVTest::writeMidiFile(file, track));
    }

    struct PluginInstrumentTest : NVSongFixture
    {
    };
}

// An entry of "Instruments.dat" whose engine folder and name make an LV2 URI
// plays its MIDI track through that plug-in, in an offline bounce of the song.
TEST_F(PluginInstrumentTest, AnInstrumentsDatEntryNamingAnLV2InstrumentPlaysTheTrack)
{
    NVTest::freshHome();
    TWMIDIPatch patch;
    patch.SetName("MDA Piano");
    patch.mBank = 109;
    patch.mSlot = 1;
    patch.mEngineName = "Piano";
    patch.mPluginFolder = "http://drobilla.net/plugins/mda/";
    patch.mPluginExtension = "";
    patch.mPhoto = "Piano";
    {
        juce::File(TWPlaybackMgr::GetPatchesPath()).getParentDirectory().createDirectory();
        TWPlaybackMgr table;
        table.AddUserPatch(patch);
        ASSERT_TRUE(table.SavePatches());
    }
    TWRegisterModelClasses(); // as the engine does at start-up, before the table is read
    ASSERT_TRUE(GetPlaybackMgr()->LoadPatches());

    ASSERT_NO_FATAL_FAILURE(startSong({ "Audio", "MDA Piano" }));
    auto* instrument = engine->getInstrument("MDA Piano");
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(instrument->pluginFolder, "http://drobilla.net/plugins/mda/");
    auto* plugin = engine->getTrack(1)->getPlugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getPluginDescription().pluginFormatName, "LV2");
    EXPECT_EQ(plugin->getPluginDescription().fileOrIdentifier, "http://drobilla.net/plugins/mda/Piano");

    ASSERT_NO_FATAL_FAILURE(writeArpeggio(temp.getChildFile("RZ100001.mid")));
    place(1, 0, 16, "RZ100001.mid");
    ASSERT_TRUE(engine->refreshTrackEvents(1));
    const auto file = home.getChildFile("piano.aif");
    ASSERT_TRUE(engine->bounceSongAsAudioFile(file, true, kRate, kBlock)) << engine->getExportError();
    const auto mix = NVTest::readAudioFile(file);
    ASSERT_GT(mix.samples.getNumSamples(), (int) kRate);

    // Every beat of the loop sounds (the song's tempo sets where the beats fall).
    const int samplesPerBeat = (int) (kRate * 60.0 / engine->getCurrentSong()->getTempo());
    for (int beat = 0; beat < 4; ++beat)
    {
        const int from = beat * samplesPerBeat;
        const int length = juce::jmin(samplesPerBeat / 2, mix.samples.getNumSamples() - from);
        ASSERT_GT(length, 0);
        EXPECT_GT(mix.samples.getMagnitude(0, from, length), 0.02f) << "beat " << beat;
    }
}
