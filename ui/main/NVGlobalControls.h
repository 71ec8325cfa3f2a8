#pragma once
#include "ui/main/NVGlobalMeter.h"
#include "ui/main/NVImageSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NVMainPanel;
class NVSong;

// The song position display, the master volume and the master meter. Its
// 20 ms timer follows playback and stops it at the end of the song.
class NVGlobalControls : public juce::Component, public juce::Timer, public juce::Slider::Listener
{
public:
    explicit NVGlobalControls(NVMainPanel& owner);
    ~NVGlobalControls() override;

    // The position text for a play position: "minutes seconds milliseconds".
    static juce::String positionText(juce::uint64 samples, double sampleRate);

    // Shows the engine's position when it changed.
    void refresh(NVSong* song);
    // The meter shows the master level while playing, else nothing.
    void refreshMeter();

    void timerCallback() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void paint(juce::Graphics& g) override;

    juce::String getPositionText() const { return positionLabel.getText(); }
    NVGlobalMeter& getMeter() { return meter; }
    NVImageSlider& getVolumeSlider() { return volumeSlider; }

private:
    void showPosition();

    NVMainPanel& mainPanel;
    NVGlobalMeter meter;
    NVImageSlider volumeSlider { "mainGain" };
    juce::Label positionLabel { "positionLbl", "0 00 000" };
    juce::Label separatorLabel { "positionLbl", ":    :" };
    juce::Image background;
    juce::Image lane;
    juce::uint64 lastPosition = 0;
};
