// Effect chains with real plug-ins: scanned in a child process, added to the
// voice track, saved with their state, reopened, and dropped with a notice when
// their plug-in is gone.
#include "engine/NVLog.h"
#include "engine/NVText.h"
#include "model/TWEffect.h"
#include "model/TWInstrumentTrack.h"
#include "sound/NVPluginScanner.h"
#include "tests/engine/NVSongFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 512;
    // Effects are named by their LV2 URI, which scan below compares with the fileOrIdentifier of
    // each type in the engine's known plug-in list.
    const juce::String overdriveUri = "http://drobilla.net/plugins/mda/Overdrive";
    const juce::String delayUri = "http://drobilla.net/plugins/mda/Delay";

    // The first argument is ignored, so each channel gets the same value at index i: a sine of
    // amplitude 0.3 that advances 0.05 radians per sample. That is one cycle in about 125.7
    // samples, near 351 Hz at 44100.
    float voice(int, int i)
    {
        return 0.3f * std::sin(0.05f * (float) i);
    }

    struct EffectChainTest : NVSongFixture
    {
        void SetUp() override
        {
            // Two audio tracks. Every test hangs its effects on track 1, where the voice take is
            // placed. ASSERT_NO_FATAL_FAILURE ends SetUp at once if startSong failed.
            ASSERT_NO_FATAL_FAILURE(startSong({ "Audio", "Audio" }));
            engine->prepareToPlay(kBlock, kRate);
            // A voice take of one second from quarter beat 8 (one second at 120 bpm).
            ASSERT_TRUE(NVTest::writeAudioFile(temp.getChildFile("RZ100000.wav"), 1, (int) kRate, kRate, voice));
            place(1, 8, 8, "RZ100000.wav");
            ASSERT_TRUE(engine->refreshMIDIEvents());
        }

        // The plug-in found by a scan in a child process, as "Browse Effects" finds it.
        juce::PluginDescription scan(const juce::String& uri)
        {
            // The scanner records what it finds in the engine's known plug-in list and is given a
            // crash file under the test home. The loop below looks the URI up in that list
            // afterwards.
            auto format = NVPluginScanner::createFormat("LV2");
            NVPluginScanner scanner(engine->getKnownPluginList(), home.getChildFile(NVPluginScanner::crashFileName));
            scanner.setScannerCommand({ NV_NADAVO_TOOL });
            // A failed scan is only an expectation failure, so the lookup still runs. If no type
            // matches, a failure is added and an empty description is returned.
            EXPECT_NE(scanner.scanFile(*format, uri, NVPluginScanner::standardFolders("LV2")),
                      NVPluginScanner::Result::failed);
            for (const auto& type : engine->getKnownPluginList().getTypes())
                if (type.fileOrIdentifier == uri)
                    return type;
            ADD_FAILURE() << "not found: " << uri;
            return {};
        }

        juce::AudioBuffer<float> render(const char* name)
        {
            // The whole song is bounced to an .aif under home and read back. On failure the
            // engine's export error is printed with the expectation.
            const auto file = home.getChildFile(juce::String(name) + ".aif");
            EXPECT_TRUE(engine->bounceSongAsAudioFile(file, true, kRate, kBlock)) << engine->getExportError();
            return NVTest::readAudioFile(file).samples;
        }

        // The model side of a track in composition 0. Tests compare it with the engine's live
        // chain so that both views agree.
        TWInstrumentTrack* stored(int track) { return GetCompositionsMgr()->GetComposition(0)->GetTrack(track); }

        // Saves the song as `name` and opens it again.
        juce::File saveAndReopen(const char* name)
        {
            const auto archive = home.getChildFile(juce::String(name) + ".nvz");
            // The fixture's dialogs are handed the archive first, so the save goes to that file.
            // newSong then empties the engine, so everything seen after loadSong came from the
            // archive.
            dialogs.chooseNext(archive);
            EXPECT_TRUE(engine->saveCurrentSong(true, false));
            engine->newSong();
            EXPECT_NE(engine->loadSong(archive.getFullPathName()), nullptr);
            return archive;
        }
    };

    // Returns the first index in [from, to) where channel 0 or 1 differs bit-for-value, or -1. The
    // end is clipped to the shorter buffer. For example, from 0 to 44100 with two 100000-sample
    // renders checks indices 0 to 44099 only.
    int firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
    {
        for (int i = from; i < juce::jmin(to, a.getNumSamples(), b.getNumSamples()); ++i)
            for (int c = 0; c < 2; ++c)
                if (a.getSample(c, i) != b.getSample(c, i))
                    return i;
        return -1;
    }
}

TEST_F(EffectChainTest, AnEffectChangesTheVoiceOnlyAndComesBackWithItsStateAfterASave)
{
    // Rendered before any effect exists, as the reference for the wet render.
    const auto dry = render("dry");
    const auto overdrive = scan(overdriveUri);
    ASSERT_TRUE(engine->addTrackEffect(1, overdrive));
    ASSERT_EQ(engine->getTrack(1)->getNumEffects(), 1);
    ASSERT_EQ(stored(1)->GetEffects().entries(), 1u);
    // The model keeps the effect under its identifier string, not its display name.
    EXPECT_EQ(NVText::fromModel(stored(1)->GetEffect(0)->GetName()), overdrive.createIdentifierString());

    // A setting away from the default, changed while nothing plays and saved at
    // once: the song keeps it.
    auto* effect = engine->getTrackEffect(1, 0);
    ASSERT_NE(effect, nullptr);
    ASSERT_GT(effect->getParameters().size(), 1);
    effect->getParameters()[0]->setValueNotifyingHost(0.9f);
    saveAndReopen("with effect");
    ASSERT_EQ(engine->getTrack(1)->getNumEffects(), 1);
    EXPECT_EQ(engine->getTrackEffect(1, 0)->getName(), overdrive.name);
    EXPECT_NEAR(engine->getTrackEffect(1, 0)->getParameters()[0]->getValue(), 0.9f, 1e-4);

    // The voice sounds from one second to two: before it the mix is the same, inside it not.
    const auto wet = render("wet");
    // 44100 and 88200 samples: the take starts one second in and lasts one second.
    const int voiceStart = (int) kRate, voiceEnd = 2 * (int) kRate;
    // Exact comparison: outside the voice the effect must not change even one sample.
    EXPECT_EQ(firstDifference(dry, wet, 0, voiceStart), -1);
    EXPECT_NE(firstDifference(dry, wet, voiceStart, voiceEnd), -1);

    // Saved and opened again, the same effect in the same state gives the same samples.
    saveAndReopen("again");
    const auto reopened = render("reopened");
    // Over the full length, a second save and reload must reproduce the wet render exactly.
    EXPECT_EQ(firstDifference(wet, reopened, 0, wet.getNumSamples()), -1);
}

TEST_F(EffectChainTest, ChainsAreEditedInStepWithTheSong)
{
    const auto overdrive = scan(overdriveUri);
    const auto delay = scan(delayUri);
    struct Step
    {
        const char* what;
        std::function<bool()> edit;
        bool done;
        std::vector<juce::String> expected; // names, in order, on the track and in the song
    };
    // Each step is checked in order. Its return must equal done, and afterwards the engine chain
    // and the model must both list expected, in order. Failed steps keep the previous list.
    const Step steps[] = {
        { "add", [&] { return engine->addTrackEffect(1, overdrive); }, true, { overdrive.name } },
        { "add the same again: a second instance",
          [&] { return engine->addTrackEffect(1, overdrive); },
          true,
          { overdrive.name, overdrive.name } },
        { "add another",
          [&] { return engine->addTrackEffect(1, delay); },
          true,
          { overdrive.name, overdrive.name, delay.name } },
        { "move the last up",
          [&] { return engine->moveTrackEffectUp(1, 2); },
          true,
          { overdrive.name, delay.name, overdrive.name } },
        { "remove the first", [&] { return engine->removeTrackEffect(1, 0); }, true, { delay.name, overdrive.name } },
        { "remove past the end",
          [&] { return engine->removeTrackEffect(1, 2); },
          false,
          { delay.name, overdrive.name } },
        { "on a track that does not exist",
          [&] { return engine->addTrackEffect(5, delay); },
          false,
          { delay.name, overdrive.name } },
    };
    engine->setCurrentPos(2.0);
    engine->setPlaybackMode(kPlaying); // none of these needs playback stopped
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.edit(), step.done);
        ASSERT_EQ(engine->getTrack(1)->getNumEffects(), (int) step.expected.size());
        ASSERT_EQ(stored(1)->GetEffects().entries(), step.expected.size());
        for (int i = 0; i < (int) step.expected.size(); ++i)
        {
            EXPECT_EQ(engine->getTrackEffect(1, i)->getName(), step.expected[(size_t) i]) << i;
            auto known = engine->getKnownPluginList().getTypeForIdentifierString(
                NVText::fromModel(stored(1)->GetEffect(i)->GetName()));
            ASSERT_NE(known, nullptr);
            EXPECT_EQ(known->name, step.expected[(size_t) i]) << i;
        }
        juce::AudioBuffer<float> block(2, kBlock);
        // One block is pulled after each edit, so each changed chain is processed while the song
        // plays.
        engine->getNextAudioBlock(juce::AudioSourceChannelInfo(&block, 0, kBlock));
    }
    engine->setPlaybackMode(kStopped);
    // The chain ends as delay then overdrive: two distinct effects, and index 2 is past the end.
    EXPECT_NE(engine->getTrackEffect(1, 0), engine->getTrackEffect(1, 1));
    EXPECT_EQ(engine->getTrackEffect(1, 2), nullptr);
}

TEST_F(EffectChainTest, AnEffectWhosePlugInIsGoneIsDroppedWithANoticeAndNotSavedAgain)
{
    // Delay first, overdrive second, so the drop has to remove the front of the chain.
    ASSERT_TRUE(engine->addTrackEffect(1, scan(delayUri)));
    ASSERT_TRUE(engine->addTrackEffect(1, scan(overdriveUri)));
    const auto archive = saveAndReopen("two effects");
    ASSERT_EQ(engine->getTrack(1)->getNumEffects(), 2);

    // The delay is no longer among the plug-ins found (as when it is uninstalled).
    auto& list = engine->getKnownPluginList();
    for (const auto& type : list.getTypes())
        if (type.fileOrIdentifier == delayUri)
            list.removeType(type);
    // Clears what the dialogs recorded earlier, so only the notice from this load is counted.
    dialogs.clearRecord();
    engine->newSong();
    ASSERT_NE(engine->loadSong(archive.getFullPathName()), nullptr);
    ASSERT_EQ(engine->getTrack(1)->getNumEffects(), 1);
    EXPECT_EQ(engine->getTrackEffect(1, 0)->getPluginDescription().fileOrIdentifier, overdriveUri);
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Effects not found");
    EXPECT_TRUE(dialogs.getQuestions()[0].text.contains("MDA Delay")) << dialogs.getQuestions()[0].text;

    // Saving after the drop writes only the surviving effect. The reload below shows the delay is
    // not in the archive any more, while the log still names it.
    dialogs.chooseNext(archive);
    ASSERT_TRUE(engine->saveCurrentSong(true, false));
    engine->newSong();
    ASSERT_NE(engine->loadSong(archive.getFullPathName()), nullptr);
    ASSERT_EQ(stored(1)->GetEffects().entries(), 1u);
    EXPECT_FALSE(NVText::fromModel(stored(1)->GetEffect(0)->GetName()).contains("Delay"));
    EXPECT_TRUE(NVLog::getLogFile().loadFileAsString().contains("MDA Delay"));
}
