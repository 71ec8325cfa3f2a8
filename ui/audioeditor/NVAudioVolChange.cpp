/*
 * Builds the volume dialog: white captions in the program's small font, an editable value label
 * stepped by two arrow buttons, and OK and Cancel, all reporting clicks to this component. OK
 * turns the percent into a gain factor for the editor, and both OK and Cancel end the modal state
 * of whichever dialog window holds the component.
 */
#include "ui/audioeditor/NVAudioVolChange.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/audioeditor/NVAudioEditor.h"
#include "ui/dialogs/NVModalWindow.h"

namespace
{
    // Uses the engine's typeface 1 when it has one, otherwise asks for ProggyTinyTT by name;
    // either way it is 10 pixels high.
    juce::Font proggyFont()
    {
        if (auto typeface = NVManager::getInstance()->getTypeface(1))
            return juce::Font(typeface).withHeight(10.0f);
        return juce::Font("ProggyTinyTT", 10.0f, juce::Font::plain);
    }
}

NVAudioVolChange::NVAudioVolChange(NVAudioEditor& owner)
    : editor(owner)
{
    setName("audioVolChange");
    for (auto* label : { &caption, &valueLabel, &percent })
    {
        label->setFont(proggyFont());
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType(juce::Justification::centredLeft);
        addAndMakeVisible(*label);
    }
    valueLabel.setColour(juce::Label::backgroundColourId, juce::Colour(0x50000000));
    // Edits start on a single or a double click, and losing focus keeps the typed text rather than
    // discarding it.
    valueLabel.setEditable(true, true, false);
    caption.setBounds(8, 16, 88, 24);
    valueLabel.setBounds(96, 16, 32, 24);
    percent.setBounds(152, 16, 24, 24);

    // The picture serves as the normal image, with no separate over or down images; it rescales
    // with the button and keeps its proportions.
    volUpButton.setImages(false, true, true, NVImages::get("moveUpButton_over"), 1.0f, {}, {}, 1.0f, {}, {}, 1.0f, {});
    volDownButton.setImages(false, true, true, NVImages::get("moveDownButton_over"), 1.0f, {}, {}, 1.0f, {}, {}, 1.0f,
                            {});
    volUpButton.setBounds(128, 16, 17, 12);
    volDownButton.setBounds(128, 29, 17, 12);
    okButton.setName("okButton");
    cancelButton.setName("cancelButton");
    okButton.setBounds(8, 64, 72, 24);
    cancelButton.setBounds(88, 64, 72, 24);
    for (juce::Button* button : { (juce::Button*) &volUpButton, (juce::Button*) &volDownButton,
                                  (juce::Button*) &okButton, (juce::Button*) &cancelButton })
    {
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    setSize(180, 100);
}

NVAudioVolChange::~NVAudioVolChange()
{
    for (juce::Button* button : { (juce::Button*) &volUpButton, (juce::Button*) &volDownButton,
                                  (juce::Button*) &okButton, (juce::Button*) &cancelButton })
        button->removeListener(this);
}

// Matches on the component name (volUpButton, volDownButton, okButton, cancelButton); returns
// nullptr when none matches.
juce::Button* NVAudioVolChange::findButton(const juce::String& name)
{
    for (juce::Button* button : { (juce::Button*) &volUpButton, (juce::Button*) &volDownButton,
                                  (juce::Button*) &okButton, (juce::Button*) &cancelButton })
        if (button->getName() == name)
            return button;
    return nullptr;
}

void NVAudioVolChange::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404140));
}

void NVAudioVolChange::buttonClicked(juce::Button* button)
{
    // Read once, before any change: an up click from 100 stays at 100, and a down click from -100
    // stays at -100.
    const int value = getValue();
    if (button == &volUpButton)
        valueLabel.setText(juce::String(juce::jmin(100, value + 1)), juce::dontSendNotification);
    else if (button == &volDownButton)
        valueLabel.setText(juce::String(juce::jmax(-100, value - 1)), juce::dontSendNotification);
    else if (button == &okButton)
    {
        // A change of 25 gives a gain of 1.25 and -100 gives 0; a change of 0 skips the call, so
        // the selection is left untouched.
        if (value != 0)
            editor.changeGain((float) value / 100.0f + 1.0f);
        close();
    }
    else if (button == &cancelButton)
        close();
}

void NVAudioVolChange::close()
{
    // Both OK and Cancel end with result 0, so the caller cannot tell them apart by the result.
    NVModalWindow::endModalStateOf(*this, 0);
}
