/*
 * Tests the About box's drawing, the About and Browse Effects menu commands, and how the user
 * manual is opened and how failures are reported. The command helper puts a main panel inside a
 * plain component and fires one menu command. It uses whileModal to act on the dialog once it is
 * modal, and it checks the dialog's title. The opener helper writes a shell script that records
 * its first argument in opened.txt and exits with a chosen code, so NVUserManual can be aimed at
 * it. waitFor then pumps the message loop until the manual has noticed that the script ended.
 */
#include "tests/ui/dialogs/NVDialogFixture.h"
#include "ui/NVImages.h"
#include "ui/dialogs/NVAboutBox.h"
#include "ui/dialogs/NVUserManual.h"
#include "ui/effects/NVPluginListComponent.h"
#include "ui/main/NVMainPanel.h"

namespace
{
    // Fixture for the About and Help tests, adding menu-command, opener-script and waiting helpers
    // to the shared dialog fixture.
    struct AboutAndHelp : NVDialogFixture
    {
        // A command of the main panel, with `actions` done in its window.
        template <typename Content>
        void command(int id, const juce::String& title, const std::function<void(juce::DialogWindow&, Content&)>& act)
        {
            // The panel gets a parent component named like the program's window before any command
            // runs.
            juce::Component window("Nadavo Recorder");
            // The panel is owned by this method and deleted at its end, before `window` is
            // destroyed.
            auto* panel = new NVMainPanel();
            window.addAndMakeVisible(panel);
            // The panel pointer is captured by value, so the command lambda stays usable while the
            // modal loop runs.
            const bool acted = whileModal<Content>([panel, id] { panel->menuItemSelected(id, 0); },
                                                   [&](juce::DialogWindow& dialog, Content& content)
                                                   {
                                                       EXPECT_EQ(dialog.getName(), title);
                                                       act(dialog, content);
                                                   });
            // False means that no modal DialogWindow holding a `Content` showed up while the
            // watcher ran.
            EXPECT_TRUE(acted) << title;
            delete panel;
        }

        // A stand-in for xdg-open that notes its argument and ends with `exitCode`.
        juce::File opener(int exitCode)
        {
            // The exit code is part of the name, so opener(0) and opener(3) are separate scripts.
            // A second opener(0) rewrites the same file.
            const auto script = home.getChildFile("opener-" + juce::String(exitCode));
            // printf '%s' writes the argument with no newline, so opened.txt can be compared with
            // the manual's path exactly.
            script.replaceWithText("#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened().getFullPathName() + "\"\nexit "
                                       + juce::String(exitCode) + "\n",
                                   false, false, "\n");
            // The script is started directly by its path, so it must be executable.
            script.setExecutePermission(true);
            return script;
        }
        juce::File opened() const { return home.getChildFile("opened.txt"); }

        static void closeWithEscape(juce::DialogWindow& window)
        {
            // The call goes through the Component base but is virtual, so it reaches the window's
            // own handling of Escape.
            static_cast<juce::Component&>(window).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        }

        // Lets an opener run and its end be noticed.
        static void waitFor(NVUserManual& manual)
        {
            // Waits at most 200 × 20 ms = 4 s, and stops early once the manual is no longer
            // watching the process.
            for (int i = 0; i < 200 && manual.isWatching(); ++i)
                pump(20);
        }
    };
}

TEST_F(AboutAndHelp, TheAboutBoxShowsTheIconNameAndVersion)
{
    NVAboutBox about;
    // The box sizes itself to 250 × 220 at the origin, and the pixel positions below depend on
    // that.
    ASSERT_EQ(about.getBounds(), juce::Rectangle<int>(0, 0, 250, 220));
    const auto image = about.createComponentSnapshot(about.getLocalBounds(), true, 1.0f);
    const auto icon = NVImages::get("appicon");
    ASSERT_TRUE(icon.isValid());
    // The icon's width of 128 bounds the sampling loops below.
    ASSERT_EQ(icon.getWidth(), 128);
    // The icon, drawn at its size at 65, 8 over the background.
    int same = 0;
    // Samples every 8th pixel on both axes, 16 × 16 = 256 points. Only fully opaque icon pixels
    // can count, each compared with the snapshot pixel offset by (65, 8).
    for (int y = 0; y < 128; y += 8)
        for (int x = 0; x < 128; x += 8)
            same += icon.getPixelAt(x, y).getAlpha() == 255
                            && image.getPixelAt(65 + x, 8 + y) == icon.getPixelAt(x, y).withAlpha((juce::uint8) 255)
                        ? 1
                        : 0;
    // More than 20 of at most 256 samples must match exactly.
    EXPECT_GT(same, 20);
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colour(0xff404140));
    // White text in the name's and the version's rows, none below them.
    const auto whiteIn = [&image](int top, int bottom)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 8; x < 240; ++x)
                n += image.getPixelAt(x, y).getBrightness() > 0.9f ? 1 : 0;
        return n;
    };
    // The name rows need more than 100 bright pixels and the version rows more than 50. Rows 196
    // to 219 must have none.
    EXPECT_GT(whiteIn(145, 168), 100);
    EXPECT_GT(whiteIn(172, 190), 50);
    EXPECT_EQ(whiteIn(196, 220), 0);

    // Through the menu the same box must appear under this title, and Escape must close it before
    // the watcher's time runs out.
    command<NVAboutBox>(NVMainPanel::cmdAbout, "About Nadavo Recorder",
                        [](juce::DialogWindow& window, NVAboutBox&) { closeWithEscape(window); });
}

TEST_F(AboutAndHelp, BrowseEffectsShowsThePluginList)
{
    command<NVPluginListComponent>(NVMainPanel::cmdBrowseEffects, "Browse Effects",
                                   [](juce::DialogWindow& window, NVPluginListComponent& list)
                                   {
                                       // The plugin list component acts as its own list box model.
                                       EXPECT_EQ(list.getListBox().getModel(), &list);
                                       clickCloseButton(window);
                                   });
}

TEST_F(AboutAndHelp, HelpOpensTheManualAndSaysWhenItCannot)
{
    // The manual only needs to exist. Its content is never read by the opener script.
    const auto manual = home.getChildFile(NVUserManual::fileName);
    manual.replaceWithText("<html></html>");

    // Opened: the opener gets the manual's path, and nothing is said.
    {
        // The scope ends this NVUserManual before the failure cases start with a clean record.
        NVUserManual help(opener(0).getFullPathName());
        EXPECT_TRUE(help.open(manual));
        waitFor(help);
        // Equality holds only because the script wrote the path without a newline.
        EXPECT_EQ(opened().loadFileAsString(), manual.getFullPathName());
        EXPECT_TRUE(dialogs.getQuestions().empty());
    }
    // `started` is what open() returns. It is false when the manual or the opener program is
    // missing. It is true when the opener starts but exits 3, and the report then comes later,
    // once the end is noticed.
    const struct
    {
        const char* what;
        juce::File manual;
        juce::String opener;
        bool started;
        const char* says;
    } cases[] = {
        { "no manual", home.getChildFile("missing.html"), opener(0).getFullPathName(), false,
          "The user manual was not found." },
        { "no opener", manual, "no-such-opener-program", false, "no-such-opener-program was not found" },
        { "the opener fails", manual, opener(3).getFullPathName(), true, "ended with code 3" },
    };
    for (const auto& c : cases)
    {
        // Each case is checked against its own report alone.
        dialogs.clearRecord();
        NVUserManual help(c.opener);
        EXPECT_EQ(help.open(c.manual), c.started) << c.what;
        waitFor(help);
        ASSERT_EQ(dialogs.getQuestions().size(), 1u) << c.what;
        EXPECT_EQ(dialogs.getQuestions()[0].title, "User Manual");
        EXPECT_TRUE(dialogs.getQuestions()[0].text.contains(c.says))
            << c.what << ": " << dialogs.getQuestions()[0].text;
        // Every report names the manual's path, even when the missing part is the opener.
        EXPECT_TRUE(dialogs.getQuestions()[0].text.contains(c.manual.getFullPathName())) << c.what;
    }
}

TEST_F(AboutAndHelp, TheManualLiesBesideTheProgram)
{
    // The default manual is looked up next to the running executable, not in the test's home.
    const auto manual = NVUserManual::getDefaultFile();
    EXPECT_EQ(manual.getFileName(), "User Manual.html");
    EXPECT_EQ(manual.getParentDirectory(),
              juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory());
    // The build puts it there, with its pictures.
    EXPECT_TRUE(manual.existsAsFile());
}
