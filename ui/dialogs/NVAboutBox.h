#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// "About Nadavo Recorder": the application icon, the name and the version.
class NVAboutBox : public juce::Component
{
public:
    NVAboutBox();
    void paint(juce::Graphics& g) override;

private:
    juce::Image icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVAboutBox)
};
