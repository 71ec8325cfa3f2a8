#include "app/NadavoApplication.h"

#include "app/NVInstanceLink.h"
#include "app/NVMainWindow.h"
#include "engine/NVManager.h"
#include "ui/NVEditorHost.h"
#include "ui/NVGuiDialogs.h"
#include "ui/NVLookAndFeel.h"
#include "ui/effects/NVEffectEditorPanel.h"

namespace
{
    // The song archives named on the command line, as absolute paths.
    juce::StringArray songArguments()
    {
        juce::StringArray paths;
        for (const auto& argument : juce::JUCEApplicationBase::getCommandLineParameterArray())
            if (!argument.startsWith("-"))
                paths.add(juce::File::getCurrentWorkingDirectory().getChildFile(argument.unquoted()).getFullPathName());
        return paths;
    }
}

NadavoApplication::NadavoApplication()
{
    // A launch while the program runs hands its songs over before it touches
    // the engine, so the running program's song folder stays as it is.
    instanceLink = std::make_unique<NVInstanceLink>();
    if (!instanceLink->becomePrimaryOrForward(songArguments()))
    {
        handedOver = true;
        return;
    }
    lookAndFeel = std::make_unique<NVLookAndFeel>();
    dialogs = std::make_unique<NVGuiDialogs>();
    auto* engine = NVManager::getInstance();
    engine->setDialogHost(dialogs.get());
    editorHost = std::make_unique<NVEditorHost>();
    engine->setLoopEditorHost(editorHost.get());
    // Plug-in editor windows close before their plug-ins go.
    engine->setPluginWindowsCloser([](int track) { NVEffectEditorPanel::closeWindowsOfTrack(track); });
    // The first song: what an earlier session left unsaved, when the user
    // wants it back, else a new one.
    if (engine->startSession() == NVAutosave::Start::busy)
    {
        // Only when the link above could not tell: another program works in
        // the temp folder. Its files stay untouched; this one ends.
        dialogs->showMessageBox(
            NVDialogHost::Icon::warning, "Nadavo Recorder is running",
            "Another Nadavo Recorder (process " + juce::String(engine->getAutosave()->getBusyProcess())
                + ") is working in the songs folder " + engine->getCurrentGroovesFolder() + ". This one will close.",
            { "OK" });
        sessionRefused = true;
        return;
    }
    juce::LookAndFeel::setDefaultLookAndFeel(lookAndFeel.get());
    mainWindow = std::make_unique<NVMainWindow>();
}

NadavoApplication::~NadavoApplication()
{
    mainWindow.reset();
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    lookAndFeel.reset();
    instanceLink.reset();
}

void NadavoApplication::initialise(const juce::String&)
{
    if (handedOver || sessionRefused)
    {
        setApplicationReturnValue(handedOver && instanceLink->wasAnswered() ? 0 : 1);
        quit();
        return;
    }
    NVManager::getInstance()->initialiseAudio();
    instanceLink->setPathHandler([this](const juce::String& path) { openLater(path); });
    for (const auto& path : songArguments())
        openLater(path);
}

void NadavoApplication::openLater(const juce::String& path)
{
    juce::Component::SafePointer<NVMainWindow> window(mainWindow.get());
    juce::MessageManager::callAsync(
        [window, path]
        {
            if (window == nullptr)
                return;
            window->toFront(true);
            if (path.isNotEmpty())
                window->openSong(juce::File(path));
        });
}

void NadavoApplication::shutdown()
{
    NVEffectEditorPanel::closeAllCurrentlyOpenWindows();
    mainWindow.reset();
    if (!handedOver)
        NVManager::kill();
}
