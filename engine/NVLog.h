#pragma once
#include <juce_core/juce_core.h>

#include <memory>

// The program log, "Nadavo Recorder.log" in the state folder: failures,
// device changes, songs opened and saved, recorder overruns. It is written
// through juce::Logger, so never from the audio thread.
class NVLog
{
public:
    // Opens the log and makes it the current logger; the previous logger
    // comes back when this goes.
    NVLog();
    ~NVLog();

    static juce::File getLogFile();
    // A line in the log (message thread or worker threads, never the audio thread).
    static void write(const juce::String& message) { juce::Logger::writeToLog(message); }

private:
    std::unique_ptr<juce::FileLogger> logger;
    juce::Logger* previous = nullptr;

    JUCE_DECLARE_NON_COPYABLE(NVLog)
};
