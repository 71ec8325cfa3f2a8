#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A stand-in for the track properties dialog and its modeless window: a
// window titled "Properties" that shows the track's instrument label and
// nothing else. The effects dialog replaces it.
class NVTrackPropertiesStandIn : public juce::DocumentWindow
{
public:
    NVTrackPropertiesStandIn();
    ~NVTrackPropertiesStandIn() override;

    void setInstrumentLabel(const juce::String& text);
    juce::String getInstrumentLabel() const;
    // Shows the window centred on `target`, 15 pixels shorter than its content needs.
    void showAround(juce::Component& target);

    void closeButtonPressed() override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    class Content;
    Content* content = nullptr; // owned by the window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTrackPropertiesStandIn)
};
