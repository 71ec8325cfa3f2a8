// The loop editor's children and their places. The rows at the top keep
// their size; extra space goes to the grid.
#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/loopeditor/NVGraphPanel.h"
#include "ui/loopeditor/NVLoopEditor.h"
#include "ui/loopeditor/NVLoopEditorArea.h"
#include "ui/loopeditor/NVLoopEditorControls.h"
#include "ui/loopeditor/NVLoopEditorHeader.h"
#include "ui/loopeditor/NVLoopEditorViewports.h"

namespace
{
    // The grid's top edge; the ruler sits in the rows just above it.
    constexpr int gridTop = 64;
    // Height kept at the bottom for OK and Cancel.
    constexpr int bottomRow = 36;
    // The strip between the grid and the lane that holds the vertical zoom buttons.
    constexpr int zoomStrip = 24;

    // An image button: `off`, `over` when the mouse is over it, `on` while pressed or toggled.
    juce::ImageButton* imageButton(const juce::String& name, const juce::String& off, const juce::String& over,
                                   const juce::String& on, const juce::String& tooltip)
    {
        auto* b = new juce::ImageButton(name);
        // The button keeps its size; its images scale with it and keep their proportions. Each
        // state is drawn fully opaque with no overlay colour.
        b->setImages(false, true, true, NVImages::get(off), 1.0f, {}, NVImages::get(over), 1.0f, {}, NVImages::get(on),
                     1.0f, {});
        b->setTooltip(tooltip);
        // Clicking the button leaves keyboard focus where it was.
        b->setWantsKeyboardFocus(false);
        return b;
    }

    juce::ImageButton* transportButton(const juce::String& name, const juce::String& image)
    {
        // Transport images come in three variants named from one base: off, hoover and active.
        return imageButton(name, image + "off", image + "hoover", image + "active", {});
    }

    juce::ImageButton* toolButton(const juce::String& name, const juce::String& image, const juce::String& tooltip)
    {
        // Tool buttons use the same image at rest and under the mouse, and a "_down" image while
        // pressed.
        return imageButton(name, image, image, image + "_down", tooltip);
    }

    juce::ImageButton* zoomButton(const juce::String& name, const juce::String& image, const juce::String& tooltip)
    {
        return imageButton(name, image, image + "_over", image + "_over", tooltip);
    }
}

// Creates the four panes, each shown through its own viewport, then the controls. The grid panel
// also gets its viewport handed over.
void NVLoopEditor::buildChildren()
{
    area = std::make_unique<NVLoopEditorArea>(*this);
    strokes = std::make_unique<NVLoopEditorStrokes>(*this);
    header = std::make_unique<NVLoopEditorHeader>(*this);
    graph = std::make_unique<NVGraphPanel>(*this);

    viewport = std::make_unique<NVLoopEditorViewport>(*this, "gridViewport");
    // false: the viewport does not own the pane; the editor's unique_ptr does.
    viewport->setViewedComponent(area.get(), false);
    viewport->setScrollBarsShown(true, true);
    strokesViewport = std::make_unique<NVLoopEditorViewport>(*this, "strokesViewport");
    strokesViewport->setViewedComponent(strokes.get(), false);
    // No scroll bars are shown, but vertical scrolling stays allowed.
    strokesViewport->setScrollBarsShown(false, false, true, false);
    headerViewport = std::make_unique<NVLoopEditorHeaderViewport>(*this);
    headerViewport->setViewedComponent(header.get(), false);
    graphViewport = std::make_unique<NVLoopEditorGraphViewport>(*this);
    graphViewport->setViewedComponent(graph.get(), false);
    graph->setViewport(graphViewport.get());
    for (juce::Component* c : { (juce::Component*) viewport.get(), (juce::Component*) strokesViewport.get(),
                                (juce::Component*) headerViewport.get(), (juce::Component*) graphViewport.get() })
        addAndMakeVisible(c);

    // Keeps and shows a control; only buttons get the action, as their onClick. It returns the
    // control for further setup.
    auto add = [this](juce::Component* c, std::function<void()> action = nullptr)
    {
        controls.add(c);
        addAndMakeVisible(c);
        if (auto* b = dynamic_cast<juce::Button*>(c); b != nullptr && action != nullptr)
            b->onClick = std::move(action);
        return c;
    };

    // Transport.
    add(transportButton("startButton", "bwd"), [this] { goToStart(); });
    add(transportButton("stopButton", "stop"), [this] { goToStart(); });
    add(transportButton("playButton", "play"), [this] { togglePlayback(); });
    add(transportButton("loopButton", "repeat"), [this] { loopPlayback(); });
    add(transportButton("backButton", "fbwd"), [this] { moveCursorBy(-200); });
    add(transportButton("forwardButton", "ffwd"), [this] { moveCursorBy(200); });
    add(transportButton("endButton", "fwd"), [this] { goToEnd(); });
    auto* position = static_cast<juce::Label*>(add(new juce::Label("positionDisplay", "1:1:000")));
    position->setFont(juce::Font("Liquid Crystal", 17.0f, juce::Font::plain));
    position->setJustificationType(juce::Justification::centred);
    position->setColour(juce::Label::textColourId, juce::Colour(0xff60ff60));
    position->setColour(juce::Label::backgroundColourId, juce::Colour(0xff101010));
    auto* tempo = static_cast<juce::Label*>(add(new juce::Label("tempoField", "120")));
    tempo->setFont(juce::Font("PF Tempesta Five", 12.0f, juce::Font::plain));
    tempo->setJustificationType(juce::Justification::centred);
    // Editable on single or double click, and losing focus keeps the typed text.
    tempo->setEditable(true, true, false);
    tempo->setColour(juce::Label::textColourId, juce::Colours::white);
    tempo->setColour(juce::Label::backgroundColourId, juce::Colour(0xff101010));
    tempo->setText(juce::String(engine().getTempo()), juce::dontSendNotification);
    // getIntValue turns non-numeric text into 0, which is what setTempo then receives.
    tempo->onTextChange = [this, tempo] { setTempo(tempo->getText().getIntValue()); };

    // Tools. The trim button keeps the selected range, the delete button removes it.
    add(toolButton("selectModeButton", "selectMode", "Select Notes mode"), [this] { setMode(selectMode); });
    add(toolButton("addModeButton", "addMode", "Add Notes mode"), [this] { setMode(addMode); });
    add(toolButton("trimButton", "trimButton", "Delete unselected area"), [this] { trimArea(); });
    add(toolButton("deleteButton", "deleteButton", "Delete selected area"), [this] { deleteArea(); });
    add(toolButton("undoButton", "undoButton", "Undo"), [this] { undo(); });
    add(toolButton("redoButton", "redoButton", "Redo"), [this] { redo(); });
    auto* snap = new NVClickableLabel("snapField", "1/" + juce::String(engine().getQuantizeGrid()));
    snap->setFont(juce::Font("PF Tempesta Five", 12.0f, juce::Font::plain));
    snap->setJustificationType(juce::Justification::centred);
    snap->setColour(juce::Label::textColourId, juce::Colours::white);
    snap->setColour(juce::Label::backgroundColourId, juce::Colour(0xff101010));
    snap->onClick = [this] { showSnapMenu(); };
    add(snap);

    // Zooms.
    add(zoomButton("vZoomOutButton", "dminus", "Zoom out"), [this] { zoomVertically(false); });
    add(zoomButton("vZoomInButton", "dplus", "Zoom in"), [this] { zoomVertically(true); });
    add(zoomButton("hZoomOutButton", "minus", "Zoom out"), [this] { zoomHorizontally(false); });
    add(zoomButton("hZoomInButton", "plus", "Zoom in"), [this] { zoomHorizontally(true); });

    // Lane captions.
    for (auto [name, text, which] : { std::tuple { "pitchBendCaption", "Pitch Bend", (int) pitchBendLane },
                                      std::tuple { "volumeCaption", "Volume", (int) volumeLane } })
    {
        auto* caption = new NVClickableLabel(name, text);
        caption->setFont(juce::Font("PF Tempesta Five", 12.0f, juce::Font::plain));
        caption->setJustificationType(juce::Justification::centredRight);
        // The lane is copied into an init-capture because C++17 lambdas can't capture structured
        // bindings.
        caption->onClick = [this, lane = which] { setLane(lane); };
        add(caption);
    }

    // Names are set so that resized can find these buttons with findChild.
    add(new juce::TextButton("OK"), [this] { ok(); })->setName("okButton");
    add(new juce::TextButton("Cancel"), [this] { cancel(); })->setName("cancelButton");
    // Only labels keep keyboard focus, so the tempo field can still be typed into.
    for (auto* c : controls)
        if (dynamic_cast<juce::Label*>(c) == nullptr)
            c->setWantsKeyboardFocus(false);
}

// Children are placed by name, and a missing child is skipped. Heights are worked from the bottom
// up: h 600 and laneHeight 100 give laneTop 464, gridBottom 440 and gridHeight 376, never less
// than 40.
void NVLoopEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    auto place = [this](const char* name, int x, int y, int width, int height)
    {
        if (auto* c = findChild(name))
            c->setBounds(x, y, width, height);
    };

    // Transport, position and tempo at the top left.
    int x = 8;
    for (auto* name :
         { "startButton", "stopButton", "playButton", "loopButton", "backButton", "forwardButton", "endButton" })
    {
        place(name, x, 8, 24, 24);
        // A 25-pixel pitch gives one pixel of gap between 24-pixel buttons.
        x += 25;
    }
    place("positionDisplay", x + 4, 6, 72, 28);
    place("tempoField", x + 112, 10, 34, 20);

    // Modes, trim and delete, undo and redo, the snap field at the top right.
    const int r = w - 334;
    place("selectModeButton", r, 8, 24, 24);
    place("addModeButton", r + 26, 8, 24, 24);
    place("trimButton", r + 58, 8, 24, 24);
    place("deleteButton", r + 84, 8, 24, 24);
    place("undoButton", r + 116, 8, 24, 24);
    place("redoButton", r + 142, 8, 24, 24);
    place("snapField", r + 216, 10, 36, 20);

    // Ruler, column and grid; the lane under them; OK and Cancel at the bottom.
    const int laneTop = h - bottomRow - laneHeight;
    const int gridBottom = laneTop - zoomStrip;
    const int gridHeight = juce::jmax(40, gridBottom - gridTop);
    viewport->setBounds(columnWidth, gridTop, w - columnWidth - 8, gridHeight);
    const int scrollBar = viewport->getScrollBarThickness();
    // The column is shorter by the scroll bar's thickness, matching the grid's area above its
    // horizontal bar.
    strokesViewport->setBounds(0, gridTop, columnWidth, gridHeight - scrollBar);
    // The ruler is narrower by the vertical scroll bar, matching the grid's visible width.
    headerViewport->setBounds(columnWidth, gridTop - NVLoopEditorHeader::height, viewport->getWidth() - scrollBar,
                              NVLoopEditorHeader::height);
    // The horizontal zoom buttons sit in the horizontal scroll bar's row, at the left.
    place("hZoomOutButton", 56, gridTop + gridHeight - scrollBar, 16, 16);
    place("hZoomInButton", 76, gridTop + gridHeight - scrollBar, 16, 16);
    place("vZoomOutButton", w - 8 - 40, gridBottom + 3, 18, 18);
    place("vZoomInButton", w - 8 - 20, gridBottom + 3, 18, 18);
    graphViewport->setBounds(columnWidth, laneTop, w - columnWidth - 8, laneHeight);
    place("pitchBendCaption", 4, laneTop + 24, columnWidth - 10, 20);
    place("volumeCaption", 4, laneTop + 52, columnWidth - 10, 20);
    place("okButton", 8, h - 30, 80, 24);
    place("cancelButton", 96, h - 30, 80, 24);
    // The lane panel is refreshed only once it already has a height.
    if (graph != nullptr && graph->getHeight() > 0)
        graph->refresh(false);
    // The grid's scroll handling runs again with the new bounds.
    viewScrolled(*viewport);
}

// The captions are placed relative to controls found by name, so they follow the layout.
void NVLoopEditor::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff202020));
    g.setFont(juce::Font("PF Tempesta Five", 11.0f, juce::Font::plain));
    if (auto* tempo = findChild("tempoField"))
        g.drawText("BPM:", tempo->getX() - 34, tempo->getY(), 32, tempo->getHeight(),
                   juce::Justification::centredRight);
    if (auto* snap = findChild("snapField"))
    {
        g.drawText("Snap at:", snap->getX() - 48, snap->getY(), 46, snap->getHeight(),
                   juce::Justification::centredRight);
        g.setFont(juce::Font(9.5f));
        g.drawText("Ctrl+Drag", snap->getRight() + 4, 7, 74, 12, juce::Justification::left);
        g.drawText("ignores snapping", snap->getRight() + 4, 19, 74, 12, juce::Justification::left);
    }
    // The frame above the row-name column.
    const juce::Rectangle<int> frame(0, gridTop - NVLoopEditorHeader::height, columnWidth, NVLoopEditorHeader::height);
    g.setColour(juce::Colour(0xff1a1a1a));
    g.fillRect(frame);
    g.setColour(juce::Colour(0xff606060));
    g.drawRect(frame);
}
