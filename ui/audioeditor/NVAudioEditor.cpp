/*
 * Runs the audio editor window: it builds the image buttons, labels, viewport and scroll bar, and
 * sends every button, key and scroll event to the editing, zoom and transport methods. Each edit
 * turns the pixel selection into a sample range through getSampleRange, stops the engine's
 * preview, and hands an undoable action on the working buffer to the undo manager. The engine is
 * reached as a singleton and holds the working buffer as its preview buffer from construction to
 * destruction. A 20 ms timer polls the play position to move the cursor and update the position
 * label. Zooming changes the waveform area's width and rescales the pixel selection edges and the
 * cursor with it.
 */
#include "ui/audioeditor/NVAudioEditor.h"

#include "engine/NVManager.h"
#include "ui/NVImages.h"
#include "ui/audioeditor/NVAudioEditActions.h"
#include "ui/audioeditor/NVAudioVolChange.h"
#include "ui/dialogs/NVModalWindow.h"

namespace
{
    NVManager& engine()
    {
        return *NVManager::getInstance();
    }

    // Buttons at fixed places; the zoom buttons follow the editor's size (resized()).
    const NVImages::ButtonSpec buttonSpecs[] = {
        { "zoomOutHButton", "Zoom out", {}, "minus", "minus_over", "minus_over" },
        { "zoomInHButton", "Zoom in", {}, "plus", "plus_over", "plus_over" },
        // Trim keeps the selection, Delete takes it out.
        { "trimButton",
          "Delete unselected area",
          { 384, 23, 24, 24 },
          "trimButton",
          "trimButton_down",
          "trimButton_down" },
        { "deleteButton",
          "Delete selected area",
          { 414, 23, 24, 24 },
          "deleteButton",
          "deleteButton_down",
          "deleteButton_down" },
        { "volChangeButton", "Change volume", { 513, 23, 24, 24 }, "volchange", "volchange_down", "volchange_down" },
        { "fadeInButton", "Fade In", { 452, 23, 24, 24 }, "fadeIn", "fadeIn_down", "fadeIn_down" },
        { "fadeOutButton", "Fade Out", { 482, 23, 24, 24 }, "fadeOut", "fadeOut_down", "fadeOut_down" },
        { "undoButton", "Undo", { 556, 23, 24, 24 }, "undoButton", "undoButton_down", "undoButton_down" },
        { "redoButton", "Redo", { 585, 23, 24, 24 }, "redoButton", "redoButton_down", "redoButton_down" },
        { "viewSelectionButton", "View Selection", { 628, 23, 24, 24 }, "zoomsel", "zoomsel_down", "zoomsel_down" },
        { "viewAllButton", "View All", { 659, 23, 24, 24 }, "viewall", "viewall_down", "viewall_down" },
        { "startButton", "", { 134, 25, 24, 24 }, "bwdoff", "bwdhoover", "bwdactive" },
        { "bwdButton", "", { 161, 25, 24, 24 }, "fbwdoff", "fbwdhoover", "fbwdactive" },
        { "stopButton", "", { 188, 21, 34, 33 }, "stopoff", "stophoover", "stopactive" },
        { "playButton", "", { 227, 16, 44, 44 }, "playLoff", "playLhoover", "playLactive" },
        { "loopButton", "", { 277, 21, 34, 33 }, "repeatoff", "repeathoover", "repeatactive" },
        { "fwdButton", "", { 316, 25, 24, 24 }, "ffwdoff", "ffwdhoover", "ffwdactive" },
        { "endButton", "", { 346, 25, 24, 24 }, "fwdoff", "fwdhoover", "fwdactive" },
    };

    juce::Font liquidCrystalFont(float height)
    {
        // Uses the engine's typeface number 4 when it has one, else asks the system for the font
        // by name.
        if (auto typeface = engine().getTypeface(4))
            return juce::Font(typeface).withHeight(height).boldened();
        return juce::Font("Liquid Crystal", height, juce::Font::bold);
    }

    // Stored bounds are used when they have a width and lie on the main display.
    bool usable(juce::Rectangle<int> bounds)
    {
        if (bounds.getWidth() < 1)
            return false;
        // Only the stored size is used by the caller; the position just has to fit inside the main
        // display's user area.
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr && display->userArea.contains(bounds);
    }
}

NVAudioEditor::NVAudioEditor(int t, int l, int start, int end, juce::AudioBuffer<float> samples)
    : track(t)
    , loop(l)
    , loopStart(start)
    , loopEnd(end)
    , take(std::move(samples))
    , topbarEnd(NVImages::get("topbar_end"))
    , instrumentBox(NVImages::get("instrumentBox"))
{
    setName("audioEditor");
    setWantsKeyboardFocus(true);
    // The zoom buttons get empty bounds here; resized() places them relative to the editor's size.
    for (const auto& spec : buttonSpecs)
        addButton(spec);
    // The right end of the ruler bar is drawn with an image button that lets clicks through, so it
    // can follow the width like the zoom buttons.
    ticksBarRightEdge =
        &addButton({ "ticksBarRightEdge", "", {}, "topbar_right_end", "topbar_right_end", "topbar_right_end" });
    ticksBarRightEdge->setInterceptsMouseClicks(false, false);

    // The area is not owned by the viewport (false): it is a member of the editor.
    viewport.setViewedComponent(&area, false);
    addAndMakeVisible(viewport);
    scrollBar.setName("horizScrollbar");
    scrollBar.setAutoHide(false);
    scrollBar.addListener(this);
    addAndMakeVisible(scrollBar);

    // OK and Cancel are not in `buttons`, so findButton checks them by name separately.
    for (auto* button : { &okButton, &cancelButton })
    {
        button->setName(button == &okButton ? "okButton" : "cancelButton");
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    curPosLabel.setFont(liquidCrystalFont(17.9f));
    curPosLabel.setJustificationType(juce::Justification::centredRight);
    sampleRateLabel.setFont(juce::Font(11.2f, juce::Font::bold | juce::Font::italic));
    sampleRateLabel.setJustificationType(juce::Justification::centredRight);
    sampleRateLabel.setText(juce::String((int) sampleRate()) + " Hz", juce::dontSendNotification);
    for (auto* label : { &curPosLabel, &sampleRateLabel })
    {
        label->setColour(juce::Label::textColourId, juce::Colour(0xff29dd00));
        label->setEditable(false, false, false);
        addAndMakeVisible(*label);
    }

    // The preview plays the take from its start; the song's position comes back on closing.
    engine().setPlaybackMode(kStopped);
    // The song's position is saved here and restored in the destructor.
    songBeats = engine().getCurrentPos();
    const auto stored = engine().getSettings().audioEditorBounds;
    if (usable(stored))
        setSize(stored.getWidth(), stored.getHeight());
    else
        setSize(defaultWidth, defaultHeight);
    // The order matters: viewAll sizes the area to the viewport, and only then are the selection
    // cleared and the position reset against that width.
    viewAll();
    clearSelection();
    setPosition(0);
    // The engine is given the working buffer only after the playback mode is stopped, and keeps it
    // until the destructor takes it back.
    engine().setPreviewBuffer(&take.getSamples());
    startTimer(20);
}

NVAudioEditor::~NVAudioEditor()
{
    stopTimer();
    // Playback stops before the preview buffer is taken away, so the engine is not left holding a
    // buffer that is about to go.
    engine().setPlaybackMode(kStopped);
    engine().setPreviewBuffer(nullptr);
    engine().getSettings().audioEditorBounds = getScreenBounds();
    engine().setCurrentPos(songBeats);
    // The area is declared after the viewport and so is destroyed before it; detaching it here
    // keeps the viewport from touching it afterwards.
    viewport.setViewedComponent(nullptr, false);
}

juce::ImageButton& NVAudioEditor::addButton(const NVImages::ButtonSpec& spec)
{
    // The OwnedArray takes ownership of the released button and deletes it with the editor.
    auto* button = NVImages::makeButton(spec).release();
    buttons.add(button);
    button->addListener(this);
    addAndMakeVisible(button);
    return *button;
}

juce::Button* NVAudioEditor::findButton(const juce::String& name) const
{
    for (auto* button : buttons)
        if (button->getName() == name)
            return button;
    if (name == "okButton")
        return const_cast<juce::TextButton*>(&okButton);
    if (name == "cancelButton")
        return const_cast<juce::TextButton*>(&cancelButton);
    return nullptr;
}

// Layout ------------------------------------------------------------------------------------

void NVAudioEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff404140));
    if (instrumentBox.isValid())
        g.drawImage(instrumentBox, 25, 9, 95, 53, 0, 0, instrumentBox.getWidth(), instrumentBox.getHeight());
    if (topbarEnd.isValid())
        g.drawImage(topbarEnd, 24, 69, 2, 21, 0, 0, topbarEnd.getWidth(), topbarEnd.getHeight());
}

void NVAudioEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    // Both zoom buttons come from buttonSpecs, so these lookups find them.
    findButton("zoomOutHButton")->setBounds(w - 52, h - 76, 16, 16);
    findButton("zoomInHButton")->setBounds(w - 36, h - 76, 16, 16);
    ticksBarRightEdge->setBounds(w - 20, 69, 2, 21);
    okButton.setBounds(16, h - 40, 72, 24);
    cancelButton.setBounds(96, h - 40, 72, 24);
    scrollBar.setBounds(26, h - 76, w - 78, 16);
    curPosLabel.setBounds(26, 13, 88, 24);
    sampleRateLabel.setBounds(24, 35, 88, 24);
    viewport.setBounds(26, 69, w - 46, h - 145);
    // The waveform fills the viewport at least, and exactly its height.
    area.setSize(juce::jmax(area.getWidth(), viewport.getWidth()), juce::jmax(0, viewport.getHeight()));
    viewChanged();
}

bool NVAudioEditor::keyPressed(const juce::KeyPress& key)
{
    if (key != juce::KeyPress::spaceKey)
        return false;
    togglePlayback();
    return true;
}

void NVAudioEditor::viewChanged()
{
    const auto visible = viewport.getViewArea();
    // The scroll range covers the whole area in pixels and the thumb covers the visible part, so
    // thumb start equals the view's x; one step scrolls half a view.
    scrollBar.setRangeLimits(0.0, (double) area.getWidth(), juce::dontSendNotification);
    scrollBar.setCurrentRange((double) visible.getX(), (double) visible.getWidth(), juce::dontSendNotification);
    scrollBar.setSingleStepSize(visible.getWidth() / 2.0);
}

void NVAudioEditor::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    // Only the horizontal position changes; the area is exactly as high as the viewport.
    viewport.setViewPosition(juce::roundToInt(newRangeStart), 0);
}

// Selection and zoom ----------------------------------------------------------------------

std::pair<juce::int64, juce::int64> NVAudioEditor::getSampleRange() const
{
    // Pixels map to samples in proportion to the area width. With 44100 samples and an 882-pixel
    // area, an edge at pixel 441 gives sample 22050. An unset start means 0 and an unset end means
    // the end of the take, so no selection gives the whole take.
    const juce::int64 n = take.getNumSamples(), width = juce::jmax(1, area.getWidth());
    const juce::int64 s = selectionStart < 0 ? 0 : n * selectionStart / width;
    const juce::int64 e = selectionEnd < 0 ? n : n * selectionEnd / width;
    return { s, e };
}

void NVAudioEditor::setSelectionStart(int x)
{
    selectionStart = x < 0 ? -1 : x;
    area.repaint();
}

void NVAudioEditor::setSelectionEnd(int x)
{
    selectionEnd = x < 0 ? -1 : x;
    area.repaint();
}

void NVAudioEditor::clearSelection()
{
    selectionStart = selectionEnd = -1;
    area.repaint();
}

int NVAudioEditor::maxWidth() const
{
    // At most 8 pixels per sample and 2^28 pixels in all: a 1000-sample take allows 8000 pixels.
    const auto widest = juce::jmin((juce::int64) maxAreaWidth, (juce::int64) take.getNumSamples() * maxPixelsPerSample);
    // The limit is never below the viewport width, so even a very short take fills the view.
    return (int) juce::jmax((juce::int64) viewport.getWidth(), widest);
}

void NVAudioEditor::setAreaWidth(juce::int64 width)
{
    const int old = juce::jmax(1, area.getWidth());
    // The width is clamped between the viewport width (at least 1) and maxWidth().
    const int fresh =
        (int) juce::jlimit((juce::int64) juce::jmax(1, viewport.getWidth()), (juce::int64) maxWidth(), width);
    // Set edges keep their place in the take.
    for (auto* edge : { &selectionStart, &selectionEnd })
        if (*edge >= 0)
            *edge = (int) ((juce::int64) *edge * fresh / old);
    playCursor = (int) ((juce::int64) playCursor * fresh / old);
    area.setSize(fresh, juce::jmax(0, viewport.getHeight()));
    viewChanged();
}

void NVAudioEditor::zoom(bool in)
{
    const auto view = viewport.getViewArea();
    const int old = juce::jmax(1, area.getWidth());
    // Doubles or halves the width, and setAreaWidth clamps the result to the zoom limits.
    setAreaWidth(in ? (juce::int64) old * 2 : old / 2);
    // What was in the middle of the view stays there.
    const auto middle = ((juce::int64) view.getX() + view.getWidth() / 2) * area.getWidth() / old;
    viewport.setViewPosition((int) juce::jmax((juce::int64) 0, middle - view.getWidth() / 2), 0);
}

void NVAudioEditor::viewAll()
{
    setAreaWidth(viewport.getWidth());
    viewport.setViewPosition(0, 0);
}

void NVAudioEditor::viewSelection()
{
    // Unset edges count as 0 here, so an incomplete selection (a >= b) does nothing.
    const int a = juce::jmax(0, selectionStart), b = juce::jmax(0, selectionEnd);
    if (a >= b)
        return;
    const int old = juce::jmax(1, area.getWidth());
    // Scales the area so that the selection fills the viewport. Example: a 1000-pixel area, a
    // 500-pixel viewport and a selection from 200 to 300 ask for 5000 pixels; the view then starts
    // at 200 × 5000 / 1000 = 1000.
    setAreaWidth((juce::int64)((double) old * viewport.getWidth() / (b - a)));
    viewport.setViewPosition((int) ((juce::int64) a * area.getWidth() / old), 0);
}

// Edits -------------------------------------------------------------------------------------

void NVAudioEditor::stop()
{
    engine().setPlaybackMode(kStopped);
}

void NVAudioEditor::perform(juce::UndoableAction* action)
{
    // One transaction from the last undo or redo: the undo manager starts a
    // new one only after those.
    undoManager.perform(action);
}

void NVAudioEditor::trim()
{
    stop();
    const auto [s, e] = getSampleRange();
    const juce::int64 n = take.getNumSamples();
    // Nothing happens with an empty selection or one covering the whole take, including no
    // selection at all.
    if (e <= s || (s == 0 && e >= n))
        return;
    clearSelection();
    auto changed = [this] { area.repaint(); };
    perform(new NVAudioDeleteAction(take, 0, s, 0, changed));
    // After the first removal the selection starts at sample 0, so the tail after it begins at e -
    // s in the shortened take.
    perform(new NVAudioDeleteAction(take, e - s, n - s, 0, changed));
}

void NVAudioEditor::deleteSelection()
{
    stop();
    const auto [s, e] = getSampleRange();
    if (s >= e)
        return;
    clearSelection();
    // 0.01 s of fade over the join: 441 samples at 44100 Hz.
    const int declick = (int) std::round(declickSeconds * sampleRate());
    perform(new NVAudioDeleteAction(take, s, e - s, declick, [this] { area.repaint(); }));
}

void NVAudioEditor::fade(bool in)
{
    stop();
    const auto [s, e] = getSampleRange();
    // As in trim, a fade needs a selection that is not the whole take.
    if (e <= s || (s == 0 && e >= take.getNumSamples()))
        return;
    // Fade in goes from gain 0 to 1 and fade out from 1 to 0, on an equal-power curve.
    perform(new NVAudioGainAction(take, s, e - s, in ? 0.0f : 1.0f, in ? 1.0f : 0.0f,
                                  NVAudioGainAction::Curve::equalPower, [this] { area.repaint(); }));
}

void NVAudioEditor::changeGain(float gain)
{
    stop();
    const auto [s, e] = getSampleRange();
    if (s >= e)
        return;
    // The same gain at both ends gives a constant, linear change; with no selection the range is
    // the whole take.
    perform(new NVAudioGainAction(take, s, e - s, gain, gain, NVAudioGainAction::Curve::linear,
                                  [this] { area.repaint(); }));
}

void NVAudioEditor::openVolumeDialog()
{
    NVAudioVolChange dialog(*this);
    NVModalWindow window("Change Volume", &dialog, nullptr, juce::Colour(NVModalWindow::dialogBackground), true, true,
                         true);
    window.setVisible(true);
    // Blocks until the dialog closes; the repaint then shows any change made while it was open.
    window.runModalLoop();
    repaint();
}

void NVAudioEditor::undoRedo(bool undo)
{
    // The preview stops first: the audio thread must not read the buffer as it changes.
    stop();
    if (undo && undoManager.canUndo())
        undoManager.undo();
    else if (!undo && undoManager.canRedo())
        undoManager.redo();
}

// Transport ---------------------------------------------------------------------------------

double NVAudioEditor::sampleRate() const
{
    const double rate = engine().getSampleRate();
    // Falls back to 44100 Hz when the engine reports no rate; the ruler uses the same fallback.
    return rate > 0.0 ? rate : 44100.0;
}

void NVAudioEditor::setPosition(juce::uint64 samples)
{
    engine().setPlayPositionSamples(samples);
}

void NVAudioEditor::updateCursor(bool withLatency)
{
    const juce::int64 n = take.getNumSamples();
    auto position = (juce::int64) engine().getPlayPositionSamples();
    if (withLatency)
        if (auto* device = engine().getDeviceManager().getCurrentAudioDevice())
            position -= device->getOutputLatencyInSamples() + device->getCurrentBufferSizeSamples();
    // Samples map back to pixels in proportion: 50000 of 100000 samples on a 1000-pixel area gives
    // pixel 500. A negative position gives 0, and so does an empty take.
    playCursor = n > 0 ? (int) juce::jmax((juce::int64) 0, (juce::int64) area.getWidth() * position / n) : 0;
}

void NVAudioEditor::seekToPixel(int x)
{
    clearSelection();
    const juce::int64 n = take.getNumSamples();
    // Pixel to sample, the inverse of updateCursor; a negative x seeks to 0.
    setPosition((juce::uint64)(n * juce::jmax(0, x) / juce::jmax(1, area.getWidth())));
    updateCursor(false);
    area.repaint();
}

void NVAudioEditor::togglePlayback()
{
    engine().setPlaybackMode(engine().getPlaybackMode() == kStopped ? kPreviewing : kStopped);
}

juce::String NVAudioEditor::positionText(juce::uint64 samples, double rate)
{
    // Milliseconds from the start, split into minutes, seconds and milliseconds: 66150 samples at
    // 44100 Hz is 1500 ms, shown as "0:01:500".
    const auto t = (juce::int64)((double) samples / (rate > 0.0 ? rate : 44100.0) * 1000.0);
    return juce::String(t / 60000) + ":" + juce::String((t % 60000) / 1000).paddedLeft('0', 2) + ":"
           + juce::String(t % 1000).paddedLeft('0', 3);
}

void NVAudioEditor::timerCallback()
{
    const bool previewing = engine().getPlaybackMode() == kPreviewing;
    findButton("playButton")->setToggleState(previewing, juce::dontSendNotification);
    curPosLabel.setText(positionText(engine().getPlayPositionSamples(), sampleRate()), juce::dontSendNotification);
    if (previewing)
    {
        // The selection is cleared directly, without the setters' repaint, because the area is
        // repainted below anyway.
        selectionStart = selectionEnd = -1;
        updateCursor(true);
        const auto view = viewport.getViewArea();
        // The view recentres on the cursor once the cursor is more than 5 pixels from the middle.
        if (std::abs(playCursor - view.getCentreX()) > 5)
            viewport.setViewPosition(juce::jmax(0, playCursor - view.getWidth() / 2), 0);
        area.repaint();
    }
    else if (wasPreviewing)
    {
        // The preview ended: the cursor goes where the position now is.
        updateCursor(false);
        area.repaint();
    }
    // Remembered so that the end of a preview is handled once, on the first tick after it stops.
    wasPreviewing = previewing;
}

void NVAudioEditor::accept()
{
    stop();
    // The engine gets the current samples for this track and loop; Cancel skips this and the edits
    // are dropped with the editor.
    engine().setLoopBuffer(track, loop, take.getSamples());
    close();
}

void NVAudioEditor::close()
{
    NVModalWindow::endModalStateOf(*this, 0);
}

void NVAudioEditor::buttonClicked(juce::Button* button)
{
    const auto name = button->getName();
    const juce::int64 n = take.getNumSamples();
    const auto position = (juce::int64) engine().getPlayPositionSamples();
    const auto rate = (juce::int64) sampleRate();
    // The end buttons go 100 samples before the end (or to 0 for a shorter take).
    const auto nearEnd = (juce::uint64) juce::jmax((juce::int64) 0, n - 100);

    if (button == &okButton)
        accept();
    else if (button == &cancelButton)
        close();
    else if (name == "zoomOutHButton" || name == "zoomInHButton")
        zoom(name == "zoomInHButton");
    else if (name == "trimButton")
        trim();
    else if (name == "deleteButton")
        deleteSelection();
    else if (name == "fadeInButton" || name == "fadeOutButton")
        fade(name == "fadeInButton");
    else if (name == "volChangeButton")
        openVolumeDialog();
    else if (name == "undoButton" || name == "redoButton")
        undoRedo(name == "undoButton");
    else if (name == "viewSelectionButton")
        viewSelection();
    else if (name == "viewAllButton")
        viewAll();
    else if (name == "playButton")
        togglePlayback();
    else if (name == "stopButton" || name == "startButton" || name == "loopButton")
    {
        // Stop, start and loop all go back to sample 0; loop then starts the preview again from
        // there.
        stop();
        setPosition(0);
        if (name == "loopButton")
            engine().setPlaybackMode(kPreviewing);
        updateCursor(false);
        area.repaint();
    }
    else if (name == "bwdButton" || name == "fwdButton" || name == "endButton")
    {
        if (name == "bwdButton")
            setPosition(position <= rate ? 0 : (juce::uint64)(position - rate));
        else if (name == "fwdButton" && position + rate < n)
            setPosition((juce::uint64)(position + rate));
        else
            setPosition(nearEnd);
        updateCursor(false);
        area.repaint();
    }
}
