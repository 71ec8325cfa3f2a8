/*
 * Turns a plug-in description into a running sound engine. createEngine first tries the plug-in
 * file or LV2 URI the description names, through the registered format that the file's extension
 * or the URI selects, and falls back to the built-in engine of the same name. loadFromFile lists
 * the types a file holds and picks one of them. For LV2, findLV2Types turns a bundle into those
 * manifest URIs that the format also knows. registerBuiltinFormat must have run before
 * createEngine can use the built-in fallback.
 */
#include "sound/NVSoundEngineFactory.h"

#include "sound/NVBuiltinEngineFormat.h"
#include "sound/NVPluginScanner.h"

namespace
{
    // Linear search by exact, case-sensitive name; nullptr when no registered format has that
    // name.
    juce::AudioPluginFormat* findFormat(juce::AudioPluginFormatManager& manager, const juce::String& name)
    {
        for (auto* format : manager.getFormats())
            if (format->getName() == name)
                return format;
        return nullptr;
    }

    /** The types an LV2 URI or bundle names; the standard folders (and LV2_PATH) are
        loaded when the format does not know them yet. */
    void findLV2Types(juce::AudioPluginFormat& format, const juce::String& uriOrBundle,
                      juce::OwnedArray<juce::PluginDescription>& types)
    {
        // An absolute path names a bundle folder; anything else is taken as a plug-in URI.
        const bool isBundle = juce::File::isAbsolutePath(uriOrBundle);
        auto find = [&]
        {
            if (!isBundle)
            {
                format.findAllTypesForFile(types, uriOrBundle);
                return;
            }
            const juce::File bundle(uriOrBundle);
            // Searching the bundle's parent folder makes the format aware of the plug-ins there.
            // Only manifest URIs that this search also returned are asked for types, so other URIs
            // in the manifest are left out.
            const auto known = format.searchPathsForPlugins(
                juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), false, false);
            for (const auto& uri : NVPluginScanner::lv2UrisInBundle(bundle))
                if (known.contains(uri))
                    format.findAllTypesForFile(types, uri);
        };
        find();
        // A URI the format has not seen yet yields nothing on the first try, so the standard
        // folders are searched once and the lookup is repeated. Bundles get no retry because their
        // folder was already searched.
        if (types.isEmpty() && !isBundle)
        {
            format.searchPathsForPlugins(NVPluginScanner::standardFolders("LV2"), false, false);
            find();
        }
    }

    /** Loads the plug-in in `file` through `format`, preferring the type named like the engine,
        then (in a file of several) an instrument. */
    std::unique_ptr<juce::AudioPluginInstance> loadFromFile(juce::AudioPluginFormat& format,
                                                            const juce::String& fileOrUri,
                                                            const juce::String& engineName, double rate, int block,
                                                            juce::String& error)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        if (format.getName() == "LV2")
            findLV2Types(format, fileOrUri, types);
        else
            format.findAllTypesForFile(types, fileOrUri);

        const juce::PluginDescription* chosen = nullptr;
        // First pass: the first type whose name, or the last "/"-separated segment of whose
        // identifier, matches the engine name, ignoring case.
        for (const auto* t : types)
            if (chosen == nullptr
                && (t->name.equalsIgnoreCase(engineName)
                    || t->fileOrIdentifier.fromLastOccurrenceOf("/", false, false).equalsIgnoreCase(engineName)))
                chosen = t;
        // Second pass: the first instrument, else the first type. For example, types [effect A,
        // instrument B, instrument C] give B: A is replaced by the first instrument, and B is
        // never replaced by C.
        if (chosen == nullptr)
            for (const auto* t : types)
                if (chosen == nullptr || (t->isInstrument && !chosen->isInstrument))
                    chosen = t;
        if (chosen == nullptr)
            return nullptr;
        // error is left to createInstanceFromDescription; an empty type list returns nullptr above
        // without touching it.
        return format.createInstanceFromDescription(*chosen, rate, block, error);
    }
} // namespace

void NVSoundEngineFactory::registerBuiltinFormat(juce::AudioPluginFormatManager& manager)
{
    // The manager takes ownership of the new format; the name check keeps a second call from
    // adding it twice.
    if (findFormat(manager, NVBuiltinEngineFormat::formatName) == nullptr)
        manager.addFormat(new NVBuiltinEngineFormat());
}

juce::String NVSoundEngineFactory::formatNameForFile(const juce::File& path)
{
    const auto ext = path.getFileExtension().toLowerCase();
    if (ext == ".vst3")
        return "VST3";
    // The extension alone is not enough: LV2 plug-ins are bundle folders, so a plain file named
    // ".lv2" gets no format.
    if (ext == ".lv2" && path.isDirectory())
        return "LV2";
    if (ext == ".so")
        return "LADSPA";
    return {};
}

std::unique_ptr<juce::AudioPluginInstance> NVSoundEngineFactory::createEngine(juce::AudioPluginFormatManager& manager,
                                                                              const juce::PluginDescription& desc,
                                                                              double sampleRate, int blockSize,
                                                                              juce::String& error)
{
    error.clear();
    // These fallbacks are used when no device supplies a rate or block size. The engine is still
    // created, but prepareToPlay below runs only for a real sample rate.
    const double rate = sampleRate > 0 ? sampleRate : 44100.0;
    const int block = blockSize > 0 ? blockSize : 512;
    std::unique_ptr<juce::AudioPluginInstance> engine;
    // Errors from the file attempt are kept apart, so a later built-in success discards them; they
    // surface only when nothing loaded.
    juce::String fileError;

    const auto path = desc.fileOrIdentifier.trim();
    if (juce::File::isAbsolutePath(path))
    {
        const juce::File file(path);
        if (file.exists())
            if (auto* format = findFormat(manager, formatNameForFile(file)))
                engine = loadFromFile(*format, file.getFullPathName(), desc.name, rate, block, fileError);
    }
    else if (auto* lv2 = findFormat(manager, "LV2"); lv2 != nullptr && lv2->fileMightContainThisPluginType(path))
    {
        // An LV2 plug-in named by its URI ("http://...").
        engine = loadFromFile(*lv2, path, desc.name, rate, block, fileError);
    }

    // This is also reached when the file exists but failed to load, so a broken plug-in file still
    // yields the built-in engine of that name.
    if (engine == nullptr && NVBuiltinEngineFormat::isBuiltinEngineName(desc.name))
    {
        if (findFormat(manager, NVBuiltinEngineFormat::formatName) == nullptr)
        {
            error = "The built-in sound engines are not registered";
            return nullptr;
        }
        auto builtin = desc;
        builtin.pluginFormatName = NVBuiltinEngineFormat::formatName;
        // A copy of the description with its format name replaced routes the request through the
        // manager to the built-in format.
        engine = manager.createPluginInstance(builtin, rate, block, error);
    }

    if (engine == nullptr)
    {
        // An error from the built-in attempt wins over one from the file attempt; with neither,
        // the message names the engine.
        if (error.isEmpty())
            error = fileError.isNotEmpty() ? fileError : "Sound engine \"" + desc.name + "\" not found";
        return nullptr;
    }
    // Guarantees an empty error whenever an engine is returned, whichever attempt produced it.
    error.clear();
    if (sampleRate > 0)
        engine->prepareToPlay(sampleRate, block);
    return engine;
}
