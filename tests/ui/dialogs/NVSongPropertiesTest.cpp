/*
 * Tests the song info dialog from start to finish. A fixture fills every info field of the current
 * song with "value i" and clears the modified flag, then opens the dialog through the main panel's
 * menu command and runs scripted actions inside its modal loop. The tests check the dialog's
 * title, colour and fixed size, the starting field texts and the kind of editor each field uses.
 * They also check that OK stores each typed text exactly as typed, that Cancel and Escape store
 * nothing, and that OK with nothing changed leaves the song unmodified.
 */
#include "ui/dialogs/NVSongProperties.h"
#include "tests/ui/dialogs/NVDialogFixture.h"
#include "ui/main/NVMainPanel.h"

namespace
{
    struct SongProperties : NVDialogFixture
    {
        void SetUp() override
        {
            NVDialogFixture::SetUp();
            // Runs after the base set-up so that the engine and its current song exist, and every
            // test starts from the same known texts.
            resetInfo();
        }

        void resetInfo()
        {
            for (int i = 0; i < NVSong::numInfoFields; ++i)
                song().setInfo(i, juce::String("value ") + juce::String(i));
            // Filling the fields marks the song modified, so the flag is cleared here; tests can
            // then read the flag as a sign that the dialog itself changed something.
            engine->setSongModified(false);
        }

        NVSong& song() { return *engine->getCurrentSong(); }

        // Song Info from the main panel's menu, with `actions` done in the window.
        void songInfo(const std::function<void(NVSongProperties&)>& actions)
        {
            juce::Component window("Nadavo Recorder");
            // The panel is a child of a stack component, which does not delete its children, so it
            // is deleted by hand after the modal loop has returned.
            auto* panel = new NVMainPanel();
            window.addAndMakeVisible(panel);
            const bool acted =
                whileModal<NVSongProperties>([panel] { panel->menuItemSelected(NVMainPanel::cmdSongInfo, 0); },
                                             [&](juce::DialogWindow& dialog, NVSongProperties& content)
                                             {
                                                 EXPECT_EQ(dialog.getName(), "Song Info");
                                                 EXPECT_EQ(dialog.getBackgroundColour(), juce::Colour(0xffb0b0b0));
                                                 EXPECT_FALSE(dialog.isResizable());
                                                 actions(content);
                                             });
            EXPECT_TRUE(acted);
            delete panel;
        }
    };
}

TEST_F(SongProperties, TheFieldsStartWithTheSongsTexts)
{
    NVSongProperties content;
    // A newly built content component already holds the current song's texts, so no dialog is
    // needed to check them; its size is 400 by 500.
    EXPECT_EQ(content.getWidth(), 400);
    EXPECT_EQ(content.getHeight(), 500);
    for (int i = 0; i < NVSong::numInfoFields; ++i)
        EXPECT_EQ(content.getFieldText(i), juce::String("value ") + juce::String(i)) << i;
    // Comments is the one multi-line text editor.
    auto* comments = dynamic_cast<juce::TextEditor*>(content.getField(1));
    ASSERT_NE(comments, nullptr);
    EXPECT_TRUE(comments->isMultiLine());
    // Fields 0, 2 and 9 are sampled as labels that go into editing on a single click.
    for (int i : { 0, 2, 9 })
    {
        auto* label = dynamic_cast<juce::Label*>(content.getField(i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_TRUE(label->isEditableOnSingleClick() && label->isEditableOnDoubleClick()) << i;
    }
}

TEST_F(SongProperties, OkStoresEveryTextAsTypedAndCancelNothing)
{
    // Each case types a title into field 0, sets the comments editor (field 1) and leaves the
    // release field (8) with its editor still open, then presses OK or Cancel. Field 2 is never
    // touched.
    const struct
    {
        const char* what;
        bool ok;
        juce::String title, comments, released;
    } cases[] = {
        { "a cleared title", true, "", "value 1", "value 8" },
        { "blanks kept", true, "  Evening Raga  ", "line one\nline two ", " 1999" },
        { "cancelled", false, "", "changed", "2001" },
    };
    for (const auto& c : cases)
    {
        // Restores the known texts and the unmodified flag, because an earlier case's OK has
        // changed them.
        resetInfo();
        songInfo(
            [&c](NVSongProperties& content)
            {
                typeInto(*dynamic_cast<juce::Label*>(content.getField(0)), c.title);
                dynamic_cast<juce::TextEditor*>(content.getField(1))->setText(c.comments, true);
                // The release date is still being typed when the button is pressed.
                auto* released = dynamic_cast<juce::Label*>(content.getField(8));
                // While the label's editor is open, the typed text lives only in that editor, so
                // OK has to take it from there. The "blanks kept" case expects " 1999" with its
                // leading space.
                released->showEditor();
                released->getCurrentTextEditor()->setText(c.released, true);
                (c.ok ? content.getOkButton() : content.getCancelButton()).triggerClick();
            });
        if (c.ok)
        {
            EXPECT_EQ(song().getInfo(0), c.title) << c.what;
            EXPECT_EQ(song().getInfo(1), c.comments) << c.what;
            EXPECT_EQ(song().getInfo(8), c.released) << c.what;
        }
        else
        {
            for (int i = 0; i < NVSong::numInfoFields; ++i)
                EXPECT_EQ(song().getInfo(i), juce::String("value ") + juce::String(i)) << c.what << i;
        }
        EXPECT_EQ(song().getInfo(2), "value 2") << c.what; // untouched fields keep their texts
        // The modified flag follows the button: true after OK in these cases, since each one
        // changes a text, and false after Cancel.
        EXPECT_EQ(engine->isSongModified(), c.ok) << c.what;
    }
}

TEST_F(SongProperties, OkWithNothingChangedLeavesTheSongUnmodified)
{
    songInfo([](NVSongProperties& content) { content.getOkButton().triggerClick(); });
    EXPECT_FALSE(engine->isSongModified());
    EXPECT_EQ(song().getInfo(0), "value 0");
}

TEST_F(SongProperties, EscapeClosesWithoutChanges)
{
    songInfo(
        [](NVSongProperties& content)
        {
            // The change is made through the content, but the window is then closed with Escape,
            // which must throw the change away.
            content.setFieldText(0, "not kept");
            auto* window = content.findParentComponentOfClass<juce::DialogWindow>();
            // keyPressed is called through Component, the dialog window's base, the way key
            // handling reaches the window.
            static_cast<juce::Component*>(window)->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        });
    EXPECT_EQ(song().getInfo(0), "value 0");
}
