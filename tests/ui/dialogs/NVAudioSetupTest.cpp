// The audio tab on a running device: the JACK server (dummy backend) that the
// test script starts, with the program's first output wired to its first input.
#include "tests/ui/dialogs/NVDialogFixture.h"
#include "ui/dialogs/NVOptionsPane.h"

namespace
{
    // Starts the command and waits up to 10 s. Returns true only for exit code 0, and false when
    // it cannot start at all.
    bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (!process.start(command))
            return false;
        process.waitForProcessToFinish(10000);
        return process.getExitCode() == 0;
    }

    // Fixture that opens the engine's real audio device and searches component trees for controls.
    struct AudioSetup : NVDialogFixture
    {
        // Opens the device; false (the test skips) without a JACK server.
        bool startDevice(bool loopback)
        {
            // Opens the engine's default device. Only a JACK device lets the tests go on.
            engine->initialiseAudio();
            auto* device = engine->getDeviceManager().getCurrentAudioDevice();
            if (device == nullptr || device->getTypeName() != "JACK")
                return false;
            // With loopback, jack_connect wires out_1 to in_1 so a test signal can come back.
            // Without it, only the device type is checked.
            return !loopback || run({ "jack_connect", "JUCEJack:out_1", "JUCEJack:in_1" });
        }

        // Finds the device-type box as the first combo box that lists "ALSA" among its items.
        juce::ComboBox* findDeviceTypeBox(juce::Component& selector)
        {
            for (auto* box : findAll<juce::ComboBox>(selector))
                for (int i = 0; i < box->getNumItems(); ++i)
                    if (box->getItemText(i) == "ALSA")
                        return box;
            return nullptr;
        }

        // Depth-first search: each matching child comes before its own descendants, and matches at
        // every depth are returned.
        template <typename T>
        static juce::Array<T*> findAll(juce::Component& parent)
        {
            juce::Array<T*> found;
            for (auto* child : parent.getChildren())
            {
                if (auto* t = dynamic_cast<T*>(child))
                    found.add(t);
                found.addArray(findAll<T>(*child));
            }
            return found;
        }
    };
}

TEST_F(AudioSetup, CalibrateMeasuresTheRoundTripAndFillsTheLatency)
{
    if (!startDevice(true))
        GTEST_SKIP() << "no JACK server";
    // The value 99 makes it visible whether calibration stored something new.
    engine->getSettings().additionalLatency = 99;
    NVOptionsAudioSetup tab;
    tab.getCalibrateButton().triggerClick();
    // The pump gives the confirmation and the measurement time to run on the message loop.
    pump(100);
    ASSERT_GE(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(dialogs.getQuestions()[0].title, "Calibrate Latency");
    EXPECT_TRUE(dialogs.getQuestions()[0].text.contains("Connect the audio outputs to the inputs"));
    // A second question would be a failure report, and its text is printed.
    ASSERT_EQ(dialogs.getQuestions().size(), 1u) << dialogs.getQuestions().back().text;
    const int stored = engine->getSettings().additionalLatency;
    EXPECT_NE(stored, 99);
    // The latency label shows the value just stored in the settings.
    EXPECT_EQ(tab.getLatencyLabel().getText(), juce::String(stored));
    // One device block of 512 samples at 44100 Hz comes back.
    EXPECT_TRUE(tab.getCalibrationResult().getText().startsWith("Round trip 11.6 ms"))
        << tab.getCalibrationResult().getText();
    // The text starts with the round trip, 512 / 44100 s ≈ 11.6 ms, and ends with the stored value
    // followed by " ms added".
    EXPECT_TRUE(tab.getCalibrationResult().getText().endsWith(juce::String(stored) + " ms added"));
}

TEST_F(AudioSetup, CalibrateDeclinedOrWithoutAnEchoChangesNothing)
{
    if (!startDevice(false)) // nothing wired back
        GTEST_SKIP() << "no JACK server";
    engine->getSettings().additionalLatency = 7;
    NVOptionsAudioSetup tab;
    // The confirmation is answered with Cancel, so nothing is measured and the result label stays
    // empty.
    dialogs.answerNext("Cancel");
    tab.getCalibrateButton().triggerClick();
    pump(100);
    EXPECT_EQ(dialogs.getQuestions().size(), 1u);
    EXPECT_EQ(tab.getCalibrationResult().getText(), "");

    dialogs.answerNext("OK");
    tab.getCalibrateButton().triggerClick();
    pump(100);
    // Three questions: the declined prompt, the accepted prompt, and the failure report, because
    // no echo came back.
    ASSERT_EQ(dialogs.getQuestions().size(), 3u);
    EXPECT_EQ(dialogs.getQuestions()[2].title, "Calibration failed");
    EXPECT_TRUE(dialogs.getQuestions()[2].text.contains("No test signal came back"));
    // A failed calibration leaves the setting and its label at 7.
    EXPECT_EQ(engine->getSettings().additionalLatency, 7);
    EXPECT_EQ(tab.getLatencyLabel().getText(), "7");
}

TEST_F(AudioSetup, WithoutADeviceCalibrationSaysSo)
{
    NVOptionsAudioSetup tab; // no device opened
    tab.calibrate();
    // Two questions are recorded, and the second is the failure.
    ASSERT_EQ(dialogs.getQuestions().size(), 2u);
    EXPECT_EQ(dialogs.getQuestions()[1].title, "Calibration failed");
    EXPECT_EQ(dialogs.getQuestions()[1].text, "No audio device is running.");
}

TEST_F(AudioSetup, ADeviceChosenHereIsUsedAtOnceAndRememberedAtExit)
{
    if (!startDevice(false))
        GTEST_SKIP() << "no JACK server";
    {
        NVOptionsAudioSetup tab;
        // The box shows the current type, JACK, before any change.
        auto* typeBox = findDeviceTypeBox(tab.getDeviceSelector());
        ASSERT_NE(typeBox, nullptr);
        EXPECT_EQ(typeBox->getText(), "JACK");
        // Takes the ID of item 0 if that item is ALSA, otherwise of item 1. For items [JACK, ALSA]
        // this picks item 1.
        const int alsa = typeBox->getItemId(typeBox->getNumItems() > 0 && typeBox->getItemText(0) == "ALSA" ? 0 : 1);
        // Synchronous notification makes the selector react inside this call rather than on a
        // later message.
        typeBox->setSelectedId(alsa, juce::sendNotificationSync);
        pump(100);
        // The engine's device manager has switched to ALSA already, before the options are closed.
        EXPECT_EQ(engine->getDeviceManager().getCurrentAudioDeviceType(), "ALSA");
    }
    // Ending the engine writes the settings file, which is read right after.
    NVManager::kill(); // the settings are written at exit
    const auto settings = NVUserSettings::getSettingsFile().loadFileAsString();
    // A new engine is needed because TearDown calls setDialogHost and kill on it.
    engine = NVManager::getInstance(); // for TearDown
    // Accepts the device type either XML-escaped inside an attribute or with plain quotes.
    EXPECT_TRUE(settings.contains("deviceType=&quot;ALSA&quot;") || settings.contains("deviceType=\"ALSA\""))
        << settings;
}

TEST_F(AudioSetup, OkPreparesTheEngineForTheDeviceAsItIs)
{
    if (!startDevice(false))
        GTEST_SKIP() << "no JACK server";
    auto* device = engine->getDeviceManager().getCurrentAudioDevice();
    // Sets a block size and rate that differ from the device's, so OK must bring the engine back
    // in line.
    engine->prepareToPlay(64, 22050.0); // as if the engine had not followed the device
    NVOptionsPane pane;
    pane.getOkButton().triggerClick();
    pump();
    // After OK, the engine's rate and block size equal the open device's current ones.
    EXPECT_EQ(engine->getSampleRate(), device->getCurrentSampleRate());
    EXPECT_EQ(engine->getBlockSize(), device->getCurrentBufferSizeSamples());
}
