#pragma once
#include "ui/NVImages.h"
#include "ui/arrangement/NVSplitPanel.h"
#include "ui/main/NVGlobalControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

class NVSong;
class NVUserManual;

// The content of the main window: the artwork, the file toolbar, the
// transport, the global controls and the arrangement area. It is also the
// menu-bar model and the one place where commands are carried out.
class NVMainPanel : public juce::Component, public juce::MenuBarModel, public juce::Button::Listener
{
public:
    enum CommandIds
    {
        cmdNew = 101,
        cmdOpen = 102,
        cmdSave = 103,
        cmdSaveAs = 104,
        cmdExportAudio = 106,
        cmdSongInfo = 107,
        cmdExportMP3 = 108,
        cmdExportCompressed = 109,
        cmdImportLyrics = 110,
        cmdLoopEditor = 202,
        cmdZoomIn = 203,
        cmdZoomOut = 204,
        cmdOptions = 501,
        cmdBrowseEffects = 502,
        cmdHelp = 601,
        cmdAbout = 602
    };

    NVMainPanel();
    ~NVMainPanel() override;

    void refresh(NVSong* song);
    void refreshMeters();
    void togglePlayback(bool play);
    void updateTitleBar(const juce::String& name);
    void repaintLoopsPanel();
    void scrollToPosition(int x);
    void scrollToCoordinates(int x, int y);
    // The horizontal scroll position the arrangement view last reported.
    int getScrollX() const { return scrollX; }

    // Opens a song archive as the Open command does after its file chooser.
    void openSong(const juce::File& file);

    // The audio export's file name: kept when it ends in ".aif" or ".aiff"
    // (any case), otherwise with ".aif" appended.
    static juce::File audioExportFile(const juce::File& chosen);
    static juce::File mp3ExportFile(const juce::File& chosen);

    // Menu-bar model; menuItemSelected is the command dispatcher.
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int commandId, int topLevelIndex) override;

    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    // For the window's start-up and for tests.
    juce::Button* findButton(const juce::String& name) const;
    NVGlobalControls& getGlobalControls() { return *globalControls; }
    NVSplitPanel& getSplitPanel() { return *splitPanel; }

private:
    juce::ImageButton* addButton(const NVImages::ButtonSpec& spec);
    void scrollTo(int x);

    // Commands (NVMainCommands.cpp).
    void newSongCommand();
    void openCommand();
    void saveCommand(bool saveAs, bool compressed);
    void exportAudioCommand();
    void exportMP3Command();
    void songInfoCommand();
    void importLyricsCommand();
    void loopEditorCommand();
    void zoomCommand(bool zoomIn);
    void optionsCommand();
    void browseEffectsCommand();
    void helpCommand();
    void aboutCommand();
    void runExport(const juce::File& target);
    void releaseProcessLock();

    // Transport.
    void startPressed();
    void stopPressed();
    void playPressed();
    void backPressed();
    void forwardPressed();
    void endPressed();
    void recordPressed();
    void undoRedo(bool undo);

    juce::TooltipWindow tooltipWindow { this, 700 };
    std::unique_ptr<NVSplitPanel> splitPanel;
    juce::OwnedArray<juce::ImageButton> buttons;
    std::unique_ptr<NVGlobalControls> globalControls;
    juce::Image logo, mike, caption;
    std::unique_ptr<NVUserManual> manual; // made by the first Help
    juce::String shownSongName;           // the name in the window's title
    int scrollX = 0;
    int scrollY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVMainPanel)
};
