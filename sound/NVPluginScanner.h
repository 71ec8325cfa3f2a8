#pragma once

#include "sound/NVChildProcess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** Finds plug-ins and adds them to a known-plug-in list, loading each plug-in
    file in a child process (the tool's "scan" command), so that a plug-in that
    crashes while it is tested ends only that process.

    The crash-protection file works as JUCE's directory scanner's does: the file
    about to be tested is written there first and removed once its test ended;
    a test that crashed or hung leaves it there, and every later scan skips (and
    blacklists) the files it names. Paths containing "Mirelo" or "Tolvane" (the
    maker's own engines) are never scanned. */
class NVPluginScanner
{
public:
    static constexpr const char* crashFileName = "RecentlyCrashedPluginsList";
    static constexpr int defaultTimeoutMs = 30000;

    enum class Result
    {
        added,    // found types, now in the list
        upToDate, // already in the list and unchanged; not tested again
        failed,   // looked like a plug-in file but nothing loaded
        crashed,  // the test process crashed or hung: recorded in the crash file
        skipped   // named in the crash file, or the skip rule matched
    };

    NVPluginScanner(juce::KnownPluginList& list, juce::File crashFile);

    /** The program run for each file, before its arguments ("scan" FORMAT FILE ...).
        By default the tool "nadavo" beside the running program. */
    void setScannerCommand(const juce::StringArray& command) { scannerCommand = command; }
    static juce::File defaultScannerExecutable();
    void setTimeoutMs(int ms) { timeoutMs = ms; }

    /** The standard Linux folders of a format ("LV2", "VST3", "LADSPA") and those
        in LV2_PATH, VST3_PATH or LADSPA_PATH. */
    static juce::FileSearchPath standardFolders(const juce::String& formatName);
    /** True for paths that no scan may load: those containing "Mirelo" or "Tolvane". */
    static bool isSkippedPath(const juce::String& fileOrIdentifier);

    /** The files (LV2: plug-in URIs) a scan of `folders` would test, in order, without
        the skipped ones. */
    juce::StringArray findFiles(juce::AudioPluginFormat& format, const juce::FileSearchPath& folders);

    /** The URIs an LV2 bundle's manifest names (whole or with a prefix): the bundle's plug-ins
        among them. */
    static juce::StringArray lv2UrisInBundle(const juce::File& bundle);

    /** Tests one file in a child process and merges what it found into the list. */
    Result scanFile(juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier,
                    const juce::FileSearchPath& folders, bool dontRescanIfAlreadyInList = true);

    /** Scans every file found in `folders`, testing `jobs` files at a time. `progress` is told
        (on this thread) the file being tested and the fraction done; returning false stops the
        scan. Returns the number of files that added types. */
    int scanFolders(juce::AudioPluginFormat& format, const juce::FileSearchPath& folders,
                    std::function<bool(const juce::String& file, float progress)> progress = {}, int jobs = 1);

    /** Files that looked like plug-ins but failed to load, and files whose test crashed, so far. */
    const juce::StringArray& getFailedFiles() const { return failedFiles; }
    const juce::StringArray& getCrashedFiles() const { return crashedFiles; }
    /** The files the crash-protection file names. */
    juce::StringArray readCrashFile() const;

    //==============================================================================
    /** The child's side: a format of that name ("LV2", "VST3", "LADSPA"), or nullptr. */
    static std::unique_ptr<juce::AudioPluginFormat> createFormat(const juce::String& formatName);
    /** The child's side: loads the plug-in file with `format` and describes every type
        that loads, as <SCANRESULT format="" file=""> holding one <PLUGIN> per type.
        LV2 types are instantiated too, since finding them reads only their data files. */
    static std::unique_ptr<juce::XmlElement> describeFile(juce::AudioPluginFormat& format,
                                                          const juce::String& fileOrIdentifier,
                                                          const juce::FileSearchPath& folders);

private:
    /** False (with the result) when the file is not to be tested. */
    bool needsTest(juce::AudioPluginFormat&, const juce::String& file, bool dontRescanIfAlreadyInList, Result&);
    /** Tests the file in a child, with the crash file kept; safe on any thread. */
    NVChildProcess::Outcome runChild(const juce::String& formatName, const juce::String& file,
                                     const juce::FileSearchPath& folders);
    /** Takes a test's outcome into the list. */
    Result merge(const juce::String& file, const NVChildProcess::Outcome&);
    void writeCrashFile(const juce::StringArray& files) const;

    juce::KnownPluginList& list;
    juce::File crashFile;
    juce::StringArray scannerCommand;
    int timeoutMs = defaultTimeoutMs;
    juce::StringArray failedFiles, crashedFiles;
    juce::CriticalSection crashFileLock;
};
