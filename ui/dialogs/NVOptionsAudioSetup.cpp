/*
 * Builds the audio tab of the options: a force-mono toggle, an editable latency field, the
 * framework's device selector and a calibration button with a result line. Each control writes
 * straight into the engine's settings or device manager as the user acts, so nothing waits for OK.
 * The latency field is always redrawn from the stored setting through showLatency, after typing
 * and after a calibration, so it shows what was stored rather than what was typed. The top row has
 * fixed bounds, while resized stretches the selector and the calibration row with the component.
 */
#include "ui/dialogs/NVOptionsAudioSetup.h"

#include "engine/NVManager.h"
#include "ui/dialogs/NVDialogParts.h"

namespace
{
    // The singleton is dereferenced without a null check, so the tab must only be built while the
    // engine instance exists.
    NVManager& engine()
    {
        return *NVManager::getInstance();
    }

    juce::Font labelFont()
    {
        return juce::Font(15.0f);
    }
}

NVOptionsAudioSetup::NVOptionsAudioSetup()
{
    forceMonoCaption = NVDialogParts::caption("Force mono input:", labelFont(), juce::Justification::centredRight);
    forceMonoCaption->setBounds(16, 16, 145, 24);
    addAndMakeVisible(*forceMonoCaption);

    forceMonoButton.setName("forceMonoButton");
    // The toggle starts from the stored flag without a notification, so building the tab never
    // changes the setting.
    forceMonoButton.setToggleState(engine().getSettings().forceMonoInput, juce::dontSendNotification);
    forceMonoButton.setBounds(160, 16, 23, 24);
    forceMonoButton.addListener(this);
    addAndMakeVisible(forceMonoButton);

    latencyCaption = NVDialogParts::caption("Additional latency:", labelFont(), juce::Justification::centredRight);
    latencyCaption->setBounds(192, 16, 137, 24);
    addAndMakeVisible(*latencyCaption);

    // The field starts empty; showLatency, a few steps on, fills it from the settings.
    latencyLabel = NVDialogParts::field("latencyLabel", {}, labelFont());
    latencyLabel->setJustificationType(juce::Justification::centredRight);
    latencyLabel->setBounds(336, 17, 40, 24);
    latencyLabel->addListener(this);
    addAndMakeVisible(*latencyLabel);
    showLatency();

    msCaption = NVDialogParts::caption("ms", labelFont());
    msCaption->setBounds(376, 16, 40, 24);
    addAndMakeVisible(*msCaption);

    // Two inputs and two outputs at most, shown as stereo pairs, with the MIDI
    // choices and the advanced options always shown.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent>(engine().getDeviceManager(), 0, 2, 0, 2, true,
                                                                          true, true, false);
    deviceSelector->setName("deviceSelector");
    addAndMakeVisible(*deviceSelector);

    calibrateButton.setName("calibrateButton");
    calibrateButton.setTooltip("Measures the delay between a sound played and its recording");
    calibrateButton.addListener(this);
    addAndMakeVisible(calibrateButton);
    calibrationResult = NVDialogParts::caption({}, juce::Font(13.0f));
    calibrationResult->setName("calibrationResult");
    addAndMakeVisible(*calibrationResult);

    setSize(600, 500);
}

NVOptionsAudioSetup::~NVOptionsAudioSetup() = default;

void NVOptionsAudioSetup::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404140));
}

void NVOptionsAudioSetup::resized()
{
    // The selector fills everything between the top row and a strip at the bottom: at 600 by 500
    // it is 580 by 430 at (10, 40), ending at y 470, and the calibration row sits at y 472.
    deviceSelector->setBounds(10, 40, getWidth() - 20, getHeight() - 70);
    // Under the device selector: the latency measurement.
    calibrateButton.setBounds(10, getHeight() - 28, 96, 24);
    calibrationResult->setBounds(112, getHeight() - 28, getWidth() - 122, 24);
}

void NVOptionsAudioSetup::showLatency()
{
    latencyLabel->setText(juce::String(engine().getSettings().additionalLatency), juce::dontSendNotification);
}

void NVOptionsAudioSetup::buttonClicked(juce::Button* button)
{
    // The setting is flipped and the button is then set from it, so the button always ends up
    // showing the stored value whatever its own toggling did.
    if (button == &forceMonoButton)
    {
        auto& settings = engine().getSettings();
        settings.forceMonoInput = !settings.forceMonoInput;
        forceMonoButton.setToggleState(settings.forceMonoInput, juce::dontSendNotification);
    }
    else if (button == &calibrateButton)
    {
        calibrate();
    }
}

void NVOptionsAudioSetup::labelTextChanged(juce::Label* label)
{
    // Only the latency field is handled; any other label is ignored.
    if (label != latencyLabel.get())
        return;
    // Whole milliseconds; text that is no number stores 0.
    engine().getSettings().additionalLatency = label->getText().trim().getIntValue();
    // The field is rewritten from the stored integer, so " 15 " reads back as "15" and "12.7" as
    // "12".
    showLatency();
}

void NVOptionsAudioSetup::calibrate()
{
    auto& e = engine();
    auto& dialogs = e.getDialogHost();
    const int answer = dialogs.showMessageBox(
        NVDialogHost::Icon::info, "Calibrate Latency",
        "Connect the audio outputs to the inputs with a cable, or hold the microphone close to a speaker, and keep "
        "quiet: a loud noise plays for about a second.\n\nThe delay between the noise played and its recording is "
        "then measured, and takes will start that much earlier.",
        { "OK", "Cancel" });
    // Index 0 is the first button, "OK"; any other answer returns before anything is measured.
    if (answer != 0)
        return;

    // The busy state brackets the blocking measurement and is cleared before either outcome is
    // shown.
    dialogs.setBusy(true);
    const auto result = e.calibrateLatency();
    dialogs.setBusy(false);
    // On failure the reason goes to the result line and also to a warning box.
    if (!result.ok)
    {
        calibrationResult->setText("Not measured: " + result.error, juce::dontSendNotification);
        dialogs.showMessageBox(NVDialogHost::Icon::warning, "Calibration failed", result.error, { "OK" });
        return;
    }
    // The field is redrawn from the settings, so it shows the latency as stored after the
    // measurement.
    showLatency();
    // Converts a sample count to milliseconds with one decimal: 2205 samples at 44100 Hz give
    // "50.0 ms".
    const auto ms = [&result](int samples) { return juce::String(samples * 1000.0 / result.sampleRate, 1) + " ms"; };
    calibrationResult->setText("Round trip " + ms(result.roundTrip) + ", the device reports " + ms(result.reported)
                                   + ": " + juce::String(result.additionalLatency) + " ms added",
                               juce::dontSendNotification);
}
