/*
 * Shows the chosen lyric set of the engine's current song and highlights the word at the playback
 * position. The combo box holds the sets, the timer-driven refreshText tracks the current word
 * while the engine is not stopped, and paint lays out the words around it; two buttons change the
 * font size. selectedSet and currentItem tie these parts together and are cleared whenever the
 * choice changes.
 */
#include "ui/lyrics/NVKaraokePlayText.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"

namespace
{
    NVSong* currentSong()
    {
        return NVManager::exists() ? NVManager::getInstance()->getCurrentSong() : nullptr;
    }

    // The embedded button image, or a drawn stand-in when there is none.
    juce::Image buttonImage(const juce::String& name, bool plus, bool over)
    {
        if (NVImages::exists(name))
            return NVImages::get(name);
        juce::Image image(juce::Image::ARGB, 18, 18, true);
        juce::Graphics g(image);
        g.setColour(over ? juce::Colour(0xfffbc873) : juce::Colour(0xff8a8a8a));
        g.fillEllipse(1.0f, 1.0f, 16.0f, 16.0f);
        g.setColour(juce::Colours::black);
        g.fillRect(5, 8, 8, 2);
        if (plus)
            g.fillRect(8, 5, 2, 8);
        return image;
    }

    void setButtonImages(juce::ImageButton& button, const juce::String& name, bool plus)
    {
        const auto normal = buttonImage(name, plus, false);
        const auto over = buttonImage(name + "_over", plus, true);
        // The hover image also serves for the pressed state.
        button.setImages(false, true, true, normal, 1.0f, {}, over, 1.0f, {}, over, 1.0f, {});
    }
}

NVKaraokePlayText::NVKaraokePlayText()
{
    setName("NVKaraokePlayText");
    lyricsCombo.setName("lyricsCombo");
    lyricsCombo.setEditableText(false);
    lyricsCombo.setJustificationType(juce::Justification::centredLeft);
    lyricsCombo.setTextWhenNothingSelected({});
    lyricsCombo.setTextWhenNoChoicesAvailable("(no choices)");
    lyricsCombo.addListener(this);
    addAndMakeVisible(lyricsCombo);

    zoomOutButton.setName("zoomOutButton");
    zoomInButton.setName("zoomInButton");
    setButtonImages(zoomOutButton, "dminus", false);
    setButtonImages(zoomInButton, "dplus", true);
    for (auto* button : { &zoomOutButton, &zoomInButton })
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    setSize(600, 400);
}

NVKaraokePlayText::~NVKaraokePlayText()
{
    lyricsCombo.removeListener(this);
    zoomOutButton.removeListener(this);
    zoomInButton.removeListener(this);
}

NVLyrics* NVKaraokePlayText::getSelectedLyrics() const
{
    auto* song = currentSong();
    return song != nullptr && selectedSet >= 0 ? song->getLyrics(selectedSet) : nullptr;
}

const NVLyricsItem* NVKaraokePlayText::getCurrentItem() const
{
    auto* set = getSelectedLyrics();
    return set != nullptr ? set->items[currentItem] : nullptr;
}

void NVKaraokePlayText::refreshLyrics()
{
    const int remembered = lyricsCombo.getSelectedItemIndex();
    lyricsCombo.clear(juce::dontSendNotification);
    // Item IDs are the set index + 2, with ID 1 for no lyrics. Unnamed sets are left out, so an
    // item's position can differ from its set index, which is why IDs are used to map back.
    lyricsCombo.addItem("< No Lyrics >", 1);
    if (auto* song = currentSong())
        for (int i = 0; i < song->lyrics.size(); ++i)
            if (song->lyrics[i]->name.isNotEmpty())
                lyricsCombo.addItem(song->lyrics[i]->name, i + 2);
    // The previous position is kept if it is still in range, otherwise the first entry is chosen;
    // chooserChanged then runs without a combo notification.
    const bool valid = juce::isPositiveAndBelow(remembered, lyricsCombo.getNumItems());
    lyricsCombo.setSelectedItemIndex(valid ? remembered : 0, juce::dontSendNotification);
    chooserChanged();
}

void NVKaraokePlayText::clearLyrics()
{
    lyricsCombo.setSelectedItemIndex(0, juce::dontSendNotification);
    chooserChanged();
}

void NVKaraokePlayText::selectLyrics(int index)
{
    // A synchronous notification runs comboBoxChanged, and so chooserChanged, at once. An index
    // whose set has no entry is ignored.
    if (lyricsCombo.indexOfItemId(index + 2) >= 0)
        lyricsCombo.setSelectedId(index + 2, juce::sendNotificationSync);
}

void NVKaraokePlayText::comboBoxChanged(juce::ComboBox*)
{
    chooserChanged();
}

void NVKaraokePlayText::chooserChanged()
{
    const int id = lyricsCombo.getSelectedId();
    selectedSet = id >= 2 ? id - 2 : -1;
    // The current word belonged to the set chosen before.
    currentItem = -1;
    if (auto* set = getSelectedLyrics())
    {
        set->sortAndUpdate();
        updateFont();
    }
    repaint();
}

void NVKaraokePlayText::updateFont()
{
    auto* set = getSelectedLyrics();
    const auto name =
        set != nullptr && set->fontName.isNotEmpty() ? set->fontName : juce::Font::getDefaultSansSerifFontName();
    font = juce::Font(name, fontSize, juce::Font::plain);
}

void NVKaraokePlayText::buttonClicked(juce::Button* button)
{
    if (getSelectedLyrics() == nullptr)
        return;
    // The size steps by 5 points within minFontSize..maxFontSize. With no set chosen, the buttons
    // do nothing.
    fontSize =
        button == &zoomOutButton ? juce::jmax(minFontSize, fontSize - 5.0f) : juce::jmin(maxFontSize, fontSize + 5.0f);
    updateFont();
    repaint();
}

void NVKaraokePlayText::refreshText()
{
    if (!NVManager::exists())
        return;
    auto* engine = NVManager::getInstance();
    // When the engine is stopped, the current word is forgotten, so the next start looks it up
    // afresh.
    if (engine->getPlaybackMode() == kStopped)
    {
        currentItem = -1;
        return;
    }
    auto* set = getSelectedLyrics();
    auto* song = currentSong();
    if (set == nullptr || song == nullptr)
        return;
    // The engine position is converted to a lyrics beat from the song's lyrics tempo and its
    // tempo. A time with no item keeps the previous word, and a repaint happens only when the word
    // changes.
    const double t = NVLyrics::lyricsBeat(engine->getCurrentPos(), song->lyricsTempo, song->getTempo());
    if (auto* item = set->getItemAt(t))
    {
        const int index = set->items.indexOf(item);
        if (index != currentItem)
        {
            currentItem = index;
            repaint();
        }
    }
}

void NVKaraokePlayText::resized()
{
    const int w = getWidth();
    // The chooser and the two 18-pixel buttons sit in a row at the top right, ending 4 pixels from
    // the right edge.
    lyricsCombo.setBounds(w - 164, 6, 120, 18);
    zoomOutButton.setBounds(w - 42, 6, 18, 18);
    zoomInButton.setBounds(w - 22, 6, 18, 18);
}

void NVKaraokePlayText::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (h <= 2)
        return;
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff3c3c3c), 8.0f, 8.0f, juce::Colours::black, 88.0f, 88.0f, true));
    g.fillRect(4, 6, w - 8, h - 10);
    g.setColour(juce::Colour(0xbbfbc873));
    g.drawRect(0, 2, w, h - 2, 1);

    auto* set = getSelectedLyrics();
    if (set == nullptr)
        return;
    const auto* current = getCurrentItem();
    const int lineHeight = (int) font.getHeight() + 3;
    // Words flow left to right from (150, 50), each moving x on by its width including any
    // trailing space. A line end moves y down by a third of the height less 75, for example 100
    // pixels when h is 375, and x back to 150.
    int x = 150, y = 50;
    g.setFont(font);
    for (auto* item : set->getItemsAround(current))
    {
        const auto text = item->spaceAfter ? item->text + " " : item->text;
        g.setColour(item == current ? juce::Colours::red : juce::Colours::white);
        g.drawText(text, x, y, 200, lineHeight, juce::Justification::bottomLeft, false);
        if (item->lineEnd)
        {
            y += (h - 75) / 3;
            x = 150;
        }
        else
        {
            x += font.getStringWidth(text);
        }
    }
}
