/*
 * Builds the main panel as the window's owned content, which also serves as the menu bar model. It
 * restores the bounds stored in the engine's settings only when they fit inside the primary
 * display's user area, and stores the window's bounds again when it is destroyed. The close button
 * stops playback and asks about saving before the program quits. openSong hands the file to the
 * panel and gives it the keyboard focus back.
 */
#include "app/NVMainWindow.h"

#include "engine/NVManager.h"
#include "ui/main/NVMainPanel.h"

NVMainWindow::NVMainWindow()
    : juce::DocumentWindow("Nadavo Recorder", juce::Colours::lightgrey, juce::DocumentWindow::allButtons)
{
    mainPanel = new NVMainPanel();
    // The window now owns and deletes the panel, so mainPanel stays valid only while the panel is
    // the content.
    setContentOwned(mainPanel, true);
    setResizable(true, true);
    setMenuBar(mainPanel, 1);
    // A song recovered at start-up shows its name.
    mainPanel->updateTitleBar(NVManager::getInstance()->getCurrentSongName());

    const auto stored = NVManager::getInstance()->getSettings().mainWindowBounds;
    juce::Rectangle<int> userArea;
    // With no primary display, userArea stays an empty rectangle at the origin, so any stored
    // bounds fail the check below and the window is centred.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        userArea = display->userArea;

    if (auto bounds = usableStoredBounds(stored, userArea))
        setBounds(*bounds);
    else
        centreWithSize(defaultWidth, defaultHeight);
    setVisible(true);
    mainPanel->grabKeyboardFocus();
}

void NVMainWindow::resized()
{
    juce::DocumentWindow::resized();
    // The menu bar lies over the panel's artwork, above the file buttons.
    if (auto* menuBar = getMenuBarComponent())
    {
        // A fixed place in window coordinates, over the panel rather than in a strip of its own;
        // toFront keeps it above the panel without taking the focus.
        menuBar->setBounds(8, 130, 400, 22);
        menuBar->toFront(false);
    }
}

void NVMainWindow::openSong(const juce::File& file)
{
    if (mainPanel != nullptr)
    {
        mainPanel->openSong(file);
        // The keys (Space, the zoom arrows) go to the panel again.
        mainPanel->grabKeyboardFocus();
    }
}

NVMainWindow::~NVMainWindow()
{
    // The bounds are stored only while the engine still exists, since the engine may already be
    // gone when the window closes.
    if (NVManager::exists())
        NVManager::getInstance()->getSettings().mainWindowBounds = getBounds();
    // The menu bar is detached first because its model is the panel that clearContentComponent
    // deletes.
    setMenuBar(nullptr);
    clearContentComponent();
}

std::optional<juce::Rectangle<int>> NVMainWindow::usableStoredBounds(juce::Rectangle<int> stored,
                                                                     juce::Rectangle<int> userArea)
{
    // A rectangle less than one pixel wide, such as an empty one, counts as no stored bounds.
    if (stored.getWidth() < 1)
        return std::nullopt;
    // With a user area of 0,0,1920,1040, bounds at 100,50 of 790x539 end at 890,589 and are kept.
    // Bounds at x 1500 end at 2290, past 1920, and are dropped.
    if (stored.getX() < userArea.getX() || stored.getY() < userArea.getY() || stored.getRight() > userArea.getRight()
        || stored.getBottom() > userArea.getBottom())
        return std::nullopt;
    return stored;
}

bool NVMainWindow::confirmClose(NVManager& engine)
{
    // Playback stops even when the save question then keeps the program open.
    engine.setPlaybackMode(kStopped);
    return engine.optionallySaveSong();
}

void NVMainWindow::closeButtonPressed()
{
    if (confirmClose(*NVManager::getInstance()))
        juce::JUCEApplicationBase::quit();
}
