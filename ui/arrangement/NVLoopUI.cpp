/*
 * Draws one loop as a block on its track row and turns presses, drags and menu choices into engine
 * calls. A drag only previews a move or resize on screen; the release sends the result to the
 * engine and then asks the loops panel to rebuild every row, which deletes this component. The
 * deletion on release and on the delete menu item means no member may be touched after those
 * refresh calls. On the soundtrack (track 0) the label stays hidden and the block paints the
 * waveform's peaks instead.
 */
#include "ui/arrangement/NVLoopUI.h"

#include "ui/arrangement/NVArrangement.h"
#include "ui/arrangement/NVLoopsPanel.h"
#include "ui/arrangement/NVTrackLoopsPanel.h"
#include "ui/arrangement/NVTrackLoopsRow.h"

using NVArrangement::engine;

namespace
{
    // The quantize grids of the menu: item 600 + grid.
    const int grids[] = { 1, 2, 4, 6, 8, 12, 16, 24, 48 };
}

NVLoopUI::NVLoopUI(NVTrackLoopsRow& owner, int track, int loop, const juce::String& name)
    : row(owner)
    , trackIndex(track)
    , loopIndex(loop)
    , loopName(name)
{
    setName("loopUI");
    auto& nv = engine();
    // The quantized flag is read once here and afterwards kept up to date by the menu actions.
    quantized = nv.isLoopQuantized(track, loop);
    label.setText(name, juce::dontSendNotification);
    label.setFont(juce::Font(15.0f));
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    // The label's text is white, but the editor opened by a rename shows black text.
    label.setColour(juce::TextEditor::textColourId, juce::Colours::black);
    // Presses go to the loop; only the editor of a rename takes them.
    label.setInterceptsMouseClicks(false, true);
    label.addListener(this);
    // Added hidden, so on the soundtrack the label never appears and only the waveform is seen.
    addChildComponent(label);
    label.setVisible(track > 0);
    if (track == 0)
        waveform = nv.getLoopWaveform(track, loop);
}

NVLoopUI::~NVLoopUI()
{
    label.removeListener(this);
}

void NVLoopUI::resized()
{
    // Odd widths are rounded up to even before the label is made 2 pixels narrower: width 51 gives
    // 52 and a label 50 wide, and width 0 gives a label of width 0.
    const int w = getWidth() + (getWidth() & 1);
    label.setBounds(0, 0, juce::jmax(0, w - 2), getHeight());
}

// Menu --------------------------------------------------------------------------------------

juce::PopupMenu NVLoopUI::createMenu() const
{
    juce::PopupMenu menu;
    menu.addItem(editItem, "Edit Loop");
    menu.addItem(renameItem, "Rename Loop");
    menu.addItem(deleteItem, "Delete Loop");
    auto* track = engine().getTrack(trackIndex);
    // The Quantize submenu is added only when the track exists and is not an audio track.
    if (track != nullptr && !track->isAudioTrack())
    {
        juce::PopupMenu quantize;
        quantize.addItem(quantizeOff, "Off");
        for (int grid : grids)
            quantize.addItem(quantizeOff + grid, "1/" + juce::String(grid));
        // The third argument enables the item, so Finalize can be chosen only while the loop is
        // quantized.
        quantize.addItem(finalizeItem, "Finalize", quantized);
        menu.addSubMenu("Quantize", quantize);
    }
    return menu;
}

void NVLoopUI::menuItemChosen(int id)
{
    auto& nv = engine();
    // The fixed ids are tested first; any other id is looked up in the grid table, and ids that
    // match nothing are ignored.
    if (id == editItem)
    {
        nv.editLoop(trackIndex, loopIndex);
    }
    else if (id == renameItem)
    {
        label.showEditor();
    }
    else if (id == deleteItem)
    {
        nv.deleteLoop(trackIndex, loopIndex);
        // Deletes this loop: nothing may follow.
        row.refresh();
    }
    else if (id == quantizeOff)
    {
        nv.unquantizeLoop(trackIndex, loopIndex);
        quantized = false;
        repaint();
        nv.refreshMIDIEvents();
    }
    else if (id == finalizeItem)
    {
        // Finalize applies the quantization to the loop, so afterwards the loop no longer counts
        // as quantized.
        nv.applyQuantization(trackIndex, loopIndex);
        quantized = false;
        repaint();
    }
    else if (std::find(std::begin(grids), std::end(grids), id - quantizeOff) != std::end(grids))
    {
        nv.setQuantizeGrid(id - quantizeOff);
        nv.quantizeLoop(trackIndex, loopIndex);
        quantized = nv.isLoopQuantized(trackIndex, loopIndex);
        repaint();
        nv.refreshMIDIEvents();
    }
}

void NVLoopUI::labelTextChanged(juce::Label*)
{
    loopName = label.getText();
    // Runs when a rename made through the label's editor finishes; the new name is kept here and
    // also passed to the engine.
    engine().renameLoop(trackIndex, loopIndex, loopName);
}

// Mouse ---------------------------------------------------------------------------------------

void NVLoopUI::mouseMove(const juce::MouseEvent& e)
{
    // The resize cursor shows only within the right-most 2 pixels, and never on the soundtrack.
    setMouseCursor(trackIndex > 0 && isOnRightEdge(e.x) ? juce::MouseCursor::LeftRightResizeCursor
                                                        : juce::MouseCursor::NormalCursor);
}

void NVLoopUI::mouseDown(const juce::MouseEvent& e)
{
    // The press point is measured from the loop's left edge in row coordinates, so a move keeps
    // that same point under the mouse.
    grabOffset = e.getEventRelativeTo(&row).x - getX();
    resizing = isOnRightEdge(e.x);
    dragging = false;
    draggedOut = false;
    // Every press selects the loop, with Shift passed to the engine's selection, and the panel is
    // repainted so every loop shows the new selection.
    engine().setSelectedLoop(trackIndex, loopIndex, e.mods.isShiftDown());
    row.getLoopsPanel().repaint();
    if ((e.mods.isPopupMenu() || e.mods.isCtrlDown()) && trackIndex > 0)
    {
        // The menu closes asynchronously and the loop may be gone by then; the safe pointer turns
        // null in that case, and id 0 means the menu was dismissed.
        juce::Component::SafePointer<NVLoopUI> self(this);
        createMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                                   [self](int id)
                                   {
                                       if (self != nullptr && id != 0)
                                           self->menuItemChosen(id);
                                   });
    }
}

void NVLoopUI::mouseDrag(const juce::MouseEvent& e)
{
    // A gesture that has already dragged the file out does nothing more until the next press.
    if (trackIndex == 0 || !e.mods.isLeftButtonDown() || e.mods.isCtrlDown() || draggedOut)
        return;
    auto& nv = engine();
    // Playback is stopped before the loop is moved or resized.
    if (nv.getPlaybackMode() != kStopped)
        nv.setPlaybackMode(kStopped);
    // An external drag starts only when Shift is held before any move or resize has begun.
    if (e.mods.isShiftDown() && !resizing && !dragging)
    {
        // The loop's file to the desktop, copied, never moved.
        draggedOut = true;
        const auto path = nv.getLoopFilePath(trackIndex, loopIndex);
        if (juce::File(path).existsAsFile())
            juce::DragAndDropContainer::performExternalDragDropOfFiles({ path }, false, this);
        return;
    }
    dragging = true;
    // A preview only: the engine hears of it on release.
    const int x = e.getEventRelativeTo(&row).x;
    if (resizing)
        setSize(juce::jmax(NVArrangement::minimumLoopWidth, x - getX()), getHeight());
    else
        setTopLeftPosition(juce::jmax(0, x - grabOffset), getY());
    // Lets the timeline scroll when the drag nears its edges.
    row.getLoopsPanel().getTrackLoopsPanel().autoScroll(e);
}

void NVLoopUI::mouseUp(const juce::MouseEvent& e)
{
    // A press without a drag sends nothing to the engine.
    if (!dragging)
    {
        resizing = false;
        return;
    }
    auto& nv = engine();
    const int x = e.getEventRelativeTo(&row).x;
    if (resizing)
        nv.resizeLoop(trackIndex, loopIndex, juce::jmax(NVArrangement::minimumLoopWidth, x - getX()),
                      !e.mods.isShiftDown());
    else
        nv.moveLoop(trackIndex, loopIndex, juce::jmax(0, x - grabOffset));
    // The flags are cleared before the refresh, because the refresh deletes this component.
    dragging = resizing = false;
    // Deletes this loop: nothing may follow.
    auto& loops = row.getLoopsPanel();
    // The refresh ignores its argument and reads the engine's current song itself.
    loops.refresh(nv.getCurrentSong());
}

void NVLoopUI::mouseDoubleClick(const juce::MouseEvent&)
{
    if (trackIndex > 0)
        engine().editLoop(trackIndex, loopIndex);
}

// Painting ----------------------------------------------------------------------------------------

void NVLoopUI::paint(juce::Graphics& g)
{
    // Soundtrack loops are never drawn as selected.
    const bool selected = trackIndex > 0 && engine().isLoopSelected(trackIndex, loopIndex);
    const auto top = juce::Colour(selected ? 0xff660000 : 0xff333333);
    const auto bottom = selected ? juce::Colour(0xff440000) : juce::Colours::black;
    // The gradient runs from y 10 to y 40; above and below that band the end colours are used.
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 10.0f, bottom, 0.0f, 40.0f, false));
    g.fillRect(getLocalBounds().reduced(1));
    g.setColour(juce::Colours::black);
    // The frame stops one pixel short of the bottom.
    g.drawRect(0, 0, getWidth(), getHeight() - 1, 1);
    if (trackIndex == 0)
        paintWaveform(g);
}

void NVLoopUI::paintWaveform(juce::Graphics& g)
{
    const auto* peaks = waveform.peaks.get();
    const int width = getWidth(), height = getHeight();
    // Nothing is drawn without peaks, samples or channels, or when the block is 4 pixels wide or
    // less.
    if (peaks == nullptr || waveform.length <= 0 || width <= 4 || peaks->getNumChannels() == 0)
        return;
    // One bar per four pixels, from the peaks of the samples under them; the
    // bars left of the play cursor are maroon.
    const auto visible = g.getClipBounds();
    // Only the clipped part is drawn, starting on a multiple of 4: a clip from x 10 starts the
    // bars at 8.
    const int from = juce::jmax(0, visible.getX()) / 4 * 4;
    const int to = juce::jmin(width - 4, visible.getRight());
    // With 44100 samples over 441 pixels this is 100, so the bar at x 8 covers samples 800 to
    // 1200.
    const double samplesPerPixel = (double) waveform.length / width;
    // The play cursor is moved into the loop's own coordinates by subtracting the loop's x.
    const int cursor = engine().getPlayCursorX() - getX();
    // Channel 1 when there are two or more channels, otherwise channel 0, so a mono file averages
    // channel 0 with itself.
    const int right = juce::jmin(1, peaks->getNumChannels() - 1);
    for (int i = from; i < to; i += 4)
    {
        const auto a = (juce::int64)(i * samplesPerPixel), b = (juce::int64)((i + 4) * samplesPerPixel);
        const float magnitude = (peaks->getMagnitude(0, a, b) + peaks->getMagnitude(right, a, b)) / 2.0f;
        // The bar is at least 1 pixel and at most the full height, centred vertically and 2 pixels
        // wide.
        const int h = juce::jlimit(1, height, (int) (height * magnitude));
        g.setColour(i < cursor ? juce::Colours::maroon : juce::Colours::white);
        g.fillRect(i, (height - h) / 2, 2, h);
    }
}
