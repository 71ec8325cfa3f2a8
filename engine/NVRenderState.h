#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// The pieces of a track that the audio callback reads and the message thread
// replaces whole (see NVCallbackFence): never changed once published.

// A track's MIDI events, sorted by tick; events of one tick keep the order
// they were added in. A block finds its events by binary search.
struct NVEventList
{
    struct Event
    {
        juce::int64 tick = 0;
        juce::MidiMessage message;
    };

    // The events whose tick lies in [from, to), as a range of `events`.
    std::pair<const Event*, const Event*> range(juce::int64 from, juce::int64 to) const;
    bool empty() const { return events.empty(); }

    std::vector<Event> events;
};

// The MIDI a track sends its sound engine in one block, in a buffer reserved
// beforehand: an event that would not fit is dropped rather than allocated for.
class NVBlockMidi
{
public:
    explicit NVBlockMidi(int capacityBytes = 65536);
    void clear();
    // False (and the event dropped) when the buffer is full.
    bool add(const juce::MidiMessage& message, int sampleOffset);
    juce::MidiBuffer& buffer() { return midi; }
    int getDropped() const { return dropped; }

private:
    juce::MidiBuffer midi;
    int capacity;
    int used = 0;
    int dropped = 0;
};

// A track's effects, in order, each with the buffer it processes in when its
// channel count differs from the track's. Effects are shared between the
// chain being replaced and the one replacing it.
class NVEffectChain
{
public:
    using Effect = std::shared_ptr<juce::AudioPluginInstance>;

    NVEffectChain() = default;
    // The chain of `effects`, with buffers for blocks of up to `maxBlock` samples.
    NVEffectChain(std::vector<Effect> effects, int maxBlock);

    int size() const { return (int) slots.size(); }
    juce::AudioPluginInstance* get(int i) const;
    std::vector<Effect> getEffects() const;

    // Audio thread: runs every effect on the buffer, in place.
    void process(juce::AudioBuffer<float>& buffer);

private:
    struct Slot
    {
        Effect effect;
        juce::AudioBuffer<float> scratch;
    };
    std::vector<Slot> slots;
    juce::MidiBuffer noMidi;
};
