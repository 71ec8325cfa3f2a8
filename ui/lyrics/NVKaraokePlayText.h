#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class NVLyrics;
struct NVLyricsItem;
class NVSong;

// Three lines of the chosen lyrics set around the current word, the current
// word in red, with the set chooser ("lyricsCombo") and the size buttons
// ("zoomOutButton", "zoomInButton") at the top right.
//
// The set and the current word are kept as indices into the current song
// and looked up on every use, so a song replaced under the panel never
// leaves it holding a deleted set.
class NVKaraokePlayText : public juce::Component, private juce::ComboBox::Listener, private juce::Button::Listener
{
public:
    NVKaraokePlayText();
    ~NVKaraokePlayText() override;

    // Rebuilds the chooser from the current song's named sets, keeping the
    // selected entry by index, and handles it as if it had changed.
    void refreshLyrics();
    // Follows the song: while it plays, the word at the play position (in
    // beats at the lyrics tempo) becomes current; when it is stopped, the
    // current word is forgotten.
    void refreshText();
    // Selects "< No Lyrics >".
    void clearLyrics();

    // The chosen set of the current song, or null.
    NVLyrics* getSelectedLyrics() const;
    // The current word of the chosen set, or null.
    const NVLyricsItem* getCurrentItem() const;
    float getFontSize() const { return fontSize; }
    juce::ComboBox& getChooser() { return lyricsCombo; }
    // Selects the chooser entry of the song's set at `index` (when it is offered).
    void selectLyrics(int index);

    static constexpr float minFontSize = 10.0f, maxFontSize = 90.0f;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void comboBoxChanged(juce::ComboBox*) override;
    void buttonClicked(juce::Button* button) override;
    void chooserChanged();
    void updateFont();

    int selectedSet = -1; // index in the song's sets; -1 for none
    int currentItem = -1; // index in the set's items; -1 for none
    float fontSize = 35.0f;
    juce::Font font;
    juce::ComboBox lyricsCombo;
    juce::ImageButton zoomOutButton, zoomInButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVKaraokePlayText)
};
