/*
 * Hosts the two option tabs above OK and Cancel and ends the surrounding modal window with 1 or 0.
 * The tabs own both pages; the raw pointers kept here only read them back. Only OK writes
 * anything, and applyToEngine runs before the modal state ends, so the settings are complete when
 * the caller sees the result.
 */
#include "ui/dialogs/NVOptionsPane.h"

#include "engine/NVManager.h"
#include "ui/dialogs/NVModalWindow.h"

NVOptionsPane::NVOptionsPane()
{
    tabs.setName("tabs");
    tabs.setTabBarDepth(30);
    const juce::Colour tabColour(0xff636363);
    // Both pages are handed to the tabs with deletion on, so the tabs delete them and these
    // pointers are never deleted here.
    audioSetup = new NVOptionsAudioSetup();
    globalSettings = new NVOptionsGlobalSettings();
    tabs.addTab("Audio Settings", tabColour, audioSetup, true);
    tabs.addTab("External Tools", tabColour, globalSettings, true);
    tabs.setCurrentTabIndex(0);
    tabs.setBounds(16, 16, 448, 528);
    addAndMakeVisible(tabs);

    okButton.setBounds(16, 560, 104, 24);
    cancelButton.setBounds(136, 560, 112, 24);
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener(this);
        addAndMakeVisible(button);
    }
    setSize(500, 600);
}

NVOptionsPane::~NVOptionsPane() = default;

void NVOptionsPane::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404140));
}

void NVOptionsPane::applyToEngine()
{
    auto& engine = *NVManager::getInstance();
    auto& settings = engine.getSettings();
    settings.extMIDITool.clear();
    settings.extAudioTool.clear();
    // The path is trimmed before it is normalised, so spaces around it in the field never reach
    // the settings.
    settings.lamePath = NVUserSettings::normaliseLAMEPath(globalSettings->getLamePath().trim());
    // With no open device there is nothing to prepare for, and the engine is left as it is.
    if (auto* device = engine.getDeviceManager().getCurrentAudioDevice())
        engine.prepareToPlay(device->getCurrentBufferSizeSamples(), device->getCurrentSampleRate());
}

void NVOptionsPane::buttonClicked(juce::Button* button)
{
    if (button == &okButton)
    {
        applyToEngine();
        NVModalWindow::endModalStateOf(*this, 1);
    }
    else if (button == &cancelButton)
    {
        NVModalWindow::endModalStateOf(*this, 0);
    }
}
