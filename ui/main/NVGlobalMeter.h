#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The master output meter, 11 x 70 pixels: the lit image with the unlit one
// covering the rows above the current amplitude (0..70).
class NVGlobalMeter : public juce::Component
{
public:
    static constexpr int maxAmplitude = 70;

    NVGlobalMeter();

    void setAmplitude(int amplitude);
    int getAmplitude() const { return amplitude; }

    void paint(juce::Graphics& g) override;

private:
    juce::Image lit;
    juce::Image unlit;
    int amplitude = 0;
};
