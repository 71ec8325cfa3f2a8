/*
 * Plays one NVInstrumentSound: findPatch hands every note the same patch at noteHz of that note.
 * The effect hooks drive a sympathetic-string bank, which is prepared only when the sound's
 * sympathetic level is positive.
 */
#include "sound/NVBuiltinMelodicEngine.h"

NVBuiltinMelodicEngine::NVBuiltinMelodicEngine(const NVInstrumentSound& s, const juce::String& fileOrIdentifier)
    : NVBuiltinEngine(s.engineName, fileOrIdentifier, s.voices, s.programs)
    , sound(s)
{
    if (sound.sympathetic > 0)
        sympathetic.prepare(44100.0);
}

const NVVoicePatch* NVBuiltinMelodicEngine::findPatch(int note, float& hz) const
{
    hz = nvdsp::noteHz((float) note);
    return &sound.patch;
}

void NVBuiltinMelodicEngine::prepareEffects(double sampleRate)
{
    if (sound.sympathetic > 0)
        sympathetic.prepare(sampleRate);
}

void NVBuiltinMelodicEngine::renderEffects(float* left, float* right, int numSamples) noexcept
{
    // This is called even when the strings were never prepared, because process returns at once
    // for a level of zero or less.
    sympathetic.process(left, right, numSamples, sound.sympathetic);
}

void NVBuiltinMelodicEngine::resetEffects() noexcept
{
    sympathetic.reset();
}
