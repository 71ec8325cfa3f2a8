#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class NVInstrument;
class NVManager;
class NVSong;
class NVTrack;
class TWInstrumentTrack;

// The engine's work on song tracks: building them from the composition,
// giving them instruments and sound engines, refilling their loops and
// events, and keeping their mixer settings in the composition and the song.
class NVTracks
{
public:
    explicit NVTracks(NVManager& engine);

    // Adds a composition track at the end ("Audio", or "GM" with the
    // instrument as patch), builds its run-time track and loops, marks the
    // song modified; the new index, or -1.
    int appendTrack(const juce::String& instrumentName);
    // Removes the track from the composition, the selection and the song.
    bool removeTrack(int index);
    NVTrack* loadTrack(NVSong& song, const juce::String& instrumentName, TWInstrumentTrack* compositionTrack,
                       int index);
    bool setTrackInstrument(int trackIndex, NVInstrument* instrument, bool restoreState);
    std::unique_ptr<juce::AudioPluginInstance> createSoundEngine(const NVInstrument& instrument, juce::String& error);
    int refreshTrackLoops(int track);
    bool refreshTrackEvents(int track);
    bool refreshMIDIEvents();

    void setTrackCaption(int track, const juce::String& caption);
    bool setTrackVolume(int track, float volume);
    float getTrackVolume(int track) const;
    bool setMuteTrack(int track, bool mute);
    bool getMuteTrack(int track) const;
    bool setVolume(float volume);
    float getVolume() const;
    bool saveEffectsState();

    // Effect chains: each change is made on a copy of the chain and handed to
    // the audio callback whole; the composition track's records follow.
    bool addTrackEffect(int trackIndex, const juce::PluginDescription& description);
    bool removeTrackEffect(int trackIndex, int effectIndex);
    bool moveTrackEffectDown(int trackIndex, int effectIndex);
    juce::AudioPluginInstance* getTrackEffect(int trackIndex, int effectIndex) const;
    // Builds a loaded track's chain from its composition track's records, with
    // their saved states. A record whose plug-in is not in the known list or
    // cannot be made is removed from the song (kept, when missing effects are
    // kept); the names of those not built.
    juce::StringArray restoreEffects(int trackIndex);
    // Whether the records of effects that can't be built stay in the song (for
    // tools that read or amend a song file on a machine that may lack them).
    void setKeepMissingEffects(bool keep) { keepMissingEffects = keep; }

private:
    std::unique_ptr<juce::AudioPluginInstance> createEffect(const juce::PluginDescription& description,
                                                            juce::String& error) const;

    NVManager& owner;
    juce::PluginDescription engineDescription;
    bool keepMissingEffects = false;
};
