#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVAudioEditor;

// The audio editor's volume dialog: a change in percent (typed, or stepped
// with the arrows from -100 to 100); OK multiplies the selection by
// 1 + change / 100, unless the change is 0.
class NVAudioVolChange : public juce::Component, private juce::Button::Listener
{
public:
    explicit NVAudioVolChange(NVAudioEditor& editor);
    ~NVAudioVolChange() override;

    // The change in percent as the label reads (text that is no number reads as 0).
    int getValue() const { return valueLabel.getText().getIntValue(); }
    juce::Label& getValueLabel() { return valueLabel; }
    juce::Button* findButton(const juce::String& name);

    void paint(juce::Graphics& g) override;

private:
    void buttonClicked(juce::Button* button) override;
    void close();

    NVAudioEditor& editor;
    juce::Label caption { "new label", "VOLUME CHANGE" };
    juce::Label valueLabel { "VolChangeLbl", "0" };
    juce::Label percent { "new label", "%" };
    juce::ImageButton volUpButton { "volUpButton" }, volDownButton { "volDownButton" };
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVAudioVolChange)
};
