#pragma once
#include "ui/arrangement/NVTrackHeader.h"

class NVSong;

// One header per track, stacked from the top in track order.
class NVTrackControls : public juce::Component
{
public:
    NVTrackControls();
    ~NVTrackControls() override;

    // Deletes the headers and makes one per track of the engine's song.
    void refresh(NVSong* song);
    void refreshMeters();
    // Every header hides its properties window and shows the engine's mute state.
    void refreshControls();

    int getNumHeaders() const { return headers.size(); }
    NVTrackHeader* getHeader(int i) const { return headers[i]; }

private:
    juce::OwnedArray<NVTrackHeader> headers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVTrackControls)
};
