#pragma once
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The "Audio Settings" tab of the options. Everything here takes effect at
// once, whatever button closes the options: the force-mono flag, the
// additional latency of takes (typed, or measured with "Calibrate"), and the
// audio device, chosen in the framework's device selector on the engine's
// device manager (remembered at exit with the other settings).
class NVOptionsAudioSetup : public juce::Component, private juce::Button::Listener, private juce::Label::Listener
{
public:
    NVOptionsAudioSetup();
    ~NVOptionsAudioSetup() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    juce::ToggleButton& getForceMonoButton() { return forceMonoButton; }
    juce::Label& getLatencyLabel() { return *latencyLabel; }
    juce::TextButton& getCalibrateButton() { return calibrateButton; }
    juce::Label& getCalibrationResult() { return *calibrationResult; }
    juce::AudioDeviceSelectorComponent& getDeviceSelector() { return *deviceSelector; }

    // Asks the user to connect the outputs to the inputs, measures the round
    // trip and shows the figure; the latency field takes the result.
    void calibrate();

private:
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    void showLatency();

    std::unique_ptr<juce::Label> forceMonoCaption, latencyCaption, msCaption;
    juce::ToggleButton forceMonoButton;
    std::unique_ptr<juce::Label> latencyLabel;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::TextButton calibrateButton { "Calibrate..." };
    std::unique_ptr<juce::Label> calibrationResult;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVOptionsAudioSetup)
};
