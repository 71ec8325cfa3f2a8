/*
 * Builds the External Tools tab: a grouped caption, an editable field holding the encoder path
 * from the settings, and a "..." button that opens a file chooser into that field. The field is
 * only read back through getLamePath; storing it is left to the tab's owner, so editing here
 * changes nothing in the settings by itself.
 */
#include "ui/dialogs/NVOptionsGlobalSettings.h"

#include "engine/NVManager.h"
#include "ui/dialogs/NVDialogParts.h"

NVOptionsGlobalSettings::NVOptionsGlobalSettings()
{
    extToolsGroup.setBounds(8, 16, 424, 104);
    addAndMakeVisible(extToolsGroup);

    caption = NVDialogParts::caption("LAME MP3 ENCODER", NVDialogParts::captionFont());
    caption->setBounds(24, 50, 152, 24);
    addAndMakeVisible(*caption);

    // The field starts from the stored path; colours are set for both the resting and the editing
    // state so the text stays white on near-black while typed.
    lameEncoder = NVDialogParts::field("lameEncoder", NVManager::getInstance()->getSettings().lamePath,
                                       NVDialogParts::fieldFont());
    lameEncoder->setColour(juce::Label::textColourId, juce::Colours::white);
    lameEncoder->setColour(juce::Label::backgroundColourId, juce::Colour(0xff101010));
    lameEncoder->setColour(juce::Label::textWhenEditingColourId, juce::Colours::white);
    lameEncoder->setColour(juce::Label::backgroundWhenEditingColourId, juce::Colour(0xff101010));
    lameEncoder->setBounds(176, 51, 192, 24);
    addAndMakeVisible(*lameEncoder);

    browseLAME.setName("browseLAME");
    browseLAME.setBounds(374, 50, 48, 24);
    browseLAME.addListener(this);
    addAndMakeVisible(browseLAME);
    setSize(500, 400);
}

NVOptionsGlobalSettings::~NVOptionsGlobalSettings() = default;

void NVOptionsGlobalSettings::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404140));
}

juce::String NVOptionsGlobalSettings::getLamePath() const
{
    return NVDialogParts::currentText(*lameEncoder);
}

void NVOptionsGlobalSettings::buttonClicked(juce::Button* button)
{
    if (button != &browseLAME)
        return;
    // The chooser opens where the encoder is now, or where programs live.
    const juce::File current(juce::File::isAbsolutePath(getLamePath().trim()) ? getLamePath().trim() : "/usr/bin/x");
    auto folder = current.getParentDirectory();
    // If the current path's folder does not exist, the chooser still opens at /usr/bin.
    if (!folder.isDirectory())
        folder = juce::File("/usr/bin");
    const auto chosen = NVManager::getInstance()->getDialogHost().chooseFile(
        false, "Choose the path to the LAME MP3 encoder...", folder, "*");
    // An empty file result leaves the field untouched; a chosen file is sent out with a
    // notification, as if typed.
    if (chosen != juce::File())
        lameEncoder->setText(chosen.getFullPathName(), juce::sendNotification);
}
