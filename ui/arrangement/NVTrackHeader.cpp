/*
 * Builds a track's header, keeps its controls in step with the engine and sends their changes to
 * it. The volume slider and the mute button write to the engine, and a mute change makes every
 * header resync. The fx button opens a properties window that is created once and reused. Any
 * press on the header or one of its children hides that window again.
 */
#include "ui/arrangement/NVTrackHeader.h"

#include "ui/NVImages.h"
#include "ui/arrangement/NVArrangement.h"
#include "ui/arrangement/NVTrackControls.h"

namespace
{
    void setImages(juce::ImageButton& button, const char* normal, const char* over, const char* down)
    {
        // Each state uses a single image at full opacity, with no overlay colour.
        button.setImages(false, true, true, NVImages::get(normal), 1.0f, {}, NVImages::get(over), 1.0f, {},
                         NVImages::get(down), 1.0f, {}, 0.0f);
        button.setWantsKeyboardFocus(false);
    }
}

NVTrackHeader::NVTrackHeader(NVTrackControls& owner, NVTrack* engineTrack, int trackIndex, bool isAudioTrack)
    : controls(owner)
    , track(engineTrack)
    , index(trackIndex)
    , audioTrack(isAudioTrack)
    , redBar(NVImages::get("trackbar_red"))
    , goldBar(NVImages::get("trackbar_gold"))
    , sliderBack(NVImages::get("sliderback"))
    , nameBack(NVImages::get("instrumentname"))
{
    setName("trackHeader");
    auto& engine = NVArrangement::engine();

    volumeSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    volumeSlider.setRange(0.0, 1.0, 0.01);
    volumeSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    volumeSlider.setColour(juce::Slider::trackColourId, juce::Colours::transparentBlack);
    volumeSlider.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    volumeSlider.InitializeSlider(NVImages::get("sliderthumb"), 80, true);
    // Set without notification, so the engine's volume is not written back to it.
    volumeSlider.setValue(engine.getTrackVolume(index), juce::dontSendNotification);
    volumeSlider.addListener(this);
    volumeSlider.setWantsKeyboardFocus(false);
    addAndMakeVisible(volumeSlider);
    volumeSlider.setBounds(16, 18, 104, 32);

    setImages(muteButton, "muteoff", "mutehoover", "muteactive");
    muteButton.setToggleState(engine.getMuteTrack(index), juce::dontSendNotification);
    muteButton.addListener(this);
    addAndMakeVisible(muteButton);
    muteButton.setBounds(131, 5, 19, 20);

    setImages(fxButton, "fxoff", "fxhoover", "fxactive");
    fxButton.addListener(this);
    addAndMakeVisible(fxButton);
    fxButton.setBounds(131, 27, 19, 20);

    instrumentLabel.setText(track != nullptr ? track->getCaption().toUpperCase() : juce::String(),
                            juce::dontSendNotification);
    instrumentLabel.setFont(juce::Font(12.0f, juce::Font::plain));
    instrumentLabel.setJustificationType(juce::Justification::centredLeft);
    instrumentLabel.setColour(juce::Label::textColourId, juce::Colour(0xffe1ab82));
    instrumentLabel.setEditable(false, false, false);
    instrumentLabel.setBorderSize({});
    // The name label takes no clicks, so presses on it reach the header's own mouseDown.
    instrumentLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(instrumentLabel);
    instrumentLabel.setBounds(8, 8, 104, 12);

    addAndMakeVisible(meter);
    meter.setBounds(154, 4, 11, NVTrackMeter::maxAmplitude);

    // Because the fx button triggers on release, a press on it first hides the window, and the
    // click then shows it again.
    for (auto* child : getChildren())
        child->addMouseListener(&pressListener, false);
    setSize(NVArrangement::headerWidth, NVArrangement::rowHeight);
}

NVTrackHeader::~NVTrackHeader()
{
    for (auto* child : getChildren())
        child->removeMouseListener(&pressListener);
    // The window, and the panel it owns, are deleted before the other members.
    properties.reset();
}

void NVTrackHeader::refreshMeter()
{
    auto& engine = NVArrangement::engine();
    // A missing track counts as silent, so getLevel is reached only with a track.
    const bool silent = engine.getPlaybackMode() == kStopped || engine.getMuteTrack(index) || track == nullptr;
    meter.setAmplitude(silent ? 0 : track->getLevel());
}

void NVTrackHeader::refreshControls()
{
    hideProperties();
    muteButton.setToggleState(NVArrangement::engine().getMuteTrack(index), juce::dontSendNotification);
}

void NVTrackHeader::showProperties()
{
    // The window is made once; later calls only show it again.
    if (properties == nullptr)
    {
        // The window takes ownership of the panel; this pointer is kept only to update it.
        panel = new NVTrackProperties(index);
        properties = std::make_unique<NVModelessWindow>("Properties", panel, &fxButton, juce::Colour(0xffb0b0b0), true,
                                                        false, false);
        // 15 pixels shorter than the content asks for, centred on the fx button.
        properties->centreAroundComponent(&fxButton, properties->getWidth(), properties->getHeight() - 15);
    }
    // Every opening copies the current name and refreshes the panel before showing it.
    panel->setInstrumentLabel(instrumentLabel.getText());
    panel->refresh();
    properties->setVisible(true);
    properties->toFront(true);
}

void NVTrackHeader::hideProperties()
{
    if (properties != nullptr)
        properties->setVisible(false);
}

void NVTrackHeader::mouseDown(const juce::MouseEvent&)
{
    hideProperties();
}

void NVTrackHeader::buttonClicked(juce::Button* button)
{
    auto& engine = NVArrangement::engine();
    if (button == &muteButton)
    {
        engine.setMuteTrack(index, !engine.getMuteTrack(index));
        // Every header hides its properties window and shows the engine's new mute state.
        controls.refreshControls();
    }
    else if (button == &fxButton)
    {
        showProperties();
    }
}

void NVTrackHeader::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &volumeSlider)
        NVArrangement::engine().setTrackVolume(index, (float) volumeSlider.getValue());
}

void NVTrackHeader::paint(juce::Graphics& g)
{
    // Audio tracks get the red bar, except track 0, which gets the gold bar like every other
    // track.
    const auto& bar = audioTrack && index > 0 ? redBar : goldBar;
    const auto draw = [&g](const juce::Image& image, int x, int y, int w, int h)
    {
        if (image.isValid())
            g.drawImage(image, x, y, w, h, 0, 0, image.getWidth(), image.getHeight());
    };
    // The bar starts one pixel above the header and is 52 pixels tall, one more than the 51-pixel
    // row.
    draw(bar, 0, -1, 175, 52);
    draw(sliderBack, 5, 27, 122, 18);
    draw(nameBack, 5, 5, 122, 18);
}
