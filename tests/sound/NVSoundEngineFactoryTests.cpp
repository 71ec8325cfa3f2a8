/*
 * Tests NVSoundEngineFactory, which turns a plug-in description into a playing engine: it loads
 * the file or LV2 identifier through the format manager and falls back to the built-in engine of
 * the same name when loading fails. The fixture sets up a manager with the default formats plus
 * the built-in format and builds descriptions through describe(), whose fields other than name and
 * file stay the same in every test. Cases check registration, the fallback rules, real LV2
 * plug-ins, running with no audio device, unknown names and choosing the format by file.
 */
#include <gtest/gtest.h>

#include "SoundTestHelpers.h"
#include "sound/NVBuiltinEngineFormat.h"
#include "sound/NVSoundEngineFactory.h"

#include <cstdlib>

namespace
{
    /** A format manager as the program sets it up, and the description the program fills in. */
    class SoundEngineFactory : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager.addDefaultFormats();
            NVSoundEngineFactory::registerBuiltinFormat(manager);
        }

        // Only name and fileOrIdentifier vary; the fixed VST format name means a fallback engine
        // must replace the format in its description.
        static juce::PluginDescription describe(const juce::String& name, const juce::String& file)
        {
            juce::PluginDescription d;
            d.pluginFormatName = "VST";
            d.category = "Synth";
            d.manufacturerName = "Kelvora";
            d.version = "V2.1.1";
            d.isInstrument = true;
            d.numInputChannels = 1;
            d.numOutputChannels = 2;
            d.name = name;
            d.fileOrIdentifier = file;
            return d;
        }

        juce::AudioPluginFormatManager manager;
        // A temporary path that exists on disk only once a test creates it, so tests asking for a
        // missing file use it as is.
        juce::TemporaryFile folder { "SoundEngines" };
    };

    // A second registration must not add a format, and exactly one format must carry the built-in
    // format's name.
    TEST_F(SoundEngineFactory, RegistersTheBuiltinFormatOnce)
    {
        const int before = manager.getNumFormats();
        NVSoundEngineFactory::registerBuiltinFormat(manager);
        EXPECT_EQ(manager.getNumFormats(), before);
        int builtin = 0;
        for (auto* f : manager.getFormats())
            builtin += f->getName() == "Kelvora" ? 1 : 0;
        EXPECT_EQ(builtin, 1);
    }

    TEST_F(SoundEngineFactory, FallsBackToTheBuiltinEngineWhenTheFileIsAbsent)
    {
        const auto path = folder.getFile().getChildFile("Tabla.vst3").getFullPathName();
        juce::String error;
        // The file does not exist, so the built-in Tabla is expected, reporting no error and
        // keeping the requested name, the built-in manufacturer, the original path and the 48000
        // Hz rate.
        auto engine = NVSoundEngineFactory::createEngine(manager, describe("Tabla", path), 48000.0, 256, error);
        ASSERT_NE(engine, nullptr) << error;
        EXPECT_TRUE(error.isEmpty());
        const auto d = engine->getPluginDescription();
        EXPECT_EQ(d.name, "Tabla");
        EXPECT_EQ(d.manufacturerName, "Kelvora");
        EXPECT_EQ(d.fileOrIdentifier, path);
        EXPECT_EQ(engine->getSampleRate(), 48000.0);
    }

    TEST_F(SoundEngineFactory, FallsBackWhenTheFileCannotBeLoaded)
    {
        ASSERT_TRUE(folder.getFile().createDirectory());
        // Each extension gets a file that cannot load: an empty .lv2 folder, or text for the rest;
        // each must still give the built-in Sitar.
        for (const auto* fileName : { "Sitar.so", "Sitar.vst3", "Sitar.lv2", "Sitar.dll" })
        {
            const auto file = folder.getFile().getChildFile(fileName);
            if (juce::String(fileName).endsWith(".lv2"))
                ASSERT_TRUE(file.createDirectory());
            else
                ASSERT_TRUE(file.replaceWithText("not a plug-in"));
            juce::String error;
            auto engine = NVSoundEngineFactory::createEngine(manager, describe("Sitar", file.getFullPathName()),
                                                             44100.0, 512, error);
            ASSERT_NE(engine, nullptr) << fileName << ": " << error;
            EXPECT_EQ(engine->getPluginDescription().pluginFormatName, "Kelvora") << fileName;
        }
    }

    TEST_F(SoundEngineFactory, LoadsLV2InstrumentsByURIOrBundleAndTheyPlay)
    {
        // synthv1 is Qt-based and aborts without a display otherwise.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        struct Case
        {
            const char* engineName;
            const char* fileOrUri;
            const char* format;
            const char* name;
        };
        // Four cases: an LV2 URI, a bundle of several plug-ins chosen by the engine name, a bundle
        // holding one, and an unknown URI that must fall back to the built-in Sitar.
        const Case cases[] = {
            { "Piano", "http://drobilla.net/plugins/mda/Piano", "LV2", "MDA Piano" },
            { "Piano", "/usr/lib/lv2/mda.lv2", "LV2", "MDA Piano" },     // a bundle of many, by URI name
            { "synthv1", "/usr/lib/lv2/synthv1.lv2", "LV2", "synthv1" }, // a bundle of one
            { "Sitar", "http://nadavo.local/no-such-plugin/Sitar", "Kelvora", "Sitar" }, // not found: built-in
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.fileOrUri);
            juce::String error;
            auto engine = NVSoundEngineFactory::createEngine(manager, describe(c.engineName, c.fileOrUri), nvtest::rate,
                                                             nvtest::block, error);
            ASSERT_NE(engine, nullptr) << error;
            const auto d = engine->getPluginDescription();
            EXPECT_EQ(d.pluginFormatName, c.format);
            EXPECT_EQ(d.name, c.name);
            EXPECT_GT(nvtest::render(*engine, nvtest::noteOn(60, 100), 40).peak(), 0.01f);
        }
    }

    TEST_F(SoundEngineFactory, WorksWithoutAnAudioDevice)
    {
        juce::String error;
        // A sample rate and block size of 0 stand for no device; the engine must then default to
        // 44100 Hz.
        auto engine = NVSoundEngineFactory::createEngine(manager, describe("Sitar", "/none/Sitar.vst3"), 0.0, 0, error);
        ASSERT_NE(engine, nullptr) << error;
        EXPECT_EQ(engine->getSampleRate(), 44100.0);

        // Rendering before any preparation still works.
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        engine->processBlock(buffer, midi);
        EXPECT_GT(buffer.getMagnitude(0, 512), 0.0f);
    }

    // Names with no built-in engine, including the empty one, give no engine and a non-empty error
    // when the file is also missing.
    TEST_F(SoundEngineFactory, UnknownEnginesGiveNothingAndSayWhy)
    {
        for (const auto* name : { "Theremin", "Audio", "" })
        {
            juce::String error;
            auto engine =
                NVSoundEngineFactory::createEngine(manager, describe(name, "/none/Theremin.vst3"), 44100.0, 512, error);
            EXPECT_EQ(engine, nullptr) << name;
            EXPECT_TRUE(error.isNotEmpty()) << name;
        }
    }

    // A manager without the built-in format cannot fall back, so a missing file gives no engine
    // and an error.
    TEST_F(SoundEngineFactory, NeedsTheBuiltinFormatRegistered)
    {
        juce::AudioPluginFormatManager bare;
        bare.addDefaultFormats();
        juce::String error;
        EXPECT_EQ(NVSoundEngineFactory::createEngine(bare, describe("Tabla", "/none/Tabla.vst3"), 44100.0, 512, error),
                  nullptr);
        EXPECT_TRUE(error.isNotEmpty());
    }

    TEST(SoundEngineFactoryFormats, ChoosesTheFormatByTheFile)
    {
        juce::TemporaryFile bundle(".lv2");
        ASSERT_TRUE(bundle.getFile().createDirectory());
        EXPECT_EQ(NVSoundEngineFactory::formatNameForFile(bundle.getFile()), "LV2");
        EXPECT_EQ(NVSoundEngineFactory::formatNameForFile(juce::File("/a/Tabla.vst3")), "VST3");
        EXPECT_EQ(NVSoundEngineFactory::formatNameForFile(juce::File("/a/Tabla.so")), "LADSPA");
        // An unknown extension gives an empty format name.
        EXPECT_EQ(NVSoundEngineFactory::formatNameForFile(juce::File("/a/Tabla.def")), "");
    }
} // namespace
