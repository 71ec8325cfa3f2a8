/*
 * Turns a plugin engine's state into text of the form "<prefix>?<base64 state>" and applies it
 * again. The prefix is "M" for the built-in engines and the plugin's fileOrIdentifier for any
 * other; restore applies the state only when that prefix matches the engine it is given.
 */
#include "engine/NVEngineState.h"

#include "sound/NVBuiltinEngineFormat.h"

bool NVEngineState::isInbuiltPlugin(const juce::PluginDescription& description)
{
    // The built-in format's manufacturer counts as built in, except for two plugin names listed
    // here, which are described by their identifier instead.
    return description.manufacturerName.equalsIgnoreCase(NVBuiltinEngineFormat::manufacturer)
           && !description.name.equalsIgnoreCase("Mirelo") && !description.name.equalsIgnoreCase("Tolvane");
}

juce::String NVEngineState::describe(const juce::AudioPluginInstance& engine, const juce::String& base64State)
{
    const auto description = engine.getPluginDescription();
    const juce::String prefix = isInbuiltPlugin(description) ? juce::String("M") : description.fileOrIdentifier;
    return prefix + "?" + base64State;
}

bool NVEngineState::restore(juce::AudioPluginInstance& engine, const juce::String& saved)
{
    const int mark = saved.indexOfChar('?');
    // Without a '?' mark is -1, and with an empty prefix it is 0; either way nothing is restored.
    if (mark < 1)
        return false;

    const auto description = engine.getPluginDescription();
    const auto prefix = saved.substring(0, mark);
    // A one-character prefix is read as the built-in mark "M"; a longer one must equal the
    // engine's fileOrIdentifier, in any letter case.
    const bool matches = mark == 1 ? prefix.equalsIgnoreCase("M") && isInbuiltPlugin(description)
                                   : prefix.equalsIgnoreCase(description.fileOrIdentifier);
    if (!matches)
        return false;

    juce::MemoryBlock block;
    // Text that is not valid base64 leaves the engine's state untouched.
    if (!block.fromBase64Encoding(saved.substring(mark + 1)))
        return false;
    engine.setStateInformation(block.getData(), (int) block.getSize());
    return true;
}
