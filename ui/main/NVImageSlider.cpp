/*
 * Replaces the slider's drawing with one thumb image, placed by getThumbPosition from the value's
 * fraction of the range times the travel in pixels.
 */
#include "ui/main/NVImageSlider.h"

NVImageSlider::NVImageSlider(const juce::String& name)
    : juce::Slider(name)
{
}

void NVImageSlider::InitializeSlider(const juce::Image& thumb, int travelPixels, bool isHorizontal)
{
    thumbImage = thumb;
    travel = travelPixels;
    horizontal = isHorizontal;
    thumbWidth = thumb.getWidth();
    thumbHeight = thumb.getHeight();
    repaint();
}

juce::Point<int> NVImageSlider::getThumbPosition() const
{
    const double range = getMaximum() - getMinimum();
    const double f = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    // Horizontal thumbs move right from x 0 at a fixed y of 12; vertical ones go from y travel at
    // the minimum up to y 0 at the maximum. A zero range gives fraction 0.
    if (horizontal)
        return { (int) (travel * f), 12 };
    return { 0, (int) (travel - travel * f) };
}

void NVImageSlider::paint(juce::Graphics& g)
{
    if (!thumbImage.isValid())
        return;
    const auto p = getThumbPosition();
    g.setOpacity(1.0f);
    g.drawImageAt(thumbImage, p.x, p.y);
}
