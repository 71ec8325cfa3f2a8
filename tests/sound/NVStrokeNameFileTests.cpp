/*
 * Checks the stroke-name .def files in the sound-engine source folder against the built-in kits.
 * readStrokeNames parses a file into a note-to-name map, keeping only notes above zero. The tests
 * compare that map with each kit's strokes note by note, require every .def to belong to a
 * percussion engine, look for the expected bols in Tabla.def, and render each named stroke through
 * its engine to check that it makes a sound of sensible level and onset.
 */
#include <gtest/gtest.h>

#include "SoundTestHelpers.h"
#include "sound/NVBuiltinEngineFormat.h"
#include "sound/NVBuiltinKits.h"

#include <map>

namespace
{
    const juce::File sourceFolder(NV_SOUND_ENGINES_SOURCE_DIR);

    /** Reads a stroke-name file the way the loop editor does. */
    std::map<int, juce::String> readStrokeNames(const juce::File& file)
    {
        std::map<int, juce::String> names;
        juce::StringArray lines;
        lines.addLines(file.loadFileAsString());
        for (const auto& raw : lines)
        {
            const auto line = raw.trim();
            // A line without ";" gives one piece, so pieces[1] is empty; a line that does not
            // start with a number gives getIntValue 0 and is skipped by the check below.
            const auto pieces = juce::StringArray::fromTokens(line, ";", "");
            const int note = pieces[0].getIntValue();
            // A repeated note keeps its last name because the map entry is overwritten.
            if (note > 0)
                names[note] = pieces[1].trim();
        }
        return names;
    }

    TEST(StrokeNameFiles, AgreeWithTheKitsTheEnginesPlay)
    {
        for (const auto& name : NVBuiltinKits::getNames())
        {
            SCOPED_TRACE(name);
            const auto file = sourceFolder.getChildFile(name + ".def");
            ASSERT_TRUE(file.existsAsFile());
            const auto* kit = NVBuiltinKits::find(name);
            ASSERT_NE(kit, nullptr);

            juce::StringArray lines;
            // trimEnd drops the final newline so it does not become an extra empty line in the
            // format and count checks below.
            lines.addLines(file.loadFileAsString().trimEnd());
            for (const auto& line : lines)
            {
                // Every line must be digits, a semicolon, then anything, so blank or comment lines
                // fail here; that is what lets the line count be compared with the map size.
                EXPECT_TRUE(line.matchesWildcard("*;*", false)
                            && line.upToFirstOccurrenceOf(";", false, false).containsOnly("0123456789"))
                    << line;
            }

            const auto names = readStrokeNames(file);
            // Equal counts mean no note is given twice and no line was dropped by readStrokeNames.
            EXPECT_EQ((size_t) lines.size(), names.size()) << "one line per note";
            EXPECT_EQ(names.size(), kit->strokes.size());
            for (int note = 0; note < 128; ++note)
            {
                const auto* stroke = kit->strokeFor(note);
                const auto it = names.find(note);
                // A note must have a name exactly when the kit has a stroke for it, checked over
                // all 128 notes.
                ASSERT_EQ(stroke != nullptr, it != names.end()) << "note " << note;
                if (stroke != nullptr)
                {
                    EXPECT_EQ(stroke->name, it->second) << "note " << note;
                }
            }
            EXPECT_EQ(names.count(0), 0u);
        }
    }

    TEST(StrokeNameFiles, EveryFileBelongsToAPercussionEngine)
    {
        for (const auto& file : sourceFolder.findChildFiles(juce::File::findFiles, false, "*.def"))
            EXPECT_TRUE(NVBuiltinEngineFormat::isPercussionEngine(file.getFileNameWithoutExtension()))
                << file.getFileName();
    }

    TEST(StrokeNameFiles, TablaUsesTheTraditionalBols)
    {
        const auto names = readStrokeNames(sourceFolder.getChildFile("Tabla.def"));
        juce::StringArray bols;
        for (const auto& entry : names)
            bols.add(entry.second);
        for (const auto* bol : { "DHA", "DHIN", "NA", "TA", "TIN", "TUN", "GE", "GHE", "KE", "KAT", "TIT", "TE", "RE" })
            EXPECT_TRUE(bols.contains(bol)) << bol;
    }

    TEST(StrokeNameFiles, EveryNamedStrokeSounds)
    {
        for (const auto& name : NVBuiltinKits::getNames())
        {
            auto engine = nvtest::makeEngine(name);
            for (const auto& stroke : NVBuiltinKits::find(name)->strokes)
            {
                engine->reset();
                // Velocity 110 rendered for 8 blocks of 512 samples, about 93 ms at 44.1 kHz.
                const auto out = nvtest::render(*engine, nvtest::noteOn(stroke.note, 110), 8);
                EXPECT_GT(out.peak(), 0.02f) << name << " " << stroke.name;
                EXPECT_LT(out.peak(), 1.5f) << name << " " << stroke.name;
                // The first 4 samples must stay under a fifth of the peak, so a stroke may not
                // start at nearly its full level.
                EXPECT_LT(out.peakBetween(0, 4), 0.2f * out.peak()) << name << " " << stroke.name;
            }
        }
    }
} // namespace
