// The main panel's menus and its command dispatcher.
#include "engine/NVManager.h"
#include "ui/dialogs/NVAboutBox.h"
#include "ui/dialogs/NVBounceDialog.h"
#include "ui/dialogs/NVModalWindow.h"
#include "ui/dialogs/NVOptionsPane.h"
#include "ui/dialogs/NVSongProperties.h"
#include "ui/dialogs/NVUserManual.h"
#include "ui/effects/NVPluginListComponent.h"
#include "ui/main/NVMainPanel.h"

namespace
{
    // Shorthand for the engine singleton used by every command below.
    NVManager& engine()
    {
        return *NVManager::getInstance();
    }
}

juce::StringArray NVMainPanel::getMenuBarNames()
{
    return { "File", "View", "Tools", "Help" };
}

// The index follows the order of getMenuBarNames. Items that need state are disabled rather than
// hidden: Lyrics without a current song, Loop Editor unless exactly one loop is selected.
juce::PopupMenu NVMainPanel::getMenuForIndex(int index, const juce::String&)
{
    juce::PopupMenu menu;
    switch (index)
    {
        case 0:
        {
            menu.addItem(cmdNew, "New");
            menu.addItem(cmdOpen, "Open");
            menu.addItem(cmdSave, "Save");
            menu.addItem(cmdSaveAs, "Save as...");
            menu.addSeparator();
            menu.addItem(cmdSongInfo, "Song Info");
            menu.addItem(cmdImportLyrics, "Lyrics", engine().getCurrentSong() != nullptr);
            menu.addSeparator();
            juce::PopupMenu exportMenu;
            // The export submenu gets the panel's look and feel so it draws like the menu that
            // holds it.
            exportMenu.setLookAndFeel(&getLookAndFeel());
            exportMenu.addItem(cmdExportCompressed, "Compressed");
            exportMenu.addItem(cmdExportAudio, "Audio");
            exportMenu.addItem(cmdExportMP3, "MP3");
            menu.addSubMenu("Export", exportMenu);
            break;
        }
        case 1:
            menu.addItem(cmdLoopEditor, "Loop Editor", engine().getSelectedLoops().size() == 1);
            menu.addSeparator();
            menu.addItem(cmdZoomIn, "Zoom In (Shift ->)");
            menu.addItem(cmdZoomOut, "Zoom Out (Shift <-)");
            break;
        case 2:
            menu.addItem(cmdOptions, "Options");
            menu.addItem(cmdBrowseEffects, "Browse Effects");
            break;
        case 3:
            menu.addItem(cmdHelp, "Help");
            menu.addItem(cmdAbout, "About Nadavo Recorder");
            break;
        default:
            break;
    }
    return menu;
}

// Each command id maps to one handler, and the file toolbar buttons reach here through
// buttonClicked. Export Compressed reuses the save path with both save-as and compressed set.
void NVMainPanel::menuItemSelected(int commandId, int)
{
    switch (commandId)
    {
        case cmdNew:
            newSongCommand();
            break;
        case cmdOpen:
            openCommand();
            break;
        case cmdSave:
            saveCommand(false, false);
            break;
        case cmdSaveAs:
            saveCommand(true, false);
            break;
        case cmdExportCompressed:
            saveCommand(true, true);
            break;
        case cmdExportAudio:
            exportAudioCommand();
            break;
        case cmdExportMP3:
            exportMP3Command();
            break;
        case cmdSongInfo:
            songInfoCommand();
            break;
        case cmdImportLyrics:
            importLyricsCommand();
            break;
        case cmdLoopEditor:
            loopEditorCommand();
            break;
        case cmdZoomIn:
            zoomCommand(true);
            break;
        case cmdZoomOut:
            zoomCommand(false);
            break;
        case cmdOptions:
            optionsCommand();
            break;
        case cmdBrowseEffects:
            browseEffectsCommand();
            break;
        case cmdHelp:
            helpCommand();
            break;
        case cmdAbout:
            aboutCommand();
            break;
        default:
            break;
    }
}

// Pairs with each lockProcess in the commands below; every path that locks releases through here
// before returning.
void NVMainPanel::releaseProcessLock()
{
    engine().unlockProcess();
}

// Order: pick the soundtrack, decode an MP3 to a separate file, offer to save the old song, then
// under the process lock build a new song with two audio tracks and place the file on track 0 at
// position 0.
void NVMainPanel::newSongCommand()
{
    auto& e = engine();
    auto& dialogs = e.getDialogHost();
    const auto music = juce::File::getSpecialLocation(juce::File::userMusicDirectory);
    const auto chosen = dialogs.chooseFile(false, "Choose the soundtrack file...", music, "*.wav;*.aif;*.mp3");
    // A cancelled chooser returns a default File, which ends the command with nothing changed.
    if (chosen == juce::File())
        return;
    const auto name = chosen.getFileNameWithoutExtension();
    auto path = chosen.getFullPathName();
    if (path.endsWithIgnoreCase(".mp3"))
    {
        // uncompressMP3 returns the decoded file's path, or an empty string when decoding failed.
        path = e.uncompressMP3(path);
        if (path.isEmpty())
        {
            dialogs.showMessageBox(NVDialogHost::Icon::warning, "Conversion error", "Couldn't read the MP3 file",
                                   { "OK" });
            return;
        }
    }
    // The decoded copy of an MP3 goes once the song holds its own copy.
    const auto decoded = path != chosen.getFullPathName() ? juce::File(path) : juce::File();
    // Declining at the save prompt leaves the old song in place and removes the decoded copy.
    if (!e.optionallySaveSong())
    {
        decoded.deleteFile();
        return;
    }

    // The lyrics panel is cleared before the song is replaced so it holds no index into the old
    // song's sets.
    splitPanel->clearLyrics();
    e.lockProcess();
    if (e.newSong() == nullptr)
    {
        // The temp folder could not be emptied (the engine said why): files
        // of two songs must not mix.
        releaseProcessLock();
        decoded.deleteFile();
        refresh(e.getCurrentSong());
        return;
    }
    // Track 0 receives the soundtrack below; track 1 is left empty for a recording.
    e.appendTrack("Audio");
    e.appendTrack("Audio");
    e.setTrackCaption(0, "SOUNDTRACK");
    e.setTrackCaption(1, "YOUR VOICE");
    e.getSelection().selectTrackOnly(0);
    e.getSelection().clearLoops();
    // The result only decides the warning at the end; the new song is kept whether or not placing
    // succeeded.
    const bool placed = e.dragFileToTrack(0, 0, path, name, 0, true, true);
    refresh(e.getCurrentSong());
    e.refreshTrackEvents(0);
    releaseProcessLock();
    decoded.deleteFile();
    updateTitleBar(name);
    // Say so rather than leave an empty song that looks like a success.
    if (!placed)
        dialogs.showMessageBox(NVDialogHost::Icon::warning, "Soundtrack not loaded",
                               "The soundtrack could not be read as audio: " + chosen.getFullPathName(), { "OK" });
}

// Follows the save prompt and lock sequence of newSongCommand. An empty new song is made first;
// when the engine reports no temp folder for it, that empty song is shown untitled and the file is
// not loaded.
void NVMainPanel::openSong(const juce::File& file)
{
    auto& e = engine();
    if (!e.optionallySaveSong())
        return;
    splitPanel->clearLyrics();
    e.lockProcess();
    e.newSong();
    if (e.getCurrentGroovesTempFolder(true).isEmpty())
    {
        releaseProcessLock();
        refresh(e.getCurrentSong());
        updateTitleBar({});
        return;
    }
    e.loadSong(file.getFullPathName());
    refresh(e.getCurrentSong());
    releaseProcessLock();
    // The song's name: the file's name, or none when the engine could not open
    // it and made an empty new song instead.
    updateTitleBar(e.getCurrentSongName());
}

// The chooser starts in the engine's grooves folder and offers only .nvz files.
void NVMainPanel::openCommand()
{
    auto& e = engine();
    const auto chosen = e.getDialogHost().chooseFile(false, "Choose a file to open...",
                                                     juce::File(e.getCurrentGroovesFolder()), "*.nvz");
    if (chosen != juce::File())
        openSong(chosen);
}

// Playback stops before the lock is taken. The title bar is updated only for save-as, since a
// plain save keeps the same name.
void NVMainPanel::saveCommand(bool saveAs, bool compressed)
{
    auto& e = engine();
    e.setPlaybackMode(kStopped);
    e.lockProcess();
    e.saveCurrentSong(saveAs, compressed);
    releaseProcessLock();
    if (saveAs)
        updateTitleBar(e.getCurrentSongName());
}

// Examples: "take1" becomes "take1.aif", "Take1.AIFF" is kept as is, and "take1.wav" becomes
// "take1.wav.aif". Lowercasing and trimming are used only for the comparison.
juce::File NVMainPanel::audioExportFile(const juce::File& chosen)
{
    const auto lower = chosen.getFullPathName().toLowerCase().trim();
    if (lower.endsWith(".aif") || lower.endsWith(".aiff"))
        return chosen;
    return juce::File(chosen.getFullPathName() + ".aif");
}

// Same rule as audioExportFile: "mix" becomes "mix.mp3" and "Mix.MP3" is kept.
juce::File NVMainPanel::mp3ExportFile(const juce::File& chosen)
{
    if (chosen.getFullPathName().toLowerCase().trim().endsWith(".mp3"))
        return chosen;
    return juce::File(chosen.getFullPathName() + ".mp3");
}

void NVMainPanel::exportAudioCommand()
{
    auto& e = engine();
    e.setPlaybackMode(kStopped);
    if (e.getCurrentSong() == nullptr)
        return;
    const auto chosen = e.getDialogHost().chooseFile(true, "Choose the name of the audio file...",
                                                     juce::File(e.getCurrentGroovesFolder()), "*.aif");
    if (chosen == juce::File())
        return;
    // An older file of that name is replaced only once the new one is complete.
    runExport(audioExportFile(chosen));
}

void NVMainPanel::exportMP3Command()
{
    auto& e = engine();
    e.setPlaybackMode(kStopped);
    if (e.getCurrentSong() == nullptr)
        return;
    // The configured encoder path counts only when it is absolute and names an existing file; any
    // other value is cleared so the warning appears before a target is asked for.
    auto encoder = e.getSettings().resolveLAMEPath().trim();
    if (encoder.isNotEmpty() && !(juce::File::isAbsolutePath(encoder) && juce::File(encoder).existsAsFile()))
        encoder.clear();
    if (encoder.isEmpty())
    {
        e.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "LAME not found",
                                         "You need the LAME component for exporting to MP3. Please download it and "
                                         "select it in Tools | Options, then try again.",
                                         { "OK" });
        return;
    }
    const auto chosen = e.getDialogHost().chooseFile(true, "Choose the name of the MP3 file...",
                                                     juce::File(e.getCurrentGroovesFolder()), "*.mp3");
    if (chosen == juce::File())
        return;
    runExport(mp3ExportFile(chosen));
}

// The song name last shown in the title bar is passed on to the export dialog.
void NVMainPanel::runExport(const juce::File& target)
{
    NVBounceDialog(target, shownSongName).runThread(5);
}

void NVMainPanel::songInfoCommand()
{
    if (engine().getCurrentSong() == nullptr)
        return;
    // The content lives on the stack for the length of runDialog; Song Info is the only dialog
    // here given this panel as its owner argument.
    NVSongProperties content;
    NVModalWindow::runDialog("Song Info", content, this);
}

void NVMainPanel::importLyricsCommand()
{
    if (engine().getCurrentSong() == nullptr)
        return;
    // UltraStar and LRC files become a new set of the song, shown at once.
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const auto chosen =
        engine().getDialogHost().chooseFile(false, "Choose the lyrics file...", documents, "*.txt;*.lrc");
    if (chosen != juce::File())
        splitPanel->getKaraokePanel().importFiles({ chosen.getFullPathName() });
}

void NVMainPanel::loopEditorCommand()
{
    // Nothing happens unless exactly one loop is selected, matching the menu item's enabled state.
    const auto& loops = engine().getSelectedLoops();
    if (loops.size() != 1)
        return;
    // The selection code is split by 10000: code 30012 calls editLoop(3, 12).
    const int code = loops.getFirst();
    engine().editLoop(code / 10000, code % 10000);
    // An edit kept in the editor changed the loop's file.
    refresh(engine().getCurrentSong());
}

// The full refresh after zooming also rewinds the play cursor to 0, since refresh always does.
void NVMainPanel::zoomCommand(bool zoomIn)
{
    engine().zoomHorizontally(zoomIn);
    refresh(engine().getCurrentSong());
}

// The pane is destroyed at the end of the inner block, before MIDI events are refreshed from
// whatever settings it left.
void NVMainPanel::optionsCommand()
{
    engine().setPlaybackMode(kStopped);
    {
        NVOptionsPane content;
        NVModalWindow::runDialog("Options", content);
    }
    engine().refreshMIDIEvents();
}

void NVMainPanel::browseEffectsCommand()
{
    auto& e = engine();
    e.setPlaybackMode(kStopped);
    // The list is given the crash protection file and the settings' properties, and the dialog
    // host is set so it can show messages.
    NVPluginListComponent content(e.getKnownPluginList(), NVUserSettings::getCrashProtectionFile(),
                                  e.getSettings().getProperties());
    content.setDialogHost(&e.getDialogHost());
    NVModalWindow::runDialog("Browse Effects", content);
}

// The manual is created on the first help request and kept for later ones.
void NVMainPanel::helpCommand()
{
    if (manual == nullptr)
        manual = std::make_unique<NVUserManual>();
    manual->open(NVUserManual::getDefaultFile());
}

void NVMainPanel::aboutCommand()
{
    NVAboutBox content;
    NVModalWindow::runDialog("About Nadavo Recorder", content);
}
