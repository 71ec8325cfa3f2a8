// Buttons, window title bars, scroll bars, sliders, progress bars and group
// boxes of NVLookAndFeel.
#include "ui/NVLookAndFeel.h"

namespace
{
    // File-local colours, unseen by NVLookAndFeel.cpp; this maroon is not the colour scheme's
    // maroon of the same name, and it tints the main title bar, pressed buttons and the
    // gold-rimmed scroll bar and slider thumbs below.
    const juce::Colour maroon(0xff710013);
    const juce::Colour gold(0xffd9b35a);
    const juce::Colour darkGold(0xff5a4a2a);

    // A window button: a shape in a unit square drawn in one colour, another
    // while the mouse is over it or presses it.
    class NVWindowButton : public juce::Button
    {
    public:
        // The shape is given in a 0..1 square and is scaled to the button's size on each paint, so
        // one path serves every button size.
        NVWindowButton(const juce::String& name, juce::Path unitShape, juce::Colour normal, juce::Colour active)
            : Button(name)
            , shape(std::move(unitShape))
            , normalColour(normal)
            , activeColour(active)
        {
        }

        // Draws in the largest centred square and keeps a fifth of its side clear on each edge;
        // for a 20x16 button the square is 16 with x 2, y 0, inset 3.2, so the unit shape is
        // scaled to 9.6 and moved to (5.2, 3.2).
        void paintButton(juce::Graphics& g, bool highlighted, bool down) override
        {
            const float size = (float) juce::jmin(getWidth(), getHeight());
            const auto x = ((float) getWidth() - size) * 0.5f;
            const auto y = ((float) getHeight() - size) * 0.5f;
            const auto inset = size * 0.2f;
            auto colour = highlighted || down ? activeColour : normalColour;
            // A disabled button keeps its hover or pressed colour but at 40% of its alpha.
            if (!isEnabled())
                colour = colour.withMultipliedAlpha(0.4f);
            g.setColour(colour);
            g.fillPath(shape, juce::AffineTransform::scale(size - 2.0f * inset).translated(x + inset, y + inset));
        }

    private:
        juce::Path shape;
        juce::Colour normalColour, activeColour;
    };
}

// Text buttons -------------------------------------------------------------------------

juce::Font NVLookAndFeel::getTextButtonFont(juce::TextButton&, int)
{
    // Fixed 11-point bold whatever the button height; "Arial" goes through getTypefaceForFont,
    // which swaps in the platform's sans-serif default when Arial is not installed.
    return juce::Font("Arial", 11.0f, juce::Font::bold);
}

// The passed background colour is ignored: every button gets the same grey gradient, with tints
// for state painted over it in order.
void NVLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                         bool isMouseOverButton, bool isButtonDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    juce::Path outline;
    // Inset by half a pixel at the sides and one at top and bottom so the 1-pixel stroke stays
    // inside the button.
    outline.addRoundedRectangle(0.5f, 1.0f, w - 1.0f, h - 2.0f, 3.5f);

    // The gradient starts above the button, so its top edge is already grey rather than white, and
    // it reaches black two thirds down.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0.0f, -h / 2.0f, juce::Colours::black, 0.0f,
                                           2.0f * h / 3.0f, false));
    g.fillPath(outline);
    // A toggled-on button looks pressed; hover is shown only when neither applies.
    if (isButtonDown || button.getToggleState())
    {
        g.setColour(maroon.withAlpha(0.55f));
        g.fillPath(outline);
    }
    else if (isMouseOverButton)
    {
        g.setColour(juce::Colours::white.withAlpha(0.12f));
        g.fillPath(outline);
    }
    // Darkening for disabled goes over whichever state tint was drawn.
    if (!button.isEnabled())
    {
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.fillPath(outline);
    }
    g.setColour(juce::Colours::black);
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

// Windows ------------------------------------------------------------------------------

void NVLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                               int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                               bool drawTitleTextOnLeft)
{
    // A bar with no width or no height draws nothing.
    if (w * h == 0)
        return;
    const bool isActive = window.isActiveWindow();
    const auto fh = (float) h;
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0.0f, -fh / 2.0f,
                                           isDialogLook() ? juce::Colours::black : maroon, 0.0f, 2.0f * fh / 3.0f,
                                           false));
    g.fillAll();

    // The title font is 70% of the bar height in dialogs and 80% in the main look.
    const juce::Font font(fh * (isDialogLook() ? 0.7f : 0.8f), juce::Font::bold);
    g.setFont(font);
    int textW = font.getStringWidth(window.getName());
    int iconW = 0;
    int iconH = 0;
    if (icon != nullptr && icon->isValid())
    {
        iconH = (int) font.getHeight();
        // The icon is scaled to the font height keeping its aspect, plus 4 pixels before the text;
        // a 32x32 icon with a 16-pixel font takes 32*16/32+4 = 20.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }
    // Icon and text together are capped to the title space, centred on the whole bar but no
    // further left than the space, then pulled left if they pass its right end; with w 400, space
    // 30..330 and width 100 this gives x 150.
    textW = juce::jmin(titleSpaceW, textW + iconW);
    int textX = drawTitleTextOnLeft ? titleSpaceX : juce::jmax(titleSpaceX, (w - textW) / 2);
    if (textX + textW > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textW;
    if (iconW > 0)
    {
        // The icon of an inactive window is drawn at 60% opacity.
        g.setOpacity(isActive ? 1.0f : 0.6f);
        g.drawImageWithin(*icon, textX, (h - iconH) / 2, iconW, iconH, juce::RectanglePlacement::centred, false);
        // The text then starts after the icon and loses its width.
        textX += iconW;
        textW -= iconW;
    }
    g.setColour(juce::Colours::white);
    // A title wider than its space is narrowed a little before it is cut.
    g.drawFittedText(window.getName(), textX, 0, textW, h, juce::Justification::centredLeft, 1, 0.75f);
}

juce::Button* NVLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // Dialogs use translucent whites; the main look turns its white buttons red under the mouse.
    const juce::Colour normal = isDialogLook() ? juce::Colour(0xa7ffffff) : juce::Colours::white;
    const juce::Colour active = isDialogLook() ? juce::Colour(0xf7ffffff) : juce::Colour(0xf7ff0000);
    juce::Path shape;
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        // Two thick diagonals of the unit square form a cross.
        shape.addLineSegment({ 0.0f, 0.0f, 1.0f, 1.0f }, 0.35f);
        shape.addLineSegment({ 1.0f, 0.0f, 0.0f, 1.0f }, 0.35f);
        return new NVWindowButton("close", shape, normal, active);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.25f);
        return new NVWindowButton("minimise", shape, normal, active);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        // A vertical and a horizontal bar through the centre form a plus.
        shape.addLineSegment({ 0.5f, 0.0f, 0.5f, 1.0f }, 0.25f);
        shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, 0.25f);
        return new NVWindowButton("maximise", shape, normal, active);
    }
    // Any other button type gets no button.
    return nullptr;
}

void NVLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                  int titleBarH, juce::Button* minimiseButton,
                                                  juce::Button* maximiseButton, juce::Button* closeButton,
                                                  bool positionTitleBarButtonsOnLeft)
{
    // Three quarters of the bar high, square, an eighth of the bar below its
    // top; from the outer edge inwards: close, maximise, minimise.
    const int size = titleBarH * 3 / 4;
    const int y = titleBarY + titleBarH / 8;
    // Buttons sit 2 pixels apart; with a 24-pixel bar each is 18 square, 3 below the top, and on
    // the right the close button starts 22 in from the end, the next 20 further in.
    const int step = size + 2;
    int x = positionTitleBarButtonsOnLeft ? titleBarX + 4 : titleBarX + titleBarW - 4 - size;
    for (auto* button : { closeButton, maximiseButton, minimiseButton })
    {
        // A missing button leaves no gap: the next one takes its place.
        if (button == nullptr)
            continue;
        button->setBounds(x, y, size, size);
        x += positionTitleBarButtonsOnLeft ? step : -step;
    }
}

void NVLookAndFeel::fillResizableWindowBackground(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                                  juce::ResizableWindow& window)
{
    // The main look fills windows black; dialogs keep the framework's background.
    if (isDialogLook())
        LookAndFeel_V3::fillResizableWindowBackground(g, w, h, border, window);
    else
        g.fillAll(juce::Colours::black);
}

// Scroll bars and sliders --------------------------------------------------------------

void NVLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                  bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                                  bool isMouseDown)
{
    g.fillAll(bar.findColour(juce::ScrollBar::backgroundColourId));
    const juce::Rectangle<float> lane((float) x, (float) y, (float) width, (float) height);
    // Half the lane's short side less one, so the track ends are round; a 12-pixel-wide bar gives
    // radius 5.
    const auto radius = (float) juce::jmin(width, height) * 0.5f - 1.0f;
    g.setColour(bar.findColour(juce::ScrollBar::trackColourId));
    g.fillRoundedRectangle(lane.reduced(1.0f), radius);
    // With no thumb to draw, only the track shows.
    if (thumbSize <= 0)
        return;

    auto thumb = isScrollbarVertical
                     ? juce::Rectangle<float>((float) x, (float) thumbStartPosition, (float) width, (float) thumbSize)
                     : juce::Rectangle<float>((float) thumbStartPosition, (float) y, (float) thumbSize, (float) height);
    // The thumb sits 2 pixels inside the lane and its radius is one less to follow the track's
    // curve.
    thumb = thumb.reduced(2.0f);
    g.setColour(bar.findColour(juce::ScrollBar::thumbColourId));
    g.fillRoundedRectangle(thumb, radius - 1.0f);
    // The rim is bright gold while pressed, lighter dark gold under the mouse, dark gold
    // otherwise.
    g.setColour(isMouseDown ? gold : isMouseOver ? darkGold.brighter(0.4f) : darkGold);
    g.drawRoundedRectangle(thumb, radius - 1.0f, 1.0f);
}

void NVLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                     juce::Slider& slider)
{
    // Bar, two-value and three-value sliders keep the framework's drawing; only single-thumb
    // linear sliders are drawn here.
    if (slider.isBar() || slider.isTwoValue() || slider.isThreeValue())
    {
        LookAndFeel_V3::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    // A dark groove and a gold-rimmed cap, flat: no shadow or glow on the thumb.
    const bool vertical = slider.isVertical();
    const juce::Rectangle<float> area((float) x, (float) y, (float) width, (float) height);
    // A 3-pixel groove through the centre of the area along the slider's direction.
    const auto groove = vertical ? juce::Rectangle<float>(3.0f, area.getHeight()).withCentre(area.getCentre())
                                 : juce::Rectangle<float>(area.getWidth(), 3.0f).withCentre(area.getCentre());
    g.setColour(juce::Colour(0xff0b0b0b));
    g.fillRoundedRectangle(groove, 1.5f);
    g.setColour(darkGold);
    g.drawRoundedRectangle(groove, 1.5f, 0.6f);

    const float thumbLong = 10.0f;
    // The thumb is 10 pixels along the track and up to 16 across, but 2 short of the area; a
    // horizontal slider 12 high gets a 10x10 thumb centred on sliderPos.
    const float thumbShort = juce::jmin(16.0f, (vertical ? area.getWidth() : area.getHeight()) - 2.0f);
    const auto centre =
        vertical ? juce::Point<float>(area.getCentreX(), sliderPos) : juce::Point<float>(sliderPos, area.getCentreY());
    const auto thumb = vertical ? juce::Rectangle<float>(thumbShort, thumbLong).withCentre(centre)
                                : juce::Rectangle<float>(thumbLong, thumbShort).withCentre(centre);
    // The gradient always runs top to bottom, whatever the slider's direction.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff6a6a6a), 0.0f, thumb.getY(), juce::Colour(0xff0a0a0a), 0.0f,
                                           thumb.getBottom(), false));
    g.fillRoundedRectangle(thumb, 2.0f);
    g.setColour(slider.isEnabled() ? gold : darkGold);
    g.drawRoundedRectangle(thumb, 2.0f, 1.0f);
}

// Progress bars and group boxes --------------------------------------------------------

void NVLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                                    const juce::String& textToShow)
{
    // Progress outside 0..1 is left to the framework's drawing.
    if (progress < 0.0 || progress > 1.0)
    {
        LookAndFeel_V3::drawProgressBar(g, bar, width, height, progress, textToShow);
        return;
    }
    // Half-pixel inset so the 1-pixel outline lands on whole pixels.
    const juce::Rectangle<float> area(0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour(bar.findColour(juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle(area, 3.0f);

    // The filled part is the progress share of the inner width: a bar 201 wide at 0.25 fills 50
    // pixels.
    const auto fill = area.withWidth(area.getWidth() * (float) progress);
    const auto foreground = bar.findColour(juce::ProgressBar::foregroundColourId);
    g.setGradientFill(juce::ColourGradient(foreground.brighter(0.5f), 0.0f, 0.0f, foreground.darker(0.3f), 0.0f,
                                           (float) height, false));
    g.fillRoundedRectangle(fill, 3.0f);
    g.setColour(juce::Colours::black);
    g.drawRoundedRectangle(area, 3.0f, 1.0f);

    if (textToShow.isNotEmpty())
    {
        g.setColour(juce::Colour(0xff101010));
        // Text is 60% of the bar height, centred over both parts.
        g.setFont((float) height * 0.6f);
        g.drawText(textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void NVLookAndFeel::drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                              const juce::Justification& position, juce::GroupComponent& group)
{
    // A rounded outline broken at the top for the title, written in the "PF" typeface.
    const juce::Font font("PF Tempesta Five", 12.0f, juce::Font::plain);
    const float indent = 3.0f;
    const float gap = 4.0f;
    // The outline's top runs through the middle of the title line.
    const float top = font.getHeight() * 0.5f;
    const juce::Rectangle<float> box(indent, top, juce::jmax(0.0f, (float) width - 2.0f * indent),
                                     juce::jmax(0.0f, (float) height - top - indent));
    // Corners are at most 5 and never more than half the box, so small boxes stay valid.
    const float corner = juce::jmin(5.0f, box.getWidth() * 0.5f, box.getHeight() * 0.5f);
    // Title width is its text plus a gap on each side, limited to what fits between the corners; a
    // 200-wide group gives a 194 box, room for 176, and text 50 wide takes 58.
    const float textW = text.isEmpty() ? 0.0f
                                       : juce::jlimit(0.0f, juce::jmax(0.0f, box.getWidth() - 2.0f * (corner + gap)),
                                                      (float) font.getStringWidth(text) + 2.0f * gap);
    float textX = box.getX() + corner + gap;
    if (position.testFlags(juce::Justification::horizontallyCentred))
        textX = box.getCentreX() - textW * 0.5f;
    else if (position.testFlags(juce::Justification::right))
        textX = box.getRight() - corner - gap - textW;

    const float alpha = group.isEnabled() ? 1.0f : 0.5f;
    g.saveState();
    // Cutting the title's rectangle out of the clip breaks the outline there; restoreState below
    // lets the title itself be drawn.
    g.excludeClipRegion(juce::Rectangle<float>(textX, 0.0f, textW, font.getHeight()).getSmallestIntegerContainer());
    g.setColour(group.findColour(juce::GroupComponent::outlineColourId).withMultipliedAlpha(alpha));
    g.drawRoundedRectangle(box, corner, 1.0f);
    g.restoreState();

    g.setColour(group.findColour(juce::GroupComponent::textColourId).withMultipliedAlpha(alpha));
    g.setFont(font);
    // A title narrowed by the limit above ends in an ellipsis.
    g.drawText(text, juce::Rectangle<float>(textX, 0.0f, textW, font.getHeight()), juce::Justification::centred, true);
}
