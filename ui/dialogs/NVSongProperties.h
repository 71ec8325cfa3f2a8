#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// "Song Info": the ten information texts of the current song (title,
// comments, author, copyright, and the original song's composer, lyricist,
// performer, film, release date and copyright). OK copies every text, as
// typed, into the song; Cancel changes nothing. The texts reach disk with the
// song's next save.
class NVSongProperties : public juce::Component, private juce::Button::Listener
{
public:
    NVSongProperties();
    ~NVSongProperties() override;

    void paint(juce::Graphics& g) override;

    // The field of an information text, by its index in the song (NVSong's
    // info fields): a label, or the comments editor for index 1.
    juce::Component* getField(int index) const;
    juce::TextButton& getOkButton() { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

    // The text a field holds now.
    juce::String getFieldText(int index) const;
    void setFieldText(int index, const juce::String& text);

private:
    void buttonClicked(juce::Button* button) override;
    void applyToSong();

    juce::OwnedArray<juce::Label> captions;
    std::array<std::unique_ptr<juce::Label>, 10> labels; // index 1 (comments) stays empty
    juce::TextEditor comments { "comments" };
    juce::GroupComponent originalGroup { "new group", "Original Song" };
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVSongProperties)
};
