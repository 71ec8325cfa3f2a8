#include "ui/NVLookAndFeel.h"

#include "engine/NVManager.h"

#include <set>

namespace
{
    constexpr juce::uint32 transparent = 0x00000000;
    constexpr juce::uint32 black = 0xff000000;
    constexpr juce::uint32 white = 0xffffffff;
    constexpr juce::uint32 darkGrey = 0xff404140;
    constexpr juce::uint32 buttonGrey = 0xff5e5e5e;
    constexpr juce::uint32 lightGrey = 0xffb0b0b0;
    constexpr juce::uint32 redHighlight = 0x80ff0000;
    constexpr juce::uint32 maroon = 0xff800000;

    // Colour id, main look, dialog look.
    struct ColourEntry
    {
        int id;
        juce::uint32 main;
        juce::uint32 dialog;
    };

    constexpr ColourEntry same(int id, juce::uint32 value)
    {
        return { id, value, value };
    }

    const ColourEntry colourScheme[] = {
        // text button: background off and on, text on and off
        same(0x1000100, buttonGrey),
        same(0x1000101, buttonGrey),
        same(0x1000103, white),
        same(0x1000102, white),
        // combo box: background, text, outline, button, arrow
        same(0x1000d00, darkGrey),
        same(0x1000c00, darkGrey),
        same(0x1000a00, white),
        same(0x1000b00, 0xff101010),
        same(0x1000e00, 0x99000000),
        // toggle button text
        same(0x1006501, black),
        // text editor: background, text, highlight, highlighted text, outline, focused outline, shadow, caret
        { 0x1000200, transparent, black },
        same(0x1000201, white),
        same(0x1000202, redHighlight),
        same(0x1000203, white),
        same(0x1000205, 0x00800000),
        { 0x1000206, 0x00800000, buttonGrey },
        same(0x1000207, 0x38000000),
        same(0x1000204, white),
        // label: background, text, outline
        same(0x1000280, transparent),
        same(0x1000281, white),
        same(0x1000282, transparent),
        // scroll bar: background, thumb, track
        same(0x1000300, transparent),
        same(0x1000400, black),
        same(0x1000401, 0xff2a2828),
        // tree view: lines, background, selected item background
        same(0x1000501, 0x4c000000),
        same(0x1000500, transparent),
        same(0x1000502, redHighlight),
        // popup menu: background, text, header text, highlighted text, highlighted background
        same(0x1000700, black),
        same(0x1000600, white),
        same(0x1000601, black),
        same(0x1000800, white),
        same(0x1000900, redHighlight),
        // list box: background, outline, text
        same(0x1002800, transparent),
        same(0x1002810, 0xff323232),
        same(0x1002820, white),
        // slider: background, thumb, track, rotary fill and outline, text box text, background,
        // highlight and outline
        same(0x1001200, transparent),
        same(0x1001300, transparent),
        same(0x1001310, transparent),
        same(0x1001311, transparent),
        same(0x1001312, transparent),
        same(0x1001400, transparent),
        same(0x1001500, transparent),
        same(0x1001600, transparent),
        same(0x1001700, transparent),
        // window background
        same(0x1005700, darkGrey),
        // alert window: background, text, outline
        same(0x1001800, darkGrey),
        same(0x1001810, white),
        same(0x1001820, lightGrey),
        // progress bar: background, foreground
        same(0x1001900, 0xffeeeeee),
        { 0x1001a00, maroon, 0xffaaaaee },
        // tooltip: background, text, outline
        { 0x1001b00, maroon, black },
        same(0x1001c00, white),
        { 0x1001c10, transparent, lightGrey },
        // tabbed component outline, tab bar outline, front outline, front text
        same(0x1005800, darkGrey),
        { 0x1005801, darkGrey, 0xff222222 },
        { 0x1005812, darkGrey, 0xff222222 },
        { 0x1005814, darkGrey, 0xff222222 },
        // toolbar: background, separator, mouse-over and mouse-down backgrounds, label text,
        // editing outline
        same(0x1003200, transparent),
        same(0x1003210, transparent),
        same(0x1003220, transparent),
        same(0x1003230, transparent),
        same(0x1003240, transparent),
        same(0x1003250, transparent),
        // hyperlink text
        same(0x1001f00, white),
        // group box: outline, text
        same(0x1005400, lightGrey),
        same(0x1005410, lightGrey),
        // file list: highlight, highlighted text
        same(0x1000540, redHighlight),
        same(0x1000541, white),
        // lasso: fill, outline
        same(0x1000440, 0xffdddddd),
        same(0x1000441, 0xff111111),
        // code editor: background, highlight, default text
        same(0x1004500, white),
        same(0x1004502, redHighlight),
        same(0x1004503, black),
        // colour selector: background, label text
        same(0x1007000, 0xffe5e5e5),
        same(0x1007001, black),
        // key mapping editor: background, text
        same(0x100ad00, transparent),
        same(0x100ad01, black),
        // search path list background
        same(0x1004100, white),
        // file chooser title text
        same(0x1000850, black),
    };

    bool startsWith(const juce::String& name, const char* prefix)
    {
        return name.startsWithIgnoreCase(prefix);
    }

    // The font families installed on this machine, read once.
    bool isInstalledFamily(const juce::String& name)
    {
        static const std::set<juce::String> families = []
        {
            std::set<juce::String> all;
            for (const auto& family : juce::Font::findAllTypefaceNames())
                all.insert(family);
            return all;
        }();
        return families.count(name) > 0;
    }
}

NVLookAndFeel::NVLookAndFeel()
    : NVLookAndFeel(Variant::main)
{
}

NVLookAndFeel::NVLookAndFeel(Variant v)
    : variant(v)
{
    applyColourScheme();
}

void NVLookAndFeel::applyColourScheme()
{
    for (const auto& entry : colourScheme)
        setColour(entry.id, juce::Colour(isDialogLook() ? entry.dialog : entry.main));
}

// Typefaces ---------------------------------------------------------------------------

int NVLookAndFeel::embeddedTypefaceIndex(const juce::String& typefaceName)
{
    if (startsWith(typefaceName, "proggy"))
        return 1;
    if (startsWith(typefaceName, "PF"))
        return 2;
    if (startsWith(typefaceName, "8bit"))
        return 3;
    if (startsWith(typefaceName, "Liquid"))
        return 4;
    return -1;
}

juce::Font NVLookAndFeel::menuBarFont()
{
    return juce::Font("PF Tempesta Five", 16.0f, juce::Font::plain);
}

juce::Font NVLookAndFeel::popupMenuFont()
{
    return juce::Font("ProggyTinyTT", 10.0f, juce::Font::plain);
}

juce::Typeface::Ptr NVLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    const auto name = font.getTypefaceName();
    const int embedded = embeddedTypefaceIndex(name);
    if (embedded >= 0 && NVManager::exists())
    {
        if (auto typeface = NVManager::getInstance()->getTypeface(embedded))
            return typeface;
    }

    // The framework's placeholder names stand for our default names. A family
    // that is not installed (those defaults, or "Arial" on most Linux desktops)
    // would draw no text at all, so it falls back to the platform's own
    // default of the same kind.
    juce::String wanted = name;
    juce::String placeholder = juce::Font::getDefaultSansSerifFontName();
    if (name == juce::Font::getDefaultSansSerifFontName())
        wanted = defaultSansName;
    else if (name == juce::Font::getDefaultSerifFontName())
        wanted = defaultSerifName, placeholder = name;
    else if (name == juce::Font::getDefaultMonospacedFontName())
        wanted = defaultMonoName, placeholder = name;

    juce::Font f(font);
    f.setTypefaceName(isInstalledFamily(wanted) ? wanted : placeholder);
    return juce::Font::getDefaultTypefaceForFont(f);
}

// Menus --------------------------------------------------------------------------------

void NVLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                                          juce::MenuBarComponent& bar)
{
    // The main look draws nothing: the menu bar lies over the main panel's artwork.
    if (isDialogLook())
        LookAndFeel_V3::drawMenuBarBackground(g, width, height, isMouseOverBar, bar);
}

void NVLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                    const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                    bool isMouseOverBar, juce::MenuBarComponent& bar)
{
    if (isDialogLook())
    {
        LookAndFeel_V3::drawMenuBarItem(g, width, height, itemIndex, itemText, isMouseOverItem, isMenuOpen,
                                        isMouseOverBar, bar);
        return;
    }
    if (!bar.isEnabled())
    {
        g.setColour(juce::Colours::white.withAlpha(0.5f));
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        g.fillAll(bar.findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour(bar.findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour(juce::Colours::white);
    }
    g.setFont(getMenuBarFont(bar, itemIndex, itemText));
    g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

juce::Font NVLookAndFeel::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&)
{
    return menuBarFont();
}

juce::Font NVLookAndFeel::getPopupMenuFont()
{
    return popupMenuFont();
}

void NVLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                              int& idealWidth, int& idealHeight)
{
    LookAndFeel_V3::getIdealPopupMenuItemSize(text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (!isSeparator)
    {
        idealHeight = 20;
        idealWidth += 5;
    }
    else if (!isDialogLook())
    {
        idealHeight = 4;
    }
}

void NVLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(findColour(juce::PopupMenu::textColourId).withAlpha(0.35f));
    g.drawRect(0, 0, width, height);
}

void NVLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String& shortcutKeyText,
                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator && !isDialogLook())
    {
        // A black band with a white line across its middle.
        g.setColour(juce::Colours::black);
        g.fillRect(area);
        g.setColour(juce::Colours::white.withAlpha(0.8f));
        g.fillRect(area.getX() + 5, area.getCentreY(), area.getWidth() - 10, 1);
        return;
    }
    LookAndFeel_V2::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                      shortcutKeyText, icon, textColour);
}

// Tooltips and labels ------------------------------------------------------------------

void NVLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    if (isDialogLook())
    {
        LookAndFeel_V3::drawTooltip(g, text, width, height);
        return;
    }
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(13.0f, juce::Font::bold));
    g.drawFittedText(text, 0, 0, width, height, juce::Justification::centred, 8);
}

void NVLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    if (!isDialogLook())
    {
        LookAndFeel_V3::drawLabel(g, label);
        return;
    }
    // Filled with the four corner pixels left out, then framed.
    const int w = label.getWidth();
    const int h = label.getHeight();
    g.setColour(label.findColour(juce::Label::backgroundColourId));
    g.fillRect(1, 0, w - 2, h);
    g.fillRect(0, 1, 1, h - 2);
    g.fillRect(w - 1, 1, 1, h - 2);

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    if (!label.isBeingEdited())
    {
        const juce::Font font(getLabelFont(label));
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        const auto textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        g.drawFittedText(label.getText(), textArea, label.getJustificationType(),
                         juce::jmax(1, (int) ((float) textArea.getHeight() / font.getHeight())),
                         label.getMinimumHorizontalScale());
    }
    g.setColour(label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    g.drawRect(label.getLocalBounds());
}
