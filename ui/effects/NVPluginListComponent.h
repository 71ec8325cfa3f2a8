#pragma once

#include "sound/NVPluginScanner.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

class NVDialogHost;

/** "Browse Effects": the known plug-ins, with an "Options" menu to clear, prune,
    sort and scan. Scans test each plug-in file in a child process (NVPluginScanner)
    with the crash-protection file, and never list paths of the maker's own engines. */
class NVPluginListComponent : public juce::Component,
                              public juce::ListBoxModel,
                              public juce::ChangeListener,
                              public juce::Button::Listener,
                              public juce::Timer,
                              public juce::FileDragAndDropTarget
{
public:
    /** The "Options" menu's item ids; scan items are firstScanId + the format's index. */
    enum MenuId
    {
        clearListId = 1,
        sortAlphabeticallyId = 2,
        sortByCategoryId = 3,
        sortByManufacturerId = 4,
        removeSelectedId = 5,
        showFolderId = 6,
        removeMissingId = 7,
        firstScanId = 10
    };

    /** `settings` (not owned, may be null) keeps the folders last scanned per format. */
    NVPluginListComponent(juce::KnownPluginList& list, const juce::File& crashFile, juce::PropertiesFile* settings);
    ~NVPluginListComponent() override;

    static juce::String scanPathKey(const juce::String& formatName) { return "lastPluginScanPath_" + formatName; }
    /** The text after a row's name: format, kind, channels, maker, version, category. */
    static juce::String describeType(const juce::PluginDescription&);

    juce::PopupMenu createOptionsMenu();
    void optionsMenuCallback(int result);

    /** Asks for the folders, then scans the format at `formatIndex`; false when nothing was scanned. */
    bool scanFormat(int formatIndex);
    /** The folders offered for a format: those stored last time, else the standard ones. */
    juce::FileSearchPath getFoldersToOffer(const juce::AudioPluginFormat&) const;

    /** Asks which folders to scan: the chosen folders, or nothing when cancelled. The default
        shows "Select folders to scan..."; tests put their own answer here. */
    std::function<std::optional<juce::FileSearchPath>(const juce::String& formatName, const juce::FileSearchPath&)>
        chooseFolders;
    /** Where the "Scan complete" report goes; null shows it in a JUCE alert window. */
    void setDialogHost(NVDialogHost* host) { dialogs = host; }
    /** The scanner's child program (the tool "nadavo" beside the program by default). */
    void setScannerCommand(const juce::StringArray& command) { scannerCommand = command; }
    /** Whether scans show the "Scanning for plugins..." window (off for tests without one). */
    void setShowsScanWindow(bool shows) { showsScanWindow = shows; }

    juce::AudioPluginFormatManager& getFormatManager() { return formats; }
    juce::ListBox& getListBox() { return listBox; }
    juce::TextButton& getOptionsButton() { return optionsButton; }
    /** The files the last scan reported as failing to load. */
    const juce::StringArray& getLastFailures() const { return lastFailures; }

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void deleteKeyPressed(int lastRowSelected) override;

    // Component, listeners
    void paint(juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void buttonClicked(juce::Button*) override;
    void timerCallback() override;
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    void filesDropped(const juce::StringArray& files, int, int) override;

private:
    juce::Array<juce::PluginDescription> selectedTypes() const;
    std::optional<juce::FileSearchPath> askForFolders(const juce::String& formatName, const juce::FileSearchPath&);
    void reportFailures(const juce::StringArray& files);
    std::unique_ptr<NVPluginScanner> makeScanner();

    juce::KnownPluginList& list;
    juce::File crashFile;
    juce::PropertiesFile* settings;
    juce::AudioPluginFormatManager formats;
    int formatToScan = 0;
    juce::ListBox listBox { "Plugins", this };
    juce::TextButton optionsButton { "Options" };
    NVDialogHost* dialogs = nullptr;
    juce::StringArray scannerCommand;
    bool showsScanWindow = true;
    juce::StringArray lastFailures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVPluginListComponent)
};
