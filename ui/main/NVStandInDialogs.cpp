/*
 * Runs the modal dialogs that the menu commands open: the song info editor, the device selector
 * followed by the MP3 encoder path prompt, the plug-in list and the about box. runModal passes
 * ownership of its content to the dialog, so callers hand it a newly allocated component and keep
 * no pointer to it. Song info and the encoder path change only when OK is pressed.
 */
#include "ui/main/NVStandInDialogs.h"

#include "engine/NVManager.h"
#include "engine/NVVersion.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
    // Shows `content` in a modal window and deletes both when it closes.
    int runModal(juce::Component* content, const juce::String& title, juce::Component* centreAround)
    {
        juce::DialogWindow::LaunchOptions options;
        options.content.setOwned(content);
        options.dialogTitle = title;
        options.dialogBackgroundColour = juce::Colour(0xffb0b0b0);
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = false;
        options.resizable = false;
        options.componentToCentreAround = centreAround;
        // The dialog's result is returned, but every caller in this file ignores it.
        return options.runModal();
    }

    class AboutContent : public juce::Component
    {
    public:
        AboutContent() { setSize(250, 220); }
        void paint(juce::Graphics& g) override
        {
            g.fillAll(juce::Colour(0xff404140));
            g.setColour(juce::Colours::white);
            g.setFont(juce::Font(20.5f, juce::Font::bold));
            // Both lines span x 8 to 240 of the 250-pixel-wide box and are centred within that
            // span.
            g.drawText("Nadavo Recorder", 8, 142, 232, 30, juce::Justification::centred);
            g.setFont(juce::Font(17.2f, juce::Font::bold));
            g.drawText(juce::String("v. ") + NADAVO_VERSION, 8, 162, 232, 30, juce::Justification::centred);
        }
    };
}

namespace NVStandInDialogs
{
    void songInfo(NVSong& song, juce::Component& centreAround)
    {
        juce::AlertWindow window("Song Info", {}, juce::MessageBoxIconType::NoIcon, &centreAround);
        // Each field name serves as both the editor's name and its label, so the contents are read
        // back under the same name.
        for (int i = 0; i < NVSong::numInfoFields; ++i)
            window.addTextEditor(NVSong::infoFieldNames[(size_t) i], song.getInfo(i),
                                 NVSong::infoFieldNames[(size_t) i]);
        window.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
        window.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
        // Any result other than 1, whether Cancel, Escape or closing the window, leaves the song
        // untouched.
        if (window.runModalLoop() != 1)
            return;
        for (int i = 0; i < NVSong::numInfoFields; ++i)
            song.setInfo(i, window.getTextEditorContents(NVSong::infoFieldNames[(size_t) i]));
    }

    void options()
    {
        auto& engine = *NVManager::getInstance();
        // The selector allows exactly two input and two output channels, shown as stereo pairs,
        // with MIDI inputs listed and no MIDI output selector.
        auto* selector =
            new juce::AudioDeviceSelectorComponent(engine.getDeviceManager(), 2, 2, 2, 2, true, false, true, false);
        selector->setSize(500, 450);
        runModal(selector, "Options", nullptr);

        // The encoder prompt always follows once the device dialog closes, and the entered path is
        // normalised before it is stored.
        juce::AlertWindow lame("Options", "MP3 encoder (LAME) program:", juce::MessageBoxIconType::NoIcon);
        lame.addTextEditor("LAMEPath", engine.getSettings().lamePath);
        lame.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
        lame.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
        if (lame.runModalLoop() == 1)
            engine.getSettings().lamePath = NVUserSettings::normaliseLAMEPath(lame.getTextEditorContents("LAMEPath"));
    }

    void browseEffects()
    {
        auto& engine = *NVManager::getInstance();
        // The scanner records plug-ins that crashed during a scan in a file kept beside the
        // settings file.
        const auto crashFile = NVUserSettings::getSettingsFile().getSiblingFile("RecentlyCrashedPluginsList");
        auto* list = new juce::PluginListComponent(NVManager::getPluginFormats(), engine.getKnownPluginList(),
                                                   crashFile, nullptr, true);
        list->setSize(600, 450);
        runModal(list, "Browse Effects", nullptr);
    }

    void about()
    {
        runModal(new AboutContent(), "About Nadavo Recorder", nullptr);
    }
}
