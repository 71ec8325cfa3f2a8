#pragma once
#include "engine/NVVersion.h"
#include <juce_gui_basics/juce_gui_basics.h>

class NVLookAndFeel;
class NVMainWindow;
class NVGuiDialogs;
class NVEditorHost;
class NVInstanceLink;

class NadavoApplication : public juce::JUCEApplication
{
public:
    NadavoApplication();
    ~NadavoApplication() override;

    const juce::String getApplicationName() override { return "Nadavo"; }
    const juce::String getApplicationVersion() override { return NADAVO_VERSION; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override { quit(); }

    // A file manager's "Open with" on a running program starts a second launch:
    // its songs open here (see NVInstanceLink).
    bool moreThanOneInstanceAllowed() override { return true; }

private:
    void openLater(const juce::String& path);

    std::unique_ptr<NVInstanceLink> instanceLink;
    bool handedOver = false;     // the songs went to a running program; this one ends at once
    bool sessionRefused = false; // another program works in the temp folder: this one ends at once
    std::unique_ptr<NVLookAndFeel> lookAndFeel;
    std::unique_ptr<NVGuiDialogs> dialogs;
    std::unique_ptr<NVEditorHost> editorHost; // the loop and audio editors
    std::unique_ptr<NVMainWindow> mainWindow;
};
