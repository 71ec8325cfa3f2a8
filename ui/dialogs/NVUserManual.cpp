/*
 * Opens the manual by starting an external opener program on it and watching that process for a
 * short time. open checks the file, finds the opener, starts it and arms a 100 ms timer;
 * timerCallback then polls the process. A non-zero exit is reported to the user, and once the
 * opener has run longer than watchMs the watch is dropped without a message.
 */
#include "ui/dialogs/NVUserManual.h"

#include "engine/NVManager.h"

namespace
{
    // The program on the PATH (or the absolute path given), or none.
    juce::File findProgram(const juce::String& name)
    {
        // An absolute name is used as it stands, with no PATH search, and must be an existing
        // file.
        if (juce::File::isAbsolutePath(name))
            return juce::File(name).existsAsFile() ? juce::File(name) : juce::File();
        // Without a PATH variable, /usr/bin and /bin are searched.
        const auto path = juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin:/bin");
        // Directories are tried in PATH order and the first readable file wins; empty or relative
        // entries are skipped.
        for (const auto& dir : juce::StringArray::fromTokens(path, ":", ""))
        {
            if (!juce::File::isAbsolutePath(dir))
                continue;
            const auto candidate = juce::File(dir).getChildFile(name);
            if (candidate.existsAsFile() && candidate.hasReadAccess())
                return candidate;
        }
        return {};
    }
}

NVUserManual::NVUserManual(const juce::String& program)
    : opener(program)
{
}

NVUserManual::~NVUserManual()
{
    // The watch ends with the object, so no poll runs on a destroyed one.
    stopTimer();
}

juce::File NVUserManual::getDefaultFile()
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(fileName);
}

bool NVUserManual::open(const juce::File& manual)
{
    if (!manual.existsAsFile())
    {
        report("The user manual was not found. It belongs at\n" + manual.getFullPathName()
               + "\n\nInstall Nadavo Recorder again to get it back.");
        return false;
    }
    const auto program = findProgram(opener);
    if (program == juce::File())
    {
        report("There is no program to show the user manual with (" + opener
               + " was not found; it comes with the package xdg-utils). The manual is at\n" + manual.getFullPathName());
        return false;
    }
    // An opener that is still being watched is left to run on.
    process = std::make_unique<juce::ChildProcess>();
    // The opener gets the manual's full path as its only argument; the 0 asks for none of its
    // output streams to be captured.
    if (!process->start(juce::StringArray { program.getFullPathName(), manual.getFullPathName() }, 0))
    {
        process.reset();
        report("The user manual could not be opened: " + opener + " did not start. The manual is at\n"
               + manual.getFullPathName());
        return false;
    }
    opened = manual;
    // The millisecond counter marks the start so the timer can tell how long the opener has run.
    startedAt = juce::Time::getMillisecondCounter();
    startTimer(100);
    return true;
}

void NVUserManual::timerCallback()
{
    if (process == nullptr)
    {
        stopTimer();
        return;
    }
    if (process->isRunning())
    {
        // A browser started in the foreground keeps its opener running: all is well.
        if (juce::Time::getMillisecondCounter() - startedAt > (juce::uint32) watchMs)
        {
            stopTimer();
            process.reset();
        }
        return;
    }
    stopTimer();
    const auto code = process->getExitCode();
    process.reset();
    // Exit code 0 passes silently; code 3 gets an added hint in the message.
    if (code != 0)
        report("The user manual could not be opened: " + opener + " ended with code " + juce::String(code)
               + (code == 3 ? " (no program for web pages was found)" : juce::String()) + ". The manual is at\n"
               + opened.getFullPathName());
}

void NVUserManual::report(const juce::String& text)
{
    NVManager::getInstance()->getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "User Manual", text,
                                                             { "OK" });
}
