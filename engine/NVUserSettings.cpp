/*
 * Keeps the user's settings in a JUCE properties file stored as XML in the configuration folder.
 * read() opens the file and copies every value into the public fields, and write() puts them back,
 * saving the plug-in list and device state at once. The remaining keys are saved only when close()
 * destroys the properties object. resolveLAMEPath() turns the stored encoder path into one to run,
 * and searches the PATH when only the default is stored and it is missing.
 */
#include "engine/NVUserSettings.h"

#include "engine/NVText.h"
#include "model/LUAppFolders.h"
#include "sound/NVPluginScanner.h"

namespace
{
    // A missing or blank key gives an empty rectangle instead of being parsed; any other text is
    // the space-separated form that Rectangle::toString() produces in write().
    juce::Rectangle<int> readRectangle(const juce::PropertiesFile& props, const char* key)
    {
        const auto text = props.getValue(key).trim();
        if (text.isEmpty())
            return {};
        return juce::Rectangle<int>::fromString(text);
    }
}

NVUserSettings::NVUserSettings() = default;
NVUserSettings::~NVUserSettings() = default;

juce::File NVUserSettings::getSettingsFile()
{
    return juce::File(NVText::fromModel(LUAppFolders::GetConfigFolder())).getChildFile("Nadavo Recorder.settings");
}

juce::File NVUserSettings::getCrashProtectionFile()
{
    return getSettingsFile().getSiblingFile(NVPluginScanner::crashFileName);
}

juce::String NVUserSettings::normaliseLAMEPath(const juce::String& path)
{
    // Blank or whitespace-only text becomes the default path; any other text is kept exactly as
    // given, untrimmed.
    return path.trim().isEmpty() ? juce::String(defaultLAMEPath) : path;
}

void NVUserSettings::read(juce::KnownPluginList& plugins)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Nadavo Recorder";
    options.folderName = "Nadavo Recorder";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = -1; // saved explicitly, or when destroyed

    auto file = getSettingsFile();
    // The folder is created first so that the properties file can be saved into it later.
    file.getParentDirectory().createDirectory();
    properties = std::make_unique<juce::PropertiesFile>(file, options);
    auto& props = *properties;

    if (auto xml = props.getXmlValue("pluginList"))
        plugins.recreateFromXml(*xml);
    audioSettings = props.getXmlValue("audioSettings");
    extMIDITool = props.getValue("ExtMIDITool");
    extAudioTool = props.getValue("ExtAudioTool");
    forceMonoInput = props.getBoolValue("ForceMonoInput", false);
    mainWindowBounds = readRectangle(props, "MainWindowBounds");
    loopEditorBounds = readRectangle(props, "LoopEditorBounds");
    audioEditorBounds = readRectangle(props, "AudioEditorBounds");
    lamePath = normaliseLAMEPath(props.getValue("LAMEPath"));
    additionalLatency = props.getIntValue("AdditionalLatency", 0);
}

void NVUserSettings::write(const juce::KnownPluginList& plugins, const juce::XmlElement* deviceState)
{
    // Without a prior read(), or after close(), there is no properties object to write into, so
    // nothing is stored.
    if (properties == nullptr)
        return;
    auto& props = *properties;

    if (auto xml = plugins.createXml())
        props.setValue("pluginList", xml.get());
    props.saveIfNeeded();
    if (deviceState != nullptr)
    {
        props.setValue("audioSettings", deviceState);
        props.saveIfNeeded();
    }

    props.setValue("ExtMIDITool", extMIDITool);
    props.setValue("ExtAudioTool", extAudioTool);
    props.setValue("ForceMonoInput", forceMonoInput ? "1" : "0");
    props.setValue("MainWindowBounds", mainWindowBounds.toString());
    props.setValue("LoopEditorBounds", loopEditorBounds.toString());
    props.setValue("AudioEditorBounds", audioEditorBounds.toString());
    props.setValue("LAMEPath", normaliseLAMEPath(lamePath));
    props.setValue("AdditionalLatency", juce::String(additionalLatency));
}

void NVUserSettings::close()
{
    properties.reset();
}

juce::String NVUserSettings::resolveLAMEPath() const
{
    const auto stored = normaliseLAMEPath(lamePath);
    // An absolute stored path naming an existing file is used as it is.
    if (juce::File::isAbsolutePath(stored) && juce::File(stored).existsAsFile())
        return stored;
    // Only the default is looked up on the PATH; a user-chosen path that is missing comes back
    // unchanged. For example, with PATH "/opt/bin:bin" only /opt/bin/lame is tried, because the
    // relative "bin" is skipped; with no match the default is returned.
    if (stored == defaultLAMEPath)
    {
        const auto path = juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin:/bin");
        for (auto& dir : juce::StringArray::fromTokens(path, ":", ""))
        {
            auto candidate = juce::File::isAbsolutePath(dir) ? juce::File(dir).getChildFile("lame") : juce::File();
            if (candidate.existsAsFile())
                return candidate.getFullPathName();
        }
    }
    return stored;
}
