// Scan time of a plug-in folder: each file tested in a child process (the tool's
// "scan" command, as the program scans) beside JUCE's in-process
// PluginDirectoryScanner over the same folder, in the same run.
//
//   plugin_scan_bench [FORMAT] [FOLDER]     (default: LV2 /usr/lib/lv2)
#include "sound/NVPluginScanner.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String formatName = argc > 1 ? argv[1] : "LV2";
    const juce::FileSearchPath folders(argc > 2 ? argv[2] : "/usr/lib/lv2");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto scratch =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("nadavo-scan-bench", "");
    scratch.createDirectory();

    // Yardstick: JUCE's directory scanner, every file loaded in this process.
    auto format = NVPluginScanner::createFormat(formatName);
    if (format == nullptr)
        return 2;
    juce::KnownPluginList inProcess;
    auto start = juce::Time::getMillisecondCounterHiRes();
    int files = 0;
    {
        juce::PluginDirectoryScanner scanner(inProcess, *format, folders, true, scratch.getChildFile("pedal"));
        juce::String name;
        while (scanner.scanNextFile(true, name))
            ++files;
        ++files;
    }
    const double inProcessMs = juce::Time::getMillisecondCounterHiRes() - start;

    std::printf("%s scan of %s\n", formatName.toRawUTF8(), folders.toString().toRawUTF8());
    std::printf("  JUCE PluginDirectoryScanner, in process:  %8.0f ms  %4d files  %4d types\n", inProcessMs, files,
                inProcess.getNumTypes());

    // Each file in a child process, one at a time and then as many at a time as there are cores.
    for (const int jobs : { 1, juce::SystemStats::getNumCpus() })
    {
        scratch.getChildFile(NVPluginScanner::crashFileName).deleteFile();
        juce::KnownPluginList children;
        NVPluginScanner scanner(children, scratch.getChildFile(NVPluginScanner::crashFileName));
        const auto found = scanner.findFiles(*format, folders).size();
        start = juce::Time::getMillisecondCounterHiRes();
        scanner.scanFolders(*format, folders, {}, jobs);
        const double childMs = juce::Time::getMillisecondCounterHiRes() - start;
        std::printf("  NVPluginScanner, a child per file, %d job%s: %8.0f ms  %4d files  %4d types  %d failed"
                    "  %d crashed  (%.1f ms per file)\n",
                    jobs, jobs == 1 ? " " : "s", childMs, found, children.getNumTypes(),
                    scanner.getFailedFiles().size(), scanner.getCrashedFiles().size(),
                    found > 0 ? childMs / found : 0.0);
        for (const auto& f : scanner.getFailedFiles())
            std::printf("    failed: %s\n", f.toRawUTF8());
        for (const auto& f : scanner.getCrashedFiles())
            std::printf("    crashed: %s\n", f.toRawUTF8());
    }
    scratch.deleteRecursively();
    return 0;
}
