#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// A track's properties: its name, its effect chain in a table, and buttons to
// add, remove, reorder and show the effects, and to show the sound engine of
// an instrument track. Every change goes through the engine.
class NVTrackProperties : public juce::Component, public juce::TableListBoxModel, public juce::Button::Listener
{
public:
    explicit NVTrackProperties(int trackIndex);
    ~NVTrackProperties() override;

    void setInstrumentLabel(const juce::String& text);
    juce::String getInstrumentLabel() const { return label.getText(); }
    int getTrackIndex() const { return trackIndex; }
    // Rebuilds the table from the engine's chain and sets what the buttons offer.
    void refresh();

    // What "Add Effect" offers: the known effects, by manufacturer.
    juce::Array<juce::PluginDescription> getEffectsOffered() const;
    // The work of "Add Effect" once an effect is chosen.
    bool addEffect(const juce::PluginDescription& description);
    juce::TableListBox& getTable() { return table; }
    juce::Button* findButton(const juce::String& name) const;

    void resized() override;
    void paint(juce::Graphics& g) override;
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void buttonClicked(juce::Button* button) override;

private:
    juce::ImageButton* addButton(const juce::String& name, const juce::String& image, const juce::String& tooltip);
    void showAddMenu();
    int selectedRow() const { return table.getSelectedRow(); }
    int effectUid(int row) const;

    int trackIndex;
    juce::Label label { "instrumentLabel" };
    juce::TableListBox table { "effectsTable", this };
    juce::OwnedArray<juce::ImageButton> buttons;
    juce::ImageButton* showEngine = nullptr;
    juce::ImageButton* addEffectButton = nullptr;
    juce::ImageButton* removeButton = nullptr;
    juce::ImageButton* upButton = nullptr;
    juce::ImageButton* downButton = nullptr;
    juce::ImageButton* editorButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTrackProperties)
};
