/*
 * Exposes the built-in sound engines as a juce plug-in format addressed by engine name. An
 * identifier, either a bare name or a file path, is resolved case-insensitively against the sorted
 * list of kit and instrument names. createEngine then builds a percussion engine for a kit name or
 * a melodic engine for an instrument name. Descriptions come from describeEngine, which the
 * engines also use, so a scan and a running instance report the same fields.
 */
#include "sound/NVBuiltinEngineFormat.h"

#include "sound/NVBuiltinInstruments.h"
#include "sound/NVBuiltinKits.h"
#include "sound/NVBuiltinMelodicEngine.h"
#include "sound/NVBuiltinPercussionEngine.h"

namespace
{
    juce::String canonicalName(const juce::String& name)
    {
        // Returns the list's own spelling of a case-insensitive match, or an empty string, which
        // callers treat as an unknown name.
        for (const auto& known : NVBuiltinEngineFormat::getEngineNames())
            if (known.equalsIgnoreCase(name))
                return known;
        return {};
    }
} // namespace

const juce::StringArray& NVBuiltinEngineFormat::getEngineNames()
{
    // Built once on first use from both lists and sorted naturally, so numbers inside names order
    // by value.
    static const juce::StringArray names = []
    {
        juce::StringArray all = NVBuiltinKits::getNames();
        all.addArray(NVBuiltinInstruments::getNames());
        all.sortNatural();
        return all;
    }();
    return names;
}

bool NVBuiltinEngineFormat::isBuiltinEngineName(const juce::String& name)
{
    return canonicalName(name).isNotEmpty();
}

bool NVBuiltinEngineFormat::isPercussionEngine(const juce::String& name)
{
    return NVBuiltinKits::find(name) != nullptr;
}

juce::String NVBuiltinEngineFormat::engineNameFromIdentifier(const juce::String& fileOrIdentifier)
{
    const auto trimmed = fileOrIdentifier.trim();
    if (trimmed.isEmpty())
        return {};
    // The identifier may be a bare engine name or a path to the engine's file.
    if (isBuiltinEngineName(trimmed))
        return canonicalName(trimmed);
    const auto file = trimmed.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    const auto stem = file.containsChar('.') ? file.upToLastOccurrenceOf(".", false, false) : file;
    return canonicalName(stem);
}

void NVBuiltinEngineFormat::describeEngine(const juce::String& engineName, const juce::String& fileOrIdentifier,
                                           juce::PluginDescription& d)
{
    d.name = engineName;
    d.descriptiveName = engineName;
    d.pluginFormatName = formatName;
    d.category = "Synth";
    d.manufacturerName = manufacturer;
    d.version = engineVersion;
    d.fileOrIdentifier = fileOrIdentifier;
    // The unique ID is the name's hash, so the same engine gets the same ID in every scan.
    d.uniqueId = engineName.hashCode();
    d.deprecatedUid = d.uniqueId;
    d.isInstrument = true;
    d.numInputChannels = 1;
    d.numOutputChannels = 2;
    d.hasSharedContainer = false;
    d.hasARAExtension = false;
}

std::unique_ptr<juce::AudioPluginInstance> NVBuiltinEngineFormat::createEngine(const juce::String& engineName,
                                                                               const juce::String& fileOrIdentifier)
{
    const auto name = canonicalName(engineName);
    // Kits are looked up before instruments, so a name in both lists makes a percussion engine.
    if (const auto* kit = NVBuiltinKits::find(name))
        return std::make_unique<NVBuiltinPercussionEngine>(*kit, fileOrIdentifier);
    if (const auto* sound = NVBuiltinInstruments::find(name))
        return std::make_unique<NVBuiltinMelodicEngine>(*sound, fileOrIdentifier);
    return nullptr;
}

//==============================================================================
void NVBuiltinEngineFormat::findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                                                const juce::String& fileOrIdentifier)
{
    const auto name = engineNameFromIdentifier(fileOrIdentifier);
    if (name.isEmpty())
        return;
    auto d = std::make_unique<juce::PluginDescription>();
    describeEngine(name, fileOrIdentifier, *d);
    results.add(d.release());
}

bool NVBuiltinEngineFormat::fileMightContainThisPluginType(const juce::String& fileOrIdentifier)
{
    return engineNameFromIdentifier(fileOrIdentifier).isNotEmpty();
}

juce::String NVBuiltinEngineFormat::getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier)
{
    return engineNameFromIdentifier(fileOrIdentifier);
}

bool NVBuiltinEngineFormat::doesPluginStillExist(const juce::PluginDescription& d)
{
    return isBuiltinEngineName(d.name);
}

void NVBuiltinEngineFormat::createPluginInstance(const juce::PluginDescription& d, double initialSampleRate,
                                                 int initialBufferSize, PluginCreationCallback callback)
{
    // The description's name is tried first, then the name recovered from its identifier.
    auto name = canonicalName(d.name);
    if (name.isEmpty())
        name = engineNameFromIdentifier(d.fileOrIdentifier);
    auto engine = createEngine(name, d.fileOrIdentifier);
    if (engine == nullptr)
    {
        callback(nullptr, "There is no built-in sound engine called \"" + d.name + "\"");
        return;
    }
    // A non-positive rate or buffer size falls back to 44100 Hz and 512 samples.
    engine->setRateAndBufferSizeDetails(initialSampleRate > 0 ? initialSampleRate : 44100.0,
                                        initialBufferSize > 0 ? initialBufferSize : 512);
    callback(std::move(engine), {});
}
