#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The "External Tools" tab of the options: the path of the LAME MP3 encoder,
// typed into its field or chosen with "...". The options' OK stores it.
class NVOptionsGlobalSettings : public juce::Component, private juce::Button::Listener
{
public:
    NVOptionsGlobalSettings();
    ~NVOptionsGlobalSettings() override;

    void paint(juce::Graphics& g) override;

    // The encoder path as it stands in the field (with an edit in progress).
    juce::String getLamePath() const;
    juce::Label& getLameField() { return *lameEncoder; }
    juce::TextButton& getBrowseButton() { return browseLAME; }

private:
    void buttonClicked(juce::Button* button) override;

    juce::GroupComponent extToolsGroup { "extToolsGroup", "External Tools" };
    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<juce::Label> lameEncoder;
    juce::TextButton browseLAME { "..." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVOptionsGlobalSettings)
};
