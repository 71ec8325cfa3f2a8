/*
 * Implements the base run-time track. Events are built in a juce::MidiMessageSequence on the
 * message thread and published whole as an NVEventList, and loops are kept in a vector. The track
 * holds one sound engine, deleted with the track unless the index is -1, plus an effect chain.
 * renderInto runs on the audio thread: it only tries the track lock, renders processSlice into a
 * preallocated scratch buffer and adds the output channels to the block. setPlugin, prepareToPlay,
 * resetEngine and the destructor hold that lock, so the callback skips the track meanwhile. Effect
 * edits copy the current chain, change the copy and publish a new NVEffectChain.
 */
#include "engine/NVTrack.h"

namespace
{
    int channelsNeeded(const juce::AudioProcessor& processor)
    {
        // The larger of the input and output counts, so that one buffer serves processBlock in
        // both directions.
        return juce::jmax(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }

    // Some plug-in hosts of JUCE (LV2) apply a parameter change only when the
    // next block is processed, and read their state, also when prepared again,
    // from the values applied: one silent block keeps a change made while
    // nothing played.
    void settle(juce::AudioPluginInstance& plugin)
    {
        // At least one channel even for a plug-in reporting none; 32 samples are enough to run a
        // block.
        juce::AudioBuffer<float> silence(juce::jmax(1, channelsNeeded(plugin)), 32);
        silence.clear();
        juce::MidiBuffer none;
        plugin.processBlock(silence, none);
    }
}

NVTrack::NVTrack(int trackIndex)
    : index(trackIndex)
{
    // Ready for any block before the first prepareToPlay.
    sizeScratch(2, maxBlockSize);
}

NVTrack::~NVTrack()
{
    // The engine is taken out of the atomic under the lock, so no block can still be rendering it
    // when it is deleted.
    loops.clear();
    events.clear();
    if (ownsPlugin())
    {
        const juce::ScopedLock sl(lock);
        if (auto* engine = plugin.exchange(nullptr))
        {
            engine->suspendProcessing(true);
            engine->reset();
            delete engine;
        }
    }
}

void NVTrack::clearEvents()
{
    events.clear();
}

void NVTrack::processSlice(juce::int64, juce::int64, juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void NVTrack::allNotesOff(juce::AudioBuffer<float>&) {}

int NVTrack::renderChannels(int, int& outputs) const
{
    // The base ignores outputChannels. Without an engine both counts are 0, which makes renderInto
    // skip the track.
    auto* engine = plugin.load();
    outputs = engine != nullptr ? engine->getTotalNumOutputChannels() : 0;
    return engine != nullptr ? channelsNeeded(*engine) : 0;
}

void NVTrack::renderInto(juce::int64 fromTick, juce::int64 toTick, juce::uint64 samplePosition,
                         juce::AudioBuffer<float>& out)
{
    // A try-lock, so the audio thread never waits on the message thread.
    const juce::ScopedTryLock sl(lock);
    if (!sl.isLocked())
        return; // the message thread is changing the engine or the buffers
    const int n = out.getNumSamples();
    int outputs = 0;
    const int channels = renderChannels(out.getNumChannels(), outputs);
    if (channels <= 0 || channels > scratchChannels || n > scratchSamples)
        return; // nothing to render, or buffers too small: never resized here
    // Wraps the scratch channel pointers without allocating, cut to exactly the channels and
    // samples of this block.
    juce::AudioBuffer<float> view(scratch.getArrayOfWritePointers(), channels, n);
    view.clear();
    // Set before processSlice so that subclasses can read where the block starts.
    blockPosition = samplePosition;
    processSlice(fromTick, toTick, view, noMidi);
    // Only channels that the engine outputs and `out` also has are mixed. For example, an engine
    // with 4 inputs and 2 outputs renders into a 4-channel view, but only channels 0 and 1 are
    // added.
    const int shared = juce::jmin(outputs, out.getNumChannels());
    for (int c = 0; c < shared; ++c)
        out.addFrom(c, 0, view, c, 0, n);
}

void NVTrack::sizeScratch(int channels, int samples)
{
    // The buffers never drop below 2 channels or maxBlockSize samples. For example, sizeScratch(1,
    // 512) gives 2 × 4096, and a later identical request returns without reallocating.
    channels = juce::jmax(2, channels);
    samples = juce::jmax(maxBlockSize, samples);
    if (channels == scratchChannels && samples == scratchSamples)
        return;
    scratch.setSize(channels, samples, false, true, false);
    scratchChannels = channels;
    scratchSamples = samples;
}

int NVTrack::addLoop(TWRhythmicSequence* item, const juce::String& name, int start, int end)
{
    loops.push_back(std::make_unique<NVLoop>(item, name, start, end));
    // Returns the new count, one more than the index of the loop just added.
    return (int) loops.size();
}

NVLoop* NVTrack::getLoop(int i) const
{
    return juce::isPositiveAndBelow(i, (int) loops.size()) ? loops[(size_t) i].get() : nullptr;
}

NVLoop* NVTrack::getLoopAt(int quarterBeat) const
{
    // The first loop in the order added whose range contains the quarter beat.
    for (auto& loop : loops)
        if (loop->contains(quarterBeat))
            return loop.get();
    return nullptr;
}

// Walks the loops in the order they were added. With loops [0,8) and [12,20), from 4 and length 4,
// the first loop covers 4 and pushes the answer to 8; 12 − 8 = 4 fits, so the result is 8. With
// length 5 the gap does not fit and the result becomes 20.
int NVTrack::getNextFreeSignature(int from, int length) const
{
    int answer = from;
    for (auto& loop : loops)
    {
        if (loop->start <= from)
        {
            // A loop already covering `from` pushes the answer past its end, so the
            // place found never lies inside another loop.
            answer = juce::jmax(answer, loop->end);
            continue;
        }
        if (loop->start - answer >= length)
            return answer;
        answer = juce::jmax(answer, loop->end);
    }
    return answer;
}

int NVTrack::addMessage(const juce::MidiMessage& message)
{
    // The sequence keeps time order; events of one tick stay in the order added.
    events.addEvent(message);
    // Returns the event count after adding.
    return events.getNumEvents();
}

int NVTrack::addMessage(juce::int64 tick, int status, int note, int velocity)
{
    // A velocity of 0 or a status 0x80–0x8F makes a note off. Every note goes to channel 1,
    // whatever channel the status carried. Other velocities are clamped to 1–127, so 200 plays as
    // 127.
    const bool noteOff = velocity == 0 || (status >= 0x80 && status <= 0x8F);
    auto message = noteOff ? juce::MidiMessage::noteOff(1, note, (juce::uint8) 0)
                           : juce::MidiMessage::noteOn(1, note, (juce::uint8) juce::jlimit(1, 127, velocity));
    // The tick is stored as the timestamp, which is the order the sequence keeps.
    message.setTimeStamp((double) tick);
    return addMessage(message);
}

void NVTrack::publishEvents()
{
    // A fresh list is built on each call, so the list the callback reads is never edited in place.
    auto list = std::make_unique<NVEventList>();
    list->events.reserve((size_t) events.getNumEvents());
    for (auto* holder : events)
        list->events.push_back({ (juce::int64) holder->message.getTimeStamp(), holder->message });
    published.publish(std::move(list));
}

void NVTrack::setPlugin(juce::AudioPluginInstance* instance, double sampleRate, int blockSize)
{
    // Prepared before the callback can reach it.
    if (instance != nullptr && sampleRate > 0.0)
        instance->prepareToPlay(sampleRate, pluginBlockSize(blockSize));
    juce::AudioPluginInstance* previous = nullptr;
    {
        const juce::ScopedLock sl(lock);
        previous = plugin.exchange(instance);
        if (instance != nullptr)
            sizeScratch(channelsNeeded(*instance), blockSize);
    }
    // Once the lock is released no block holds the old engine.
    if (ownsPlugin() && previous != nullptr && previous != instance)
    {
        previous->suspendProcessing(true);
        previous->releaseResources();
        delete previous;
    }
}

void NVTrack::prepareToPlay(double sampleRate, int blockSize)
{
    blockSize = juce::jmax(1, blockSize);
    // Plug-ins already prepared for these settings keep their state as it is.
    const bool changed = sampleRate != preparedRate || pluginBlockSize(blockSize) != pluginBlockSize(preparedBlockSize);
    // Settled before re-preparing, and only if prepared once, so that pending parameter changes
    // are in the state prepareToPlay reads.
    if (changed && preparedRate > 0.0)
        settleParameters();
    preparedBlockSize = blockSize;
    preparedRate = sampleRate;
    {
        const juce::ScopedLock sl(lock);
        int channels = 2;
        if (auto* engine = plugin.load())
        {
            if (changed)
                engine->prepareToPlay(sampleRate, pluginBlockSize(blockSize));
            channels = juce::jmax(channels, channelsNeeded(*engine));
        }
        // Called every time; sizeScratch returns early when the size stays the same.
        sizeScratch(channels, preparedBlockSize);
    }
    // The effects, prepared again, in a chain whose buffers fit the new block size.
    auto chain = effects.get() != nullptr ? effects.get()->getEffects() : std::vector<NVEffectChain::Effect>();
    if (!changed || chain.empty())
        return;
    for (auto& effect : chain)
        effect->prepareToPlay(sampleRate, pluginBlockSize(blockSize));
    // A new chain is published because its buffers are sized from preparedBlockSize, which has
    // just changed.
    publishEffects(std::move(chain));
}

void NVTrack::resetEngine()
{
    const juce::ScopedLock sl(lock);
    if (auto* engine = plugin.load())
        engine->reset();
}

void NVTrack::settleParameters()
{
    {
        const juce::ScopedLock sl(lock);
        // A lent engine is not settled; the effects are settled outside the lock.
        if (auto* engine = plugin.load(); engine != nullptr && ownsPlugin())
            settle(*engine);
    }
    if (auto* chain = effects.get())
        for (int i = 0; i < chain->size(); ++i)
            settle(*chain->get(i));
}

void NVTrack::publishEffects(std::vector<NVEffectChain::Effect> chain)
{
    // The chain's buffers hold at least maxBlockSize samples and at least the prepared block size.
    effects.publish(std::make_unique<NVEffectChain>(std::move(chain), juce::jmax(maxBlockSize, preparedBlockSize)));
}

void NVTrack::addEffect(juce::AudioPluginInstance* instance)
{
    if (instance == nullptr)
        return;
    // Works on a copy of the current chain; the chain the callback reads stays untouched until the
    // new one is published.
    auto chain = effects.get() != nullptr ? effects.get()->getEffects() : std::vector<NVEffectChain::Effect>();
    chain.emplace_back(instance);
    publishEffects(std::move(chain));
}

void NVTrack::removeEffect(int i)
{
    auto chain = effects.get() != nullptr ? effects.get()->getEffects() : std::vector<NVEffectChain::Effect>();
    if (!juce::isPositiveAndBelow(i, (int) chain.size()))
        return;
    chain.erase(chain.begin() + i);
    publishEffects(std::move(chain));
}

bool NVTrack::swapEffects(int i)
{
    auto chain = effects.get() != nullptr ? effects.get()->getEffects() : std::vector<NVEffectChain::Effect>();
    // With 3 effects, i = 1 swaps effects 1 and 2, while i = 2 or i = −1 returns false and
    // publishes nothing.
    if (!juce::isPositiveAndBelow(i + 1, (int) chain.size()) || i < 0)
        return false;
    std::swap(chain[(size_t) i], chain[(size_t) i + 1]);
    publishEffects(std::move(chain));
    return true;
}

juce::AudioPluginInstance* NVTrack::getEffect(int i) const
{
    return effects.get() != nullptr ? effects.get()->get(i) : nullptr;
}

int NVTrack::getNumEffects() const
{
    return effects.get() != nullptr ? effects.get()->size() : 0;
}

void NVTrack::processEffects(juce::AudioBuffer<float>& buffer)
{
    if (auto* chain = effects.get())
        chain->process(buffer);
}

void NVTrack::AddMIDIEvent(long long tick, int status, int data1, int data2)
{
    // Note-on and note-off statuses go through the note overload, which moves them to channel 1.
    // Other statuses keep their channel, and their data bytes are masked to 7 bits.
    if (status >= 0x80 && status <= 0x9F)
    {
        addMessage((juce::int64) tick, status, data1, data2);
        return;
    }
    auto message = juce::MidiMessage(status, data1 & 0x7F, data2 & 0x7F, (double) tick);
    addMessage(message);
}

void NVTrack::AddMIDIMessage(long long tick, const std::uint8_t* data, std::size_t size)
{
    // A null pointer or an empty message is ignored.
    if (data == nullptr || size == 0)
        return;
    addMessage(juce::MidiMessage(data, (int) size, (double) tick));
}

int NVTrack::GetStrokeNote(const std::string& name) const
{
    // Matching trims both sides and ignores case, and only the first 128 names are searched. With
    // names "", "Kick ", the name "kick" gives 1; an empty or unmatched name gives −1.
    const auto wanted = juce::String::fromUTF8(name.data(), (int) name.size()).trim();
    if (wanted.isEmpty())
        return -1;
    for (int note = 0; note < juce::jmin(128, strokeNames.size()); ++note)
        if (strokeNames[note].trim().equalsIgnoreCase(wanted))
            return note;
    return -1;
}

bool NVTrack::AddAudioLoop(std::uint64_t, std::uint64_t, const std::string&)
{
    // The base track takes no audio loops.
    return false;
}
