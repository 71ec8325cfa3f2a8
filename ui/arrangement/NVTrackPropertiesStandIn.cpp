/*
 * A fixed-size window with a close button whose content holds one bold label for an instrument
 * name. The label's text is set and read straight through content. showAround sizes the window and
 * centres it over a component, and both the close button and Escape only hide it.
 */
#include "ui/arrangement/NVTrackPropertiesStandIn.h"

class NVTrackPropertiesStandIn::Content : public juce::Component
{
public:
    Content()
    {
        label.setName("instrumentLabel");
        label.setFont(juce::Font(15.0f, juce::Font::bold));
        label.setJustificationType(juce::Justification::centredLeft);
        label.setColour(juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible(label);
        setSize(280, 75);
    }
    void resized() override { label.setBounds(12, 12, getWidth() - 24, 24); }

    juce::Label label;
};

NVTrackPropertiesStandIn::NVTrackPropertiesStandIn()
    : juce::DocumentWindow("Properties", juce::Colour(0xffb0b0b0), juce::DocumentWindow::closeButton)
{
    content = new Content();
    // true resizes the window to the content; the window deletes Content, and the raw pointer is
    // kept only to reach the label.
    setContentOwned(content, true);
    setResizable(false, false);
    setUsingNativeTitleBar(false);
    setWantsKeyboardFocus(true);
}

NVTrackPropertiesStandIn::~NVTrackPropertiesStandIn() = default;

void NVTrackPropertiesStandIn::setInstrumentLabel(const juce::String& text)
{
    content->label.setText(text, juce::dontSendNotification);
}

juce::String NVTrackPropertiesStandIn::getInstrumentLabel() const
{
    return content->label.getText();
}

void NVTrackPropertiesStandIn::showAround(juce::Component& target)
{
    // Content height plus title bar and borders, minus 15 pixels.
    const int height = content->getHeight() + getTitleBarHeight() + getBorderThickness().getTopAndBottom() - 15;
    centreAroundComponent(&target, content->getWidth() + getBorderThickness().getLeftAndRight(), height);
    setVisible(true);
    toFront(true);
}

void NVTrackPropertiesStandIn::closeButtonPressed()
{
    setVisible(false);
}

bool NVTrackPropertiesStandIn::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        setVisible(false);
        return true;
    }
    // Every other key goes to DocumentWindow's own handling.
    return juce::DocumentWindow::keyPressed(key);
}
