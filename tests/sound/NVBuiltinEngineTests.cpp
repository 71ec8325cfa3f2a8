/*
 * Checks the built-in sound engines against a shared contract and against behaviour specific to
 * some engines, driving each one only through MIDI buffers and the plug-in instance interface.
 * EngineContract is a value-parameterised fixture: each EngineCase gives an engine name and a
 * note, SetUp builds a fresh instance, and play() renders that note at a given velocity with
 * optional controller changes. Tests that render more than once call reset() between renders, so
 * earlier notes do not leak into later measurements. EnginePitch measures frequency with an
 * 8-semitone bend range, and the plain TESTs cover note release, percussion mapping, every listed
 * engine and oversized blocks.
 */
#include <gtest/gtest.h>

#include "SoundTestHelpers.h"
#include "sound/NVBuiltinEngineFormat.h"

#include <cmath>

using namespace nvtest;

namespace
{
    // One parameter set: the engine name passed to makeEngine and the MIDI note that engine is
    // played with, since percussion engines only sound on mapped notes.
    struct EngineCase
    {
        const char* engine;
        int note;
    };

    // gtest prints the parameter with this when a case fails, so a failure names the engine
    // instead of dumping raw bytes.
    std::ostream& operator<<(std::ostream& os, const EngineCase& c)
    {
        return os << c.engine;
    }

    class EngineContract : public ::testing::TestWithParam<EngineCase>
    {
    protected:
        // A fresh engine per test, so program, controller and voice state never carry over between
        // cases; the ASSERT stops the test before any dereference of a null engine.
        void SetUp() override
        {
            engine = makeEngine(GetParam().engine);
            ASSERT_NE(engine, nullptr);
        }
        // Renders the case's note on channel 1 with the given controllers sent alongside it; each
        // pair is a controller number and a value, so {10, 0} is pan hard left and {7, 50} is
        // volume 50.
        Rendered play(int velocity, std::vector<std::pair<int, int>> ccs = {}, int blocks = 8)
        {
            return render(*engine, noteOn(GetParam().note, velocity, std::move(ccs)), blocks);
        }
        std::unique_ptr<juce::AudioPluginInstance> engine;
    };

    // The note must be audible (peak above 0.02), not clipping wildly (below 1.5), and must start
    // with a ramp: the first samples, indices 0 to 4, stay under a tenth of the peak.
    TEST_P(EngineContract, NoteOnSoundsAndStartsWithoutClick)
    {
        const auto out = play(100);
        ASSERT_TRUE(out.allFinite());
        const float peak = out.peak();
        EXPECT_GT(peak, 0.02f);
        EXPECT_LT(peak, 1.5f);
        EXPECT_LT(out.peakBetween(0, 4), 0.1f * peak) << "the note must fade in";
    }

    // rms(true) is the left channel here: with pan at 0 the left must be over ten times the right,
    // with 127 the reverse, and centre 64 must keep the ratio between 0.4 and 2.5.
    TEST_P(EngineContract, PanControllerPlacesTheSound)
    {
        const auto left = play(100, { { 10, 0 } });
        engine->reset();
        const auto right = play(100, { { 10, 127 } });
        engine->reset();
        const auto centre = play(100, { { 10, 64 } });

        EXPECT_GT(left.rms(true), 10.0f * left.rms(false));
        EXPECT_GT(right.rms(false), 10.0f * right.rms(true));
        const float balance = centre.rms(true) / centre.rms(false);
        EXPECT_GT(balance, 0.4f);
        EXPECT_LT(balance, 2.5f);
    }

    // The expected ratio follows a squared curve on controller 7: volume 50 against 100 is
    // (50/100)^2 = 0.25 in RMS. Volume 0 must give exact silence, and velocity 25 must be quieter
    // than half of velocity 100 yet still audible.
    TEST_P(EngineContract, VolumeControllerAndVelocityScaleLoudness)
    {
        const float full = play(100, { { 7, 100 } }).rms(true);
        engine->reset();
        const float half = play(100, { { 7, 50 } }).rms(true);
        engine->reset();
        const float muted = play(100, { { 7, 0 } }).peak();
        engine->reset();
        const float soft = play(25, { { 7, 100 } }).rms(true);

        EXPECT_NEAR(half / full, 0.25f, 0.05f);
        EXPECT_EQ(muted, 0.0f);
        EXPECT_LT(soft, 0.5f * full);
        EXPECT_GT(soft, 0.0f);
    }

    // A loud note is left playing after two blocks; reset() must drop it so the very next block is
    // exactly zero, with no release tail.
    TEST_P(EngineContract, ResetSilencesTheNextBlock)
    {
        play(127, {}, 2);
        engine->reset();
        EXPECT_EQ(render(*engine, 1).peak(), 0.0f);
    }

    // Unlike note-off, All Sound Off must cut voices at once: the second rendered block, samples
    // block to 2*block, must already be below 1e-4.
    TEST_P(EngineContract, AllSoundOffSilencesWithinABlock)
    {
        play(127, {}, 2);
        juce::MidiBuffer off;
        off.addEvent(juce::MidiMessage::allSoundOff(1), 0);
        const auto out = render(*engine, off, 2);
        EXPECT_LT(out.peakBetween(block, 2 * block), 1.0e-4f);
    }

    // The state must survive a save, load and save unchanged byte for byte, including a
    // non-default program and a controller setting; the engine needs at least two programs for
    // this.
    TEST_P(EngineContract, StateRoundTripIsExact)
    {
        ASSERT_GE(engine->getNumPrograms(), 2);
        engine->setCurrentProgram(1);
        juce::MidiBuffer ccs;
        // Registered parameter 0,0 selected by CC 101 and 100, then data entry CC 6 = 8, sets an
        // 8-semitone pitch-bend range so the saved state holds more than defaults.
        ccs.addEvent(juce::MidiMessage::controllerEvent(1, 101, 0), 0);
        ccs.addEvent(juce::MidiMessage::controllerEvent(1, 100, 0), 0);
        ccs.addEvent(juce::MidiMessage::controllerEvent(1, 6, 8), 0);
        render(*engine, ccs, 1);

        juce::MemoryBlock state;
        engine->getStateInformation(state);
        auto copy = makeEngine(GetParam().engine);
        // The copy is a separate instance of the same engine, so equal bytes prove the loader
        // restores everything the saver writes.
        copy->setStateInformation(state.getData(), (int) state.getSize());
        juce::MemoryBlock again;
        copy->getStateInformation(again);

        EXPECT_EQ(state, again);
        EXPECT_EQ(copy->getCurrentProgram(), 1);
        // And through the base-64 text the program keeps it in.
        juce::MemoryBlock decoded;
        // The state is also checked through a base-64 encode and decode, which must give back the
        // same bytes.
        ASSERT_TRUE(decoded.fromBase64Encoding(state.toBase64Encoding()));
        EXPECT_EQ(decoded, state);
    }

    // Program 2 is saved as the known good state; every rejected blob afterwards must leave the
    // saved state exactly equal to it.
    TEST_P(EngineContract, ForeignOrDamagedStateIsIgnored)
    {
        engine->setCurrentProgram(2);
        juce::MemoryBlock good;
        engine->getStateInformation(good);

        // Foreign state comes from a different engine, Sitar for the Tabla case and Tabla for all
        // others, so the two never match.
        auto other = makeEngine(juce::String(GetParam().engine) == "Tabla" ? "Sitar" : "Tabla");
        other->setCurrentProgram(1);
        juce::MemoryBlock foreign;
        other->getStateInformation(foreign);

        // A fixed seed of 7 makes the 64 random bytes the same on every run, so a failure
        // reproduces.
        juce::Random random(7);
        juce::MemoryBlock garbage(64);
        random.fillBitsRandomly(garbage.getData(), garbage.getSize());

        // Four bad inputs: another engine's state, random bytes, the good state with its last 3
        // bytes cut off, and an empty block.
        const std::vector<juce::MemoryBlock> bad { foreign, garbage,
                                                   juce::MemoryBlock(good.getData(), good.getSize() - 3),
                                                   juce::MemoryBlock() };
        for (const auto& b : bad)
        {
            engine->setStateInformation(b.getData(), (int) b.getSize());
            juce::MemoryBlock now;
            engine->getStateInformation(now);
            EXPECT_EQ(now, good);
        }
        // A null pointer with a non-zero size must also be refused; afterwards program 2 is still
        // current and the engine still plays.
        engine->setStateInformation(nullptr, 100);
        EXPECT_EQ(engine->getCurrentProgram(), 2);
        EXPECT_GT(play(100).peak(), 0.02f);
    }

    // Every program needs a non-empty name, and switching from program 0 to 1 must audibly change
    // the rendered left channel.
    TEST_P(EngineContract, ProgramsAreNamedAndChangeTheSound)
    {
        const int count = engine->getNumPrograms();
        ASSERT_GE(count, 2);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(engine->getProgramName(i).isNotEmpty());

        const auto first = play(100);
        engine->reset();
        engine->setCurrentProgram(1);
        EXPECT_EQ(engine->getCurrentProgram(), 1);
        const auto second = play(100);
        // Mean absolute sample difference over the left channel; above 1e-4 counts as a different
        // sound, so a program that only renames itself fails.
        double difference = 0;
        for (size_t i = 0; i < first.left.size(); ++i)
            difference += std::abs(first.left[i] - second.left[i]);
        EXPECT_GT(difference / (double) first.left.size(), 1.0e-4);

        // count is one past the last index and -1 is below the first; both must be ignored, so
        // program 1 set earlier stays current.
        engine->setCurrentProgram(count);
        engine->setCurrentProgram(-1);
        EXPECT_EQ(engine->getCurrentProgram(), 1) << "out-of-range programs are ignored";
    }

    // 48 notes, 600 samples apart, cycle through note, note+1 and note+2; with that many
    // overlapping notes the engine must steal voices rather than grow without bound.
    TEST_P(EngineContract, ManyNotesStealVoicesWithoutBlowingUp)
    {
        juce::MidiBuffer notes;
        for (int i = 0; i < 48; ++i)
            notes.addEvent(juce::MidiMessage::noteOn(1, GetParam().note + (i % 3), (juce::uint8) 100), i * 600);
        const auto out = render(*engine, notes, 60);
        EXPECT_TRUE(out.allFinite());
        EXPECT_GT(out.peak(), 0.02f);
        // A bound of 4.0 allows several stacked voices but catches runaway gain or feedback.
        EXPECT_LT(out.peak(), 4.0f);
    }

    // The name generator gives each instance the engine's name, so results read as
    // Engines/EngineContract.<test>/<engine>.
    INSTANTIATE_TEST_SUITE_P(Engines, EngineContract,
                             ::testing::Values(EngineCase { "Tabla", 38 }, EngineCase { "DrumKit", 38 },
                                               EngineCase { "Manjeera", 36 }, EngineCase { "Sitar", 60 },
                                               EngineCase { "Harmonium", 60 }, EngineCase { "Piano", 60 },
                                               EngineCase { "Bells", 72 }, EngineCase { "Violin", 67 }),
                             [](const auto& info) { return std::string(info.param.engine); });

    //==============================================================================
    /** Pitch checks on engines whose tone has a clear fundamental. */
    class EnginePitch : public ::testing::TestWithParam<EngineCase>
    {
    };

    // Builds the MIDI for a bend test: RPN 0,0 and data entry 8 set an 8-semitone bend range, RPN
    // 127,127 then deselects the parameter so later data entry has no effect, and the wheel value
    // follows, all at sample 0.
    juce::MidiBuffer bendRangeOf8AndWheel(int wheel)
    {
        juce::MidiBuffer midi;
        for (const auto& [cc, value] :
             std::vector<std::pair<int, int>> { { 101, 0 }, { 100, 0 }, { 6, 8 }, { 101, 127 }, { 100, 127 } })
            midi.addEvent(juce::MidiMessage::controllerEvent(1, cc, value), 0);
        midi.addEvent(juce::MidiMessage::pitchWheel(1, wheel), 0);
        return midi;
    }

    TEST_P(EnginePitch, SoundsAtItsPitchAndFollowsTheWheelOverTheRange)
    {
        // Each measurement builds no fresh engine; measure() calls reset() instead, so all three
        // readings use one instance.
        const auto [name, note] = GetParam();
        auto engine = makeEngine(name);
        // Percussion engines need not sound at the note's equal-tempered pitch, so only their
        // relative bend is checked.
        const auto percussion = NVBuiltinEngineFormat::isPercussionEngine(name);

        auto measure = [&](int wheel)
        {
            engine->reset();
            auto midi = bendRangeOf8AndWheel(wheel);
            midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 1);
            const auto out = render(*engine, midi, 12);
            // The note starts at sample 1, after the bend setup at sample 0; pitch is read from a
            // 2048-sample window starting at 4096, past the attack.
            return pitchHz(out.left, 4096, 4096 + 2048);
        };
        // 8192 is the wheel's centre, 16383 its top and 0 its bottom.
        const double straight = measure(8192);
        const double up = measure(16383);
        const double down = measure(0);

        if (!percussion)
        {
            EXPECT_NEAR(straight, juce::MidiMessage::getMidiNoteInHertz(note), straight * 0.03);
        }
        // The top of the wheel is 8191/8192 of the range, so the expected ratio is
        // 2^(8*8191/8192/12), about 1.587, slightly under a full 8 semitones.
        EXPECT_NEAR(up / straight, std::exp2(8.0 * 8191.0 / 8192.0 / 12.0), 0.04);
        // The bottom of the wheel reaches the full range: 2^(-8/12), about 0.630.
        EXPECT_NEAR(down / straight, std::exp2(-8.0 / 12.0), 0.03);
    }

    INSTANTIATE_TEST_SUITE_P(Engines, EnginePitch,
                             ::testing::Values(EngineCase { "Harmonium", 57 }, EngineCase { "Sitar", 57 },
                                               EngineCase { "Guitar", 52 }, EngineCase { "Bansuri", 69 },
                                               EngineCase { "Piano", 57 }, EngineCase { "Tabla", 41 }),
                             [](const auto& info) { return std::string(info.param.engine); });

    //==============================================================================
    TEST(MelodicEngine, NoteOffAndZeroVelocityReleaseTheNote)
    {
        // A note-off and a note-on with velocity 0 must behave the same, so both forms are run on
        // a fresh engine each.
        for (const bool zeroVelocity : { false, true })
        {
            auto engine = makeEngine("Harmonium");
            render(*engine, noteOn(60, 100), 4);
            juce::MidiBuffer off;
            off.addEvent(zeroVelocity ? juce::MidiMessage::noteOn(1, 60, (juce::uint8) 0)
                                      : juce::MidiMessage::noteOff(1, 60),
                         0);
            const auto out = render(*engine, off, 40);
            // The first samples after the release must stay under 0.5 and the first 64 must still
            // hold some level above 0.01, so the release neither jumps nor stops dead; blocks 30
            // to 40 must be silent.
            EXPECT_LT(out.peakBetween(0, 4), 0.5f) << "the release starts from where the note was";
            EXPECT_GT(out.peakBetween(0, 64), 0.01f) << "and fades rather than cuts";
            EXPECT_LT(out.peakBetween(30 * block, 40 * block), 1.0e-4f);
        }
    }

    // A three-note chord is held for 20 blocks, then one All Notes Off must release every voice;
    // blocks 190 to 200 of the tail must be below 1e-4.
    TEST(MelodicEngine, AllNotesOffReleasesEveryNote)
    {
        auto engine = makeEngine("StringsEnsemble");
        juce::MidiBuffer chord;
        for (int n : { 60, 64, 67 })
            chord.addEvent(juce::MidiMessage::noteOn(1, n, (juce::uint8) 100), 0);
        render(*engine, chord, 20);
        juce::MidiBuffer off;
        off.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        const auto out = render(*engine, off, 200);
        EXPECT_LT(out.peakBetween(190 * block, 200 * block), 1.0e-4f);
    }

    // Note 100 has no stroke on this engine and must give exact silence; note 41 is released after
    // 10 samples yet must still be heard in blocks 15 to 20.
    TEST(PercussionEngine, UnmappedNotesAreSilentAndStrokesIgnoreNoteOff)
    {
        auto engine = makeEngine("Tabla");
        EXPECT_EQ(render(*engine, noteOn(100, 127), 4).peak(), 0.0f);

        juce::MidiBuffer strokeAndOff = noteOn(41, 100);
        strokeAndOff.addEvent(juce::MidiMessage::noteOff(1, 41), 10);
        const auto out = render(*engine, strokeAndOff, 20);
        EXPECT_GT(out.peakBetween(15 * block, 20 * block), 1.0e-3f) << "TUN rings on after the key is up";
    }

    // Every name the format lists must build and play its default program at a usable level,
    // between 0.02 and 1.5.
    TEST(Engines, EveryEngineSoundsOutOfTheBox)
    {
        for (const auto& name : NVBuiltinEngineFormat::getEngineNames())
        {
            SCOPED_TRACE(name);
            auto engine = makeEngine(name);
            ASSERT_NE(engine, nullptr);
            const int note = NVBuiltinEngineFormat::isPercussionEngine(name) ? 38 : 60;
            // Dulcimer is always played on note 60, whatever the percussion check chose for it.
            const auto out = render(*engine, noteOn(name == "Dulcimer" ? 60 : note, 100), 40);
            EXPECT_TRUE(out.allFinite());
            EXPECT_GT(out.peak(), 0.02f);
            EXPECT_LT(out.peak(), 1.5f);
        }
    }

    // One 3000-sample block is processed in a single call, with a second note-on at sample 2900
    // near its end.
    TEST(Engines, RenderIntoLargerBlocksThanPrepared)
    {
        auto engine = makeEngine("Sitar");
        juce::AudioBuffer<float> buffer(2, 3000);
        auto midi = noteOn(60, 100);
        midi.addEvent(juce::MidiMessage::noteOn(1, 67, (juce::uint8) 100), 2900);
        engine->processBlock(buffer, midi);
        EXPECT_GT(buffer.getMagnitude(0, 2900), 0.02f);
        // getMagnitude(0, 2900) measures every channel from sample 0 for 2900 samples; the second
        // check reads only the first 2 samples of channel 0, which must still be near silent as
        // the note ramps in.
        EXPECT_LT(buffer.getMagnitude(0, 0, 2), 0.1f);
    }
} // namespace
