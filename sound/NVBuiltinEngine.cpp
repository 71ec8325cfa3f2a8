/*
 * Shared runtime of the built-in engines. processBlock splits each audio block at MIDI event
 * positions, and renderRange mixes the active voices, in chunks of at most chunkSize samples, into
 * the output. Each event goes through handleMessage to note, controller, wheel or program
 * handling, while noteOn damps earlier sounds and allocates or steals a voice. Volume and pan
 * become target gains that the output glides toward sample by sample. Subclasses supply each
 * note's patch through findPatch and any engine-wide effects through the effect hooks.
 */
#include "sound/NVBuiltinEngine.h"

#include "sound/NVBuiltinEngineFormat.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr juce::int32 stateMagic = 0x4e564245; // "NVBE"
    constexpr juce::int32 stateVersion = 1;
    constexpr double defaultSampleRate = 44100.0;
    constexpr int defaultBlockSize = 512;
} // namespace

NVBuiltinEngine::NVBuiltinEngine(const juce::String& name, const juce::String& file, int numVoices,
                                 std::vector<NVProgramShape> programShapes)
    : juce::AudioPluginInstance(BusesProperties()
                                    .withInput("Input", juce::AudioChannelSet::mono(), true)
                                    .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    , engineName(name)
    , fileOrIdentifier(file)
    , programs(std::move(programShapes))
    , voices((size_t) std::max(1, numVoices))
    , mixLeft((size_t) chunkSize, 0.0f)
    , mixRight((size_t) chunkSize, 0.0f)
{
    // Guarantees that index 0 names a real shape, since noteOn reads programs[currentProgram]
    // without a check.
    if (programs.empty())
        programs.push_back(NVProgramShape {});
    setRateAndBufferSizeDetails(defaultSampleRate, defaultBlockSize);
    for (auto& v : voices)
        v.setSampleRate((float) defaultSampleRate);
    // Per-sample step of a one-pole glide with a 5 ms time constant; at 44100 Hz it is 1 -
    // exp(-1/220.5), about 0.0045.
    gainSmoothing = 1.0f - std::exp(-1.0f / (0.005f * (float) defaultSampleRate));
    updateTargetGains();
    // Starting at the target keeps the first block from gliding away from the default gain of 1.
    gainLeft = targetLeft;
    gainRight = targetRight;
}

NVBuiltinEngine::~NVBuiltinEngine() = default;

void NVBuiltinEngine::fillInPluginDescription(juce::PluginDescription& d) const
{
    NVBuiltinEngineFormat::describeEngine(engineName, fileOrIdentifier, d);
}

bool NVBuiltinEngine::isBusesLayoutSupported(const BusesLayout& layout) const
{
    if (layout.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;
    const auto in = layout.getMainInputChannelSet();
    return in.isDisabled() || in == juce::AudioChannelSet::mono();
}

void NVBuiltinEngine::prepareToPlay(double sampleRate, int maximumBlockSize)
{
    // A zero or negative rate falls back to 44100 Hz, and the same rate feeds the voices, the
    // glide step and the effects.
    const double rate = sampleRate > 0 ? sampleRate : defaultSampleRate;
    setRateAndBufferSizeDetails(rate, maximumBlockSize > 0 ? maximumBlockSize : defaultBlockSize);
    for (auto& v : voices)
        v.setSampleRate((float) rate);
    gainSmoothing = 1.0f - std::exp(-1.0f / (0.005f * (float) rate));
    prepareEffects(rate);
    reset();
}

void NVBuiltinEngine::reset()
{
    for (auto& v : voices)
        v.kill();
    resetEffects();
    sustainPedal = false;
    std::fill(std::begin(heldBySustain), std::end(heldBySustain), false);
    gainLeft = targetLeft;
    gainRight = targetRight;
}

int NVBuiltinEngine::getNumActiveVoices() const noexcept
{
    return (int) std::count_if(voices.begin(), voices.end(), [](const auto& v) { return v.isActive(); });
}

//==============================================================================
void NVBuiltinEngine::setCurrentProgram(int index)
{
    // Out-of-range indices, including MIDI program changes past the last shape, are ignored.
    if (index >= 0 && index < (int) programs.size())
        currentProgram = index;
}

const juce::String NVBuiltinEngine::getProgramName(int index)
{
    if (index >= 0 && index < (int) programs.size())
        return programs[(size_t) index].name;
    return {};
}

void NVBuiltinEngine::getStateInformation(juce::MemoryBlock& destData)
{
    // Layout: magic, version, engine name, program, volume CC, pan CC and bend range;
    // setStateInformation reads exactly this order.
    destData.reset();
    juce::MemoryOutputStream out(destData, false);
    out.writeInt(stateMagic);
    out.writeInt(stateVersion);
    out.writeString(engineName);
    out.writeInt(currentProgram);
    out.writeInt(volumeCc);
    out.writeInt(panCc);
    out.writeFloat(bendRange);
}

void NVBuiltinEngine::setStateInformation(const void* data, int sizeInBytes)
{
    // Eight bytes is the magic plus the version, so anything shorter is rejected before reading.
    if (data == nullptr || sizeInBytes < 8)
        return;
    juce::MemoryInputStream in(data, (size_t) sizeInBytes, false);
    if (in.readInt() != stateMagic || in.readInt() != stateVersion)
        return;
    const auto name = in.readString();
    // After the name, exactly four 4-byte fields must remain, so a blob with missing or trailing
    // data is rejected whole.
    if (in.getNumBytesRemaining() != 4 * 4)
        return;
    const int program = in.readInt();
    const int volume = in.readInt();
    const int pan = in.readInt();
    const float range = in.readFloat();
    // Anything short, foreign or out of range leaves the engine as it was.
    if (in.getPosition() != (juce::int64) sizeInBytes || name != engineName || program < 0
        || program >= (int) programs.size() || volume < 0 || volume > 127 || pan < 0 || pan > 127
        || !std::isfinite(range) || range < 0 || range > 96)
        return;
    currentProgram = program;
    volumeCc = volume;
    panCc = pan;
    bendRange = range;
    // Recomputes the gains from the restored CCs; with no voice sounding, they take effect at
    // once.
    updateTargetGains();
}

//==============================================================================
void NVBuiltinEngine::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // Clearing discards the input and leaves any channels beyond the first two silent, since
    // renderRange writes only channels 0 and 1.
    buffer.clear();

    int position = 0;
    for (const auto meta : midi)
    {
        // An event at or before the current position is applied without rendering. For example, a
        // note at 100 in a 512-sample block renders samples 0 to 99, starts the note, then renders
        // 100 to 511 below.
        const int eventPos = std::clamp(meta.samplePosition, 0, numSamples);
        if (eventPos > position)
        {
            renderRange(buffer, position, eventPos - position);
            position = eventPos;
        }
        if (meta.numBytes <= 3) // channel messages only; system-exclusive data is not for us
            handleMessage(meta.getMessage());
    }
    if (position < numSamples)
        renderRange(buffer, position, numSamples - position);
}

void NVBuiltinEngine::renderRange(juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    // The bend ratio is fixed for the whole range, so wheel moves take effect at event boundaries.
    // With a 2-semitone range and wheel 16383 the ratio is exp2(2 * 8191/8192 / 12), about 1.1224.
    const float bendRatio = std::exp2(bendRange * (float) (bendValue - 8192) / 8192.0f / 12.0f);
    const int channels = buffer.getNumChannels();
    while (numSamples > 0)
    {
        const int n = std::min(numSamples, chunkSize);
        std::fill_n(mixLeft.data(), n, 0.0f);
        std::fill_n(mixRight.data(), n, 0.0f);
        for (auto& v : voices)
            if (v.isActive())
                v.render(mixLeft.data(), mixRight.data(), n, bendRatio);
        renderEffects(mixLeft.data(), mixRight.data(), n);

        float* outL = channels > 0 ? buffer.getWritePointer(0, start) : nullptr;
        float* outR = channels > 1 ? buffer.getWritePointer(1, start) : nullptr;
        for (int i = 0; i < n; ++i)
        {
            gainLeft += gainSmoothing * (targetLeft - gainLeft);
            gainRight += gainSmoothing * (targetRight - gainRight);
            const float l = mixLeft[(size_t) i] * gainLeft;
            const float r = mixRight[(size_t) i] * gainRight;
            // Stereo output gets both sides and a single channel gets their average. With no
            // channels the voices still advance, but nothing is written.
            if (outR != nullptr)
            {
                outL[i] = l;
                outR[i] = r;
            }
            else if (outL != nullptr)
            {
                outL[i] = 0.5f * (l + r);
            }
        }
        start += n;
        numSamples -= n;
    }
}

void NVBuiltinEngine::updateTargetGains() noexcept
{
    // Volume follows the usual squared law with 100 as unity; pan is constant-power.
    const float v = (float) volumeCc / 100.0f;
    const float volume = v * v;
    // Pan 0 maps to 0, 64 to 0.5 and 127 to 1.0; the two halves divide by 128 and 126 so that both
    // ends are exact.
    const float position = panCc <= 64 ? (float) panCc / 128.0f : 0.5f + (float) (panCc - 64) / 126.0f;
    const float angle = std::clamp(position, 0.0f, 1.0f) * 0.5f * nvdsp::pi;
    // The 1.4142 factor makes the centre unity: pan 64 gives angle pi/4, and 0.7071 * 1.4142 = 1.
    // Volume 127 gives 1.27 squared, about 1.61.
    targetLeft = volume * std::cos(angle) * 1.41421356f;
    targetRight = volume * std::sin(angle) * 1.41421356f;
    // Glide to new settings while notes sound; with nothing sounding, take them at once.
    if (getNumActiveVoices() == 0)
    {
        gainLeft = targetLeft;
        gainRight = targetRight;
    }
}

//==============================================================================
void NVBuiltinEngine::handleMessage(const juce::MidiMessage& m) noexcept
{
    // juce reports a velocity-zero note-on as a note-off, not a note-on, so it reaches noteOff.
    if (m.isNoteOn())
        noteOn(m.getNoteNumber(), m.getFloatVelocity());
    else if (m.isNoteOff())
        noteOff(m.getNoteNumber());
    else if (m.isController())
        handleController(m.getControllerNumber(), m.getControllerValue());
    else if (m.isPitchWheel())
        bendValue = m.getPitchWheelValue();
    else if (m.isProgramChange())
        setCurrentProgram(m.getProgramChangeNumber());
}

void NVBuiltinEngine::handleController(int number, int value) noexcept
{
    switch (number)
    {
        case 7:
            volumeCc = value;
            updateTargetGains();
            break;
        case 10:
            panCc = value;
            updateTargetGains();
            break;
        // The RPN selection starts at 127/127, so data entry (CC 6 and 38) changes the bend range
        // only after CC 101 = 0 and CC 100 = 0 select RPN 0.
        case 101:
            rpnMsb = value;
            break;
        case 100:
            rpnLsb = value;
            break;
        case 6:
            if (rpnMsb == 0 && rpnLsb == 0)
                bendRange = (float) value;
            break;
        case 38:
            // Adds hundredths to the whole semitones: a range of 2 and a value of 50 give 2.5.
            if (rpnMsb == 0 && rpnLsb == 0)
                bendRange = std::floor(bendRange) + (float) value / 100.0f;
            break;
        case 64:
            sustainPedal = value >= 64;
            // The pedal flag is cleared before the loop so that these noteOff calls release voices
            // instead of marking the notes again.
            if (!sustainPedal)
                for (int note = 0; note < 128; ++note)
                    if (std::exchange(heldBySustain[note], false))
                        noteOff(note);
            break;
        case 120:
            for (auto& v : voices)
                v.fastRelease(0.004f);
            silenceEffects();
            break;
        case 121:
            bendValue = 8192;
            sustainPedal = false;
            break;
        case 123:
            sustainPedal = false;
            std::fill(std::begin(heldBySustain), std::end(heldBySustain), false);
            // All-notes-off drops the pedal marks and releases every voice except those that
            // ignore note-off.
            for (auto& v : voices)
                if (!v.ignoresNoteOff())
                    v.noteOff();
            break;
        default:
            break;
    }
}

void NVBuiltinEngine::noteOn(int note, float velocity) noexcept
{
    NVNoteStart start;
    start.patch = findPatch(note, start.hz);
    if (start.patch == nullptr)
        return;
    start.note = note;
    start.velocity = velocity;
    start.shape = programs[(size_t) currentProgram];
    // Clears a mark left by an earlier release of this key, so a later pedal lift does not end the
    // new note.
    heldBySustain[note] = false;

    // A closed stroke damps its heads; striking a head again (or the same key) lets the
    // earlier sound fade rather than pile up.
    const int damps = start.patch->damps, heads = start.patch->heads;
    for (auto& v : voices)
    {
        // Voices already being stolen are skipped. The branches are tried in order, so damping by
        // a closed stroke wins over the retrigger and shared-head fades.
        if (!v.isActive() || v.isStealing())
            continue;
        if ((damps & v.getHeads()) != 0)
            v.fastRelease(0.03f);
        else if (v.getNote() == note && !v.isReleasing())
            v.fastRelease(retriggerFadeSeconds());
        else if ((heads & v.getHeads()) != 0 && !v.isReleasing())
            v.fastRelease(0.25f);
    }

    NVBuiltinVoice* target = nullptr;
    for (auto& v : voices)
        if (!v.isActive())
        {
            target = &v;
            break;
        }
    if (target != nullptr)
    {
        // noteCounter rises with each start, giving every voice an order that stealing uses to
        // find the oldest.
        target->start(start, ++noteCounter);
        return;
    }
    // Steal the oldest releasing voice, or else the oldest voice.
    for (auto& v : voices)
        if (v.isReleasing() && !v.isStealing() && (target == nullptr || v.getOrder() < target->getOrder()))
            target = &v;
    if (target == nullptr)
        for (auto& v : voices)
            if (target == nullptr || v.getOrder() < target->getOrder())
                target = &v;
    target->steal(start, ++noteCounter);
}

void NVBuiltinEngine::noteOff(int note) noexcept
{
    // While the pedal is down the key is only marked; lifting the pedal (CC 64 below 64) sends the
    // real note-off.
    if (sustainPedal)
    {
        heldBySustain[note] = true;
        return;
    }
    for (auto& v : voices)
        if (v.isActive() && v.getNote() == note && !v.ignoresNoteOff())
            v.noteOff();
}
