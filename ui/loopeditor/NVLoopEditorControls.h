#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A label that acts when clicked: the loop editor's snap field and lane captions.
class NVClickableLabel : public juce::Label
{
public:
    NVClickableLabel(const juce::String& name, const juce::String& text)
        : juce::Label(name, text)
    {
    }
    std::function<void()> onClick;
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (onClick != nullptr && e.mouseWasClicked())
            onClick();
    }
};
