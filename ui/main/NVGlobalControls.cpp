/*
 * Builds the transport strip: a position readout in a display font, a vertical master-volume
 * slider and the master meter, laid out at fixed pixel positions in a 160 x 70 component. A 20 ms
 * timer polls the engine singleton and does work only when the play position in samples has moved.
 * When it has, it asks the owning main panel to refresh its meters, updates this meter, stops
 * playback once the play cursor passes its maximum while no audio track records, and rewrites the
 * position label. lastPosition is the state shared by the timer and refresh that lets both skip
 * redundant work, and the slider writes straight to the engine's volume.
 */
#include "ui/main/NVGlobalControls.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/main/NVMainPanel.h"

namespace
{
    // Falls back to asking the system for the font by name, at the same 27.3 height and italic
    // style, when the engine returns no typeface at that index.
    juce::Font liquidCrystalFont()
    {
        // The fifth embedded typeface is the display font "Liquid Crystal".
        if (auto typeface = NVManager::getInstance()->getTypeface(4))
            return juce::Font(typeface).withHeight(27.3f).italicised();
        return juce::Font("Liquid Crystal", 27.3f, juce::Font::italic);
    }

    // The labels are display-only: not editable and transparent to mouse clicks, with both the
    // label and editor backgrounds cleared so no box is drawn behind the digits.
    void setUpLabel(juce::Label& label, juce::Justification justification)
    {
        label.setFont(liquidCrystalFont());
        label.setJustificationType(justification);
        label.setColour(juce::Label::textColourId, juce::Colour(0xff29dd00));
        label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        label.setEditable(false, false, false);
        label.setInterceptsMouseClicks(false, false);
    }
}

NVGlobalControls::NVGlobalControls(NVMainPanel& owner)
    : mainPanel(owner)
    , background(NVImages::get("globalWindow"))
    , lane(NVImages::get("sliderVerticalLane"))
{
    setName("globalControls");
    addAndMakeVisible(meter);
    // The meter sits at x 121, just right of the 122-pixel-wide background image drawn in paint,
    // and the slider starts at x 125 over the lane drawn at x 140.
    meter.setBounds(121, 0, 11, 70);

    volumeSlider.setSliderStyle(juce::Slider::LinearVertical);
    volumeSlider.setRange(0.0, 1.0, 0.01);
    volumeSlider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    volumeSlider.setColour(juce::Slider::trackColourId, juce::Colours::transparentBlack);
    // The travel of 52 pixels inside the 70-pixel height means value 1.0 draws the thumb at y 0
    // and value 0.0 at y 52.
    volumeSlider.InitializeSlider(NVImages::get("sliderVertical"), 52, false);
    // The value is set without notification and before the listener is added, so building the
    // panel never writes a volume back to the engine.
    if (auto* song = NVManager::getInstance()->getCurrentSong())
        volumeSlider.setValue(song->getVolume(), juce::dontSendNotification);
    volumeSlider.addListener(this);
    addAndMakeVisible(volumeSlider);
    volumeSlider.setBounds(125, 0, 32, 70);

    setUpLabel(positionLabel, juce::Justification::centredRight);
    addAndMakeVisible(positionLabel);
    positionLabel.setBounds(6, 17, 112, 32);
    // The separator label draws its colons over the digits so they fall between the minutes,
    // seconds and milliseconds groups of the position text.
    setUpLabel(separatorLabel, juce::Justification::centredLeft);
    addAndMakeVisible(separatorLabel);
    separatorLabel.setBounds(22, 19, 82, 20);

    setSize(160, 70);
    startTimer(20);
}

NVGlobalControls::~NVGlobalControls()
{
    stopTimer();
    volumeSlider.removeListener(this);
}

// Example: 2,646,000 samples at 44100 Hz is 60.0 s, so whole is 60 and the text is "1 00 000".
// Milliseconds are truncated, not rounded, and a sample rate of zero or less falls back to 44100
// so the division stays defined.
juce::String NVGlobalControls::positionText(juce::uint64 samples, double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double seconds = (double) samples / rate;
    const auto whole = (juce::int64) seconds;
    const auto millis = (int) ((seconds - (double) whole) * 1000.0);
    return juce::String(whole / 60) + " " + juce::String(whole % 60).paddedLeft('0', 2) + " "
           + juce::String(millis).paddedLeft('0', 3);
}

// The song argument is ignored; only a change of the engine's position against lastPosition causes
// a redraw.
void NVGlobalControls::refresh(NVSong*)
{
    if (NVManager::getInstance()->getPlayPositionSamples() != lastPosition)
        showPosition();
}

void NVGlobalControls::refreshMeter()
{
    auto* engine = NVManager::getInstance();
    // setAmplitude clamps whatever level arrives to 0..70, and any mode other than stopped shows
    // the level.
    meter.setAmplitude(engine->getPlaybackMode() != kStopped ? engine->getMasterLevel() : 0);
}

void NVGlobalControls::timerCallback()
{
    auto* engine = NVManager::getInstance();
    const auto mode = engine->getPlaybackMode();
    // Any mode other than stopped or playing leaves the display and meters untouched.
    if (mode != kStopped && mode != kPlaying)
        return;
    if (engine->getPlayPositionSamples() == lastPosition)
        return;
    mainPanel.refreshMeters();
    refreshMeter();
    // The automatic stop at the end of the song is skipped while a track records, so a recording
    // can run past the cursor maximum.
    if (engine->getPlayCursorX() > engine->getPlayCursorMax() && engine->getRecordingAudioTrack() < 0)
        mainPanel.togglePlayback(false);
    showPosition();
}

// The position is stored before formatting so later comparisons in refresh and the timer are made
// against exactly what is shown.
void NVGlobalControls::showPosition()
{
    auto* engine = NVManager::getInstance();
    lastPosition = engine->getPlayPositionSamples();
    positionLabel.setText(positionText(lastPosition, engine->getSampleRate()), juce::dontSendNotification);
}

void NVGlobalControls::sliderValueChanged(juce::Slider* slider)
{
    if (slider == &volumeSlider)
        NVManager::getInstance()->setVolume((float) volumeSlider.getValue());
}

void NVGlobalControls::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage(background, 0, 0, 122, 70, 0, 0, background.getWidth(), background.getHeight());
    if (lane.isValid())
        g.drawImage(lane, 140, 0, 2, 70, 0, 0, lane.getWidth(), lane.getHeight());
}
