/*
 * Tests NVPluginScanner, which tests plug-ins in a child process and merges what the child reports
 * into a KnownPluginList. A crash file under a scratch folder records the plug-in being tested;
 * one still listed after a test marks a crash or hang, which blacklists it so later scanners skip
 * it without running a child. Scratch gives each test a unique temporary folder, ScopedEnv sets a
 * path variable for one test and restores it, and makeScanner points the child command at the tool
 * built with the tests. Cases cover crashes, hangs, failures, real plug-ins, excluded paths, the
 * path variables and parallel scanning.
 */
#include "sound/NVPluginScanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
    // Identifier of the test plug-in that crashes when loaded; it is only found where
    // installCrashingPlugin copies its bundle.
    const juce::String crashUri = "http://nadavo.local/test-plugins/crash-on-load";
    // An LV2 instrument expected in the system's standard LV2 folder.
    const juce::String pianoUri = "http://drobilla.net/plugins/mda/Piano";
    // A real LADSPA library expected on the system; later tests copy it to make several identical
    // plug-in files.
    const juce::File ladspaDelay("/usr/lib/ladspa/delay_1898.so");

    /** A scratch folder removed at the end of the test. */
    struct Scratch
    {
        // The folder is created on construction and removed with everything in it on destruction,
        // even when an ASSERT leaves the test early.
        Scratch() { dir.createDirectory(); }
        ~Scratch() { dir.deleteRecursively(); }
        // Unique across the test processes that run side by side.
        juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("nadavo-scan-test-" + juce::Uuid().toString());
    };

    /** Sets an environment variable for the length of a test. */
    struct ScopedEnv
    {
        ScopedEnv(const juce::String& n, const juce::String& value)
            : name(n)
        {
            // The old value, if any, is kept so the destructor can restore it; otherwise the
            // variable is removed, leaving the environment as it was.
            if (const char* old = std::getenv(n.toRawUTF8()))
                previous = old, hadPrevious = true;
            // The final 1 lets setenv overwrite an existing value.
            setenv(n.toRawUTF8(), value.toRawUTF8(), 1);
        }
        ~ScopedEnv()
        {
            if (hadPrevious)
                setenv(name.toRawUTF8(), previous.toRawUTF8(), 1);
            else
                unsetenv(name.toRawUTF8());
        }
        juce::String name;
        juce::String previous;
        bool hadPrevious = false;
    };

    /** A scanner whose child is the tool built with the tests. */
    std::unique_ptr<NVPluginScanner> makeScanner(juce::KnownPluginList& list, const juce::File& crashFile)
    {
        auto scanner = std::make_unique<NVPluginScanner>(list, crashFile);
        // The child command is replaced so the scan runs the tool built with the tests, not an
        // installed one.
        scanner->setScannerCommand({ NV_NADAVO_TOOL });
        return scanner;
    }

    /** The crashing test plug-in installed in `lv2Folder`. */
    bool installCrashingPlugin(const juce::File& lv2Folder)
    {
        const juce::File bundle(NV_CRASH_LV2_BUNDLE);
        // The bundle keeps its folder name inside lv2Folder; the result is false if the copy
        // fails.
        return bundle.copyDirectoryTo(lv2Folder.getChildFile(bundle.getFileName()));
    }
} // namespace

// A crash must be confined to its child, recorded in three places (the scanner's crashed list, the
// crash file and the list's blacklist) and leave no types in the list.
TEST(NVPluginScanner, ACrashingPluginEndsOnlyItsTestIsRecordedAndIsSkippedNextTime)
{
    Scratch scratch;
    const auto lv2 = scratch.dir.getChildFile("lv2");
    ASSERT_TRUE(installCrashingPlugin(lv2));
    ScopedEnv path("LV2_PATH", lv2.getFullPathName());
    const auto crashFile = scratch.dir.getChildFile(NVPluginScanner::crashFileName);

    // LV2_PATH is searched as well as the standard folders; the plug-in is found there.
    const auto folders = NVPluginScanner::standardFolders("LV2");
    // Any file directly in the LV2_PATH folder must count as on the standard search path.
    EXPECT_TRUE(folders.isFileInPath(lv2.getChildFile("x"), false)) << folders.toString();
    juce::LV2PluginFormat format;
    juce::KnownPluginList list;
    auto scanner = makeScanner(list, crashFile);
    // Only the plug-ins of the folders scanned are offered.
    EXPECT_EQ(scanner->findFiles(format, juce::FileSearchPath(lv2.getFullPathName())), juce::StringArray(crashUri));
    const auto standard = scanner->findFiles(format, juce::FileSearchPath("/usr/lib/lv2"));
    EXPECT_TRUE(standard.contains(pianoUri));
    EXPECT_FALSE(standard.contains(crashUri));

    // Scanning with the standard folders finds the crashing plug-in through LV2_PATH, and the
    // child dies loading it.
    EXPECT_EQ(scanner->scanFile(format, crashUri, folders), NVPluginScanner::Result::crashed);
    EXPECT_EQ(scanner->getCrashedFiles(), juce::StringArray(crashUri));
    EXPECT_EQ(scanner->readCrashFile(), juce::StringArray(crashUri));
    EXPECT_TRUE(list.getBlacklistedFiles().contains(crashUri));
    EXPECT_EQ(list.getNumTypes(), 0);

    // The scan goes on: a good plug-in scanned after it still loads.
    EXPECT_EQ(scanner->scanFile(format, pianoUri, folders), NVPluginScanner::Result::added);
    // After a successful scan the crash file still lists only the crashed identifier, so a success
    // removes its own entry and leaves earlier crashes alone.
    EXPECT_EQ(scanner->readCrashFile(), juce::StringArray(crashUri));

    // A later scan (a fresh list, as after a restart) skips it without loading it: a child
    // that ran would fail, not skip.
    juce::KnownPluginList nextList;
    NVPluginScanner next(nextList, crashFile);
    // /bin/false exits without describing anything, so a skipped result together with no failures
    // proves the crash file alone stopped the child from running.
    next.setScannerCommand({ "/bin/false" });
    EXPECT_EQ(next.scanFile(format, crashUri, folders), NVPluginScanner::Result::skipped);
    EXPECT_TRUE(nextList.getBlacklistedFiles().contains(crashUri));
    EXPECT_TRUE(next.getFailedFiles().isEmpty());
}

// For one LV2 and one LADSPA plug-in, the child's description must arrive in the list with the
// right format, instrument flag, identifier and at least one output.
TEST(NVPluginScanner, RealPluginsAreDescribedByTheChildAndMergedIntoTheList)
{
    Scratch scratch;
    const auto crashFile = scratch.dir.getChildFile(NVPluginScanner::crashFileName);
    struct Case
    {
        const char* format;
        juce::String file;
        const char* name;
        bool instrument;
    };
    const Case cases[] = { { "LV2", pianoUri, "MDA Piano", true },
                           { "LADSPA", ladspaDelay.getFullPathName(), "Simple delay line, noninterpolating", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        auto format = NVPluginScanner::createFormat(c.format);
        ASSERT_NE(format, nullptr);
        juce::KnownPluginList list;
        auto scanner = makeScanner(list, crashFile);
        ASSERT_EQ(scanner->scanFile(*format, c.file, NVPluginScanner::standardFolders(c.format)),
                  NVPluginScanner::Result::added);
        const auto types = list.getTypes();
        // The list can hold several types from one file, so the expected one is found by name.
        const auto type = std::find_if(types.begin(), types.end(), [&](auto& t) { return t.name == c.name; });
        ASSERT_NE(type, types.end());
        EXPECT_EQ(type->pluginFormatName, c.format);
        EXPECT_EQ(type->isInstrument, c.instrument);
        EXPECT_EQ(type->fileOrIdentifier, c.file);
        EXPECT_GE(type->numOutputChannels, 1);
        // After each test ends normally, the crash file holds nothing.
        EXPECT_TRUE(scanner->readCrashFile().isEmpty()) << "the test ended, so the pedal is lifted";
        EXPECT_TRUE(scanner->getFailedFiles().isEmpty());
    }

    // A LADSPA file already listed and unchanged is not tested again.
    juce::LADSPAPluginFormat ladspa;
    juce::KnownPluginList list;
    auto scanner = makeScanner(list, crashFile);
    // Empty folders are passed; the second scan of the same unchanged file must report upToDate
    // and not test it again.
    ASSERT_EQ(scanner->scanFile(ladspa, ladspaDelay.getFullPathName(), {}), NVPluginScanner::Result::added);
    EXPECT_EQ(scanner->scanFile(ladspa, ladspaDelay.getFullPathName(), {}), NVPluginScanner::Result::upToDate);
}

// A text file posing as a library, an unknown LV2 identifier and a missing VST3 file must each end
// as a failure: listed in failed files, adding no types and, unlike a crash, leaving the crash
// file empty.
TEST(NVPluginScanner, FilesThatLoadNothingAreReportedAsFailures)
{
    Scratch scratch;
    const auto crashFile = scratch.dir.getChildFile(NVPluginScanner::crashFileName);
    const auto notAPlugin = scratch.dir.getChildFile("notaplugin.so");
    notAPlugin.replaceWithText("not a shared library");
    struct Case
    {
        const char* format;
        juce::String file;
    };
    const Case cases[] = { { "LADSPA", notAPlugin.getFullPathName() },
                           { "LV2", "http://nadavo.local/test-plugins/no-such-plugin" },
                           { "VST3", scratch.dir.getChildFile("missing.vst3").getFullPathName() } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        auto format = NVPluginScanner::createFormat(c.format);
        juce::KnownPluginList list;
        auto scanner = makeScanner(list, crashFile);
        EXPECT_EQ(scanner->scanFile(*format, c.file, {}), NVPluginScanner::Result::failed);
        EXPECT_EQ(scanner->getFailedFiles(), juce::StringArray(c.file));
        EXPECT_EQ(list.getNumTypes(), 0);
        EXPECT_TRUE(scanner->readCrashFile().isEmpty());
    }
}

// A child that never answers is stopped after the 300 ms timeout and counted as a crash, so the
// file is recorded in the crash file as if it had crashed.
TEST(NVPluginScanner, AScanThatHangsIsKilledAndRecordedLikeACrash)
{
    Scratch scratch;
    const auto crashFile = scratch.dir.getChildFile(NVPluginScanner::crashFileName);
    juce::LADSPAPluginFormat format;
    juce::KnownPluginList list;
    NVPluginScanner scanner(list, crashFile);
    scanner.setScannerCommand({ "/bin/sh", "-c", "sleep 30" });
    scanner.setTimeoutMs(300);
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_EQ(scanner.scanFile(format, ladspaDelay.getFullPathName(), {}), NVPluginScanner::Result::crashed);
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 10000u);
    EXPECT_EQ(scanner.readCrashFile(), juce::StringArray(ladspaDelay.getFullPathName()));
}

// isSkippedPath matches the two names in this test's name as a folder, a file name, a name prefix
// or part of a URI; the lowercase file mirelo.so is not skipped, so the match is case-sensitive.
TEST(NVPluginScanner, MireloAndTolvanePathsAreNeverScanned)
{
    const std::pair<const char*, bool> paths[] = { { "/usr/lib/ladspa/Mirelo/x.so", true },
                                                   { "/opt/Tolvane.vst3", true },
                                                   { "http://example.org/Mirelo", true },
                                                   { "/usr/lib/ladspa/mirelo.so", false },
                                                   { "/usr/lib/ladspa/delay.so", false } };
    for (const auto& [path, skipped] : paths)
        EXPECT_EQ(NVPluginScanner::isSkippedPath(path), skipped) << path;

    // Copies of a real LADSPA plug-in inside folders and files with those names.
    Scratch scratch;
    const auto root = scratch.dir.getChildFile("ladspa");
    // Three copies of the LADSPA library: one inside a folder with an excluded name, one whose
    // file name starts with an excluded name, and one plain.
    for (const auto* name : { "Mirelo/a.so", "pack/Tolvane_b.so", "pack/c.so" })
    {
        root.getChildFile(name).getParentDirectory().createDirectory();
        ASSERT_TRUE(ladspaDelay.copyFileTo(root.getChildFile(name)));
    }
    juce::LADSPAPluginFormat format;
    juce::KnownPluginList list;
    auto scanner = makeScanner(list, scratch.dir.getChildFile(NVPluginScanner::crashFileName));
    juce::StringArray offered;
    // The callback records each file offered for scanning and returns true to go on; only
    // pack/c.so may appear.
    scanner->scanFolders(format, juce::FileSearchPath(root.getFullPathName()),
                         [&](const juce::String& file, float)
                         {
                             offered.add(file);
                             return true;
                         });
    EXPECT_EQ(offered, juce::StringArray(root.getChildFile("pack/c.so").getFullPathName()));
    ASSERT_GT(list.getNumTypes(), 0);
    for (const auto& type : list.getTypes())
        EXPECT_EQ(type.fileOrIdentifier, root.getChildFile("pack/c.so").getFullPathName());
    // An LV2 bundle under such a path: its plug-ins are never offered (they are found by URI).
    const auto lv2 = scratch.dir.getChildFile("lv2");
    // The bundle's folder name contains an excluded name, so the plug-ins it holds must not be
    // found even though they are listed by URI, not by path.
    ASSERT_TRUE(juce::File(NV_CRASH_LV2_BUNDLE).copyDirectoryTo(lv2.getChildFile("Tolvane Crash.lv2")));
    juce::LV2PluginFormat lv2Format;
    const auto lv2Files = scanner->findFiles(lv2Format, juce::FileSearchPath(lv2.getFullPathName()));
    EXPECT_TRUE(lv2Files.isEmpty()) << lv2Files.joinIntoString(", ");

    // Asked directly, the scanner refuses them too.
    EXPECT_EQ(scanner->scanFile(format, root.getChildFile("Mirelo/a.so").getFullPathName(), {}),
              NVPluginScanner::Result::skipped);
}

// For each format, <format>_PATH with folders a, b and one that does not exist must put a and b
// first, in order, and drop the missing one; the LV2 and LADSPA cases also check that the /usr/lib
// folder is still searched.
TEST(NVPluginScanner, ThePathVariablesAddTheirFoldersToTheStandardOnes)
{
    Scratch scratch;
    const auto a = scratch.dir.getChildFile("a"), b = scratch.dir.getChildFile("b");
    a.createDirectory();
    b.createDirectory();
    for (const auto* format : { "LV2", "VST3", "LADSPA" })
    {
        SCOPED_TRACE(format);
        ScopedEnv env(juce::String(format) + "_PATH", a.getFullPathName() + ":" + b.getFullPathName() + ":"
                                                          + scratch.dir.getChildFile("gone").getFullPathName());
        const auto folders = NVPluginScanner::standardFolders(format);
        EXPECT_EQ(folders[0], a);
        EXPECT_EQ(folders[1], b);
        EXPECT_FALSE(folders.isFileInPath(scratch.dir.getChildFile("gone/x"), false)) << "folders that are not there";
        if (juce::String(format) != "VST3")
        {
            EXPECT_TRUE(
                folders.isFileInPath(juce::File("/usr/lib/" + juce::String(format).toLowerCase() + "/x"), false));
        }
    }
}

// The same folders are scanned with 1 and then 3 jobs, and both must give identical counts, types,
// failures and crashes.
TEST(NVPluginScanner, ScansOfSeveralFilesAtATimeGiveTheSameResults)
{
    Scratch scratch;
    const auto crashFile = scratch.dir.getChildFile(NVPluginScanner::crashFileName);
    const auto ladspa = scratch.dir.getChildFile("ladspa");
    ladspa.createDirectory();
    for (const auto* name : { "a.so", "b.so", "c.so", "d.so" })
        ASSERT_TRUE(ladspaDelay.copyFileTo(ladspa.getChildFile(name)));
    ladspa.getChildFile("broken.so").replaceWithText("not a library");
    const auto lv2 = scratch.dir.getChildFile("lv2");
    ASSERT_TRUE(installCrashingPlugin(lv2));

    for (const int jobs : { 1, 3 })
    {
        SCOPED_TRACE(jobs);
        // Deleting the crash file before each pass keeps the first pass's crash from making the
        // second pass skip the plug-in.
        crashFile.deleteFile();
        juce::KnownPluginList list;
        auto scanner = makeScanner(list, crashFile);
        juce::LADSPAPluginFormat format;
        int calls = 0;
        // The callback always returns true and only counts calls; scanFolders must return 4 for
        // the four good copies, leaving out broken.so.
        EXPECT_EQ(scanner->scanFolders(
                      format, juce::FileSearchPath(ladspa.getFullPathName()),
                      [&](const juce::String&, float) { return ++calls > 0; }, jobs),
                  4);
        EXPECT_GT(calls, 0);
        // Four identical copies give 12 types, three from each.
        EXPECT_EQ(list.getNumTypes(), 12);
        EXPECT_EQ(scanner->getFailedFiles(), juce::StringArray(ladspa.getChildFile("broken.so").getFullPathName()));

        juce::LV2PluginFormat lv2Format;
        // No callback is given; the crashing plug-in adds nothing, so the result is 0, and it is
        // still recorded as crashed.
        EXPECT_EQ(scanner->scanFolders(lv2Format, juce::FileSearchPath(lv2.getFullPathName()), {}, jobs), 0);
        EXPECT_EQ(scanner->getCrashedFiles(), juce::StringArray(crashUri));
        EXPECT_EQ(scanner->readCrashFile(), juce::StringArray(crashUri));
    }
}
