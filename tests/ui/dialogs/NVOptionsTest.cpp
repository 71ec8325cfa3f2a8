/*
 * Tests the Options pane: its two tabs, what OK and Cancel keep, the force-mono toggle, how the
 * latency field reads typed text, and choosing the encoder path with a file chooser. The options
 * helper opens the pane from the main panel's menu as a modal window and runs a test's actions on
 * it once whileModal finds it. The checks then read the engine's user settings through settings().
 * The tests show that the external-tool settings change only on OK, while Audio Settings changes
 * are stored as soon as they are made.
 */
#include "tests/ui/dialogs/NVDialogFixture.h"
#include "ui/dialogs/NVOptionsPane.h"
#include "ui/main/NVMainPanel.h"

namespace
{
    // Fixture that opens Options through the main panel and reaches the engine's settings.
    struct Options : NVDialogFixture
    {
        // Options from the main panel's menu, with `actions` done in the window.
        void options(const std::function<void(NVOptionsPane&)>& actions)
        {
            juce::Component window("Nadavo Recorder");
            auto* panel = new NVMainPanel();
            window.addAndMakeVisible(panel);
            // The command blocks in the modal window until the actions press OK or Cancel.
            const bool acted =
                whileModal<NVOptionsPane>([panel] { panel->menuItemSelected(NVMainPanel::cmdOptions, 0); },
                                          [&](juce::DialogWindow& dialog, NVOptionsPane& content)
                                          {
                                              EXPECT_EQ(dialog.getName(), "Options");
                                              actions(content);
                                          });
            // Fails if no modal window holding an NVOptionsPane appeared.
            EXPECT_TRUE(acted);
            delete panel;
        }

        // Returns the engine's settings object itself, so writes here are what the pane reads and
        // changes.
        NVUserSettings& settings() { return engine->getSettings(); }
    };
}

TEST_F(Options, TheTwoTabsAudioFirst)
{
    NVOptionsPane pane;
    EXPECT_EQ(pane.getWidth(), 500);
    EXPECT_EQ(pane.getHeight(), 600);
    auto& tabs = pane.getTabs();
    ASSERT_EQ(tabs.getNumTabs(), 2);
    EXPECT_EQ(tabs.getTabNames(), juce::StringArray({ "Audio Settings", "External Tools" }));
    // Audio Settings is the tab shown first.
    EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ(tabs.getTabBarDepth(), 30);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(tabs.getTabBackgroundColour(i), juce::Colour(0xff636363));
    // The tabs hold the pane's own tab components, reachable through its accessors.
    EXPECT_EQ(tabs.getTabContentComponent(0), &pane.getAudioSetup());
    EXPECT_EQ(tabs.getTabContentComponent(1), &pane.getGlobalSettings());
}

TEST_F(Options, OkAlwaysClearsTheExternalToolsAndStoresTheTrimmedEncoderPath)
{
    // A null `typed` leaves the field alone. Typed text is stored trimmed, and text that is only
    // blanks stores the default encoder path.
    const struct
    {
        const char* what;
        const char* typed; // null: the field is left alone
        juce::String stored;
    } cases[] = {
        { "field untouched", nullptr, "/opt/lame/bin/lame" },
        { "blanks around", "  /usr/bin/lame  ", "/usr/bin/lame" },
        { "emptied", "   ", NVUserSettings::defaultLAMEPath },
    };
    for (const auto& c : cases)
    {
        // The values are reset for each case, so each one starts from the same settings.
        settings().extMIDITool = "/usr/bin/rosegarden";
        settings().extAudioTool = "/usr/bin/audacity";
        settings().lamePath = "/opt/lame/bin/lame";
        options(
            [&c](NVOptionsPane& pane)
            {
                if (c.typed != nullptr)
                    typeInto(pane.getGlobalSettings().getLameField(), c.typed);
                pane.getOkButton().triggerClick();
            });
        // OK empties both external tool paths whatever was typed.
        EXPECT_EQ(settings().extMIDITool, "") << c.what;
        EXPECT_EQ(settings().extAudioTool, "") << c.what;
        EXPECT_EQ(settings().lamePath, c.stored) << c.what;
    }
}

TEST_F(Options, CancelKeepsTheToolsAndTheEncoderButNotTheAudioTab)
{
    settings().extMIDITool = "/usr/bin/rosegarden";
    settings().extAudioTool = "/usr/bin/audacity";
    settings().lamePath = "/opt/lame";
    settings().forceMonoInput = false;
    settings().additionalLatency = 0;
    options(
        [](NVOptionsPane& pane)
        {
            typeInto(pane.getGlobalSettings().getLameField(), "/somewhere/else");
            // The force-mono flag starts false, so this click makes it true.
            pane.getAudioSetup().getForceMonoButton().triggerClick();
            typeInto(pane.getAudioSetup().getLatencyLabel(), "25");
            // Cancel drops the typed encoder path, but the audio tab's changes are already stored.
            pane.getCancelButton().triggerClick();
        });
    EXPECT_EQ(settings().extMIDITool, "/usr/bin/rosegarden");
    EXPECT_EQ(settings().extAudioTool, "/usr/bin/audacity");
    EXPECT_EQ(settings().lamePath, "/opt/lame");
    EXPECT_TRUE(settings().forceMonoInput); // the audio tab's changes took effect when made
    EXPECT_EQ(settings().additionalLatency, 25);
}

TEST_F(Options, ForceMonoFlipsTheFlagAtEachClick)
{
    // Runs once from each starting state of the flag.
    for (const bool start : { false, true })
    {
        settings().forceMonoInput = start;
        NVOptionsAudioSetup tab;
        auto& button = tab.getForceMonoButton();
        EXPECT_EQ(button.getToggleState(), start);
        for (int click = 1; click <= 3; ++click)
        {
            button.triggerClick();
            pump();
            // Odd clicks invert the start and even clicks restore it. From false this gives true,
            // false, true.
            const bool expected = click % 2 == 1 ? !start : start;
            EXPECT_EQ(settings().forceMonoInput, expected) << start << " click " << click;
            EXPECT_EQ(button.getToggleState(), expected) << start << " click " << click;
        }
    }
}

TEST_F(Options, TheLatencyFieldStoresWholeMillisecondsAndZeroForText)
{
    settings().additionalLatency = 12;
    NVOptionsAudioSetup tab;
    auto& field = tab.getLatencyLabel();
    EXPECT_EQ(field.getText(), "12");
    const struct
    {
        const char* typed;
        int stored;
    } cases[] = { { "30", 30 }, { "abc", 0 }, { " 7 ", 7 }, { "15ms", 15 }, { "", 0 }, { "-4", -4 }, { "x5", 0 } };
    for (const auto& c : cases)
    {
        // Setting 99 first shows that each stored 0 comes from the typed text.
        settings().additionalLatency = 99;
        typeInto(field, c.typed);
        EXPECT_EQ(settings().additionalLatency, c.stored) << "'" << c.typed << "'";
        // The field is rewritten with the stored value, so "15ms" shows as "15".
        EXPECT_EQ(field.getText(), juce::String(c.stored)) << "the field shows what was stored";
    }
}

TEST_F(Options, TheEncoderPathCanBeChosen)
{
    const auto lame = home.getChildFile("tools/lame");
    ASSERT_TRUE(lame.create());
    settings().lamePath = "/usr/bin/lame";
    // The scripted chooser will answer the Browse button with this file.
    dialogs.chooseNext(lame);
    options(
        [](NVOptionsPane& pane)
        {
            // The second tab, External Tools, holds the encoder field and its Browse button.
            pane.getTabs().setCurrentTabIndex(1);
            pane.getGlobalSettings().getBrowseButton().triggerClick();
            // The click is delivered by the message loop; OK comes after it.
            juce::MessageManager::callAsync([&pane] { pane.getOkButton().triggerClick(); });
        });
    // Exactly one file request was made, under this title.
    ASSERT_EQ(dialogs.getFileRequests().size(), 1u);
    EXPECT_EQ(dialogs.getFileRequests()[0].title, "Choose the path to the LAME MP3 encoder...");
    EXPECT_EQ(settings().lamePath, lame.getFullPathName());

    // Cancelling the chooser leaves the field as it was.
    options(
        [](NVOptionsPane& pane)
        {
            // No file is queued this time, so the path chosen before stays after OK.
            pane.getGlobalSettings().getBrowseButton().triggerClick();
            juce::MessageManager::callAsync([&pane] { pane.getOkButton().triggerClick(); });
        });
    EXPECT_EQ(settings().lamePath, lame.getFullPathName());
}
