/*
 * Renders one note of a built-in engine from an NVVoicePatch into a stereo buffer. start() copies
 * the note, derives the velocity gain, brightness, pan and envelope rates, seeds the noise, and
 * calls the set-up routine for the patch's model. render() then makes each sample from that model,
 * adds noise and click, applies tremolo, the envelope and the pan, and adds the result into the
 * buffers. steal() fades a sounding voice over 3 ms and starts the waiting note within the same
 * render call. measurePeak drives a private voice offline to find a patch's gain.
 */
#include "sound/NVBuiltinVoice.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The size must stay a power of two, because the pluck loop wraps its indices with & (lineSize
    // - 1). A period of 192000 / 24 = 8000 samples fits.
    constexpr int lineSize = 8192; // holds a period of 24 Hz at 192 kHz
    constexpr float silenceLevel = 1.0e-4f;
    constexpr float stealSeconds = 0.003f;
} // namespace

NVBuiltinVoice::NVBuiltinVoice()
    : line((size_t) lineSize, 0.0f)
{
    nvdsp::SineTable::warmUp();
}

void NVBuiltinVoice::setSampleRate(float newRate)
{
    sampleRate = newRate > 0 ? newRate : 44100.0f;
    // The voice is killed because every per-sample multiplier was computed in start() for the old
    // rate.
    kill();
}

void NVBuiltinVoice::kill()
{
    stage = Stage::idle;
    level = 0;
    patch = nullptr;
    pending.patch = nullptr;
}

void NVBuiltinVoice::steal(const NVNoteStart& note, uint32_t newOrder)
{
    // A voice that is idle, or already below the silence level, starts the new note at once with
    // no fade.
    if (stage == Stage::idle || level <= silenceLevel)
    {
        start(note, newOrder);
        return;
    }
    pending = note;
    pendingOrder = newOrder;
    order = newOrder;
    // The fade is linear and lasts 3 ms whatever the starting level: at 48 kHz, a level of 0.8
    // falls by 0.8 / 144 per sample. pending holds the new note until render sees the fade reach
    // idle.
    fadeStep = level / std::max(1.0f, stealSeconds * sampleRate);
    stage = Stage::stealFade;
}

void NVBuiltinVoice::noteOff()
{
    // Stealing is skipped here, so the old note's note-off cannot cut the fade short. A release
    // already in progress keeps its own rate.
    if (stage == Stage::idle || stage == Stage::stealFade || stage == Stage::release)
        return;
    stage = Stage::release;
}

void NVBuiltinVoice::fastRelease(float seconds)
{
    if (stage == Stage::idle || stage == Stage::stealFade)
        return;
    // The smaller multiplier is kept, so a requested release never slows a release that is already
    // falling faster.
    releaseMult = std::min(releaseMult, nvdsp::decayFactor(seconds, sampleRate));
    stage = Stage::release;
}

void NVBuiltinVoice::start(const NVNoteStart& note, uint32_t newOrder)
{
    patch = note.patch;
    if (patch == nullptr)
    {
        kill();
        return;
    }
    current = note;
    order = newOrder;
    tuneRatio = std::exp2(note.shape.tuneSemis / 12.0f);
    const auto& p = *patch;
    const float vel = std::clamp(note.velocity, 0.0f, 1.0f);
    // The velocity curve is 0.12 + 0.88 × v^1.5: full velocity gives the patch gain, v = 0.5 gives
    // 0.43 of it, and v = 0 still gives 0.12.
    velocityGain = p.gain * (0.12f + 0.88f * vel * std::sqrt(vel));
    // Brightness runs from 0.55 at velocity 0 to 1.15 at full velocity, times the program's
    // brightScale.
    bright = note.shape.brightScale * (0.55f + 0.6f * vel);

    // This is an equal-power pan scaled by √2 so that the centre gives 1 on each side: pan -1
    // gives angle 0 (√2 left, 0 right), and pan 0 gives π/4 (1 on both sides).
    const float angle = (std::clamp(p.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * nvdsp::pi;
    panLeft = std::cos(angle) * 1.41421356f;
    panRight = std::sin(angle) * 1.41421356f;

    stage = Stage::attack;
    level = 0;
    // The attack lasts at least one sample and at least 1 ms; at 48 kHz, 1 ms is 48 samples.
    attackStep = 1.0f / std::max(1.0f, std::max(p.attack, 0.001f) * sampleRate);
    // Only analog and FM sounds fall to a sustain level. Modal and pluck sounds hold 1 after the
    // attack and fade through their own modes or loop.
    const bool sustained = p.model == NVSynthModel::analog || p.model == NVSynthModel::fm;
    sustainLevel = sustained ? p.sustain : 1.0f;
    decayMult = nvdsp::decayFactor(std::max(p.decay, 0.001f), sampleRate);
    releaseMult = nvdsp::decayFactor(std::max(p.release, 0.005f), sampleRate);
    samplesPlayed = 0;
    // The seed mixes the note and the allocation order, so repeated strokes of one note get
    // different noise.
    noise.seed((uint32_t) (note.note * 7919 + (int) newOrder * 104729 + 1));

    noiseAmp = p.noiseGain;
    noiseMult = nvdsp::decayFactor(p.noiseDecay * note.shape.decayScale, sampleRate);
    noiseFilter.clear();
    // The noise band's centre follows the square root of brightScale: the Bright program's 1.35
    // raises 3000 Hz to about 3486 Hz.
    noiseFilter.set(p.noiseHz * std::sqrt(note.shape.brightScale), p.noiseQ, sampleRate);
    grainEnv = 0;
    grainCountdown = 0;
    grainMult = nvdsp::decayFactor(p.rattleDecay, sampleRate);
    clickAmp = p.clickGain;
    clickMult = nvdsp::decayFactor(0.004f, sampleRate);

    switch (p.model)
    {
        case NVSynthModel::modal:
            setUpModal();
            break;
        case NVSynthModel::pluck:
            setUpPluck();
            break;
        case NVSynthModel::analog:
            setUpAnalog();
            break;
        case NVSynthModel::fm:
            setUpFm();
            break;
    }
}

void NVBuiltinVoice::setUpModal()
{
    const auto& p = *patch;
    const float tune = std::exp2(current.shape.tuneSemis / 12.0f);
    // Low notes of pitched instruments ring longer than high ones.
    const float pitchDecay = p.pitched ? std::clamp(std::sqrt(261.63f / current.hz), 0.4f, 2.5f) : 1.0f;
    numModes = 0;
    for (int layer = 0; layer < 2; ++layer)
    {
        const auto& set = p.modes[layer];
        // Pitched layers multiply the note frequency by the layer's hz, while unpitched layers
        // take hz as an absolute frequency. Both follow the program's tuning.
        const float base = (p.pitched ? current.hz * set.hz : set.hz) * tune;
        // glideDepth is the extra frequency ratio at the start: 2 semitones gives 0.1225. glideEnv
        // then shrinks it towards 0 with a time constant of glideTime.
        glideDepth[layer] = std::exp2(set.glideSemis / 12.0f) - 1.0f;
        glideEnv[layer] = 1.0f;
        glideMult[layer] = std::exp(-1.0f / (std::max(set.glideTime, 0.001f) * sampleRate));
        // Both layers share the voice's maxModes slots and fill them in order. A mode at or above
        // 0.45 of the sample rate, or at or below zero, is skipped without taking a slot.
        for (int m = 0; m < set.count && numModes < maxModes; ++m)
        {
            const float hz = base * set.ratio[m];
            if (hz <= 0 || hz >= sampleRate * 0.45f)
                continue;
            // Higher modes fade faster on soft strokes; a brighter program keeps them.
            const float rank = (float) m / (float) NVModeSet::maxModes;
            // Example: mode 4 has rank 0.5, so a soft stroke with bright 0.55 scales it by
            // 0.55^1.5 ≈ 0.41. Mode 0 is never tilted.
            const float tilt = std::pow(std::min(bright, 1.4f), rank * 3.0f);
            modePhase[numModes] = 0.0f;
            modeInc[numModes] = hz / sampleRate;
            modeAmp[numModes] = set.gain[m] * tilt;
            modeMult[numModes] = nvdsp::decayFactor(set.decay[m] * current.shape.decayScale * pitchDecay, sampleRate);
            modeLayer[numModes] = layer;
            ++numModes;
        }
    }
}

void NVBuiltinVoice::setUpPluck()
{
    const auto& p = *patch;
    const float hz = current.hz * std::exp2(current.shape.tuneSemis / 12.0f);
    // The delay is one period in samples, held between 4 and lineSize / 2 - 4.
    delay = std::clamp(sampleRate / hz, 4.0f, (float) lineSize / 2 - 4);
    const float ring = p.ringTime * current.shape.decayScale * std::sqrt(261.63f / hz);
    // Each pass round the loop lasts 1 / hz seconds, so a per-pass gain of 10^(-3 / (ring × hz))
    // reaches -60 dB after ring seconds. Below middle C, ring grows by √(261.63 / hz).
    loopGain = std::pow(10.0f, -3.0f / (std::max(ring, 0.05f) * hz));
    // Short (high) strings lose less per pass, or their top notes would die in the attack.
    loopDamp = std::clamp(0.5f - 0.45f * p.brightness * bright, 0.02f, 0.5f) * std::clamp(1500.0f / hz, 0.15f, 1.0f);
    loopPrev = 0;
    jawariLevel = 0;
    pluckPeak = 1;

    // Excite the string: noise, darker for soft notes, with the comb of the plucking point.
    const int period = (int) std::ceil(delay);
    const int toClear = std::min(lineSize, 3 * period + 8);
    std::fill(line.begin(), line.begin() + toClear, 0.0f);
    nvdsp::OnePole tone;
    // The cutoff runs from 1.5 × hz for the darkest pluck up to 25.5 × hz when brightness and
    // bright are both 1.
    tone.setCutoff(hz * (1.5f + 24.0f * p.brightness * bright * bright), sampleRate);
    for (int i = 0; i < period; ++i)
        line[(size_t) i] = tone.process(noise.next());
    // The pick offset is at least one sample: pickPos 0.15 on a 100-sample period gives 15.
    const int pick = std::max(1, (int) (p.pickPos * (float) period));
    float mean = 0;
    // Running backwards makes each subtraction use an earlier sample that has not been changed
    // yet.
    for (int i = period - 1; i >= pick; --i)
        line[(size_t) i] -= line[(size_t) (i - pick)];
    for (int i = 0; i < period; ++i)
        mean += line[(size_t) i];
    mean /= (float) period;
    // Every pluck starts with the same energy, whatever the noise was.
    float energy = 1.0e-12f;
    for (int i = 0; i < period; ++i)
    {
        line[(size_t) i] -= mean;
        energy += line[(size_t) i] * line[(size_t) i];
    }
    const float scale = 0.3f / std::sqrt(energy / (float) period);
    for (int i = 0; i < period; ++i)
        line[(size_t) i] = std::clamp(line[(size_t) i] * scale, -1.0f, 1.0f);
    // Writing resumes right after the excitation, so the first read lands about one period back,
    // at its start.
    writePos = period;
}

void NVBuiltinVoice::setUpAnalog()
{
    const auto& p = *patch;
    const int voices = std::clamp(p.unison, 1, maxUnison);
    for (int u = 0; u < voices; ++u)
    {
        // Unison voices spread evenly from -detuneCents to +detuneCents: three voices at 10 cents
        // get factors of 2^(-10/1200), 1 and 2^(10/1200).
        const float spread = voices == 1 ? 0.0f : ((float) u / (float) (voices - 1) * 2.0f - 1.0f);
        oscDetune[u] = std::exp2(spread * p.detuneCents / 1200.0f);
        oscPhase[u] = nvdsp::wrap(0.37f * (float) u); // spread so unison voices do not start in phase
    }
    filter.clear();
    for (auto& f : formants)
        f.clear();
    for (int i = 0; i < 3; ++i)
        if (p.formant[i] > 0)
            formants[i].set(p.formant[i], 6.0f, sampleRate);
    breathFilter.clear();
    breathFilter.set(current.hz * 2.0f, 1.5f, sampleRate);
    filterEnv = 1.0f;
    filterEnvMult = nvdsp::decayFactor(p.filterDecay, sampleRate);
    vibPhase = 0;
    tremPhase = 0;
}

void NVBuiltinVoice::setUpFm()
{
    const auto& p = *patch;
    carrierPhase = 0;
    modPhase = 0;
    fmEnv = 1.0f;
    fmEnvMult = nvdsp::decayFactor(p.fmIndexDecay * current.shape.decayScale, sampleRate);
    vibPhase = 0;
    tremPhase = 0;
}

float NVBuiltinVoice::nextEnvelope() noexcept
{
    switch (stage)
    {
        case Stage::attack:
            level += attackStep;
            if (level >= 1.0f)
            {
                level = 1.0f;
                // Sounds with a sustain of 1, which includes every modal and pluck sound, skip the
                // decay stage.
                stage = sustainLevel < 1.0f ? Stage::decay : Stage::sustain;
            }
            break;
        case Stage::decay:
            // The level approaches the sustain level exponentially, and the stage ends once it is
            // within 0.001 of it.
            level = sustainLevel + (level - sustainLevel) * decayMult;
            if (level - sustainLevel < 1.0e-3f)
                stage = Stage::sustain;
            break;
        case Stage::sustain:
            break;
        case Stage::release:
            level *= releaseMult;
            if (level < silenceLevel)
                stage = Stage::idle;
            break;
        case Stage::stealFade:
            level -= fadeStep;
            if (level <= 0.0f)
            {
                level = 0.0f;
                stage = Stage::idle;
            }
            break;
        case Stage::idle:
            level = 0.0f;
            break;
    }
    return level;
}

float NVBuiltinVoice::vibratoFactor() noexcept
{
    const auto& p = *patch;
    if (p.vibDepth <= 0 || p.vibRate <= 0)
        return 1.0f;
    const float t = (float) samplesPlayed / sampleRate;
    // Vibrato waits vibDelay seconds, then fades in over 0.4 s.
    const float fadeIn = std::clamp((t - p.vibDelay) / 0.4f, 0.0f, 1.0f);
    vibPhase = nvdsp::wrap(vibPhase + p.vibRate / sampleRate);
    const float semis = p.vibDepth * current.shape.vibratoScale * fadeIn * nvdsp::SineTable::at(vibPhase);
    // 1 + 0.05776 × semis is the first-order form of 2^(semis / 12), since ln 2 / 12 ≈ 0.05776.
    return 1.0f + 0.05776f * semis;
}

float NVBuiltinVoice::noiseSample() noexcept
{
    const auto& p = *patch;
    float out = 0;
    if (noiseAmp > silenceLevel)
    {
        float n = noise.next();
        if (p.rattleRate > 0)
        {
            // When the countdown runs out, a new grain starts at 0.4 + 0.6 × noise.unit(), and the
            // next gap is sampleRate / rattleRate × (0.4 + 1.2 × noise.unit()). With a rate of 70
            // at 48 kHz and unit() = 0.5, the gap is about 686 samples.
            if (--grainCountdown <= 0)
            {
                grainEnv = 0.4f + 0.6f * noise.unit();
                grainCountdown = (int) (sampleRate / p.rattleRate * (0.4f + 1.2f * noise.unit()));
            }
            grainEnv *= grainMult;
            n *= grainEnv;
        }
        noiseFilter.process(n);
        // Only the band-pass output is used. The noise and click envelopes stop updating once they
        // fall to the silence level.
        out += noiseFilter.band * noiseAmp;
        noiseAmp *= noiseMult;
    }
    if (clickAmp > silenceLevel)
    {
        out += noise.next() * clickAmp;
        clickAmp *= clickMult;
    }
    return out;
}

float NVBuiltinVoice::modalSample(float bendRatio) noexcept
{
    float glide[2];
    for (int l = 0; l < 2; ++l)
    {
        // Each layer scales its frequency by the pitch-wheel ratio times its own glide.
        glide[l] = bendRatio * (1.0f + glideDepth[l] * glideEnv[l]);
        glideEnv[l] *= glideMult[l];
    }
    float out = 0;
    for (int m = 0; m < numModes; ++m)
    {
        // The sample is read before the phase advances, so every mode starts at phase 0.
        // Subtracting the integer part wraps phases, which only grow.
        out += modeAmp[m] * nvdsp::SineTable::at(modePhase[m]);
        float ph = modePhase[m] + modeInc[m] * glide[modeLayer[m]];
        modePhase[m] = ph - (float) (int) ph;
        modeAmp[m] *= modeMult[m];
    }
    return out;
}

float NVBuiltinVoice::pluckSample(float bendRatio) noexcept
{
    const auto& p = *patch;
    // The buzzing bridge shortens the string while it swings wide.
    const float period = std::min(delay / std::max(bendRatio, 0.01f), (float) lineSize - 4.0f);
    float d = period - loopDamp;
    if (p.jawari > 0)
    {
        jawariLevel += 0.02f * (std::abs(loopPrev) - jawariLevel);
        // With jawari at 1 and a swing of 1 or more, the period shrinks by 4%.
        d -= p.jawari * std::min(std::abs(loopPrev), 1.0f) * period * 0.04f;
    }
    d = std::max(d, 2.0f);
    float readPos = (float) writePos - d;
    if (readPos < 0)
        readPos += (float) lineSize;
    const int i0 = (int) readPos;
    const float frac = readPos - (float) i0;
    // The read interpolates linearly between neighbouring samples, and the masks wrap the indices.
    const float a = line[(size_t) (i0 & (lineSize - 1))];
    const float b = line[(size_t) ((i0 + 1) & (lineSize - 1))];
    const float y = a + frac * (b - a);
    // The loop output blends the new sample with the previous one by loopDamp, then applies the
    // per-pass decay loopGain.
    const float filtered = ((1.0f - loopDamp) * y + loopDamp * loopPrev) * loopGain;
    loopPrev = filtered;
    line[(size_t) writePos] = filtered;
    writePos = (writePos + 1) & (lineSize - 1);
    float out = y;
    if (p.drive > 0)
    {
        const float x = out * (1.0f + 4.0f * p.drive);
        // With drive at 1, the input is multiplied by 5 before x / (1 + |x|), and the result by
        // (1.5 / 3) = 0.5.
        out = x / (1.0f + std::abs(x)) * (1.0f + 0.5f * p.drive) / (1.0f + 2.0f * p.drive);
    }
    return out;
}

float NVBuiltinVoice::analogSample(float bendRatio, int sampleIndex) noexcept
{
    const auto& p = *patch;
    const float hz = current.hz * tuneRatio * bendRatio * vibratoFactor();
    // The filter is recomputed every 32 samples, and filterEnv advances by filterEnvMult^32 at
    // each update so it keeps the filterDecay time. Example: 220 Hz, cutoff 8, bright 1.15 and no
    // envelope give 2024 Hz.
    if ((sampleIndex & 31) == 0)
    {
        const float fc = hz * p.cutoff * bright * (1.0f + p.cutoffEnv * filterEnv);
        filter.set(fc, p.resonance, sampleRate);
        filterEnv *= std::pow(filterEnvMult, 32.0f);
    }
    const int voices = std::clamp(p.unison, 1, maxUnison);
    float osc = 0;
    for (int u = 0; u < voices; ++u)
    {
        const float inc = std::min(hz * oscDetune[u] / sampleRate, 0.45f);
        const float t = oscPhase[u];
        float s = 0;
        if (p.saw > 0)
            s += p.saw * (2.0f * t - 1.0f - nvdsp::polyBlep(t, inc));
        if (p.square > 0)
        {
            float sq = t < p.pulseWidth ? 1.0f : -1.0f;
            sq += nvdsp::polyBlep(t, inc);
            sq -= nvdsp::polyBlep(nvdsp::wrap(t + 1.0f - p.pulseWidth), inc);
            // With pulseWidth 0.25 the raw pulse averages -0.5, and subtracting 2 × 0.25 - 1 =
            // -0.5 re-centres it.
            sq -= 2.0f * p.pulseWidth - 1.0f; // a pulse that is not square carries a DC offset
            s += p.square * sq;
        }
        if (p.sine > 0)
            s += p.sine * nvdsp::SineTable::at(t);
        if (p.triangle > 0)
            s += p.triangle * (4.0f * std::abs(t - 0.5f) - 1.0f);
        osc += s;
        const float next = t + inc;
        oscPhase[u] = next - (float) (int) next;
    }
    osc /= (float) voices;

    float out;
    // formant[0] alone picks the path: the formant bands, weighted 1, 0.6 and 0.35 and raised by
    // 1.6, replace the low-pass.
    if (p.formant[0] > 0)
    {
        out = 0;
        const float weights[3] = { 1.0f, 0.6f, 0.35f };
        for (int i = 0; i < 3; ++i)
        {
            if (p.formant[i] <= 0)
                continue;
            formants[i].process(osc);
            out += formants[i].band * weights[i];
        }
        out *= 1.6f;
    }
    else
    {
        filter.process(osc);
        out = filter.low;
    }
    if (p.breath > 0)
    {
        breathFilter.process(noise.next());
        // Breath is at 2× when the filter envelope starts and falls to 0.5× once the envelope has
        // decayed.
        out += breathFilter.band * p.breath * (0.5f + 1.5f * filterEnv);
    }
    return out;
}

float NVBuiltinVoice::fmSample(float bendRatio) noexcept
{
    const auto& p = *patch;
    const float hz = current.hz * tuneRatio * bendRatio * vibratoFactor();
    // The index moves from fmIndex towards fmIndexEnd as fmEnv decays, and it is scaled by
    // brightness capped at 1.3.
    const float index = (p.fmIndexEnd + (p.fmIndex - p.fmIndexEnd) * fmEnv) * std::min(bright, 1.3f);
    fmEnv *= fmEnvMult;
    const float modulator = nvdsp::SineTable::at(modPhase);
    // The index is in radians, so dividing by 2π turns it into cycles of the carrier phase. The
    // modulator runs at fmRatio times the carrier.
    const float out = nvdsp::SineTable::at(nvdsp::wrap(carrierPhase + index * modulator * (1.0f / nvdsp::twoPi)));
    const float ci = std::min(hz / sampleRate, 0.45f);
    carrierPhase = nvdsp::wrap(carrierPhase + ci);
    modPhase = nvdsp::wrap(modPhase + ci * p.fmRatio);
    return out;
}

void NVBuiltinVoice::render(float* left, float* right, int numSamples, float bendRatio) noexcept
{
    if (stage == Stage::idle || patch == nullptr)
        return;
    const auto& p = *patch;
    for (int i = 0; i < numSamples; ++i)
    {
        float s = 0;
        switch (p.model)
        {
            case NVSynthModel::modal:
                s = modalSample(bendRatio);
                break;
            case NVSynthModel::pluck:
                s = pluckSample(bendRatio);
                break;
            case NVSynthModel::analog:
                s = analogSample(bendRatio, i);
                break;
            case NVSynthModel::fm:
                s = fmSample(bendRatio);
                break;
        }
        // Analog patches get no noise or click here; their noise comes only from the breath
        // filter.
        if (p.model != NVSynthModel::analog)
            s += noiseSample();
        if (p.tremDepth > 0)
        {
            tremPhase = nvdsp::wrap(tremPhase + p.tremRate / sampleRate);
            // Tremolo only lowers the level, by an amount between 0 and tremDepth.
            s *= 1.0f - p.tremDepth * (0.5f + 0.5f * nvdsp::SineTable::at(tremPhase));
        }
        const float env = nextEnvelope();
        s *= env * velocityGain;
        left[i] += s * panLeft;
        right[i] += s * panRight;
        ++samplesPlayed;
        // pluckPeak follows the output and falls by 0.9995 per sample. It feeds the silence check
        // below.
        pluckPeak = std::max(pluckPeak * 0.9995f, std::abs(s));

        if (stage == Stage::idle)
        {
            // When a steal fade reaches idle, the pending note starts at once and renders the rest
            // of the buffer from the next sample.
            if (pending.patch != nullptr)
            {
                const NVNoteStart next = pending;
                pending.patch = nullptr;
                start(next, pendingOrder);
                render(left + i + 1, right + i + 1, numSamples - i - 1, bendRatio);
                return;
            }
            patch = nullptr;
            return;
        }
    }

    // A struck or plucked sound ends by itself once it has died away.
    if ((p.model == NVSynthModel::modal || p.model == NVSynthModel::pluck) && stage == Stage::sustain
        && samplesPlayed > (int) (0.05f * sampleRate))
    {
        // The remaining mode, noise and click amplitudes bound what a modal voice can still
        // output. Pluck voices use the tracked peak instead, which setUpPluck starts at 1. The
        // check runs only after 50 ms and ends the voice below 5e-5.
        float remaining = (noiseAmp + clickAmp) * velocityGain;
        for (int m = 0; m < numModes; ++m)
            remaining += std::abs(modeAmp[m]) * velocityGain;
        if (p.model == NVSynthModel::pluck)
            remaining = pluckPeak;
        if (remaining < silenceLevel * 0.5f)
            kill();
    }
}

float NVBuiltinVoice::measurePeak(const NVVoicePatch& source, float hz, float seconds, float sampleRate)
{
    // Gain 1 and pan 0 make panLeft exactly 1, so the left channel carries the voice's unit-gain
    // output.
    NVVoicePatch unit = source;
    unit.gain = 1.0f;
    unit.pan = 0.0f;
    NVBuiltinVoice voice;
    voice.setSampleRate(sampleRate);
    NVNoteStart start;
    start.patch = &unit;
    start.hz = hz;
    start.velocity = 1.0f;
    voice.start(start, 1);
    float left[256], right[256];
    float peak = 0;
    // Rendering stops once the voice goes idle or the time has passed. Blocks are whole, so up to
    // 255 extra samples may be measured.
    for (int done = 0; done < (int) (seconds * sampleRate) && voice.isActive(); done += 256)
    {
        std::fill(std::begin(left), std::end(left), 0.0f);
        std::fill(std::begin(right), std::end(right), 0.0f);
        voice.render(left, right, 256, 1.0f);
        for (int i = 0; i < 256; ++i)
            peak = std::max(peak, std::abs(left[i]));
    }
    return peak;
}
