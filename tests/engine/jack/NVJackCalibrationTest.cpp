// Takes through a real audio server whose outputs are connected back to its
// inputs. Run by jack_calibration_test.sh, which starts a JACK server with the
// dummy backend at the block size in NADAVO_TEST_BLOCK.
#include "engine/AudioRecorder.h"
#include "engine/NVAudioFileIO.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "engine/NVTimeUnits.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace
{
    // Clicks of the soundtrack, in samples: at odd places, a quarter of a second apart or so.
    constexpr int firstClick = 23001;
    constexpr int clickSpacing = 11111;
    constexpr int clickLength = 24;

    float clicks(int, int i)
    {
        const int k = i - firstClick;
        if (k < 0 || k % clickSpacing >= clickLength)
            return 0.0f;
        return 0.8f * std::exp(-(float) (k % clickSpacing) / 4.0f);
    }

    // Where clicks begin in a recording: the first sample above a quarter of the
    // loudest after at least 2000 quiet ones.
    std::vector<int> findClicks(const juce::AudioBuffer<float>& take)
    {
        const float threshold = 0.25f * take.getMagnitude(0, 0, take.getNumSamples());
        std::vector<int> found;
        int quiet = 2000;
        for (int i = 0; i < take.getNumSamples(); ++i)
        {
            if (std::abs(take.getSample(0, i)) > threshold)
            {
                if (quiet >= 2000)
                    found.push_back(i);
                quiet = 0;
            }
            else
            {
                ++quiet;
            }
        }
        return found;
    }

    bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (!process.start(command))
            return false;
        process.waitForProcessToFinish(10000);
        return process.getExitCode() == 0;
    }

    struct JackLoopback : ::testing::Test
    {
        void SetUp() override
        {
            block = juce::SystemStats::getEnvironmentVariable("NADAVO_TEST_BLOCK", "0").getIntValue();
            ASSERT_GT(block, 0) << "run through jack_calibration_test.sh";
            home = NVTest::freshHome();
            engine = NVManager::getInstance();
            engine->setDialogHost(&dialogs);
            engine->initialiseAudio();
            auto* device = engine->getDeviceManager().getCurrentAudioDevice();
            ASSERT_NE(device, nullptr);
            ASSERT_EQ(device->getTypeName(), "JACK");
            ASSERT_EQ(device->getCurrentBufferSizeSamples(), block);
            rate = device->getCurrentSampleRate();
            // The program hears what it plays.
            ASSERT_TRUE(run({ "jack_connect", "JUCEJack:out_1", "JUCEJack:in_1" }));
            soundtrack = home.getChildFile("clicks.wav");
            ASSERT_TRUE(NVTest::writeAudioFile(soundtrack, 2, (int) (8 * rate), rate, clicks));
        }
        void TearDown() override { NVManager::kill(); }

        // Records a take from beat 2 over the clicks, in a new song, and returns
        // each click's place in the take less where the soundtrack has it.
        std::vector<int> recordOffsets()
        {
            engine->setSongModified(false);
            EXPECT_TRUE(engine->newSoundtrackSong(soundtrack.getFullPathName()));
            engine->setCurrentPos(2.0);
            engine->setRecordingAudioTrack(1);
            engine->setPlaybackMode(kPlaying);
            juce::Thread::sleep(2500);
            EXPECT_TRUE(engine->stopRecording());
            auto* voice = engine->getTrack(1);
            if (voice == nullptr || voice->getNumLoops() != 1)
            {
                ADD_FAILURE() << "no take was kept";
                return {};
            }
            EXPECT_EQ(voice->getLoop(0)->start, 8); // beat 2
            juce::AudioBuffer<float> take;
            EXPECT_TRUE(NVAudioFileIO::readLoopFile(juce::File(engine->getLoopFilePath(1, 0)), take));
            // The take's first sample belongs where the loop starts.
            const int takeStart = NVTimeUnits::samplesFromTicks(960, rate, engine->getTempo());
            std::vector<int> offsets;
            for (int at : findClicks(take))
            {
                const int songSample = at + takeStart;
                const int nearest =
                    firstClick
                    + clickSpacing * juce::roundToInt((double) (songSample - firstClick) / (double) clickSpacing);
                offsets.push_back(songSample - nearest);
            }
            EXPECT_GE(offsets.size(), 5u);
            return offsets;
        }

        double ms(int samples) const { return samples * 1000.0 / rate; }

        int block = 0;
        double rate = 0.0;
        juce::File home, soundtrack;
        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
    };
}

TEST_F(JackLoopback, CalibratedTakesLineUpWithTheSoundtrackToAMillisecond)
{
    const int oneMs = (int) (rate / 1000.0);

    // Without calibration, only what the device reports is skipped.
    engine->getSettings().additionalLatency = 0;
    const auto before = recordOffsets();
    ASSERT_FALSE(before.empty());

    const auto result = engine->calibrateLatency();
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(engine->getSettings().additionalLatency, result.additionalLatency);
    EXPECT_GT(result.correlation, 0.9f);
    const auto after = recordOffsets();
    ASSERT_FALSE(after.empty());

    std::cout << "block " << block << " at " << rate << " Hz: round trip " << result.roundTrip << " samples ("
              << ms(result.roundTrip) << " ms), the device reports " << result.reported << " (" << ms(result.reported)
              << " ms), AdditionalLatency " << result.additionalLatency << " ms\n"
              << "  clicks in the take, less the soundtrack's: " << before.front() << " samples (" << ms(before.front())
              << " ms) before calibration, " << after.front() << " samples (" << ms(after.front()) << " ms) after\n";

    // Uncalibrated, the clicks are off by what the device does not report (and
    // the same for every click); calibrated, they are within a millisecond.
    for (int offset : before)
        EXPECT_NEAR(offset, result.roundTrip - result.reported, 1) << "before calibration";
    for (int offset : after)
        EXPECT_LE(std::abs(offset), oneMs) << "after calibration";
}
