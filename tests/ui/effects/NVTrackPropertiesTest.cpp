// The track properties panel and the plug-in editor windows, on a real engine
// with real LV2 effects found by a scan.
#include "ui/effects/NVTrackProperties.h"
#include "engine/NVManager.h"
#include "sound/NVPluginScanner.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/effects/NVEffectEditorPanel.h"

#include <gtest/gtest.h>

namespace
{
    // LV2 plug-in URIs that the set-up scans; they must be installed in the standard LV2 folders.
    const juce::String overdriveUri = "http://drobilla.net/plugins/mda/Overdrive";
    const juce::String delayUri = "http://drobilla.net/plugins/mda/Delay";

    struct TrackPropertiesTest : ::testing::Test
    {
        void SetUp() override
        {
            home = NVTest::freshHome();
            // The shared engine instance; TearDown destroys it with kill, so each test gets a new
            // one.
            engine = NVManager::getInstance();
            engine->setDialogHost(&dialogs);
            // Installs the hook the engine calls with a track number to close that track's editor
            // windows; the last test relies on it when a new song is made.
            engine->setPluginWindowsCloser([](int track) { NVEffectEditorPanel::closeWindowsOfTrack(track); });
            // Prepared for 512-sample blocks at 44100 Hz before the song and its tracks are
            // created.
            engine->prepareToPlay(512, 44100.0);
            engine->newSong();
            // Two audio tracks, 0 and 1; the panel works on track 1, which is given its own
            // caption.
            ASSERT_EQ(engine->appendTrack("Audio"), 0);
            ASSERT_EQ(engine->appendTrack("Audio"), 1);
            engine->setTrackCaption(1, "Your Voice");
            auto format = NVPluginScanner::createFormat("LV2");
            NVPluginScanner scanner(engine->getKnownPluginList(), home.getChildFile(NVPluginScanner::crashFileName));
            scanner.setScannerCommand({ NV_NADAVO_TOOL });
            for (const auto& uri : { overdriveUri, delayUri })
                ASSERT_EQ(scanner.scanFile(*format, uri, NVPluginScanner::standardFolders("LV2")),
                          NVPluginScanner::Result::added);
            panel = std::make_unique<NVTrackProperties>(1);
        }
        void TearDown() override
        {
            // Torn down in this order: the panel, then any editor windows left open, then the
            // closer and dialog host, which refer to test code and members, and only then the
            // engine.
            panel.reset();
            NVEffectEditorPanel::closeAllCurrentlyOpenWindows();
            engine->setPluginWindowsCloser(nullptr);
            engine->setDialogHost(nullptr);
            NVManager::kill();
        }

        // Finds the description the panel offers for a URI; if there is none, it records a failure
        // and returns an empty description.
        juce::PluginDescription offered(const juce::String& uri)
        {
            for (const auto& d : panel->getEffectsOffered())
                if (d.fileOrIdentifier == uri)
                    return d;
            ADD_FAILURE() << "not offered: " << uri;
            return {};
        }
        void select(int row) { panel->getTable().selectRow(row); }
        void click(const char* name)
        {
            auto* button = panel->findButton(name);
            ASSERT_NE(button, nullptr) << name;
            button->triggerClick();
            // Lets the message loop run for 20 ms so that work a click passes through it is done
            // before the checks.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        }
        juce::StringArray chain() const
        {
            juce::StringArray names;
            // Walks track 1's effects until getTrackEffect returns null.
            for (int i = 0; auto* effect = engine->getTrackEffect(1, i); ++i)
                names.add(effect->getName());
            return names;
        }

        juce::File home;
        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
        std::unique_ptr<NVTrackProperties> panel;
    };
}

TEST_F(TrackPropertiesTest, TheChainIsEditedFromThePanel)
{
    EXPECT_FALSE(panel->findButton("showEngineButton")->isVisible()); // an audio track has no sound engine
    ASSERT_TRUE(panel->addEffect(offered(overdriveUri)));
    ASSERT_TRUE(panel->addEffect(offered(delayUri)));
    EXPECT_EQ(panel->getNumRows(), 2);
    EXPECT_EQ(chain(), juce::StringArray({ "MDA Overdrive", "MDA Delay" }));

    // What the buttons offer, row by row: the first never moves up, the last never down.
    struct Case
    {
        int row;
        bool remove, up, down;
    };
    // With no selection every button is disabled. Row 0 can only move down and row 1 only up, and
    // any selected row can be removed or have its editor shown.
    for (const Case c :
         { Case { -1, false, false, false }, Case { 0, true, false, true }, Case { 1, true, true, false } })
    {
        SCOPED_TRACE(c.row);
        if (c.row < 0)
            panel->getTable().deselectAllRows();
        else
            select(c.row);
        EXPECT_EQ(panel->findButton("removeEffectButton")->isEnabled(), c.remove);
        EXPECT_EQ(panel->findButton("showEditorButton")->isEnabled(), c.remove);
        EXPECT_EQ(panel->findButton("moveUpButton")->isEnabled(), c.up);
        EXPECT_EQ(panel->findButton("moveDownButton")->isEnabled(), c.down);
    }

    select(1);
    click("moveUpButton");
    EXPECT_EQ(chain(), juce::StringArray({ "MDA Delay", "MDA Overdrive" }));
    EXPECT_EQ(panel->getTable().getSelectedRow(), 1); // the selection stays on the row number
    click("moveUpButton");                            // row 1 again: it moves back
    EXPECT_EQ(chain(), juce::StringArray({ "MDA Overdrive", "MDA Delay" }));
    select(0);
    click("removeEffectButton");
    EXPECT_EQ(chain(), juce::StringArray({ "MDA Delay" }));
    // Editing the chain marks the song modified.
    EXPECT_TRUE(engine->isSongModified());
}

TEST_F(TrackPropertiesTest, EditorWindowsAreSharedByTagAndCloseWithTheirEffect)
{
    // The same effect twice: two instances, one editor tag (track, uid).
    ASSERT_TRUE(panel->addEffect(offered(overdriveUri)));
    ASSERT_TRUE(panel->addEffect(offered(overdriveUri)));
    ASSERT_TRUE(panel->addEffect(offered(delayUri)));
    // Two separate instances of the same plug-in.
    ASSERT_NE(engine->getTrackEffect(1, 0), engine->getTrackEffect(1, 1));
    select(0);
    click("showEditorButton");
    ASSERT_EQ(NVEffectEditorPanel::getNumOpenWindows(), 1);
    auto* first = NVEffectEditorPanel::getOpenWindow(0);
    EXPECT_EQ(first->getName(), "MDA Overdrive");
    // Editor windows stay above other windows.
    EXPECT_TRUE(first->isAlwaysOnTop());
    select(1);
    click("showEditorButton"); // brings up the first's window
    EXPECT_EQ(NVEffectEditorPanel::getNumOpenWindows(), 1);
    select(2);
    // A different plug-in gets a window of its own.
    click("showEditorButton");
    EXPECT_EQ(NVEffectEditorPanel::getNumOpenWindows(), 2);

    // Removing an effect closes every window of that plug-in on the track.
    select(1);
    // Removing row 1, the second overdrive, also closes the window opened from row 0, leaving only
    // the delay's window.
    click("removeEffectButton");
    ASSERT_EQ(NVEffectEditorPanel::getNumOpenWindows(), 1);
    EXPECT_EQ(NVEffectEditorPanel::getOpenWindow(0)->getName(), "MDA Delay");

    // A new song closes what is left, before its plug-ins go.
    dialogs.answerNext("No"); // the changes are not saved
    // newSong returns non-null once it goes ahead after the save question, and the closer set in
    // SetUp closes the remaining window.
    ASSERT_NE(engine->newSong(), nullptr);
    EXPECT_EQ(NVEffectEditorPanel::getNumOpenWindows(), 0);
}
