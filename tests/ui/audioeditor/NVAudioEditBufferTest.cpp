/*
 * Randomized and table tests of NVAudioEditBuffer with NVAudioDeleteAction and NVAudioGainAction.
 * After every cut, gain, undo and redo, every peak query must agree with a direct min/max scan of
 * the samples. Undoing everything must give back the original bit for bit, in the same sample
 * buffer object. Ranges that are empty or out of bounds must do nothing, and gainAt must follow
 * its curve, including over long fades.
 */
#include "ui/audioeditor/NVAudioEditActions.h"

#include <gtest/gtest.h>

namespace
{
    // Noise whose loudness and offset change every few dozen samples, so that
    // neighbouring blocks of the summary have different peaks.
    juce::AudioBuffer<float> noise(int channels, int length, juce::Random& random)
    {
        juce::AudioBuffer<float> b(channels, length);
        for (int c = 0; c < channels; ++c)
        {
            float loudness = 0.5f, offset = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                // With a 1-in-40 chance per sample, loudness and offset change about every 40
                // samples, so nearby peak blocks differ.
                if (random.nextInt(40) == 0)
                {
                    loudness = random.nextFloat() * 0.5f;
                    offset = random.nextFloat() - 0.5f;
                }
                b.setSample(c, i, offset + loudness * (random.nextFloat() * 2.0f - 1.0f));
            }
        }
        return b;
    }

    // memcmp compares bits, which is stricter than ==: a +0/−0 difference counts as unequal.
    bool equal(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c), sizeof(float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    // Every peak query of the summary agrees with a scan of the samples.
    void expectPeaksMatch(const NVAudioEditBuffer& buffer, juce::Random& random)
    {
        const int n = buffer.getNumSamples();
        // Checking n > 0 means an empty buffer makes no queries, because nextInt(0) would have no
        // valid range.
        for (int k = 0; k < 200 && n > 0; ++k)
        {
            const int from = random.nextInt(n);
            // Even k gives short ranges of up to 300 samples, and odd k ranges of up to the whole
            // take. Each range holds at least one sample and is cut off at n.
            const int to = juce::jmin(n, from + 1 + random.nextInt(k % 2 == 0 ? 300 : n));
            const auto c = random.nextInt(buffer.getNumChannels());
            const auto wanted =
                juce::FloatVectorOperations::findMinAndMax(buffer.getSamples().getReadPointer(c, from), to - from);
            const auto got = buffer.getPeaks(c, from, to);
            ASSERT_EQ(got.getStart(), wanted.getStart()) << from << ".." << to;
            ASSERT_EQ(got.getEnd(), wanted.getEnd()) << from << ".." << to;
        }
    }
}

// Random cuts and gain changes with their undos: the peaks always match the
// samples, and undoing everything gives the take back bit for bit.
TEST(AudioEditBuffer, PeaksFollowEveryEditAndUndoGivesTheTakeBackExactly)
{
    // A fixed seed makes every run, and any failure, repeat exactly.
    juce::Random random(1234);
    for (int channels : { 1, 2 })
    {
        const auto original = noise(channels, 50000, random);
        NVAudioEditBuffer buffer { juce::AudioBuffer<float>(original) };
        // The address is kept to show that edits change the buffer's samples in place, so a
        // pointer held elsewhere stays valid.
        const auto* samplesAddress = &buffer.getSamples();
        juce::UndoManager undo(30000, 30);
        expectPeaksMatch(buffer, random);
        for (int step = 0; step < 40; ++step)
        {
            const int n = buffer.getNumSamples();
            if (n == 0)
                break;
            // start lies in [0, n) and length is 1 to n/4. A range may run past the end, and the
            // actions clamp it (see the tail case below).
            const juce::int64 start = random.nextInt(n), length = 1 + random.nextInt(juce::jmax(1, n / 4));
            // The declick length is 0, 300 or 600 samples.
            const int declick = random.nextInt(3) * 300;
            juce::UndoableAction* action = nullptr;
            switch (random.nextInt(3))
            {
                case 0:
                    action = new NVAudioDeleteAction(buffer, start, length, declick, nullptr);
                    break;
                case 1:
                    action = new NVAudioGainAction(buffer, start, length, 0.0f, 1.0f,
                                                   NVAudioGainAction::Curve::equalPower, nullptr);
                    break;
                default:
                    action = new NVAudioGainAction(buffer, start, length, 1.5f, 1.5f, NVAudioGainAction::Curve::linear,
                                                   nullptr);
                    break;
            }
            // Each action gets its own transaction, so each undo step reverses exactly one edit.
            undo.beginNewTransaction();
            ASSERT_TRUE(undo.perform(action));
            expectPeaksMatch(buffer, random);
        }
        while (undo.canUndo())
        {
            ASSERT_TRUE(undo.undo());
            expectPeaksMatch(buffer, random);
        }
        EXPECT_TRUE(equal(buffer.getSamples(), original));
        EXPECT_EQ(&buffer.getSamples(), samplesAddress); // the engine's pointer stays good
        // Redo everything, then undo again: the same take.
        while (undo.canRedo())
            ASSERT_TRUE(undo.redo());
        expectPeaksMatch(buffer, random);
        while (undo.canUndo())
            ASSERT_TRUE(undo.undo());
        EXPECT_TRUE(equal(buffer.getSamples(), original));
    }
}

TEST(AudioEditBuffer, EmptyRangesDoNothingAndAreNotKept)
{
    juce::Random random(7);
    NVAudioEditBuffer buffer(noise(2, 1000, random));
    struct Case
    {
        juce::int64 start, length;
    };
    // The cases cover zero length, a start at the end, a start past the end, a negative start and
    // a negative length. When perform returns false, juce::UndoManager does not keep the action.
    const Case cases[] = { { 0, 0 }, { 1000, 10 }, { 1200, 5 }, { -1, 10 }, { 500, -3 } };
    for (const auto& c : cases)
    {
        NVAudioDeleteAction cut(buffer, c.start, c.length, 100, nullptr);
        NVAudioGainAction gain(buffer, c.start, c.length, 2.0f, 2.0f, NVAudioGainAction::Curve::linear, nullptr);
        EXPECT_FALSE(cut.perform()) << c.start << " " << c.length;
        EXPECT_FALSE(gain.perform()) << c.start << " " << c.length;
        EXPECT_EQ(buffer.getNumSamples(), 1000);
    }
    // A cut past the end is clamped to it.
    NVAudioDeleteAction tail(buffer, 900, 5000, 0, nullptr);
    EXPECT_TRUE(tail.perform());
    EXPECT_EQ(buffer.getNumSamples(), 900);
    EXPECT_TRUE(tail.undo());
    EXPECT_EQ(buffer.getNumSamples(), 1000);
}

// The position is i / (steps − 1): with 101 steps, i = 50 is the midpoint. There the equal-power
// curve gives √0.5 and the linear one 0.5. Equal gains stay constant on either curve. A single
// step (steps 1, i 0) gives the end gain.
TEST(AudioEditBuffer, GainCurvesRunFromTheStartGainToTheEndGain)
{
    using Curve = NVAudioGainAction::Curve;
    struct Case
    {
        Curve curve;
        float g0, g1;
        juce::int64 i, steps;
        double wanted;
    };
    const double half = std::sqrt(0.5);
    const Case cases[] = {
        { Curve::equalPower, 0, 1, 0, 101, 0.0 },        { Curve::equalPower, 0, 1, 50, 101, half },
        { Curve::equalPower, 0, 1, 100, 101, 1.0 },      { Curve::equalPower, 1, 0, 0, 101, 1.0 },
        { Curve::equalPower, 1, 0, 50, 101, half },      { Curve::equalPower, 1, 0, 100, 101, 0.0 },
        { Curve::linear, 0, 1, 50, 101, 0.5 },           { Curve::linear, 1.5f, 1.5f, 7, 101, 1.5 },
        { Curve::equalPower, 0.5f, 0.5f, 30, 101, 0.5 }, { Curve::linear, 0, 1, 0, 1, 1.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(NVAudioGainAction::gainAt(c.i, c.steps, c.g0, c.g1, c.curve), c.wanted, 1e-12)
            << c.g0 << ".." << c.g1 << " at " << c.i << " of " << c.steps;
}

// Long fades are computed step by step: they stay on the curve to the end.
TEST(AudioEditBuffer, LongFadesFollowTheirCurveToTheEnd)
{
    using Curve = NVAudioGainAction::Curve;
    // Every sample starts at 1.0, so after the fade each sample equals its gain. Over 300000
    // samples, the error must stay under 1e-6.
    const int n = 300000;
    for (const auto& [g0, g1] : { std::pair<float, float> { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.25f, 2.0f } })
    {
        juce::AudioBuffer<float> ones(1, n);
        juce::FloatVectorOperations::fill(ones.getWritePointer(0), 1.0f, n);
        NVAudioEditBuffer buffer { std::move(ones) };
        NVAudioGainAction fade(buffer, 0, n, g0, g1, Curve::equalPower, nullptr);
        ASSERT_TRUE(fade.perform());
        float worst = 0.0f;
        for (int i = 0; i < n; ++i)
            worst = juce::jmax(worst, std::abs(buffer.getSample(0, i)
                                               - (float) NVAudioGainAction::gainAt(i, n, g0, g1, Curve::equalPower)));
        EXPECT_LT(worst, 1e-6f) << g0 << ".." << g1;
        // The first sample is exactly g0. The last must be within 1e-6 of g1.
        EXPECT_EQ(buffer.getSample(0, 0), g0);
        EXPECT_NEAR(buffer.getSample(0, n - 1), g1, 1e-6f);
    }
}
