/*
 * Tests the plug-in list component over a known-plugin list, a settings PropertiesFile and a crash
 * file, all placed in a fresh home directory for each test. The fixture adds three LV2 types,
 * points the component's scanner at the test tool, and gives it scripted dialogs that record the
 * questions they are asked. The tests drive the options menu by item id, check row texts and
 * painting, and replace the folder chooser with a lambda that either cancels or supplies a scan
 * path. They also scan copies of a real LADSPA library and dropped files, then check the list, the
 * stored scan paths and the failure report.
 */
#include "ui/effects/NVPluginListComponent.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    // A LADSPA library on the system, used as a real plug-in to copy and scan; the tests need it
    // to be installed.
    const juce::File ladspaDelay("/usr/lib/ladspa/delay_1898.so");

    // Builds an LV2 description whose identifier is a URI made from the name, with that URI's hash
    // as its unique id, so different names give different identifiers.
    juce::PluginDescription describe(const char* name, const char* maker, const char* category, bool instrument,
                                     int ins, int outs)
    {
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = "LV2";
        d.manufacturerName = maker;
        d.category = category;
        d.isInstrument = instrument;
        d.numInputChannels = ins;
        d.numOutputChannels = outs;
        d.fileOrIdentifier = juce::String("http://example.org/") + name;
        d.uniqueId = d.fileOrIdentifier.hashCode();
        return d;
    }

    /** A list of three types, a settings file and a crash file in a fresh home. */
    struct PluginListTest : ::testing::Test
    {
        void SetUp() override
        {
            // A fresh home for each test keeps the settings and crash files under it apart from
            // other tests.
            home = NVTest::freshHome();
            for (const auto& d :
                 { describe("Zita Hall", "Xa", "Reverb", false, 2, 2), describe("Alpha EQ", "Mo", "EQ", false, 1, 1),
                   describe("Mega Piano", "Ba", "Instrument", true, 0, 2) })
                list.addType(d);
            juce::PropertiesFile::Options options;
            // Stored as XML so the saved file's text can later be searched for the key.
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            settings = std::make_unique<juce::PropertiesFile>(home.getChildFile("test.settings"), options);
            // The component is declared last among the members, so it is destroyed before the
            // list, settings and dialogs it was given.
            component = std::make_unique<NVPluginListComponent>(list, home.getChildFile(NVPluginScanner::crashFileName),
                                                                settings.get());
            component->setScannerCommand({ NV_NADAVO_TOOL });
            component->setDialogHost(&dialogs);
        }
        juce::StringArray names() const
        {
            juce::StringArray result;
            for (const auto& t : list.getTypes())
                result.add(t.name);
            return result;
        }

        juce::File home;
        juce::KnownPluginList list;
        std::unique_ptr<juce::PropertiesFile> settings;
        NVScriptedDialogs dialogs;
        std::unique_ptr<NVPluginListComponent> component;
    };

    struct Item
    {
        int id;
        juce::String text;
        bool enabled;
    };
    // Flattens a popup menu into id, text and enabled state, in menu order; separators come out as
    // id 0 with empty text.
    std::vector<Item> itemsOf(const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        for (juce::PopupMenu::MenuItemIterator i(menu); i.next();)
            items.push_back({ i.getItem().itemID, i.getItem().text, i.getItem().isEnabled });
        return items;
    }
} // namespace

TEST_F(PluginListTest, TheOptionsMenuHasItsIdsAndNeedsASelectionForTheListItems)
{
    const auto items = itemsOf(component->createOptionsMenu());
    // Items 5 and 6 act on the selection, so they are disabled when nothing is selected; every
    // other item, separators included, is enabled.
    std::vector<Item> expected = { { 1, "Clear list", true },
                                   { 5, "Remove selected plugin from list", false },
                                   { 6, "Show folder containing selected plugin", false },
                                   { 7, "Remove any plugins whose files no longer exist", true },
                                   { 0, "", true },
                                   { 2, "Sort alphabetically", true },
                                   { 3, "Sort by category", true },
                                   { 4, "Sort by manufacturer", true },
                                   { 0, "", true } };
    auto& formats = component->getFormatManager();
    // Scan items take ids from 10 upward, one for each format in the manager's order: with three
    // formats these are ids 10, 11 and 12.
    for (int i = 0; i < formats.getNumFormats(); ++i)
        expected.push_back(
            { 10 + i, "Scan for new or updated " + formats.getFormat(i)->getName() + " plugins...", true });
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i].id, expected[i].id) << i;
        EXPECT_EQ(items[i].text, expected[i].text) << i;
        EXPECT_EQ(items[i].enabled, expected[i].enabled) << items[i].text;
    }
    // Nine fixed entries come before the scan items, so whatever is left counts the formats.
    const auto scanItems = expected.size() - 9;
    EXPECT_EQ(scanItems, 3u) << "LV2, VST3 and LADSPA";

    // With row 1 selected, every item, 5 and 6 included, is enabled.
    component->getListBox().selectRow(1);
    for (const auto& item : itemsOf(component->createOptionsMenu()))
        EXPECT_TRUE(item.enabled) << item.text;
}

TEST_F(PluginListTest, TheMenuSortsAndRemovesAndTheDeleteKeyRemovesARow)
{
    struct Step
    {
        int id;
        juce::StringArray after;
    };
    // Sorting by category gives EQ, Instrument, Reverb, which happens to match the alphabetical
    // order of the names. Sorting by maker gives Ba, Mo, Xa, so Mega Piano comes first.
    const Step sorts[] = { { NVPluginListComponent::sortAlphabeticallyId, { "Alpha EQ", "Mega Piano", "Zita Hall" } },
                           { NVPluginListComponent::sortByCategoryId, { "Alpha EQ", "Mega Piano", "Zita Hall" } },
                           { NVPluginListComponent::sortByManufacturerId, { "Mega Piano", "Alpha EQ", "Zita Hall" } } };
    for (const auto& s : sorts)
    {
        component->optionsMenuCallback(s.id);
        EXPECT_EQ(names(), s.after) << s.id;
    }
    // Id 0 is what a dismissed menu returns, and it must do nothing.
    component->optionsMenuCallback(0); // dismissed: nothing
    EXPECT_EQ(names().size(), 3);

    // The list box is refreshed first so that the rows exist to be selected.
    component->getListBox().updateContent();
    component->getListBox().selectRow(0);
    // With deselectOthersFirst false, row 2 is added to row 0. After the maker sort that selects
    // Mega Piano and Zita Hall, so only Alpha EQ is left after the removal.
    component->getListBox().selectRow(2, false, false);
    component->optionsMenuCallback(NVPluginListComponent::removeSelectedId);
    EXPECT_EQ(names(), juce::StringArray("Alpha EQ"));
    EXPECT_EQ(component->getNumRows(), 1);

    // With one row left, the delete key removes it and empties the list.
    component->deleteKeyPressed(0);
    EXPECT_EQ(list.getNumTypes(), 0);

    list.addType(describe("Gone", "Xa", "Reverb", false, 2, 2)); // its URI is known to no LV2 folder
    // This LADSPA entry points at a file that exists, so removing missing plug-ins keeps it and
    // drops only the unknown LV2 URI.
    list.addType(
        []
        {
            auto d = describe("Simple delay", "Andy", "Effect", false, 1, 1);
            d.pluginFormatName = "LADSPA";
            d.fileOrIdentifier = ladspaDelay.getFullPathName();
            return d;
        }());
    component->optionsMenuCallback(NVPluginListComponent::removeMissingId);
    EXPECT_EQ(names(), juce::StringArray("Simple delay"));
    component->optionsMenuCallback(NVPluginListComponent::clearListId);
    EXPECT_EQ(list.getNumTypes(), 0);
}

TEST_F(PluginListTest, RowsDescribeTheirTypes)
{
    struct Case
    {
        juce::PluginDescription type;
        const char* text;
    };
    // With maker and category empty, those parts are left out of the text and the version ends it
    // instead. A count of 1 reads "in" or "out", while 0 and 2 take the plural.
    auto versioned = describe("Amp", "", "", false, 1, 2);
    versioned.version = "1.2";
    const Case cases[] = {
        { describe("Mega Piano", "Ba", "Instrument", true, 0, 2),
          "LV2 instrument - 0 ins / 2 outs - Ba - category: 'Instrument'" },
        { describe("Alpha EQ", "Mo", "EQ", false, 1, 1), "LV2 effect - 1 in / 1 out - Mo - category: 'EQ'" },
        { versioned, "LV2 effect - 1 in / 2 outs - 1.2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NVPluginListComponent::describeType(c.type), c.text);

    // A row paints its texts into an image; a selected one also fills its background.
    auto paint = [&](bool selected)
    {
        // The image starts cleared to black, so any pixel that is not black was drawn by the row.
        juce::Image image(juce::Image::RGB, 600, 22, true);
        juce::Graphics g(image);
        component->paintListBoxItem(0, g, 600, 22, selected);
        return image;
    };
    const auto plain = paint(false), selected = paint(true);
    // The far-right pixel of the top line stays black unless the row is selected, in which case
    // the background fill covers it.
    EXPECT_EQ(plain.getPixelAt(599, 0), juce::Colours::black);
    EXPECT_NE(selected.getPixelAt(599, 0), juce::Colours::black);
    int inked = 0;
    for (int x = 0; x < 600; ++x)
        for (int y = 0; y < 22; ++y)
            inked += plain.getPixelAt(x, y) != juce::Colours::black ? 1 : 0;
    // More than 100 non-black pixels is taken as proof that text was drawn.
    EXPECT_GT(inked, 100) << "the texts are drawn";
}

TEST_F(PluginListTest, CancellingTheFolderDialogChangesNothing)
{
    // A stored LADSPA path, saved to disk so the file's text can be compared after the cancelled
    // scan.
    settings->setValue(NVPluginListComponent::scanPathKey("LADSPA"), "/usr/lib/ladspa;/opt/ladspa");
    settings->saveIfNeeded();
    const auto storedFile = home.getChildFile("test.settings").loadFileAsString();
    const auto before = list.createXml()->toString();
    juce::FileSearchPath offered;
    // Returning an empty optional is how the folder chooser reports a cancel.
    component->chooseFolders = [&](const juce::String&, const juce::FileSearchPath& folders)
    {
        offered = folders;
        return std::optional<juce::FileSearchPath>();
    };
    int ladspa = -1;
    for (int i = 0; i < component->getFormatManager().getNumFormats(); ++i)
        if (component->getFormatManager().getFormat(i)->getName() == "LADSPA")
            ladspa = i;
    ASSERT_GE(ladspa, 0);

    // A cancelled scan returns false and leaves the list, the settings and their file, the crash
    // file and the dialogs untouched.
    EXPECT_FALSE(component->scanFormat(ladspa));
    EXPECT_EQ(offered.toString(), "/usr/lib/ladspa;/opt/ladspa") << "the stored folders are offered";
    EXPECT_EQ(list.createXml()->toString(), before);
    EXPECT_EQ(settings->getValue(NVPluginListComponent::scanPathKey("LADSPA")), "/usr/lib/ladspa;/opt/ladspa");
    EXPECT_EQ(home.getChildFile("test.settings").loadFileAsString(), storedFile);
    EXPECT_FALSE(home.getChildFile(NVPluginScanner::crashFileName).exists());
    EXPECT_TRUE(dialogs.getQuestions().empty());

    // Without stored folders the standard ones are offered.
    settings->removeValue(NVPluginListComponent::scanPathKey("LADSPA"));
    // Without a stored path, the path offered includes the standard folder /usr/lib/ladspa.
    component->scanFormat(ladspa);
    EXPECT_TRUE(offered.isFileInPath(juce::File("/usr/lib/ladspa/x.so"), false)) << offered.toString();
}

TEST_F(PluginListTest, AScanSkipsMireloAndTolvaneStoresTheFoldersAndReportsFailures)
{
    // The fixture's LV2 types are removed so that every type after the scan comes from these
    // folders.
    list.clear();
    const auto root = home.getChildFile("plugins");
    // Three copies of the same library, two of them in folders the scan must skip, so only
    // pack/c.so may end up in the list.
    for (const auto* name : { "Mirelo/a.so", "Tolvane Engines/b.so", "pack/c.so" })
    {
        root.getChildFile(name).getParentDirectory().createDirectory();
        ASSERT_TRUE(ladspaDelay.copyFileTo(root.getChildFile(name)));
    }
    // A file with a library suffix that cannot be loaded, which must be reported as a failure.
    root.getChildFile("pack/broken.so").replaceWithText("not a library");
    component->chooseFolders = [&](const juce::String& format, const juce::FileSearchPath&)
    {
        EXPECT_EQ(format, "LADSPA");
        return std::optional<juce::FileSearchPath>(juce::FileSearchPath(root.getFullPathName()));
    };
    int ladspa = -1;
    for (int i = 0; i < component->getFormatManager().getNumFormats(); ++i)
        if (component->getFormatManager().getFormat(i)->getName() == "LADSPA")
            ladspa = i;

    // The chooser returns the plugins root, which the scan then stores as the format's path.
    ASSERT_TRUE(component->scanFormat(ladspa));
    ASSERT_GT(list.getNumTypes(), 0);
    for (const auto& type : list.getTypes())
        EXPECT_EQ(type.fileOrIdentifier, root.getChildFile("pack/c.so").getFullPathName());
    EXPECT_EQ(settings->getValue(NVPluginListComponent::scanPathKey("LADSPA")), root.getFullPathName());
    EXPECT_TRUE(home.getChildFile("test.settings").loadFileAsString().contains("lastPluginScanPath_LADSPA"))
        << "saved at once";

    // The single report names only the failed file, not its folder.
    ASSERT_EQ(dialogs.getQuestions().size(), 1u);
    const auto& report = dialogs.getQuestions()[0];
    EXPECT_EQ(report.title, "Scan complete");
    EXPECT_EQ(report.text, "Note that the following files appeared to be plugin files, but failed to load "
                           "correctly:\n\nbroken.so");
    // The list box rows follow the list after the scan.
    EXPECT_EQ(component->getNumRows(), list.getNumTypes());
}

TEST_F(PluginListTest, DroppedFilesAreScannedAndAdded)
{
    list.clear();
    const auto dropped = home.getChildFile("dropped/delay.so");
    dropped.getParentDirectory().createDirectory();
    ASSERT_TRUE(ladspaDelay.copyFileTo(dropped));
    // Interest in dragging a plug-in file is checked before the drop.
    ASSERT_TRUE(component->isInterestedInFileDrag({ dropped.getFullPathName() }));
    // Drops a library, a text file and an LV2 bundle folder together.
    component->filesDropped(
        { dropped.getFullPathName(), home.getChildFile("notes.txt").getFullPathName(), "/usr/lib/lv2/mda.lv2" }, 10,
        10);
    EXPECT_TRUE(names().contains("Simple delay line, noninterpolating")) << names().joinIntoString(", ");
    EXPECT_TRUE(names().contains("MDA Piano")) << "every plug-in of a dropped LV2 bundle";
    EXPECT_FALSE(names().contains("Nadavo Crash On Load"));
    EXPECT_TRUE(dialogs.getQuestions().empty()) << "nothing failed";
}

// The window as the user sees it (saved as a picture when NV_SCREENSHOT_DIR is set).
TEST_F(PluginListTest, TheWindowShowsTheListAndTheOptionsButton)
{
    juce::DocumentWindow window("Browse Effects", juce::Colours::lightgrey, juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar(true);
    // The content is not owned by the window, so the fixture's unique_ptr still deletes the
    // component.
    window.setContentNonOwned(component.get(), true);
    window.setVisible(true);
    component->getListBox().selectRow(1);
    // Running the message loop for 200 ms lets the window lay itself out and paint.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    // The list sits at 32,40 and is 600 by 336, so it ends at y = 376; the options button is 16
    // pixels below it, at y = 392.
    EXPECT_EQ(component->getListBox().getBounds(), juce::Rectangle<int>(32, 40, 600, 336));
    EXPECT_EQ(component->getOptionsButton().getBounds(), juce::Rectangle<int>(32, 392, 96, 24));
    EXPECT_EQ(component->getOptionsButton().getButtonText(), "Options");
    // The rows exist once the list has caught up with its model, which it
    // otherwise does when the message loop gets to it.
    component->getListBox().updateContent();
    const auto shot = component->createComponentSnapshot(component->getLocalBounds());
    // The selected row (the second, 22 pixels high) is highlighted; the rows under the three are not.
    const auto highlight = shot.getPixelAt(32 + 590, 40 + 22 + 11);
    EXPECT_NE(highlight, shot.getPixelAt(32 + 590, 40 + 11));
    EXPECT_EQ(shot.getPixelAt(32 + 590, 40 + 11), shot.getPixelAt(32 + 590, 40 + 5 * 22));
    // The snapshot is written as a PNG only when NV_SCREENSHOT_DIR is set.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable("NV_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        juce::FileOutputStream out(juce::File(dir).getChildFile("browse-effects.png"));
        // FileOutputStream writes onto the end of an existing file, so it is moved back to the
        // start and truncated to replace any earlier picture.
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
    // The content is detached before the window is destroyed, leaving the component to the
    // fixture.
    window.clearContentComponent();
}
