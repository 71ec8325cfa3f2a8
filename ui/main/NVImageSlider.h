#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A slider drawn as nothing but its thumb image, moved along a travel in pixels.
class NVImageSlider : public juce::Slider
{
public:
    explicit NVImageSlider(const juce::String& name = {});

    void InitializeSlider(const juce::Image& thumb, int travelPixels, bool isHorizontal);
    // Where the thumb is drawn for the current value.
    juce::Point<int> getThumbPosition() const;

    void paint(juce::Graphics& g) override;

private:
    bool horizontal = true;
    int travel = 0;
    juce::Image thumbImage;
    int thumbWidth = 0;
    int thumbHeight = 0;
};
