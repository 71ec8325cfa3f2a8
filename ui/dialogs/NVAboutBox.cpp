/*
 * Paints the about box: the application icon in a 128-pixel square, with the program name and its
 * version centred in white below it.
 */
#include "ui/dialogs/NVAboutBox.h"

#include "engine/NVVersion.h"
#include "ui/NVImages.h"

NVAboutBox::NVAboutBox()
    : icon(NVImages::get("appicon"))
{
    setSize(250, 220);
}

void NVAboutBox::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404140));
    // The whole source image is scaled into the square, whatever its size.
    g.drawImage(icon, 65, 8, 128, 128, 0, 0, icon.getWidth(), icon.getHeight());
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(20.5f, juce::Font::bold));
    g.drawText("Nadavo Recorder", 8, 142, 232, 30, juce::Justification::centred);
    g.setFont(juce::Font(17.2f, juce::Font::bold));
    g.drawText(juce::String("v. ") + NADAVO_VERSION, 8, 162, 232, 30, juce::Justification::centred);
}
