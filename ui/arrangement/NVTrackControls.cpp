/*
 * Builds and stacks the track headers, 51 pixels apart, from the engine's current song. Each
 * refresh deletes every header and makes new ones, and the meter and control updates are passed to
 * each header.
 */
#include "ui/arrangement/NVTrackControls.h"

#include "ui/arrangement/NVArrangement.h"

NVTrackControls::NVTrackControls()
{
    setName("trackControls");
    setSize(300, 1);
}

NVTrackControls::~NVTrackControls()
{
    headers.clear(true);
}

void NVTrackControls::refresh(NVSong*)
{
    headers.clear(true);
    auto& engine = NVArrangement::engine();
    // Tracks are always read from the engine's current song.
    auto* song = engine.getCurrentSong();
    // With no song there are no headers, and the height falls to one pixel.
    const int count = song != nullptr ? song->getNumTracks() : 0;
    for (int i = 0; i < count; ++i)
    {
        auto* track = song->getTrack(i);
        auto* header = headers.add(new NVTrackHeader(*this, track, i, track->isAudioTrack()));
        addAndMakeVisible(header);
        header->setTopLeftPosition(0, NVArrangement::rowHeight * i);
    }
    // The width stays 300; the height has one spare pixel, as the loops panel's does, so both
    // scroll the same distance.
    setSize(300, NVArrangement::rowHeight * count + 1);
}

void NVTrackControls::refreshMeters()
{
    for (auto* header : headers)
        header->refreshMeter();
}

void NVTrackControls::refreshControls()
{
    for (auto* header : headers)
        header->refreshControls();
}
