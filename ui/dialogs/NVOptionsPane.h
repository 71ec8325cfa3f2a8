#pragma once
#include "ui/dialogs/NVOptionsAudioSetup.h"
#include "ui/dialogs/NVOptionsGlobalSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

// "Options": the tabs "Audio Settings" (whose changes take effect at once)
// and "External Tools". OK stores the encoder path, clears the external
// editors (loops are then edited in the program's own editors) and prepares
// the engine for the device as it now is; Cancel keeps what the audio tab
// already changed.
class NVOptionsPane : public juce::Component, private juce::Button::Listener
{
public:
    NVOptionsPane();
    ~NVOptionsPane() override;

    void paint(juce::Graphics& g) override;

    juce::TabbedComponent& getTabs() { return tabs; }
    NVOptionsAudioSetup& getAudioSetup() { return *audioSetup; }
    NVOptionsGlobalSettings& getGlobalSettings() { return *globalSettings; }
    juce::TextButton& getOkButton() { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

private:
    void buttonClicked(juce::Button* button) override;
    void applyToEngine();

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    NVOptionsAudioSetup* audioSetup = nullptr;         // owned by the tabs
    NVOptionsGlobalSettings* globalSettings = nullptr; // owned by the tabs
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVOptionsPane)
};
