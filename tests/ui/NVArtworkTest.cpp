/*
 * Checks the table of embedded images behind NVImages in two ways. First, a fixed list of names
 * that the windows draw must each be found both bare and with the "_png" suffix. Second, every
 * entry of the artwork list file must decode to the width and height that entry gives, and must
 * contain at least one pixel that is not fully transparent. A name that is not in the table must
 * report absent and must yield an invalid image.
 */
#include "ui/NVImages.h"

#include <gtest/gtest.h>

// The images the windows draw, by resource name without "_png": every one
// must be embedded, or its button or panel would draw nothing.
TEST(NVArtwork, EveryImageTheWindowsUseIsEmbedded)
{
    // Grouped by the window that draws them. When a window gains an image, its name belongs here
    // so that a missing embed fails this test and not just the drawing.
    const char* const used[] = {
        // main panel, global controls and meter
        "logo_emb_gold2",
        "mike",
        "recorder",
        "globalWindow",
        "sliderVerticalLane",
        "sliderVertical",
        "vuStereofullMeterBig",
        "vuStereonoMeterBig",
        "new",
        "new_over",
        "open",
        "open_over",
        "save",
        "save_over",
        "saveas",
        "saveas_over",
        "undoButton",
        "undoButton_down",
        "redoButton",
        "redoButton_down",
        "bwdoff",
        "bwdhoover",
        "bwdactive",
        "fbwdoff",
        "fbwdhoover",
        "fbwdactive",
        "stopoff",
        "stophoover",
        "stopactive",
        "playoff",
        "playhoover",
        "playactive",
        "recoff",
        "rechoover",
        "recactive",
        "ffwdoff",
        "ffwdhoover",
        "ffwdactive",
        "fwdoff",
        "fwdhoover",
        "fwdactive",
        // arrangement view
        "trackcontrolsbg",
        "topbar_right_end",
        "topbar_middle",
        "trackbar_red",
        "trackbar_gold",
        "sliderback",
        "instrumentname",
        "vuoutlinefullMeter",
        "vuoutlinenoMeter",
        "topbar_end",
        "topbar_mid_section",
        "tickmark",
        "topbar_playing",
        "topbar_rangeoff",
        "topbar_rangeon",
        "sliderthumb",
        "muteoff",
        "mutehoover",
        "muteactive",
        "fxoff",
        "fxhoover",
        "fxactive",
        // audio editor and its volume dialog
        "instrumentBox",
        "minus",
        "minus_over",
        "plus",
        "plus_over",
        "trimButton",
        "trimButton_down",
        "deleteButton",
        "deleteButton_down",
        "volchange",
        "volchange_down",
        "fadeIn",
        "fadeIn_down",
        "fadeOut",
        "fadeOut_down",
        "zoomsel",
        "zoomsel_down",
        "viewall",
        "viewall_down",
        "playLoff",
        "playLhoover",
        "repeatoff",
        "repeathoover",
        "moveUpButton_over",
        "moveDownButton_over",
        // lyrics panel, about box
        "dminus",
        "dminus_over",
        "dplus",
        "dplus_over",
        "appicon",
    };
    for (const auto* name : used)
    {
        // Both spellings must be found, so callers may pass either the bare name or the resource
        // name ending in "_png"; the name is streamed so a failure shows which entry is missing.
        EXPECT_TRUE(NVImages::exists(name)) << name;
        EXPECT_TRUE(NVImages::exists(juce::String(name) + "_png")) << name;
    }
    // A name that is not in the table is neither found nor turned into some other picture: get
    // gives an invalid image.
    EXPECT_FALSE(NVImages::exists("no_such_image"));
    EXPECT_FALSE(NVImages::get("no_such_image").isValid());
}

// Every image the artwork script lists is embedded and decodes at the size it
// was drawn for.
TEST(NVArtwork, EveryDrawnImageDecodesAtItsSize)
{
    // The list's path comes from the NV_IMAGES_LIST macro; readLines fills one string per line.
    const juce::File list(NV_IMAGES_LIST);
    juce::StringArray lines;
    list.readLines(lines);
    int images = 0;
    for (const auto& line : lines)
    {
        // Blank lines and lines starting with "#" are skipped; only a "#" in the first column
        // counts, since the check uses the untrimmed line.
        if (line.trim().isEmpty() || line.startsWith("#"))
            continue;
        // Each other line must hold exactly three space-separated fields: name, width, height. For
        // example, "name 40 24" expects a 40 by 24 image. The ASSERT stops the test at the first
        // line that does not fit.
        const auto fields = juce::StringArray::fromTokens(line, " ", "");
        ASSERT_EQ(fields.size(), 3) << line;
        const auto image = NVImages::get(fields[0]);
        // The size and pixel checks below would read an invalid image, so this must hold before
        // they run.
        ASSERT_TRUE(image.isValid()) << fields[0];
        EXPECT_EQ(image.getWidth(), fields[1].getIntValue()) << fields[0];
        EXPECT_EQ(image.getHeight(), fields[2].getIntValue()) << fields[0];
        // Drawn images are never blank.
        bool anyVisible = false;
        // The scan stops at the first pixel with nonzero alpha, so only a wholly transparent image
        // is scanned to the end and then fails.
        for (int y = 0; y < image.getHeight() && !anyVisible; ++y)
            for (int x = 0; x < image.getWidth() && !anyVisible; ++x)
                anyVisible = image.getPixelAt(x, y).getAlpha() > 0;
        EXPECT_TRUE(anyVisible) << fields[0];
        ++images;
    }
    // An empty or unreadable list would pass with no checks at all, so at least one image is
    // required; the path is printed to locate the file.
    EXPECT_GT(images, 0) << list.getFullPathName();
}
