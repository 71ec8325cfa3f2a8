/*
 * Makes a size-capped file logger in the state folder the current JUCE logger for this object's
 * lifetime.
 */
#include "engine/NVLog.h"

#include "engine/NVText.h"
#include "model/LUAppFolders.h"

juce::File NVLog::getLogFile()
{
    return juce::File(NVText::fromModel(LUAppFolders::GetStateFolder())).getChildFile("Nadavo Recorder.log");
}

NVLog::NVLog()
{
    const auto file = getLogFile();
    // The folder has to exist before the logger can create the file.
    file.getParentDirectory().createDirectory();
    // The log is kept below 1 MB: older lines are dropped when it opens.
    logger = std::make_unique<juce::FileLogger>(file, "Nadavo Recorder " + juce::Time::getCurrentTime().toISO8601(true),
                                                1024 * 1024);
    previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(logger.get());
}

NVLog::~NVLog()
{
    // The previous logger is restored only if this one is still current, so a logger installed
    // later is left in place.
    if (juce::Logger::getCurrentLogger() == logger.get())
        juce::Logger::setCurrentLogger(previous);
}
