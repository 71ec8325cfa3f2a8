#include "cli/NVCommandLine.h"

#include "cli/NVConsoleDialogs.h"
#include "engine/NVManager.h"
#include "sound/NVPluginScanner.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <ostream>

namespace
{
    /** While it lives, whatever a plug-in prints to standard output goes to standard error,
        so that the tool's own output stays one clean XML document. */
    struct StdoutToStderr
    {
        StdoutToStderr()
        {
            std::cout.flush();
            std::fflush(stdout);
            // Close-on-exec: a process a plug-in starts must not hold the tool's output open.
            saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
            if (saved >= 0)
                dup2(STDERR_FILENO, STDOUT_FILENO);
        }
        ~StdoutToStderr()
        {
            std::fflush(stdout);
            if (saved >= 0)
            {
                dup2(saved, STDOUT_FILENO);
                close(saved);
            }
        }
        int saved = -1;
    };
}

int NVCommandLine::scanPlugin(const juce::StringArray& args)
{
    if (args.size() < 3)
        return usageError("scan needs FORMAT FILE");
    juce::FileSearchPath folders;
    const int pathAt = args.indexOf("--search-path");
    if (pathAt >= 0)
        folders = juce::FileSearchPath(args[pathAt + 1]);

    // Qt-based plug-ins abort without a display unless told to draw off-screen.
    if (juce::SystemStats::getEnvironmentVariable("QT_QPA_PLATFORM", {}).isEmpty())
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    std::unique_ptr<juce::XmlElement> result;
    {
        StdoutToStderr quiet;
        auto format = NVPluginScanner::createFormat(args[1]);
        if (format == nullptr)
            return usageError("FORMAT must be LV2, VST3 or LADSPA");
        result = NVPluginScanner::describeFile(*format, args[2], folders);
    }
    out << result->toString().toStdString();
    out.flush();
    return result->getNumChildElements() > 0 ? 0 : 1;
}

int NVCommandLine::listPlugins(const juce::StringArray& args)
{
    const bool scan = args.contains("--scan");
    juce::StringArray formatNames;
    for (int i = 1; i < args.size(); ++i)
        if (args[i] != "--scan")
            formatNames.add(args[i]);
    if (!scan && !formatNames.isEmpty())
        return usageError("plugins takes FORMAT names only after --scan");
    if (formatNames.isEmpty())
        formatNames = { "LV2", "VST3", "LADSPA" };

    NVConsoleDialogs dialogs(err);
    auto& engine = *NVManager::getInstance();
    engine.setDialogHost(&dialogs);
    auto& list = engine.getKnownPluginList();
    int result = 0;
    if (scan)
    {
        // Each file is tested by the tool "nadavo" beside this program (this very tool, when run as it).
        NVPluginScanner scanner(list, NVUserSettings::getCrashProtectionFile());
        for (const auto& name : formatNames)
        {
            auto format = NVPluginScanner::createFormat(name);
            if (format == nullptr)
            {
                result = usageError("FORMAT must be LV2, VST3 or LADSPA");
                break;
            }
            // The folders the user chose last in "Browse Effects", else the standard ones.
            auto* settings = engine.getSettings().getProperties();
            const auto stored = settings != nullptr ? settings->getValue("lastPluginScanPath_" + name) : juce::String();
            const auto folders =
                stored.isNotEmpty() ? juce::FileSearchPath(stored) : NVPluginScanner::standardFolders(name);
            scanner.scanFolders(
                *format, folders,
                [&](const juce::String& file, float progress)
                {
                    err << "\rScanning " << name << " plug-ins... " << juce::roundToInt(progress * 100.0f) << "% "
                        << file.toStdString() << "\033[K";
                    err.flush();
                    return true;
                },
                juce::SystemStats::getNumCpus());
            err << "\rScanning " << name << " plug-ins... 100%\033[K\n";
        }
        for (const auto& file : scanner.getFailedFiles())
            err << "failed to load: " << file << "\n";
        for (const auto& file : scanner.getCrashedFiles())
            err << "crashed while scanned (skipped from now on): " << file << "\n";
    }
    if (result == 0)
        for (const auto& type : list.getTypes())
            out << type.pluginFormatName << "\t" << (type.isInstrument ? "instrument" : "effect") << "\t" << type.name
                << "\t" << type.createIdentifierString() << "\n";
    engine.setDialogHost(nullptr);
    NVManager::kill(); // writes the list into the settings
    return result;
}
