/*
 * Implements the track pieces the audio callback reads: a binary-search lookup over tick-sorted
 * MIDI events, a per-block MIDI buffer with a fixed byte budget, and an effect chain that runs
 * each plugin either in place on the track buffer or through its own scratch buffer. Sizes are
 * fixed when these objects are built, and the audio-thread paths never grow storage.
 */
#include "engine/NVRenderState.h"

#include <algorithm>

namespace
{
    // processBlock uses one buffer for both input and output, so the plugin needs whichever of its
    // input or output channel counts is larger.
    int channelsNeeded(const juce::AudioProcessor& processor)
    {
        return juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }
}

std::pair<const NVEventList::Event*, const NVEventList::Event*> NVEventList::range(juce::int64 from,
                                                                                   juce::int64 to) const
{
    // lower_bound with this comparison finds the first event at or after a tick, so events at `to`
    // are left out and all events of one tick stay together; e.g. ticks 0, 10, 10, 20 with [10,
    // 20) gives the two events at 10.
    const auto before = [](const Event& e, juce::int64 tick) { return e.tick < tick; };
    const auto* begin = events.data();
    const auto* end = begin + events.size();
    const auto* first = std::lower_bound(begin, end, from, before);
    // When `to` is not above `from`, the range is empty: (first, first).
    const auto* last = to > from ? std::lower_bound(first, end, to, before) : first;
    return { first, last };
}

NVBlockMidi::NVBlockMidi(int capacityBytes)
    : capacity(capacityBytes)
{
    midi.ensureSize((size_t) capacityBytes);
}

void NVBlockMidi::clear()
{
    midi.clear(); // keeps its storage
    used = 0;
}

bool NVBlockMidi::add(const juce::MidiMessage& message, int sampleOffset)
{
    // As MidiBuffer stores it: the time, the size, then the bytes.
    const int needed = (int) (sizeof(juce::int32) + sizeof(juce::uint16)) + message.getRawDataSize();
    // The budget counts bytes, not events: a 3-byte note-on costs 4 + 2 + 3 = 9 bytes, so the
    // default 65536 fits 7281 of them.
    if (used + needed > capacity)
    {
        ++dropped;
        return false;
    }
    midi.addEvent(message, sampleOffset);
    used += needed;
    return true;
}

NVEffectChain::NVEffectChain(std::vector<Effect> effects, int maxBlock)
{
    slots.reserve(effects.size());
    for (auto& effect : effects)
    {
        // Null effects are skipped, so get() indices count only the effects that were kept.
        if (effect == nullptr)
            continue;
        Slot slot;
        slot.scratch.setSize(juce::jmax(1, channelsNeeded(*effect)), juce::jmax(1, maxBlock));
        slot.effect = std::move(effect);
        slots.push_back(std::move(slot));
    }
}

juce::AudioPluginInstance* NVEffectChain::get(int i) const
{
    return juce::isPositiveAndBelow(i, size()) ? slots[(size_t) i].effect.get() : nullptr;
}

std::vector<NVEffectChain::Effect> NVEffectChain::getEffects() const
{
    std::vector<Effect> effects;
    for (auto& slot : slots)
        effects.push_back(slot.effect);
    return effects;
}

void NVEffectChain::process(juce::AudioBuffer<float>& buffer)
{
    const int n = buffer.getNumSamples();
    for (auto& slot : slots)
    {
        auto& effect = *slot.effect;
        noMidi.clear();
        const int channels = channelsNeeded(effect);
        // When the track's channel count matches both the plugin's outputs and its largest channel
        // count, the plugin works directly on the track buffer with no copying.
        if (effect.getTotalNumOutputChannels() == buffer.getNumChannels() && channels == buffer.getNumChannels())
        {
            effect.processBlock(buffer, noMidi);
            continue;
        }
        auto& own = slot.scratch;
        // An effect whose scratch buffer is too small for this block is left out for this block
        // only.
        if (own.getNumChannels() < channels || n > own.getNumSamples())
            continue; // never resized here: sized for the largest block when the chain was made
        juce::AudioBuffer<float> view(own.getArrayOfWritePointers(), channels, n);
        // The scratch buffer is cleared so that plugin channels the track lacks start out silent.
        view.clear();
        // Only channels present in the plugin's outputs, the track and the scratch buffer are
        // copied in and back. Extra plugin outputs are discarded, and track channels beyond them
        // pass through unchanged.
        const int shared = juce::jmin(effect.getTotalNumOutputChannels(), buffer.getNumChannels(), channels);
        for (int c = 0; c < shared; ++c)
            view.copyFrom(c, 0, buffer, c, 0, n);
        effect.processBlock(view, noMidi);
        for (int c = 0; c < shared; ++c)
            buffer.copyFrom(c, 0, view, c, 0, n);
    }
}
