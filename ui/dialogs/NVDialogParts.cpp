/*
 * Builds the dialogs' labels already configured, reads a label's text including an unfinished
 * edit, and names the dialogs' two fonts.
 */
#include "ui/dialogs/NVDialogParts.h"

namespace NVDialogParts
{
    std::unique_ptr<juce::Label> caption(const juce::String& text, const juce::Font& font,
                                         juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label>("new label", text);
        label->setFont(font);
        label->setJustificationType(justification);
        label->setEditable(false, false, false);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        return label;
    }

    std::unique_ptr<juce::Label> field(const juce::String& name, const juce::String& text, const juce::Font& font)
    {
        auto label = std::make_unique<juce::Label>(name, text);
        label->setFont(font);
        label->setJustificationType(juce::Justification::centredLeft);
        // Edits start on a single or a double click and are kept when the label loses focus.
        label->setEditable(true, true, false);
        return label;
    }

    juce::String currentText(const juce::Label& label)
    {
        // While an edit is open, the editor holds typed text that the label has not yet taken.
        if (auto* editor = label.getCurrentTextEditor())
            return editor->getText();
        return label.getText();
    }

    juce::Font captionFont(float height)
    {
        return juce::Font("PF Tempesta Five", height, juce::Font::plain);
    }

    juce::Font fieldFont()
    {
        return juce::Font("ProggyTinyTT", 10.0f, juce::Font::plain);
    }
}
