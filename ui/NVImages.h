#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The program's embedded artwork, found by resource name without its "_png"
// ending ("new" finds new_png). Images are decoded once and cached; a name
// with no embedded image gives an invalid image, which draws nothing.
namespace NVImages
{
    juce::Image get(const juce::String& name);
    // True when an image of that name is embedded.
    bool exists(const juce::String& name);
}
