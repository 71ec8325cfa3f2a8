#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Small pieces the dialogs share.
namespace NVDialogParts
{
    // A caption: a label named "new label", not editable, white text.
    std::unique_ptr<juce::Label> caption(const juce::String& text, const juce::Font& font,
                                         juce::Justification justification = juce::Justification::centredLeft);

    // A field: a label editable by a single or a double click.
    std::unique_ptr<juce::Label> field(const juce::String& name, const juce::String& text, const juce::Font& font);

    // A label's text, including an edit still in progress (a click on OK does
    // not always take the keyboard focus from the label's editor first).
    juce::String currentText(const juce::Label& label);

    // The fonts of the dialogs: captions and fields.
    juce::Font captionFont(float height = 16.0f); // "PF Tempesta Five"
    juce::Font fieldFont();                       // "ProggyTinyTT" 10
}
