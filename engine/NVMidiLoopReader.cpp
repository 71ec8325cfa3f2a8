/*
 * Reads the first track of a standard MIDI file into a vector of tick-stamped raw byte events. The
 * vector is cleared first, so it is left empty when the file cannot be opened, cannot be parsed or
 * has no track.
 */
#include "engine/NVMidiLoopReader.h"
#include "engine/NVText.h"

#include <juce_audio_basics/juce_audio_basics.h>

bool NVMidiLoopReader::ReadFirstTrack(const std::string& path, std::vector<TWMIDIFileEvent>& events)
{
    events.clear();
    juce::FileInputStream in(juce::File(NVText::fromModel(path)));
    if (!in.openedOk())
        return false;
    juce::MidiFile file;
    if (!file.readFrom(in) || file.getNumTracks() < 1)
        return false;
    const auto* track = file.getTrack(0);
    events.reserve((size_t) track->getNumEvents());
    for (const auto* holder : *track)
    {
        const auto& message = holder->message;
        TWMIDIFileEvent event;
        // The timestamp stays in the file's own ticks, truncated to a whole number; the division
        // is neither read nor applied here.
        event.tick = (long long) message.getTimeStamp();
        event.bytes.assign(message.getRawData(), message.getRawData() + message.getRawDataSize());
        events.push_back(std::move(event));
    }
    return true;
}
