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

    // An image button of the artwork: a name, a tooltip, where it lies and
    // its three images (normal, under the mouse, pressed).
    struct ButtonSpec
    {
        const char* name;
        const char* tooltip;
        juce::Rectangle<int> bounds;
        const char* normal;
        const char* over;
        const char* down;
    };
    // A button made from those images, at its bounds, that never takes the
    // keyboard focus.
    std::unique_ptr<juce::ImageButton> makeButton(const ButtonSpec& spec);
}
