/*
 * Shows one track's effect chain as a one-column table, with image buttons that add, remove,
 * reorder and open the effects. The panel keeps no copy of the chain: every read and change goes
 * to the engine singleton by track index. refresh re-reads the row count and the selection and
 * enables the buttons to match, and it runs after each change and on every selection change. The
 * add menu is built from the known plug-in list, with instruments excluded, sorted and grouped by
 * manufacturer into submenus.
 */
#include "ui/effects/NVTrackProperties.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/effects/NVEffectEditorPanel.h"

namespace
{
    // The instance pointer is dereferenced unchecked, so the engine must exist before any panel
    // method runs.
    NVManager& engine()
    {
        return *NVManager::getInstance();
    }
}

NVTrackProperties::NVTrackProperties(int index)
    : trackIndex(index)
{
    label.setFont(juce::Font(12.0f));
    label.setColour(juce::Label::textColourId, juce::Colour(0xffe1ab82));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setEditable(false);
    addAndMakeVisible(label);

    table.getHeader().addColumn("Effects", 1, 132, 30, -1, juce::TableHeaderComponent::notSortable);
    table.setRowHeight(16);
    table.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff2a2a2a));
    addAndMakeVisible(table);

    // The buttons are owned by `buttons`; the raw pointers kept here stay valid for the panel's
    // lifetime.
    showEngine = addButton("showEngineButton", "showEngine", "Show Sound Engine");
    addEffectButton = addButton("addEffectButton", "addEffect", "Add Effect");
    removeButton = addButton("removeEffectButton", "removeEffect", "Remove Effect");
    upButton = addButton("moveUpButton", "moveUpButton", "Move Up");
    downButton = addButton("moveDownButton", "moveDownButton", "Move Down");
    editorButton = addButton("showEditorButton", "showEditor", "Show Effect Editor");
    auto* track = engine().getTrack(trackIndex);
    // Shown only for an existing track that is not an audio track.
    showEngine->setVisible(track != nullptr && !track->isAudioTrack());
    if (track != nullptr)
        setInstrumentLabel(track->getCaption().toUpperCase());
    // The size is set after every button exists, because resized positions them through these
    // pointers.
    setSize(162, 176);
    refresh();
}

NVTrackProperties::~NVTrackProperties() = default;

juce::ImageButton* NVTrackProperties::addButton(const juce::String& name, const juce::String& image,
                                                const juce::String& tooltip)
{
    auto* button = buttons.add(new juce::ImageButton(name));
    const auto normal = NVImages::get(image);
    // With no "_over" image, the normal image also serves for hover and press.
    const auto over = NVImages::exists(image + "_over") ? NVImages::get(image + "_over") : normal;
    button->setImages(true, true, true, normal, 1.0f, {}, over, 1.0f, {}, over, 1.0f, {});
    button->setTooltip(tooltip);
    button->addListener(this);
    addAndMakeVisible(button);
    return button;
}

juce::Button* NVTrackProperties::findButton(const juce::String& name) const
{
    // A linear search by component name returns the first match, or null when no button has that
    // name.
    for (auto* b : buttons)
        if (b->getName() == name)
            return b;
    return nullptr;
}

void NVTrackProperties::setInstrumentLabel(const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
}

void NVTrackProperties::resized()
{
    // Its window shows 15 pixels less than the panel's height: nothing lies there.
    label.setBounds(8, 6, 126, 16);
    showEngine->setBounds(138, 6, 16, 16);
    table.setBounds(8, 26, 146, 108);
    addEffectButton->setBounds(8, 140, 16, 16);
    removeButton->setBounds(28, 140, 16, 16);
    upButton->setBounds(56, 142, 17, 12);
    downButton->setBounds(78, 142, 17, 12);
    editorButton->setBounds(138, 140, 16, 16);
}

void NVTrackProperties::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff373737));
}

void NVTrackProperties::refresh()
{
    table.updateContent();
    // Example: with 3 rows and row 2 selected, up is on and down is off, since 3 < 3 fails; with
    // no selection (row -1) all four are off.
    const int rows = getNumRows();
    const int row = selectedRow();
    removeButton->setEnabled(row >= 0);
    editorButton->setEnabled(row >= 0);
    // The first effect is not moved up, the last not down.
    upButton->setEnabled(row > 0);
    downButton->setEnabled(row >= 0 && row + 1 < rows);
    table.repaint();
}

int NVTrackProperties::getNumRows()
{
    auto* track = engine().getTrack(trackIndex);
    // A missing track counts as an empty chain.
    return track != nullptr ? track->getNumEffects() : 0;
}

void NVTrackProperties::paintRowBackground(juce::Graphics& g, int, int, int, bool selected)
{
    g.fillAll(selected ? juce::Colour(0xff660000) : juce::Colour(0xff2a2a2a));
}

void NVTrackProperties::paintCell(juce::Graphics& g, int row, int, int width, int height, bool)
{
    auto* effect = engine().getTrackEffect(trackIndex, row);
    g.setColour(juce::Colours::white);
    g.setFont(12.0f);
    // The text is inset 4 pixels on the left and 2 on the right, and ellipsised when too long.
    g.drawText(effect != nullptr ? effect->getName() : juce::String(), 4, 0, width - 6, height,
               juce::Justification::centredLeft, true);
}

void NVTrackProperties::selectedRowsChanged(int)
{
    refresh();
}

int NVTrackProperties::effectUid(int row) const
{
    auto* effect = engine().getTrackEffect(trackIndex, row);
    // Gives 0 when the row has no effect; the value keys the editor windows.
    return effect != nullptr ? effect->getPluginDescription().uniqueId : 0;
}

juce::Array<juce::PluginDescription> NVTrackProperties::getEffectsOffered() const
{
    juce::Array<juce::PluginDescription> effects;
    for (const auto& type : engine().getKnownPluginList().getTypes())
        if (!type.isInstrument)
            effects.add(type);
    // Compares by manufacturer, then by name, both case-insensitive; the stable sort keeps the
    // known list's order for full ties.
    std::stable_sort(effects.begin(), effects.end(),
                     [](const auto& a, const auto& b)
                     {
                         const int maker = a.manufacturerName.compareIgnoreCase(b.manufacturerName);
                         return maker != 0 ? maker < 0 : a.name.compareIgnoreCase(b.name) < 0;
                     });
    return effects;
}

bool NVTrackProperties::addEffect(const juce::PluginDescription& description)
{
    // Playback is stopped before the chain changes; the panel refreshes only if the engine
    // accepted the effect.
    engine().setPlaybackMode(kStopped);
    const bool added = engine().addTrackEffect(trackIndex, description);
    if (added)
        refresh();
    return added;
}

void NVTrackProperties::showAddMenu()
{
    const auto offered = getEffectsOffered();
    juce::PopupMenu menu;
    juce::String maker;
    juce::PopupMenu makerMenu;
    // Item ids are index + 1, so 0 (dismissed) matches nothing. Example: makers A, A, B give ids 1
    // and 2 under A and id 3 under B. The maker test is case-sensitive, so makers that differ only
    // in case get separate submenus.
    for (int i = 0; i < offered.size(); ++i)
    {
        if (offered[i].manufacturerName != maker && makerMenu.getNumItems() > 0)
        {
            menu.addSubMenu(maker.isEmpty() ? juce::String("(unknown)") : maker, makerMenu);
            makerMenu = {};
        }
        maker = offered[i].manufacturerName;
        makerMenu.addItem(i + 1, offered[i].name);
    }
    // The last group is flushed after the loop.
    if (makerMenu.getNumItems() > 0)
        menu.addSubMenu(maker.isEmpty() ? juce::String("(unknown)") : maker, makerMenu);
    if (offered.isEmpty())
        menu.addItem(-1, "No effects found: use Tools | Browse Effects to scan", false);
    // The menu is async, so the panel may be deleted before the callback runs.
    juce::Component::SafePointer<NVTrackProperties> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(addEffectButton),
                       [safe, offered](int result)
                       {
                           // Rejects 0 from a dismissed menu and any id outside the list.
                           if (safe != nullptr && juce::isPositiveAndNotGreaterThan(result, offered.size()))
                               safe->addEffect(offered[result - 1]);
                       });
}

void NVTrackProperties::buttonClicked(juce::Button* button)
{
    // The row is read once, and each branch re-checks it, so a click with an unfitting selection
    // does nothing.
    const int row = selectedRow();
    if (button == addEffectButton)
    {
        showAddMenu();
    }
    else if (button == removeButton && row >= 0)
    {
        // Editor windows are closed first, while the uid can still be read from the effect at this
        // row.
        NVEffectEditorPanel::closeCurrentlyOpenWindowsFor(trackIndex, effectUid(row));
        engine().removeTrackEffect(trackIndex, row);
        // Deselects because the old index would now point at another effect, or past the end.
        table.deselectAllRows();
        refresh();
    }
    else if (button == upButton && row > 0)
    {
        engine().moveTrackEffectUp(trackIndex, row);
        refresh();
    }
    else if (button == downButton && row >= 0 && row + 1 < getNumRows())
    {
        engine().moveTrackEffectDown(trackIndex, row);
        refresh();
    }
    else if (button == editorButton && row >= 0)
    {
        if (auto* window = NVEffectEditorPanel::getWindowFor(engine().getTrackEffect(trackIndex, row), trackIndex,
                                                             effectUid(row), false))
            window->setAlwaysOnTop(true);
    }
    else if (button == showEngine)
    {
        // Opens the track's sound engine editor, keyed by that plug-in's own uniqueId.
        auto* track = engine().getTrack(trackIndex);
        auto* plugin = track != nullptr ? track->getPlugin() : nullptr;
        if (plugin != nullptr)
            if (auto* window = NVEffectEditorPanel::getWindowFor(plugin, trackIndex,
                                                                 plugin->getPluginDescription().uniqueId, false))
                window->setAlwaysOnTop(true);
    }
}
