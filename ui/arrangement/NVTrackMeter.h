#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A track's level, 11 x 42 pixels: the lit image with the unlit one covering
// the rows above the amplitude (0..42).
class NVTrackMeter : public juce::Component
{
public:
    static constexpr int maxAmplitude = 42;

    NVTrackMeter();

    // Values above 42 show as 42, below 0 as 0.
    void setAmplitude(int amplitude);
    int getAmplitude() const { return amplitude; }

    void paint(juce::Graphics& g) override;

private:
    juce::Image lit, unlit;
    int amplitude = 0;
};
