/*
 * Connects a MIDI track to its sound engine. It saves and restores the engine's state as base-64
 * text, and for each slice builds the block's MIDI: setup controllers at offset 0, then the events
 * of the tick range with the pitch shift applied, then the volume. It then runs the engine and the
 * track's effects on the buffer. The state methods load the engine pointer under the track lock;
 * processSlice expects its caller to hold it already.
 */
#include "engine/NVMidiTrack.h"

#include "sound/NVInstrument.h"

juce::String NVMidiTrack::getPluginState()
{
    const juce::ScopedLock sl(lock);
    auto* engine = plugin.load();
    if (engine == nullptr)
        return {};
    juce::MemoryBlock block;
    engine->getStateInformation(block);
    return block.toBase64Encoding();
}

bool NVMidiTrack::setPluginState(const juce::String& base64)
{
    // The text is decoded before the lock is taken, so text that is not base-64 fails without
    // touching the engine.
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(base64))
        return false;
    const juce::ScopedLock sl(lock);
    auto* engine = plugin.load();
    if (engine == nullptr)
        return false;
    engine->setStateInformation(block.getData(), (int) block.getSize());
    return true;
}

void NVMidiTrack::buildBlockMidi(const NVEventList& list, juce::int64 fromTick, juce::int64 toTick, int numSamples)
{
    auto& out = midiScratch;
    out.clear();
    const float trackPan = pan.load();
    const int shift = pitchShift.load();
    // The pan is scaled to controller 10 and truncated: a pan of 0.5 gives 63.
    out.add(juce::MidiMessage::controllerEvent(1, 10, (int) (127.0f * trackPan)), 0);
    // A pitch-bend range of 8 semitones, then the parameter selection closed.
    out.add(juce::MidiMessage::controllerEvent(1, 101, 0), 0);
    out.add(juce::MidiMessage::controllerEvent(1, 100, 0), 0);
    out.add(juce::MidiMessage::controllerEvent(1, 6, 8), 0);
    out.add(juce::MidiMessage::controllerEvent(1, 101, 127), 0);
    out.add(juce::MidiMessage::controllerEvent(1, 100, 127), 0);

    const auto* kit = instrument.load();
    const bool drumKit = kit != nullptr && kit->drumKit;
    // A drum kit takes the shift on the pitch wheel instead of on its note numbers, at 16383/16
    // per step around centre 8191. A shift of 2 gives 32766/16 = 2047, plus 8191 = 10238, clamped
    // to 0..16383.
    if (drumKit)
        out.add(juce::MidiMessage::pitchWheel(1, juce::jlimit(0, 16383, shift * 16383 / 16 + 8191)), 0);

    // Only a block that advances by a tick or more plays events.
    const auto span = toTick - fromTick;
    const auto [first, last] = list.range(fromTick, toTick);
    for (const auto* event = first; event != last; ++event)
    {
        const auto& message = event->message;
        // The sample offset is the event's share of the block's tick span. With 512 samples over
        // ticks 100..104, an event at tick 102 lands at 512 * 2 / 4 = 256.
        const int offset = (int) ((juce::int64) numSamples * (event->tick - fromTick) / span);
        if (message.isNoteOnOrOff())
        {
            if (shift != 0 && !drumKit)
            {
                // A note shifted outside 0..127 is skipped rather than clamped, and this applies
                // to note-ons and note-offs alike.
                const int note = message.getNoteNumber() + shift;
                if (!juce::isPositiveAndBelow(note, 128))
                    continue;
                auto shifted = message;
                shifted.setNoteNumber(note);
                out.add(shifted, offset);
            }
            else
            {
                out.add(message, offset);
            }
        }
        else if (message.isPitchWheel())
        {
            // With a drum kit and a non-zero shift, the events' own pitch bends are dropped, so
            // the shift set at offset 0 is the only bend sent.
            if (!(shift != 0 && drumKit))
                out.add(message, offset);
        }
        else if (message.isControllerOfType(7) || message.isControllerOfType(11))
        {
            // Volume (7) and expression (11) controllers are not forwarded. Only their latest
            // value is kept, and it feeds the single volume message added after the loop.
            lastVolume = (float) message.getControllerValue();
        }
    }

    // Track volume and the last controller value are mapped to a value from 60 up, capped at 127.
    // A controller of 0 gives 60; a volume of 1 with a controller of 127 gives 80 + 60 = 140,
    // which is capped at 127.
    const int volumeValue = juce::jmin(127, (int) (80.0f * volume.load() * lastVolume.load() / 127.0f) + 60);
    out.add(juce::MidiMessage::controllerEvent(1, 7, volumeValue), 0);
}

void NVMidiTrack::processSlice(juce::int64 fromTick, juce::int64 toTick, juce::AudioBuffer<float>& buffer,
                               juce::MidiBuffer&)
{
    // Called under the track lock (renderInto).
    const auto* list = published.get();
    auto* engine = plugin.load();
    // A muted track, a track without an engine, or one with an empty event list renders nothing
    // and leaves the buffer and the level untouched.
    if (mute.load() || engine == nullptr || list == nullptr || list->empty())
        return;

    buildBlockMidi(*list, fromTick, toTick, buffer.getNumSamples());
    engine->processBlock(buffer, midiScratch.buffer());
    processEffects(buffer);
    // The meter runs from 0 to 42, from the peak of channel 0 after the effects; a full-scale peak
    // reads 42.
    level = juce::jmin(42, (int) (buffer.getMagnitude(0, buffer.getNumSamples()) * 42.0f));
}
