#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The program's dark look, drawn over the framework's standard look. The main
// look is every window's default; dialogs own an NVSubLookAndFeel, the same
// look in the dialog colours (see NVSubLookAndFeel.h).
//
// Five typefaces are embedded in the program and held by the engine; a font
// whose typeface name begins with "proggy", "Liquid", "8bit" or "PF" (case
// ignored) is drawn with the matching one.
class NVLookAndFeel : public juce::LookAndFeel_V3
{
public:
    NVLookAndFeel();

    // The name that stands for the framework's default sans-serif, serif and
    // monospaced fonts.
    const juce::String& getDefaultSansName() const { return defaultSansName; }
    const juce::String& getDefaultSerifName() const { return defaultSerifName; }
    const juce::String& getDefaultMonoName() const { return defaultMonoName; }

    // Index into the engine's typefaces (load order slkscr, proggytiny,
    // pf_tempesta_five, eightbitoperator_jve, liquid_crystal) for a typeface
    // name, or -1 when the name has none of the four prefixes.
    static int embeddedTypefaceIndex(const juce::String& typefaceName);

    // The fonts of the menus: the menu bar's and the popup menus'.
    static juce::Font menuBarFont();
    static juce::Font popupMenuFont();

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;

    // Menus.
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;

    // Tooltips and labels.
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    void drawLabel(juce::Graphics&, juce::Label&) override;

    // Buttons, windows, scroll bars, sliders, progress bars and group boxes
    // (NVLookAndFeelDrawing.cpp).
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void fillResizableWindowBackground(juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                       juce::ResizableWindow&) override;
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::ImageEffectFilter* getSliderEffect(juce::Slider&) override { return nullptr; }
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                         const juce::String& textToShow) override;
    void drawGroupComponentOutline(juce::Graphics&, int width, int height, const juce::String& text,
                                   const juce::Justification&, juce::GroupComponent&) override;

protected:
    enum class Variant
    {
        main,
        dialog
    };
    explicit NVLookAndFeel(Variant);

    bool isDialogLook() const { return variant == Variant::dialog; }

private:
    void applyColourScheme();

    Variant variant;
    juce::String defaultSansName { "Arial Unicode MS" };
    juce::String defaultSerifName { "Arial Unicode MS" };
    juce::String defaultMonoName { "Arial Unicode MS" };
};
