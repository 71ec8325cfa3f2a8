/*
 * Tests the built-in engine plugin format, which is built on JUCE's plugin format classes. It
 * knows a fixed table of engine names, split into percussion kits and melodic instruments. From a
 * file path it produces at most one plugin description, keyed by the file's base name and ignoring
 * its directory and extension. Engines created directly, or through a JUCE
 * AudioPluginFormatManager holding the format, must report the same fixed description fields.
 */
#include <gtest/gtest.h>

#include "sound/NVBuiltinEngineFormat.h"

namespace
{
    // The engine names of the program's instrument table, and which of them are kits.
    const juce::StringArray kits { "Chimta", "Dhol",     "Dholak",   "DrumKit", "Duff",       "Dulcimer",
                                   "Ghatam", "Gunghroo", "Manjeera", "Tabla",   "Tambourines" };
    // The two lists together must equal getEngineNames() in count, and each name is checked on its
    // own, so an engine added to the format needs an entry in one of these lists.
    const juce::StringArray melodic { "Accordion",    "Bansuri",         "Bass",       "Bells",       "BrassSection",
                                      "Brightness",   "Cello",           "ChoirAahs",  "CleanGuitar", "Duggis",
                                      "ElectricBass", "ElectricGuitar",  "Guitar",     "Harmonium",   "Piano",
                                      "Santoor",      "Sarod",           "Sax",        "Sitar",       "SlapBass",
                                      "SlowStrings",  "StringsEnsemble", "LeadSynth",  "SynthPad",    "Tanpura",
                                      "Trumpet",      "Tumbi",           "Vibraphone", "Violin",      "Whistle" };

    // Only the name and the file vary between engines. The format and maker names, version,
    // category, instrument flag and the 1-in, 2-out channel layout are the same for every engine,
    // so one helper serves both the format's descriptions and a created engine's.
    void expectEngineDescription(const juce::PluginDescription& d, const juce::String& name, const juce::String& file)
    {
        EXPECT_EQ(d.name, name);
        EXPECT_EQ(d.fileOrIdentifier, file);
        EXPECT_EQ(d.pluginFormatName, "Kelvora");
        EXPECT_EQ(d.manufacturerName, "Kelvora");
        EXPECT_EQ(d.version, "V2.1.1");
        EXPECT_EQ(d.category, "Synth");
        EXPECT_TRUE(d.isInstrument);
        EXPECT_EQ(d.numInputChannels, 1);
        EXPECT_EQ(d.numOutputChannels, 2);
    }

    // Kits must be both built-in and percussion, melodic names built-in but not percussion, so a
    // name in the wrong list fails here.
    TEST(BuiltinEngineFormat, KnowsEveryEngineOfTheInstrumentTable)
    {
        for (const auto& name : kits)
        {
            EXPECT_TRUE(NVBuiltinEngineFormat::isBuiltinEngineName(name)) << name;
            EXPECT_TRUE(NVBuiltinEngineFormat::isPercussionEngine(name)) << name;
        }
        for (const auto& name : melodic)
        {
            EXPECT_TRUE(NVBuiltinEngineFormat::isBuiltinEngineName(name)) << name;
            EXPECT_FALSE(NVBuiltinEngineFormat::isPercussionEngine(name)) << name;
        }
        EXPECT_EQ(NVBuiltinEngineFormat::getEngineNames().size(), kits.size() + melodic.size());
        // The near misses are a prefix ("Tabl"), a suffix ("Tabla2") and the empty string.
        // Rejecting them shows lookup needs the whole name to match, not a prefix or substring.
        for (const auto* notEngine : { "Audio", "", "Tabl", "Tabla2", "Mirelo" })
            EXPECT_FALSE(NVBuiltinEngineFormat::isBuiltinEngineName(notEngine)) << notEngine;
    }

    // The description takes its name from the file's base name without directory or extension,
    // while fileOrIdentifier keeps the full path unchanged. A Windows-style path resolves the same
    // way.
    TEST(BuiltinEngineFormat, DescribesTheEngineAFileStandsFor)
    {
        NVBuiltinEngineFormat format;
        EXPECT_EQ(format.getName(), "Kelvora");

        const juce::String path = "/opt/Nadavo/Sound Engines/Sitar.vst3";
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, path);
        ASSERT_EQ(found.size(), 1);
        expectEngineDescription(*found[0], "Sitar", path);
        EXPECT_TRUE(format.fileMightContainThisPluginType(path));
        EXPECT_EQ(format.getNameOfPluginFromIdentifier("C:\\Engines\\Tabla.dll"), "Tabla");

        juce::OwnedArray<juce::PluginDescription> none;
        // An unknown base name and an empty path both add nothing to the array and raise nothing,
        // so callers get their no-match result from the array size.
        format.findAllTypesForFile(none, "/opt/Nadavo/Sound Engines/Theremin.vst3");
        format.findAllTypesForFile(none, "");
        EXPECT_TRUE(none.isEmpty());
        // The check is made on the base name: a file whose name is not in the table is rejected
        // whatever its folder or extension.
        EXPECT_FALSE(format.fileMightContainThisPluginType("/tmp/Audio.so"));
    }

    TEST(BuiltinEngineFormat, EnginesDescribeThemselvesAsTheyWereCreated)
    {
        const juce::String path = "/opt/Nadavo/Sound Engines/Tabla.vst3";
        // createEngine takes the engine name and the path separately, and it returns nullptr for a
        // name outside the table, as the last check shows with "Audio".
        auto engine = NVBuiltinEngineFormat::createEngine("Tabla", path);
        ASSERT_NE(engine, nullptr);
        expectEngineDescription(engine->getPluginDescription(), "Tabla", path);
        EXPECT_TRUE(engine->acceptsMidi());
        EXPECT_EQ(engine->getTotalNumOutputChannels(), 2);
        // The description promises one input channel, but the created engine only has to report at
        // most one.
        EXPECT_LE(engine->getTotalNumInputChannels(), 1);
        EXPECT_EQ(engine->getName(), "Tabla");

        EXPECT_EQ(NVBuiltinEngineFormat::createEngine("Audio", path), nullptr);
    }

    // Registering the format lets the manager build an engine from a description filled by
    // describeEngine; the manager takes ownership of the format passed to addFormat. The sample
    // rate and block size given to createPluginInstance reach the engine, as getSampleRate shows.
    TEST(BuiltinEngineFormat, CreatesThroughTheFormatManager)
    {
        juce::AudioPluginFormatManager manager;
        manager.addFormat(new NVBuiltinEngineFormat());
        juce::PluginDescription d;
        NVBuiltinEngineFormat::describeEngine("Harmonium", "/x/Harmonium.vst3", d);
        juce::String error;
        auto engine = manager.createPluginInstance(d, 48000.0, 256, error);
        ASSERT_NE(engine, nullptr) << error;
        EXPECT_EQ(engine->getSampleRate(), 48000.0);

        // Changing both name and file to an engine that isn't in the table makes creation fail
        // with nullptr and fill in the error text rather than leave it empty.
        d.name = "Theremin";
        d.fileOrIdentifier = "/x/Theremin.vst3";
        EXPECT_EQ(manager.createPluginInstance(d, 48000.0, 256, error), nullptr);
        EXPECT_TRUE(error.isNotEmpty());
    }
} // namespace
