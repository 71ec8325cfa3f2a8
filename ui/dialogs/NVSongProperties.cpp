/*
 * Shows the current song's information texts, one field per text laid out from the rows table, and
 * writes them back on OK. Index 1 is a multi-line text editor and every other index is a label, so
 * getField, getFieldText and setFieldText each test commentsIndex before looking in labels. The
 * fields are filled once, at construction; without a current song they start empty and applyToSong
 * does nothing. The song is marked modified only when at least one text differs from what it held.
 */
#include "ui/dialogs/NVSongProperties.h"

#include "engine/NVManager.h"
#include "ui/dialogs/NVDialogParts.h"
#include "ui/dialogs/NVModalWindow.h"

namespace
{
    // One row per information text, in the song's order of the texts.
    struct Row
    {
        const char* caption;
        juce::Rectangle<int> captionBounds;
        const char* fieldName;
        juce::Rectangle<int> fieldBounds;
    };
    // The table is indexed by the song's info index, so its order must follow NVSong's texts;
    // labels holds ten slots, so numInfoFields must not exceed ten.
    const Row rows[NVSong::numInfoFields] = {
        { "Title:", { 24, 24, 88, 24 }, "title", { 112, 24, 256, 24 } },
        { "Comments:", { 24, 56, 88, 24 }, "comments", { 112, 56, 256, 72 } },
        { "Author:", { 24, 136, 88, 24 }, "author", { 112, 136, 256, 24 } },
        { "Copyright:", { 24, 168, 88, 24 }, "copyright", { 112, 168, 256, 24 } },
        { "Composer:", { 24, 240, 83, 24 }, "composer", { 112, 240, 256, 24 } },
        { "Lyrics:", { 24, 272, 79, 24 }, "lyrics", { 112, 272, 256, 24 } },
        { "Interpret:", { 24, 304, 78, 24 }, "interpret", { 112, 304, 256, 24 } },
        { "Movie:", { 24, 336, 78, 24 }, "movie", { 112, 336, 256, 24 } },
        { "Released:", { 24, 368, 75, 24 }, "dateReleased", { 112, 368, 96, 24 } },
        { "Copyright:", { 24, 400, 78, 24 }, "origCopyright", { 112, 400, 256, 24 } },
    };
    // The second row of the table is the comments editor instead of a label.
    constexpr int commentsIndex = 1;

    NVSong* currentSong()
    {
        return NVManager::getInstance()->getCurrentSong();
    }
}

NVSongProperties::NVSongProperties()
{
    originalGroup.setColour(juce::GroupComponent::textColourId, juce::Colour(0xffdadada));
    originalGroup.setBounds(8, 208, 384, 232);
    addAndMakeVisible(originalGroup);

    auto* song = currentSong();
    for (int i = 0; i < NVSong::numInfoFields; ++i)
    {
        const auto& row = rows[i];
        // The caption is released into the owned array, which deletes it with the component.
        auto* caption = captions.add(NVDialogParts::caption(row.caption, NVDialogParts::captionFont()).release());
        caption->setBounds(row.captionBounds);
        addAndMakeVisible(caption);

        // Without a current song every field starts empty.
        const auto text = song != nullptr ? song->getInfo(i) : juce::String();
        // The comments row skips the label path, so labels[1] stays null; every accessor tests
        // this index before indexing labels.
        if (i == commentsIndex)
        {
            // Words wrap and Return adds a new line in the editor.
            comments.setMultiLine(true, true);
            comments.setReturnKeyStartsNewLine(true);
            comments.setFont(NVDialogParts::fieldFont());
            comments.setText(text, false);
            comments.setBounds(row.fieldBounds);
            addAndMakeVisible(comments);
            continue;
        }
        labels[(size_t) i] = NVDialogParts::field(row.fieldName, text, NVDialogParts::fieldFont());
        auto& label = *labels[(size_t) i];
        label.setColour(juce::Label::backgroundColourId, juce::Colours::black);
        label.setColour(juce::Label::textColourId, juce::Colours::white);
        label.setColour(juce::Label::textWhenEditingColourId, juce::Colours::white);
        label.setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
        label.setBounds(row.fieldBounds);
        addAndMakeVisible(label);
    }

    okButton.setBounds(8, 456, 96, 24);
    cancelButton.setBounds(112, 456, 96, 24);
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    setSize(400, 500);
}

NVSongProperties::~NVSongProperties() = default;

void NVSongProperties::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404140));
}

juce::Component* NVSongProperties::getField(int index) const
{
    if (index == commentsIndex)
        return const_cast<juce::TextEditor*>(&comments);
    // An index out of range gives null, as does a label slot that was never filled.
    return juce::isPositiveAndBelow(index, NVSong::numInfoFields) ? labels[(size_t) index].get() : nullptr;
}

juce::String NVSongProperties::getFieldText(int index) const
{
    if (index == commentsIndex)
        return comments.getText();
    auto* label = juce::isPositiveAndBelow(index, NVSong::numInfoFields) ? labels[(size_t) index].get() : nullptr;
    // currentText is used so that an edit still open in the label is included.
    return label != nullptr ? NVDialogParts::currentText(*label) : juce::String();
}

void NVSongProperties::setFieldText(int index, const juce::String& text)
{
    if (index == commentsIndex)
        comments.setText(text, true);
    else if (juce::isPositiveAndBelow(index, NVSong::numInfoFields) && labels[(size_t) index] != nullptr)
        labels[(size_t) index]->setText(text, juce::sendNotification);
}

void NVSongProperties::applyToSong()
{
    auto& engine = *NVManager::getInstance();
    auto* song = engine.getCurrentSong();
    // With no current song nothing is written; OK still closes the dialog with 1.
    if (song == nullptr)
        return;
    bool changed = false;
    for (int i = 0; i < NVSong::numInfoFields; ++i)
    {
        const auto text = getFieldText(i); // as typed: blanks are kept
        // Once one text differs the comparison is skipped for the rest, but every text is still
        // written back.
        changed = changed || text != song->getInfo(i);
        song->setInfo(i, text);
    }
    // A changed text is a change to the song, which asks to be saved.
    if (changed)
        engine.setSongModified(true);
}

void NVSongProperties::buttonClicked(juce::Button* button)
{
    if (button == &okButton)
    {
        // The texts are written before the modal state ends, so the caller sees the updated song.
        applyToSong();
        NVModalWindow::endModalStateOf(*this, 1);
    }
    else if (button == &cancelButton)
    {
        NVModalWindow::endModalStateOf(*this, 0);
    }
}
