/*
 * Finds the plug-in files of a format in a set of folders and leaves out skipped, blacklisted and
 * already-listed ones. Each remaining file is tested in its own child process running the scanner
 * command with "scan". The child's SCANRESULT XML, built by describeFile, is parsed and merged
 * into the known plug-in list. A crash file names each file while its test runs and loses that
 * name only when the test ends without crashing, so a file still named there, even after this
 * process itself died, is blacklisted by the next needsTest. scanFolders runs several children at
 * once on worker threads, then merges their outcomes on the calling thread.
 */
#include "sound/NVPluginScanner.h"

#include "sound/NVChildProcess.h"

#include <atomic>
#include <map>
#include <regex>
#include <thread>
#include <vector>

namespace
{
    // Semicolon-separated, the form juce::FileSearchPath parses; an unknown format name gives an
    // empty list.
    juce::String standardFolderList(const juce::String& formatName)
    {
        if (formatName == "LV2")
            return "~/.lv2;/usr/local/lib/lv2;/usr/lib/lv2;/usr/lib64/lv2";
        if (formatName == "VST3")
            return "~/.vst3;/usr/local/lib/vst3;/usr/lib/vst3;/usr/lib64/vst3";
        if (formatName == "LADSPA")
            return "~/.ladspa;/usr/local/lib/ladspa;/usr/lib/ladspa;/usr/lib64/ladspa";
        return {};
    }

    juce::String pathVariable(const juce::String& formatName)
    {
        if (formatName == "LV2" || formatName == "VST3" || formatName == "LADSPA")
            return formatName + "_PATH";
        return {};
    }

    /** The XML document in a child's output (tolerating text a plug-in printed before it). */
    std::unique_ptr<juce::XmlElement> parseResult(const juce::String& output)
    {
        // Any text printed before the opening tag is skipped; output without the tag, or output
        // that does not parse to a SCANRESULT root, gives null.
        const int start = output.indexOf("<SCANRESULT");
        if (start < 0)
            return nullptr;
        auto xml = juce::parseXML(output.substring(start));
        return xml != nullptr && xml->hasTagName("SCANRESULT") ? std::move(xml) : nullptr;
    }
}

NVPluginScanner::NVPluginScanner(juce::KnownPluginList& listToAddTo, juce::File crashProtectionFile)
    : list(listToAddTo)
    , crashFile(std::move(crashProtectionFile))
    , scannerCommand { defaultScannerExecutable().getFullPathName() }
{
}

juce::File NVPluginScanner::defaultScannerExecutable()
{
    // scannerCommand starts as this path alone; runChild appends the scan arguments.
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("nadavo");
}

juce::FileSearchPath NVPluginScanner::standardFolders(const juce::String& formatName)
{
    juce::FileSearchPath path;
    const auto variable = pathVariable(formatName);
    // Colon-separated folders from the format's path variable come before the standard ones;
    // entries that are neither absolute nor start with "~" are ignored.
    if (variable.isNotEmpty())
        for (const auto& folder :
             juce::StringArray::fromTokens(juce::SystemStats::getEnvironmentVariable(variable, {}), ":", ""))
            if (juce::File::isAbsolutePath(folder.trim()) || folder.trim().startsWith("~"))
                path.add(juce::File(folder.trim()));
    path.addPath(juce::FileSearchPath(standardFolderList(formatName)));
    // Duplicates and missing folders are dropped, so the result may be empty.
    path.removeRedundantPaths();
    path.removeNonExistentPaths();
    return path;
}

bool NVPluginScanner::isSkippedPath(const juce::String& fileOrIdentifier)
{
    // A plain substring test on two fixed names, applied at each stage: finding files, deciding
    // tests, merging results and describing files.
    return fileOrIdentifier.contains("Mirelo") || fileOrIdentifier.contains("Tolvane");
}

juce::StringArray NVPluginScanner::readCrashFile() const
{
    juce::StringArray lines;
    // A missing file reads as no lines; trimming and dropping blank lines keeps a trailing newline
    // from naming an empty file.
    if (crashFile.existsAsFile())
        crashFile.readLines(lines);
    lines.trim();
    lines.removeEmptyStrings();
    return lines;
}

void NVPluginScanner::writeCrashFile(const juce::StringArray& files) const
{
    // An empty path turns crash protection off: nothing is written, and readCrashFile then finds
    // nothing.
    if (crashFile.getFullPathName().isEmpty())
        return;
    crashFile.getParentDirectory().createDirectory();
    crashFile.replaceWithText(files.joinIntoString("\n"), false, false, "\n");
}

// Reads the bundle's manifest.ttl with two regular expressions: first the @prefix declarations,
// then every bracketed IRI and every prefixed name whose prefix was declared, expanded. With
// prefix "p" bound to U, the token "p:synth." gives U + "synth", because the name may not end in a
// dot. The IRIs inside the prefix declarations are collected too; findFiles keeps only those the
// format knows.
juce::StringArray NVPluginScanner::lv2UrisInBundle(const juce::File& bundle)
{
    const auto text = bundle.getChildFile("manifest.ttl").loadFileAsString();
    juce::StringArray uris;
    std::map<std::string, juce::String> prefixes;
    const std::string body = text.toStdString();
    static const std::regex prefix(R"(@prefix\s+([A-Za-z0-9_-]*):\s*<([^>]*)>)");
    for (std::sregex_iterator i(body.begin(), body.end(), prefix), end; i != end; ++i)
        prefixes[(*i)[1].str()] = juce::String((*i)[2].str());
    static const std::regex token(R"(<([^>]+)>|(?:^|[\s,;\[])([A-Za-z0-9_-]*):([A-Za-z0-9_.-]*[A-Za-z0-9_-]))");
    for (std::sregex_iterator i(body.begin(), body.end(), token), end; i != end; ++i)
    {
        if ((*i)[1].matched)
            uris.addIfNotAlreadyThere((*i)[1].str());
        else if (auto p = prefixes.find((*i)[2].str()); p != prefixes.end())
            uris.addIfNotAlreadyThere(p->second + juce::String((*i)[3].str()));
    }
    return uris;
}

juce::StringArray NVPluginScanner::findFiles(juce::AudioPluginFormat& format, const juce::FileSearchPath& folders)
{
    if (format.getName() != "LV2")
    {
        // A recursive, synchronous search; skipped files are removed walking backwards, so a
        // removal never shifts entries still to be checked.
        auto files = format.searchPathsForPlugins(folders, true, false);
        for (int i = files.size(); --i >= 0;)
            if (isSkippedPath(files[i]))
                files.remove(i);
        return files;
    }

    // JUCE's LV2 format answers with every plug-in it has ever loaded, wherever it lies; the
    // plug-ins of these folders are those their bundles' manifests name. Folders beyond the
    // standard ones (which JUCE loads itself) are loaded first.
    const auto standard = format.getDefaultLocationsToSearch();
    juce::FileSearchPath extra;
    // Testing a child of the folder with a non-recursive search asks whether the folder itself is
    // a default location.
    for (int i = 0; i < folders.getNumPaths(); ++i)
        if (!standard.isFileInPath(folders[i].getChildFile("x"), false))
            extra.add(folders[i]);
    // (With no folder to add, a folder that is not there loads nothing and still lists them all.)
    if (extra.getNumPaths() == 0)
        extra.add(juce::File("/nonexistent-nadavo-lv2-folder"));
    const auto known = format.searchPathsForPlugins(extra, true, false);

    juce::StringArray files;
    for (int i = 0; i < folders.getNumPaths(); ++i)
    {
        auto bundles = folders[i].findChildFiles(juce::File::findDirectories, false, "*.lv2");
        // Sorting gives the same order from one scan to the next.
        bundles.sort();
        for (const auto& bundle : bundles)
        {
            if (isSkippedPath(bundle.getFullPathName()))
                continue;
            for (const auto& uri : lv2UrisInBundle(bundle))
            {
                // Only URIs the format reported as plug-ins are kept, each once.
                if (known.contains(uri))
                    files.addIfNotAlreadyThere(uri);
            }
        }
    }
    return files;
}

bool NVPluginScanner::needsTest(juce::AudioPluginFormat& format, const juce::String& file,
                                bool dontRescanIfAlreadyInList, Result& result)
{
    // Every false return leaves a result, which is skipped unless the listing is up to date.
    result = Result::skipped;
    if (isSkippedPath(file))
        return false;
    // A file named in the crash file had a test that never ended normally, so it is blacklisted
    // here rather than tested again.
    if (readCrashFile().contains(file))
    {
        list.addToBlacklist(file);
        return false;
    }
    if (list.getBlacklistedFiles().contains(file))
        return false;
    // Checked last, so a crash-file entry or a blacklisting wins over an up-to-date listing.
    if (dontRescanIfAlreadyInList && list.isListingUpToDate(file, format))
    {
        result = Result::upToDate;
        return false;
    }
    return true;
}

NVChildProcess::Outcome NVPluginScanner::runChild(const juce::String& formatName, const juce::String& file,
                                                  const juce::FileSearchPath& folders)
{
    // The dead man's pedal: the file stays named here unless its test ends normally.
    {
        // The lock makes each read-change-write of the crash file whole; scanFolders' worker
        // threads call this at the same time, and without the lock one thread could overwrite
        // another's entry.
        const juce::ScopedLock lock(crashFileLock);
        auto crashed = readCrashFile();
        crashed.addIfNotAlreadyThere(file);
        writeCrashFile(crashed);
    }
    auto command = scannerCommand;
    command.addArray({ "scan", formatName, file, "--search-path", folders.toString() });
    // The child's environment gains QT_QPA_PLATFORM=offscreen, setting Qt's platform to offscreen
    // for it.
    auto outcome = NVChildProcess::run(command, { "QT_QPA_PLATFORM=offscreen" }, timeoutMs);
    // A child killed for its time limit also counts as crashed, so its file stays named here and
    // merge blacklists it.
    if (!outcome.crashed())
    {
        const juce::ScopedLock lock(crashFileLock);
        auto crashed = readCrashFile();
        crashed.removeString(file);
        writeCrashFile(crashed);
    }
    return outcome;
}

NVPluginScanner::Result NVPluginScanner::merge(const juce::String& file, const NVChildProcess::Outcome& outcome)
{
    // Crashed files are blacklisted and collected; other outcomes are parsed only when the child
    // started.
    if (outcome.crashed())
    {
        list.addToBlacklist(file);
        crashedFiles.add(file);
        return Result::crashed;
    }
    auto xml = outcome.started ? parseResult(outcome.output) : nullptr;
    int added = 0;
    if (xml != nullptr)
        for (auto* e : xml->getChildWithTagNameIterator("PLUGIN"))
        {
            juce::PluginDescription description;
            // Descriptions that fail to load, or that point to a skipped path, are ignored.
            if (description.loadFromXml(*e) && !isSkippedPath(description.fileOrIdentifier))
            {
                list.addType(description);
                ++added;
            }
        }
    // No start, no SCANRESULT, or no usable PLUGIN element all end here as failed.
    if (added == 0)
    {
        failedFiles.addIfNotAlreadyThere(file);
        return Result::failed;
    }
    return Result::added;
}

NVPluginScanner::Result NVPluginScanner::scanFile(juce::AudioPluginFormat& format, const juce::String& file,
                                                  const juce::FileSearchPath& folders, bool dontRescanIfAlreadyInList)
{
    Result result;
    if (!needsTest(format, file, dontRescanIfAlreadyInList, result))
        return result;
    // Runs a single child on the calling thread and merges its outcome at once.
    return merge(file, runChild(format.getName(), file, folders));
}

int NVPluginScanner::scanFolders(juce::AudioPluginFormat& format, const juce::FileSearchPath& folders,
                                 std::function<bool(const juce::String&, float)> progress, int jobs)
{
    const auto files = findFiles(format, folders);
    std::vector<int> toTest;
    // Only files that need a test are started; their indices into `files` are kept, so outcomes
    // stay in file order.
    for (int i = 0; i < files.size(); ++i)
        if (Result skip; needsTest(format, files[i], true, skip))
            toTest.push_back(i);

    // Children run `jobs` at a time; their results are merged here, in file order.
    std::vector<NVChildProcess::Outcome> outcomes((size_t) files.size());
    // char rather than bool, because std::vector<bool> packs flags into shared bits, and threads
    // setting neighbouring flags would race; separate bytes do not. Each thread also writes only
    // its own outcomes slot, so no lock is needed.
    std::vector<char> tested((size_t) files.size(), 0);
    std::atomic<size_t> next { 0 };
    std::atomic<int> done { 0 }, running { juce::jmax(1, jobs) };
    std::atomic<bool> stop { false };
    const auto formatName = format.getName();
    auto work = [&]
    {
        // The atomic increment hands each thread a distinct k; once stop is set, a thread finishes
        // its current child and takes no more.
        for (size_t k; !stop && (k = next++) < toTest.size();)
        {
            const auto i = (size_t) toTest[k];
            outcomes[i] = runChild(formatName, files[(int) i], folders);
            tested[i] = 1;
            ++done;
        }
        // running counts live workers; the progress loop below waits for it to reach zero.
        --running;
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < juce::jmax(1, jobs); ++j)
        threads.emplace_back(work);
    // The calling thread polls every 10 ms and reports only when the count of finished tests has
    // changed. With 4 files and 1 done, it reports 0.25 and toTest[1]; at 4 done, the index is
    // clamped to 3 and the fraction is 1. A false answer from progress sets stop.
    for (int shown = -1; running > 0; juce::Thread::sleep(10))
        if (progress && !toTest.empty() && done != shown)
        {
            shown = done;
            const auto& file = files[toTest[juce::jmin((size_t) shown, toTest.size() - 1)]];
            if (!progress(file, (float) shown / (float) toTest.size()))
                stop = true;
        }
    for (auto& t : threads)
        t.join();

    int filesAdded = 0;
    // After all threads have joined, outcomes are merged here in file order, so the list is
    // changed from this thread only; files left untested after a stop are not merged.
    for (int i = 0; i < files.size(); ++i)
        if (tested[(size_t) i] && merge(files[i], outcomes[(size_t) i]) == Result::added)
            ++filesAdded;
    list.scanFinished();
    // The count is of files that added at least one plug-in, not of plug-ins.
    return filesAdded;
}

std::unique_ptr<juce::AudioPluginFormat> NVPluginScanner::createFormat(const juce::String& formatName)
{
    if (formatName == "LV2")
        return std::make_unique<juce::LV2PluginFormat>();
    if (formatName == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
    if (formatName == "LADSPA")
        return std::make_unique<juce::LADSPAPluginFormat>();
    // Any other name gives null.
    return nullptr;
}

// The child's side of a test: lists the file's types with the format and writes each as
// description XML under a SCANRESULT root carrying the format and file. A skipped path gives an
// empty result, which merge counts as failed.
std::unique_ptr<juce::XmlElement> NVPluginScanner::describeFile(juce::AudioPluginFormat& format,
                                                                const juce::String& file,
                                                                const juce::FileSearchPath& folders)
{
    auto result = std::make_unique<juce::XmlElement>("SCANRESULT");
    result->setAttribute("format", format.getName());
    result->setAttribute("file", file);
    if (isSkippedPath(file))
        return result;

    const bool isLV2 = format.getName() == "LV2";
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, file);
    if (types.isEmpty() && isLV2 && folders.getNumPaths() > 0)
    {
        // Not in the standard folders: read the data of the folders' bundles (LV2_PATH) too.
        format.searchPathsForPlugins(folders, true, false);
        format.findAllTypesForFile(types, file);
    }
    for (auto* type : types)
    {
        if (isLV2)
        {
            // Finding an LV2 type reads only its data; loading its code is the real test.
            juce::String error;
            // Loaded at 44100 Hz with 512-sample blocks; a type that fails to load is left out of
            // the result.
            auto instance = format.createInstanceFromDescription(*type, 44100.0, 512, error);
            if (instance == nullptr)
                continue;
            // The channel counts reported by the loaded instance replace those read from the
            // plug-in's data.
            type->numInputChannels = instance->getTotalNumInputChannels();
            type->numOutputChannels = instance->getTotalNumOutputChannels();
            // JUCE knows an instrument only by a class it often cannot resolve ("Plugin" for mda Piano):
            // a type that takes MIDI and makes sound from no audio input is one.
            if (instance->acceptsMidi() && type->numInputChannels == 0 && type->numOutputChannels > 0)
                type->isInstrument = true;
        }
        // Non-LV2 types are written as findAllTypesForFile gave them, without loading.
        result->addChildElement(type->createXml().release());
    }
    return result;
}
