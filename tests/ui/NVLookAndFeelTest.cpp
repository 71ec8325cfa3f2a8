/*
 * Tests the two look-and-feel classes. It covers the colour each sets for a fixed set of colour
 * ids, the mapping from font names to the engine's embedded typefaces, and that every font draws
 * visible text. It also covers how the menu bar and popup menus paint, where title-bar buttons
 * sit, and which look leaves label corners transparent. Drawing tests paint into offscreen images,
 * then check single pixels or count bright pixels with the helpers below. Tests that need
 * typefaces start from a fresh home and create the engine before the look, since the expected
 * typefaces are the engine's.
 */
#include "ui/NVLookAndFeel.h"
#include "engine/NVManager.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/NVSubLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    std::string hex(int id)
    {
        // Formats a colour id for failure messages, so a failing row can be matched to its entry
        // in the table.
        return juce::String::toHexString(id).toStdString();
    }

    // True when the two colours differ by at most `tolerance` in each channel.
    bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
    {
        // Compares each channel as an integer from 0 to 255. The tolerance absorbs rounding when a
        // translucent colour such as 0x80ff0000 is blended over a background.
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
               && std::abs(a.getBlue() - b.getBlue()) <= tolerance
               && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
    }

    // Pixels in the area that are clearly lighter than the background (drawn text).
    int lightPixels(const juce::Image& image, juce::Rectangle<int> area)
    {
        // getBrightness runs from 0 to 1. The artwork colour 0xff203040 has a highest channel of
        // 0x40, so its brightness is 64/255, about 0.25. Black is 0, so only white or near-white
        // text passes 0.6.
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.6f)
                    ++count;
        return count;
    }

    // A minimal model with four top-level names and empty menus, enough for a MenuBarComponent to
    // lay out and paint its items.
    struct Menus : juce::MenuBarModel
    {
        juce::StringArray getMenuBarNames() override { return { "File", "View", "Tools", "Help" }; }
        juce::PopupMenu getMenuForIndex(int, const juce::String&) override { return {}; }
        void menuItemSelected(int, int) override {}
    };

    // The main panel's artwork under the menu bar, as far as these tests care.
    const juce::Colour artwork(0xff203040);
}

// Each row pairs a colour id with the exact ARGB value expected from NVLookAndFeel and from
// NVSubLookAndFeel. Most rows give both looks the same value; the rows whose two values differ are
// where the dialog look departs from the main one.
TEST(NVLookAndFeelColours, BothLooksSetEveryColourOfTheScheme)
{
    struct Row
    {
        int id;
        juce::uint32 main;
        juce::uint32 dialog;
    };
    const Row rows[] = {
        { 0x1000100, 0xff5e5e5e, 0xff5e5e5e }, { 0x1000101, 0xff5e5e5e, 0xff5e5e5e },
        { 0x1000103, 0xffffffff, 0xffffffff }, { 0x1000102, 0xffffffff, 0xffffffff },
        { 0x1000d00, 0xff404140, 0xff404140 }, { 0x1000c00, 0xff404140, 0xff404140 },
        { 0x1000a00, 0xffffffff, 0xffffffff }, { 0x1000b00, 0xff101010, 0xff101010 },
        { 0x1000e00, 0x99000000, 0x99000000 }, { 0x1006501, 0xff000000, 0xff000000 },
        { 0x1000200, 0x00000000, 0xff000000 }, { 0x1000201, 0xffffffff, 0xffffffff },
        { 0x1000202, 0x80ff0000, 0x80ff0000 }, { 0x1000203, 0xffffffff, 0xffffffff },
        { 0x1000205, 0x00800000, 0x00800000 }, { 0x1000206, 0x00800000, 0xff5e5e5e },
        { 0x1000207, 0x38000000, 0x38000000 }, { 0x1000204, 0xffffffff, 0xffffffff },
        { 0x1000280, 0x00000000, 0x00000000 }, { 0x1000281, 0xffffffff, 0xffffffff },
        { 0x1000282, 0x00000000, 0x00000000 }, { 0x1000300, 0x00000000, 0x00000000 },
        { 0x1000400, 0xff000000, 0xff000000 }, { 0x1000401, 0xff2a2828, 0xff2a2828 },
        { 0x1000501, 0x4c000000, 0x4c000000 }, { 0x1000500, 0x00000000, 0x00000000 },
        { 0x1000502, 0x80ff0000, 0x80ff0000 }, { 0x1000700, 0xff000000, 0xff000000 },
        { 0x1000600, 0xffffffff, 0xffffffff }, { 0x1000601, 0xff000000, 0xff000000 },
        { 0x1000800, 0xffffffff, 0xffffffff }, { 0x1000900, 0x80ff0000, 0x80ff0000 },
        { 0x1002800, 0x00000000, 0x00000000 }, { 0x1002810, 0xff323232, 0xff323232 },
        { 0x1002820, 0xffffffff, 0xffffffff }, { 0x1001200, 0x00000000, 0x00000000 },
        { 0x1001300, 0x00000000, 0x00000000 }, { 0x1001310, 0x00000000, 0x00000000 },
        { 0x1001311, 0x00000000, 0x00000000 }, { 0x1001312, 0x00000000, 0x00000000 },
        { 0x1001400, 0x00000000, 0x00000000 }, { 0x1001500, 0x00000000, 0x00000000 },
        { 0x1001600, 0x00000000, 0x00000000 }, { 0x1001700, 0x00000000, 0x00000000 },
        { 0x1005700, 0xff404140, 0xff404140 }, { 0x1001800, 0xff404140, 0xff404140 },
        { 0x1001810, 0xffffffff, 0xffffffff }, { 0x1001820, 0xffb0b0b0, 0xffb0b0b0 },
        { 0x1001900, 0xffeeeeee, 0xffeeeeee }, { 0x1001a00, 0xff800000, 0xffaaaaee },
        { 0x1001b00, 0xff800000, 0xff000000 }, { 0x1001c00, 0xffffffff, 0xffffffff },
        { 0x1001c10, 0x00000000, 0xffb0b0b0 }, { 0x1005800, 0xff404140, 0xff404140 },
        { 0x1005801, 0xff404140, 0xff222222 }, { 0x1005812, 0xff404140, 0xff222222 },
        { 0x1005814, 0xff404140, 0xff222222 }, { 0x1003200, 0x00000000, 0x00000000 },
        { 0x1003210, 0x00000000, 0x00000000 }, { 0x1003220, 0x00000000, 0x00000000 },
        { 0x1003230, 0x00000000, 0x00000000 }, { 0x1003240, 0x00000000, 0x00000000 },
        { 0x1003250, 0x00000000, 0x00000000 }, { 0x1001f00, 0xffffffff, 0xffffffff },
        { 0x1005400, 0xffb0b0b0, 0xffb0b0b0 }, { 0x1005410, 0xffb0b0b0, 0xffb0b0b0 },
        { 0x1000540, 0x80ff0000, 0x80ff0000 }, { 0x1000541, 0xffffffff, 0xffffffff },
        { 0x1000440, 0xffdddddd, 0xffdddddd }, { 0x1000441, 0xff111111, 0xff111111 },
        { 0x1004500, 0xffffffff, 0xffffffff }, { 0x1004502, 0x80ff0000, 0x80ff0000 },
        { 0x1004503, 0xff000000, 0xff000000 }, { 0x1007000, 0xffe5e5e5, 0xffe5e5e5 },
        { 0x1007001, 0xff000000, 0xff000000 }, { 0x100ad00, 0x00000000, 0x00000000 },
        { 0x100ad01, 0xff000000, 0xff000000 }, { 0x1004100, 0xffffffff, 0xffffffff },
        { 0x1000850, 0xff000000, 0xff000000 },
    };
    NVLookAndFeel main;
    NVSubLookAndFeel dialog;
    for (const auto& row : rows)
    {
        // Values are compared exactly, so changing a colour in either look means changing its row
        // here; the hex id in the message identifies the row.
        EXPECT_EQ(main.findColour(row.id).getARGB(), row.main) << hex(row.id);
        EXPECT_EQ(dialog.findColour(row.id).getARGB(), row.dialog) << hex(row.id);
    }
}

// The cases show that matching ignores case and looks only at how the name begins. "PROGGYCLEAN"
// and "proggy" both give 1, and "pf" gives 2, while "Tempesta PF", "Crystal Liquid" and the empty
// name give -1.
TEST(NVLookAndFeelTypefaces, EmbeddedTypefacesAreFoundByNamePrefix)
{
    NVTest::freshHome();
    auto* engine = NVManager::getInstance();
    struct Case
    {
        const char* name;
        int index; // engine typeface, -1 for none
    };
    const Case cases[] = {
        { "ProggyTinyTT", 1 },
        { "proggy", 1 },
        { "PROGGYCLEAN", 1 },
        { "PF Tempesta Five", 2 },
        { "pf", 2 },
        { "8bitOperator", 3 },
        { "8BIT", 3 },
        { "Liquid Crystal", 4 },
        { "LIQUID", 4 },
        { "Arial", -1 },
        { "Silkscreen", -1 },
        { "Tempesta PF", -1 },
        { "Crystal Liquid", -1 },
        { "", -1 },
    };
    NVLookAndFeel look;
    for (const auto& c : cases)
    {
        // The static lookup is checked on its own first, then the typeface the look actually hands
        // out for a 12-point font of that name.
        EXPECT_EQ(NVLookAndFeel::embeddedTypefaceIndex(c.name), c.index) << c.name;
        const auto typeface = look.getTypefaceForFont(juce::Font(c.name, 12.0f, juce::Font::plain));
        // Even a name that matches nothing must get some typeface, never null.
        ASSERT_NE(typeface, nullptr) << c.name;
        // A matched name must return the very same typeface object the engine holds at that index.
        // An unmatched one must be none of the engine's typefaces 0 to 4, so it falls through to a
        // system typeface.
        if (c.index >= 0)
            EXPECT_EQ(typeface.get(), engine->getTypeface(c.index).get()) << c.name;
        else
            for (int i = 0; i < 5; ++i)
                EXPECT_NE(typeface.get(), engine->getTypeface(i).get()) << c.name;
    }
    // All three default family names are set to the same family, which the next test draws with
    // even where it is not installed.
    EXPECT_EQ(look.getDefaultSansName(), "Arial Unicode MS");
    EXPECT_EQ(look.getDefaultSerifName(), "Arial Unicode MS");
    EXPECT_EQ(look.getDefaultMonoName(), "Arial Unicode MS");
}

TEST(NVLookAndFeelTypefaces, EveryFontDrawsText)
{
    // Families that are not installed here ("Arial", the default names, a
    // lyrics set's own font) must still draw with the platform's default.
    NVTest::freshHome();
    NVManager::getInstance();
    NVLookAndFeel look;
    // The look is made the default so that fonts built outside any component resolve their
    // typeface through it. The cache is cleared so typefaces resolved by earlier tests are not
    // reused.
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    juce::Typeface::clearTypefaceCache();
    const juce::Font fonts[] = {
        juce::Font("Arial", 16.0f, juce::Font::bold),
        juce::Font(juce::Font::getDefaultSansSerifFontName(), 16.0f, juce::Font::plain),
        juce::Font(juce::Font::getDefaultSerifFontName(), 16.0f, juce::Font::plain),
        juce::Font(juce::Font::getDefaultMonospacedFontName(), 16.0f, juce::Font::plain),
        juce::Font("No Such Family At All", 16.0f, juce::Font::plain),
        NVLookAndFeel::menuBarFont(),
        NVLookAndFeel::popupMenuFont(),
        juce::Font("Liquid Crystal", 27.3f, juce::Font::italic),
        juce::Font("8bitOperator", 16.0f, juce::Font::plain),
    };
    for (const auto& font : fonts)
    {
        // The RGB image starts black and the text is white, so pixels brighter than 0.6 can only
        // come from glyphs. More than 10 means the font drew something for "File 0 12".
        juce::Image image(juce::Image::RGB, 200, 40, true);
        {
            juce::Graphics g(image);
            g.setColour(juce::Colours::white);
            g.setFont(font);
            g.drawText("File 0 12", 0, 0, 200, 40, juce::Justification::centred);
        }
        EXPECT_GT(lightPixels(image, image.getBounds()), 10) << font.getTypefaceName();
    }
    // Restores the default look and clears the cache again, so later tests do not keep typefaces
    // resolved through this look, which goes out of scope here.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    juce::Typeface::clearTypefaceCache();
}

TEST(NVLookAndFeelMenus, MenuBarLetsTheArtworkShowAndHighlightsTheOpenItem)
{
    NVTest::freshHome();
    NVManager::getInstance();
    NVLookAndFeel look;
    Menus menus;
    juce::MenuBarComponent bar(&menus);
    bar.setLookAndFeel(&look);
    bar.setBounds(0, 0, 400, 22);

    // The image is filled with the artwork colour before the bar paints, so any part the bar
    // leaves transparent still shows that colour.
    juce::Image image(juce::Image::ARGB, 400, 22, true);
    {
        juce::Graphics g(image);
        g.fillAll(artwork);
        bar.paintEntireComponent(g, true);
    }
    // Nothing drawn right of the items, nor between the letters of the first.
    EXPECT_EQ(image.getPixelAt(395, 11), artwork);
    EXPECT_EQ(image.getPixelAt(1, 1), artwork);
    // The look's own width for the first item bounds the text check and sizes the single-item
    // images below.
    const int fileWidth = look.getMenuBarItemWidth(bar, 0, "File");
    EXPECT_GT(lightPixels(image, { 0, 0, fileWidth, 22 }), 5); // the item text, in white

    // An open item (or one under the mouse) is filled with the highlight colour.
    for (const bool open : { true, false })
    {
        juce::Image item(juce::Image::ARGB, fileWidth, 22, true);
        {
            juce::Graphics g(item);
            g.fillAll(artwork);
            // The flags are hovered item, open menu and mouse over bar. The loop covers hovered
            // but closed, then open but not hovered; both must blend 0x80ff0000 over the artwork.
            look.drawMenuBarItem(g, fileWidth, 22, 0, "File", !open, open, true, bar);
        }
        EXPECT_TRUE(near(item.getPixelAt(1, 1), artwork.overlaidWith(juce::Colour(0x80ff0000))))
            << item.getPixelAt(1, 1).toDisplayString(true);
    }
    juce::Image plain(juce::Image::ARGB, fileWidth, 22, true);
    {
        juce::Graphics g(plain);
        g.fillAll(artwork);
        // With every flag false, the item gets no fill, so the corner pixel stays exactly the
        // artwork colour.
        look.drawMenuBarItem(g, fileWidth, 22, 0, "File", false, false, false, bar);
    }
    EXPECT_EQ(plain.getPixelAt(1, 1), artwork);
    bar.setLookAndFeel(nullptr);
}

TEST(NVLookAndFeelMenus, PopupItemsAndSeparators)
{
    NVTest::freshHome();
    NVManager::getInstance();
    NVLookAndFeel look;
    NVSubLookAndFeel dialog;

    int width = 0, height = 0;
    // In the main look a text item is 20 pixels high and a separator 4. The dialog look keeps its
    // own separator height.
    look.getIdealPopupMenuItemSize("Save as...", false, -1, width, height);
    EXPECT_EQ(height, 20);
    look.getIdealPopupMenuItemSize("", true, -1, width, height);
    EXPECT_EQ(height, 4);
    dialog.getIdealPopupMenuItemSize("", true, -1, width, height);
    EXPECT_NE(height, 4); // the standard separator

    // Paints one item on black with the item active and not ticked, no submenu, no shortcut text
    // and no icon, so only the highlight and the text can change pixels.
    auto draw = [&](bool separator, bool highlighted, int h)
    {
        juce::Image image(juce::Image::ARGB, 120, h, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        look.drawPopupMenuItem(g, { 0, 0, 120, h }, separator, true, highlighted, false, false, "Open", {}, nullptr,
                               nullptr);
        return image;
    };
    // Highlighted items blend half-transparent red over the background, and both highlighted and
    // normal items draw light text.
    const auto highlighted = draw(false, true, 20);
    EXPECT_TRUE(near(highlighted.getPixelAt(3, 3), juce::Colours::black.overlaidWith(juce::Colour(0x80ff0000))))
        << highlighted.getPixelAt(3, 3).toDisplayString(true);
    EXPECT_GT(lightPixels(highlighted, { 0, 0, 120, 20 }), 5);
    const auto normal = draw(false, false, 20);
    EXPECT_EQ(normal.getPixelAt(3, 3), juce::Colours::black);
    EXPECT_GT(lightPixels(normal, { 0, 0, 120, 20 }), 5);

    // A black band with a white line at 80 % across its middle, 5 pixels in from each side.
    const auto separator = draw(true, false, 4);
    EXPECT_TRUE(
        near(separator.getPixelAt(60, 2), juce::Colours::black.overlaidWith(juce::Colours::white.withAlpha(0.8f))));
    // In a 120-wide band the line covers x from 5 to 114 at y 2. So x 5 matches the middle, while
    // x 4, x 115 and the band's top row stay black.
    EXPECT_EQ(separator.getPixelAt(5, 2), separator.getPixelAt(60, 2));
    EXPECT_EQ(separator.getPixelAt(4, 2), juce::Colours::black);
    EXPECT_EQ(separator.getPixelAt(115, 2), juce::Colours::black);
    EXPECT_EQ(separator.getPixelAt(60, 0), juce::Colours::black);
}

TEST(NVLookAndFeelWindows, TitleBarButtonsSitFromTheOuterEdge)
{
    NVLookAndFeel look;
    for (const bool onLeft : { false, true })
    {
        // The window is never added to the desktop; setting bounds is enough to lay out the title
        // bar and its buttons.
        juce::DocumentWindow window("Song Info", juce::Colours::black, juce::DocumentWindow::allButtons, false);
        window.setLookAndFeel(&look);
        window.setUsingNativeTitleBar(false);
        window.setTitleBarHeight(24);
        window.setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, onLeft);
        window.setBounds(0, 0, 400, 300);
        const auto bar = window.getTitleBarArea();
        auto* close = window.getCloseButton();
        auto* maximise = window.getMaximiseButton();
        auto* minimise = window.getMinimiseButton();
        ASSERT_TRUE(close != nullptr && maximise != nullptr && minimise != nullptr);
        for (auto* button : { close, maximise, minimise })
            EXPECT_EQ(button->getBounds().withPosition(0, 0), juce::Rectangle<int>(0, 0, 18, 18));
        EXPECT_EQ(close->getY(), bar.getY() + 3);
        if (onLeft)
        {
            // On the left, close sits 4 pixels in from the bar's left edge, then maximise, then
            // minimise, each wholly right of the one before.
            EXPECT_EQ(close->getX(), bar.getX() + 4);
            EXPECT_LT(close->getRight(), maximise->getX());
            EXPECT_LT(maximise->getRight(), minimise->getX());
        }
        else
        {
            // On the right, the order is mirrored: close ends 4 pixels in from the right edge,
            // with maximise and minimise further left.
            EXPECT_EQ(close->getRight(), bar.getRight() - 4);
            EXPECT_LT(maximise->getRight(), close->getX());
            EXPECT_LT(minimise->getRight(), maximise->getX());
        }
        window.setLookAndFeel(nullptr);
    }
}

TEST(NVLookAndFeelDialogs, DialogLabelsLeaveTheirCornersOut)
{
    NVSubLookAndFeel dialog;
    NVLookAndFeel main;
    juce::Label label("field", {});
    label.setColour(juce::Label::backgroundColourId, juce::Colours::red);
    label.setBounds(0, 0, 40, 20);
    // The cast gives the initializer list one pointer type; NVSubLookAndFeel must convert to
    // NVLookAndFeel* for this to compile.
    for (auto* look : { static_cast<NVLookAndFeel*>(&dialog), &main })
    {
        label.setLookAndFeel(look);
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        {
            juce::Graphics g(image);
            label.paintEntireComponent(g, true);
        }
        // Only the dialog look leaves each corner pixel fully transparent; the main look fills it
        // with the red background.
        const bool cornersOut = look == &dialog;
        for (const auto corner : { juce::Point<int>(0, 0), { 39, 0 }, { 0, 19 }, { 39, 19 } })
            EXPECT_EQ(image.getPixelAt(corner.x, corner.y).getAlpha(), cornersOut ? 0 : 255);
        // The pixels next to the top-left corner are red under both looks, so only the corner
        // pixel itself is left out.
        EXPECT_EQ(image.getPixelAt(1, 0), juce::Colours::red);
        EXPECT_EQ(image.getPixelAt(0, 1), juce::Colours::red);
    }
    label.setLookAndFeel(nullptr);
}
