#pragma once
#include "ui/arrangement/NVTrackMeter.h"
#include "ui/dialogs/NVModelessWindow.h"
#include "ui/effects/NVTrackProperties.h"
#include "ui/main/NVImageSlider.h"

class NVTrack;
class NVTrackControls;

// A track's header, 175 x 51: its name, volume, mute and effects buttons and
// its level meter.
class NVTrackHeader : public juce::Component, private juce::Button::Listener, private juce::Slider::Listener
{
public:
    NVTrackHeader(NVTrackControls& owner, NVTrack* track, int index, bool isAudioTrack);
    ~NVTrackHeader() override;

    // The meter shows the track's level while the song plays and the track is not muted.
    void refreshMeter();
    // Hides the properties window and shows the engine's mute state.
    void refreshControls();
    // Opens the track's properties, or brings them to the front.
    void showProperties();
    void hideProperties();

    int getIndex() const { return index; }
    NVImageSlider& getVolumeSlider() { return volumeSlider; }
    juce::ImageButton& getMuteButton() { return muteButton; }
    juce::ImageButton& getFxButton() { return fxButton; }
    juce::Label& getInstrumentLabel() { return instrumentLabel; }
    NVTrackMeter& getMeter() { return meter; }
    // Null until the properties were first opened.
    NVModelessWindow* getPropertiesWindow() const { return properties.get(); }
    NVTrackProperties* getPropertiesPanel() const { return panel; }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    // A press on any child of the header hides its properties too.
    struct PressListener : juce::MouseListener
    {
        explicit PressListener(NVTrackHeader& h)
            : header(h)
        {
        }
        void mouseDown(const juce::MouseEvent&) override { header.hideProperties(); }
        NVTrackHeader& header;
    };

    NVTrackControls& controls;
    NVTrack* track;
    int index;
    bool audioTrack;
    NVImageSlider volumeSlider { "volSlider" };
    juce::ImageButton muteButton { "muteButton" };
    juce::ImageButton fxButton { "fxButton" };
    juce::Label instrumentLabel { "instrumentLabel" };
    NVTrackMeter meter;
    juce::Image redBar, goldBar, sliderBack, nameBack;
    std::unique_ptr<NVModelessWindow> properties;
    NVTrackProperties* panel = nullptr; // owned by its window
    PressListener pressListener { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTrackHeader)
};
