#include "cli/NVCommandLine.h"

#include "sound/NVPluginScanner.h"

#include <cstdio>
#include <cstdlib>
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
            saved = dup(STDOUT_FILENO);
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
