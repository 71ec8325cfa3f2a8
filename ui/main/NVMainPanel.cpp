/*
 * Builds the main window content: the split panel below a painted header, 13 image buttons from a
 * table, the global controls strip, and logo images over a gradient. refresh rewinds the play
 * cursor and passes the song to both the controls and the split panel, so both must exist before
 * the first call. togglePlayback starts or stops the engine and, when stopping during a recording,
 * disarms the track and saves what was recorded. Buttons are dispatched by their name, the file
 * buttons through the same menuItemSelected used by the menus.
 */
#include "ui/main/NVMainPanel.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/dialogs/NVUserManual.h"

namespace
{
    // The name strings here are the ones buttonClicked and findButton compare against, so a
    // renamed entry needs the same change there.
    const NVImages::ButtonSpec buttonSpecs[] = {
        { "fileNewButton", "New song", { 18, 133, 24, 24 }, "new", "new_over", "new_over" },
        { "fileOpenButton", "Open song", { 48, 133, 24, 24 }, "open", "open_over", "open_over" },
        { "fileSaveButton", "Save song", { 78, 133, 24, 24 }, "save", "save_over", "save_over" },
        { "fileSaveAsButton", "Save song as", { 108, 133, 24, 24 }, "saveas", "saveas_over", "saveas_over" },
        { "undoButton", "Undo", { 146, 133, 24, 24 }, "undoButton", "undoButton_down", "undoButton_down" },
        { "redoButton", "Redo", { 176, 133, 24, 24 }, "redoButton", "redoButton_down", "redoButton_down" },
        { "startButton", "", { 424, 42, 24, 24 }, "bwdoff", "bwdhoover", "bwdactive" },
        { "bwdButton", "", { 456, 42, 24, 24 }, "fbwdoff", "fbwdhoover", "fbwdactive" },
        { "stopButton", "", { 484, 37, 34, 33 }, "stopoff", "stophoover", "stopactive" },
        { "playButton", "", { 524, 30, 44, 44 }, "playoff", "playhoover", "playactive" },
        { "recButton", "", { 575, 37, 34, 33 }, "recoff", "rechoover", "recactive" },
        { "fwdButton", "", { 616, 42, 24, 24 }, "ffwdoff", "ffwdhoover", "ffwdactive" },
        { "endButton", "", { 648, 42, 24, 24 }, "fwdoff", "fwdhoover", "fwdactive" },
    };

    NVManager& engine()
    {
        return *NVManager::getInstance();
    }
}

NVMainPanel::NVMainPanel()
    : logo(NVImages::get("logo_emb_gold2"))
    , mike(NVImages::get("mike"))
    , caption(NVImages::get("recorder"))
{
    setName("MainPanel");
    // The split panel is made first because setSize below calls resized, which sizes it, and
    // refresh at the end uses both it and the global controls.
    splitPanel = std::make_unique<NVSplitPanel>(*this);
    addAndMakeVisible(*splitPanel);
    for (const auto& spec : buttonSpecs)
        addButton(spec);
    globalControls = std::make_unique<NVGlobalControls>(*this);
    addAndMakeVisible(*globalControls);
    globalControls->setBounds(472, 88, 160, 70);

    setWantsKeyboardFocus(true);
    setSize(1200, 700);
    refresh(engine().getCurrentSong());
}

NVMainPanel::~NVMainPanel()
{
    // Children go in the order they were made.
    splitPanel.reset();
    buttons.clear(true);
    globalControls.reset();
}

juce::ImageButton* NVMainPanel::addButton(const NVImages::ButtonSpec& spec)
{
    // The owned array takes the released button, so buttons are deleted when it is cleared.
    auto* button = buttons.add(NVImages::makeButton(spec).release());
    button->addListener(this);
    addAndMakeVisible(button);
    return button;
}

juce::Button* NVMainPanel::findButton(const juce::String& name) const
{
    for (auto* button : buttons)
        if (button->getName() == name)
            return button;
    return nullptr;
}

void NVMainPanel::paint(juce::Graphics& g)
{
    g.setGradientFill(
        juce::ColourGradient(juce::Colours::black, 216.0f, 160.0f, juce::Colour(0xff710013), 664.0f, 504.0f, false));
    g.fillAll();
    const auto draw = [&g](const juce::Image& image, int x, int y, int w, int h)
    {
        if (image.isValid())
            g.drawImage(image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
    };
    draw(logo, 7, 15, 295, 69);
    draw(mike, 296, 8, 114, 160);
    draw(caption, 178, 74, 111, 24);
}

void NVMainPanel::resized()
{
    // Leaves 8-pixel margins left, right and at the bottom, starting below the 172-pixel header.
    splitPanel->setBounds(8, 172, getWidth() - 16, getHeight() - 180);
}

void NVMainPanel::refresh(NVSong* song)
{
    // Every refresh rewinds the play cursor to 0.
    engine().setPlayCursorX(0);
    globalControls->refresh(song);
    splitPanel->refresh(song);
}

// The play and record buttons mirror the engine without notification, so buttonClicked is not
// triggered by the update.
void NVMainPanel::refreshMeters()
{
    auto& e = engine();
    if (auto* play = findButton("playButton"))
        play->setToggleState(e.getPlaybackMode() == kPlaying, juce::dontSendNotification);
    if (auto* rec = findButton("recButton"))
        rec->setToggleState(e.getRecordingAudioTrack() >= 0, juce::dontSendNotification);
    splitPanel->refreshMeters();
}

// Starting only sets the mode. Stopping re-applies the current cursor x, and if a track was armed
// it is disarmed before its recording is saved, then the song is refreshed to show the new audio.
void NVMainPanel::togglePlayback(bool play)
{
    auto& e = engine();
    if (play)
    {
        e.setPlaybackMode(kPlaying);
        return;
    }
    e.setPlaybackMode(kStopped);
    e.setPlayCursorX(e.getPlayCursorX());
    const int armed = e.getRecordingAudioTrack();
    if (armed >= 0)
    {
        e.setRecordingAudioTrack(-1);
        e.saveAudioRecording(armed, false);
        refresh(e.getCurrentSong());
    }
    refreshMeters();
    globalControls->refreshMeter();
}

// An empty name gives the bare application title; any other name is appended after a dash. The
// title goes to the enclosing DocumentWindow, or else to the direct parent.
void NVMainPanel::updateTitleBar(const juce::String& name)
{
    shownSongName = name;
    const juce::String title = name.isEmpty() ? juce::String("Nadavo Recorder") : "Nadavo Recorder - " + name;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName(title);
    else if (auto* parent = getParentComponent())
        parent->setName(title);
}

void NVMainPanel::repaintLoopsPanel()
{
    if (splitPanel != nullptr)
        splitPanel->repaintLoopsPanel();
}

void NVMainPanel::scrollToPosition(int x)
{
    if (splitPanel != nullptr)
        splitPanel->scrollToPosition(x);
}

void NVMainPanel::scrollToCoordinates(int x, int y)
{
    // Both coordinates are stored, but only the vertical one is passed on to the split panel.
    scrollX = x;
    scrollY = y;
    if (splitPanel != nullptr)
        splitPanel->scrollVertically(y);
}

// Space plays when stopped and stops in any other mode; Shift with right or left arrow zooms in or
// out. false is returned even for handled keys, so they still travel on to other key listeners.
bool NVMainPanel::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
        togglePlayback(engine().getPlaybackMode() == kStopped);
    else if (key == juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0))
        zoomCommand(true);
    else if (key == juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0))
        zoomCommand(false);
    return false;
}

// File buttons go through menuItemSelected so they behave exactly like their menu items; the rest
// call their handlers directly.
void NVMainPanel::buttonClicked(juce::Button* button)
{
    const auto name = button->getName();
    if (name == "fileNewButton")
        menuItemSelected(cmdNew, 1);
    else if (name == "fileOpenButton")
        menuItemSelected(cmdOpen, 1);
    else if (name == "fileSaveButton")
        menuItemSelected(cmdSave, 1);
    else if (name == "fileSaveAsButton")
        menuItemSelected(cmdSaveAs, 1);
    else if (name == "undoButton")
        undoRedo(true);
    else if (name == "redoButton")
        undoRedo(false);
    else if (name == "startButton")
        startPressed();
    else if (name == "bwdButton")
        backPressed();
    else if (name == "stopButton")
        stopPressed();
    else if (name == "playButton")
        playPressed();
    else if (name == "recButton")
        recordPressed();
    else if (name == "fwdButton")
        forwardPressed();
    else if (name == "endButton")
        endPressed();
}
