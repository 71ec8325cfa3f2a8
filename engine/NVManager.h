#pragma once
#include "engine/AudioRecorder.h"
#include "engine/NVAutosave.h"
#include "engine/NVDecliningDialogs.h"
#include "engine/NVDialogHost.h"
#include "engine/NVExport.h"
#include "engine/NVLatencyCalibration.h"
#include "engine/NVLog.h"
#include "engine/NVMidiTrack.h"
#include "engine/NVPeakSummary.h"
#include "engine/NVPlayHead.h"
#include "engine/NVPlayback.h"
#include "engine/NVSelection.h"
#include "engine/NVSong.h"
#include "engine/NVUserSettings.h"
#include "model/TWMIDIFileReader.h"
#include "sound/NVInstrument.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <mutex>

class NVAudioFiles;
class NVDocuments;
class NVEditing;
class NVExport;
class NVLoopContent;
class NVLoopEditorHost;
class NVRecording;
class NVTracks;
class TWInstrumentTrack;

// The engine: one object, alive from the application's construction to its
// shut-down, through which every window reaches the song, the audio device and
// the persistent model. It is the audio source the device plays.
class NVManager : public juce::AudioSource, private juce::Timer, private juce::ChangeListener
{
public:
    static NVManager* getInstance();
    static void kill();
    static bool exists() { return _singleton != nullptr; }

    // Plug-in formats (the defaults and our own engines). Use getPluginFormats():
    // with formats on demand the defaults are registered when first asked for.
    static juce::AudioPluginFormatManager* mAudioManager;
    static juce::AudioPluginFormatManager& getPluginFormats();
    // Set before the engine is made: the standard plug-in formats (VST3, LV2,
    // LADSPA, whose start-up writes and reads many small files) are registered
    // only when a plug-in is first loaded. For the command-line tool.
    static void setPluginFormatsOnDemand(bool onDemand) { pluginFormatsOnDemand = onDemand; }

    // Lifecycle ------------------------------------------------------------------
    void initialize();
    // Opens the audio device with 2 inputs and 2 outputs and wires the callbacks.
    void initialiseAudio();
    bool unloadCore();
    void reinitVariables();
    // Stops playback, shows the busy cursor and silences the audio callback.
    void lockProcess();
    // Ends what lockProcess started.
    void unlockProcess();
    bool isProcessLocked() const { return playback.isProcessLocked(); }

    // Dialogs ---------------------------------------------------------------------
    // The engine asks its questions through this host; it is not owned. Without
    // one, every question is declined and written to the log.
    void setDialogHost(NVDialogHost* host);
    NVDialogHost& getDialogHost();

    // Paths -----------------------------------------------------------------------
    juce::String getUserPath() const;
    juce::String getLibraryPath() const;
    juce::String getSoundEnginesPath() const;
    juce::String getCurrentGroovesFolder() const;
    juce::String getCurrentGroovesTempFolder(bool recreate);
    juce::String getFixedGrooveFilePath() const;

    // Songs -------------------------------------------------------------------------
    NVSong* getCurrentSong() const { return currentSong.get(); }
    NVSong* newSong();
    bool newSoundtrackSong(const juce::String& path);
    bool optionallySaveSong();
    bool saveCurrentSong(bool saveAs, bool compressed);
    NVSong* loadSong(const juce::String& path);
    juce::String getCurrentSongName() const;
    bool isSongModified() const { return songModified; }
    // Every change of the song passes here (edits, undo and redo, takes, song
    // information, lyrics, effects): it also schedules the autosave.
    void setSongModified(bool modified);
    // The archive the song was opened from or last saved to (empty for a new song).
    juce::String getSongFilePath() const { return songFilePath; }
    // Whether the next plain Save asks for a file.
    bool mustSaveAsNext() const;
    // Opens the song an earlier session left in the temp folder, in place, as
    // song `name` from the archive `source` (either may be empty); null when
    // its composition can't be read (the folder is then as it was).
    NVSong* recoverSong(const juce::String& name, const juce::String& source, bool mustSaveAs);

    // The session: the program's, not the command-line tool's or a test's.
    // Locks the temp folder, offers to recover what a session that did not
    // end cleanly left there, makes the first song and from then on keeps the
    // song written to the temp folder (NVAutosave). Called once, in place of
    // the first newSong().
    NVAutosave::Start startSession();
    // At the end of the program, before the engine goes.
    void endSession();
    // Null until startSession().
    NVAutosave* getAutosave() const { return autosave.get(); }
    // Replaces the current song under the engine lock; the old one is deleted
    // once the audio callback can no longer render it.
    void setCurrentSong(std::unique_ptr<NVSong> song);
    juce::CriticalSection& getSongLock() { return songLock; }

    // Tracks ------------------------------------------------------------------------
    NVTrack* getTrack(int i) const;
    int appendTrack(const juce::String& instrumentName);
    // Removes a track from the composition and the song at once (not undoable).
    bool removeTrack(int track);
    // Renames the composition track and the run-time track.
    void setTrackCaption(int track, const juce::String& caption);
    // Mixer settings, kept in the composition and the run-time song alike; false
    // when either is missing. Track volume and mute mark the song modified.
    bool setTrackVolume(int track, float volume);
    float getTrackVolume(int track) const;
    bool setMuteTrack(int track, bool mute);
    bool getMuteTrack(int track) const;
    bool setVolume(float volume);
    float getVolume() const;
    // Before a save: every effect's and every instrument track's engine state
    // goes into its composition track.
    bool saveEffectsState();
    // A track's effect chain, kept in the composition too. Every change reaches
    // the audio callback as a new chain, so none has to stop playback.
    bool addTrackEffect(int track, const juce::PluginDescription& description);
    bool removeTrackEffect(int track, int effect);
    bool moveTrackEffectDown(int track, int effect);
    bool moveTrackEffectUp(int track, int effect) { return moveTrackEffectDown(track, effect - 1); }
    juce::AudioPluginInstance* getTrackEffect(int track, int effect) const;
    // Songs opened from now on keep the records of effects whose plug-ins are
    // missing, unbuilt, instead of dropping them (for the command-line tool).
    void setKeepMissingEffects(bool keep);
    // Told before a track's plug-ins go (-1: every track's, when the song is
    // replaced), so that windows showing their editors close first.
    void setPluginWindowsCloser(std::function<void(int track)> closer) { closePluginWindows = std::move(closer); }
    void closePluginWindowsOf(int track)
    {
        if (closePluginWindows)
            closePluginWindows(track);
    }
    // Gives a track its instrument and, for instrument tracks, a sound engine,
    // restoring the state saved in the composition track when asked.
    bool setTrackInstrument(int trackIndex, NVInstrument* instrument, bool restoreState);
    // Builds a run-time track for a composition track and inserts it at `index`.
    NVTrack* loadTrack(NVSong& song, const juce::String& instrumentName, TWInstrumentTrack* compositionTrack,
                       int index);
    // Refills a track's loops from the composition; the number of loops.
    int refreshTrackLoops(int track);
    // Regenerates a track's events and clips from the composition.
    bool refreshTrackEvents(int track);
    // Regenerates every track but track 0; false without a composition.
    bool refreshMIDIEvents();
    NVTrack& getAuditionTrack() { return auditionTrack; }
    // Plays the audition track from `tick` (mode 2) until playback stops.
    void startAuditioning(juce::int64 tick);
    // Where the audition track plays, in ticks.
    juce::int64 getLoopEditorTick() const { return (juce::int64) playback.getLoopEditorTick(); }

    // Instruments -------------------------------------------------------------------
    NVInstrument* getInstrument(const juce::String& name) const;
    NVInstrument* getInstrumentByName(const juce::String& name) const { return getInstrument(name); }
    NVInstrument* getInstrumentByIndex(int i) const { return instruments[i]; }
    int getNumInstruments() const { return instruments.size(); }
    static bool isInbuiltPlugin(const juce::PluginDescription& description);
    // Creates the sound engine an instrument names, or null when none can be made.
    std::unique_ptr<juce::AudioPluginInstance> createSoundEngine(const NVInstrument& instrument, juce::String& error);
    juce::KnownPluginList& getKnownPluginList() { return knownPlugins; }
    // The names of the 128 notes of the track's instrument: its strokes, or pitch
    // names without a stroke-name file; 128 empty names when it has no instrument.
    juce::StringArray getStrokesMapping(int trackIndex) const;

    // Time and position -----------------------------------------------------------
    double getSampleRate() const { return playback.getSampleRate(); }
    int getBlockSize() const { return playback.getBlockSize(); }
    int getTempo() const;
    int getBeatWidth() const;
    float getSignatureWidth() const;
    juce::int64 getTicksFromPixels(int x) const;
    juce::int64 getPixelsFromTicks(juce::int64 ticks) const;
    juce::int32 getSamplesFromTicks(juce::int64 ticks) const;
    juce::int64 getTicksFromSamples(juce::uint64 samples) const;
    // The play position in beats.
    double getCurrentPos() const { return playback.getPositionInBeats(); }
    void setCurrentPos(double beats);
    int getPlayCursorX() const;
    void setPlayCursorX(int x);
    int getPlayCursorMax() const;
    void zoomHorizontally(bool zoomIn);
    int getMinimumNrOfBeats() const { return minimumNrOfBeats; }
    void setMinimumNrOfBeats(int beats) { minimumNrOfBeats = beats; }
    juce::uint64 getPlayPositionSamples() const { return playback.getPlayPosition(); }
    // Moves the play position to a sample, as an editor's preview does; the
    // position in ticks and beats follows.
    void setPlayPositionSamples(juce::uint64 samples);
    juce::int64 getLastRenderedTick() const { return playback.getLastTick(); }
    NVPlayHead& getPlayHead() { return playHead; }
    NVPlayHead& getAuditionPlayHead() { return auditionPlayHead; }

    // Playback state ----------------------------------------------------------------
    TLPlaybackMode getPlaybackMode() const { return playback.getMode(); }
    // Stopping returns once no block renders the song any more, then resets
    // every sound engine.
    void setPlaybackMode(TLPlaybackMode mode);
    void resetPlugins();
    int getMasterLevel() const { return playback.getMasterLevel(); }
    NVPlayback& getPlayback() { return playback; }
    // Lends the engine a buffer to play in modes 2 and 3 (not owned; null for
    // none). Returns once the callback no longer reads the one it replaces.
    void setPreviewBuffer(const juce::AudioBuffer<float>* buffer) { playback.setPreviewBuffer(buffer); }
    // Does on the message thread what the audio callback asked for (the reset
    // of the sound engines after a preview ended); a timer calls it too.
    void serviceCallbackRequests();

    // Arrangement edits, each one undoable transaction ---------------------------------
    juce::UndoManager& getUndoManager() { return undoManager; }
    bool canDragToTrack(int track, int x, const juce::String& path) const;
    bool dragFileToTrack(int track, int x, const juce::String& path, const juce::String& name, int length, bool refresh,
                         bool findFreePlace);
    void moveLoop(int track, int loop, int x);
    void resizeLoop(int track, int loop, int width, bool keepContent);
    void deleteLoop(int track, int loop);
    void deleteSelectedLoops();
    void renameLoop(int track, int loop, const juce::String& name);
    // The same edits in song units: `start` and `length` in quarter beats (grid
    // units of the track), so that recordings and undo never round through pixels.
    bool dragFileToTrackAt(int track, int start, const juce::String& path, const juce::String& name, int length,
                           bool refresh, bool findFreePlace);
    void moveLoopTo(int track, int loop, int start);
    void resizeLoopTo(int track, int loop, int length, bool keepContent);

    // Selection: loops are kept as track × 10000 + loop number.
    NVSelection& getSelection() { return selection; }
    // -1 without a song; reset to -1 when past the last track.
    int getSelectedTrack();
    void setSelectedTrack(int t) { selection.setSelectedTrack(t); }
    const juce::Array<int>& getSelectedLoops() const { return selection.getSelectedLoops(); }
    void setSelectedLoop(int track, int loop, bool add) { selection.setSelectedLoop(track, loop, add); }
    bool isLoopSelected(int track, int loop) const { return selection.isLoopSelected(track, loop); }
    void loopWasInserted(int track, int loop, bool select) { selection.loopWasInserted(track, loop, select); }
    bool loopWasRemoved(int track, int loop) { return selection.loopWasRemoved(track, loop); }
    void trackWasRemoved(int track) { selection.trackWasRemoved(track); }

    // Loop content ---------------------------------------------------------------------
    int getQuantizeGrid() const { return quantizeGrid; }
    void setQuantizeGrid(int grid) { quantizeGrid = grid; }
    // `ticks` snapped to the quantize grid (ticksPerBeat × 4 / grid ticks).
    juce::int64 quantizeTime(juce::int64 ticks, int ticksPerBeat) const;
    static double getNumBeats(const juce::File& file);
    static juce::int64 getFileNumSamples(const juce::File& file);
    int getSignaturesEstimate(const juce::String& path) const;
    static bool convertToMIDIType0(const juce::File& file);
    static bool expandMidiFile(const juce::File& file, double factor);
    bool quantizeLoop(int track, int loop);
    bool unquantizeLoop(int track, int loop);
    bool applyQuantization(int track, int loop);
    bool isLoopQuantized(int track, int loop) const;
    bool editLoop(int track, int loop);
    // Where loops are shown for editing (not owned; null for none).
    void setLoopEditorHost(NVLoopEditorHost* host);
    bool setLoopEvents(int track, int loop, const juce::MidiMessageSequence& events, int ticksPerQuarterNote);
    bool setLoopBuffer(int track, int loop, const juce::AudioBuffer<float>& buffer);

    // The file a loop plays from: its own, or its quantized twin when it has one.
    juce::String getLoopFilePath(int track, int loop) const;
    // What an audio loop's waveform is drawn from: the peak summary kept with
    // its file's samples, shared, never recomputed. No peaks on MIDI tracks or
    // when the file could not be read.
    NVLoopWaveform getLoopWaveform(int track, int loop) const;
    int getRecordingAudioTrack() const { return playback.getRecordingTrack(); }

    // User settings -------------------------------------------------------------------
    NVUserSettings& getSettings() { return settings; }
    juce::AudioDeviceManager& getDeviceManager() { return deviceManager; }
    juce::MidiMessageCollector& getMidiCollector() { return midiCollector; }
    juce::String getEnabledMidiInput() const { return enabledMidiInput; }
    // The five embedded typefaces, in load order; loaded when first asked for
    // (the font system's first scan is slow, and the command-line tool draws nothing).
    juce::Typeface::Ptr getTypeface(int i) const;

    // Recording and export ------------------------------------------------------------
    // Thin delegates to NVRecording, NVAudioFiles and NVExport (see those classes).
    void setRecordingAudioTrack(int track);
    bool saveAudioRecording(int track, bool ask);
    bool stopRecording();
    juce::int64 getRecordingStartPosition() const;
    int getRecordingStartX() const;
    void setLoopRangeStartX(int x);
    void setLoopRangeEndX(int x);
    int getLoopRangeStartX() const;
    int getLoopRangeEndX() const;
    // The length in samples of the last take stopped, and the samples missing from it.
    double getLastTakeLength() const;
    juce::uint64 getLastTakeLostSamples() const;
    AudioRecorder& getAudioRecorder() { return *recorder; }
    juce::String mergeAudioFile(const juce::String& basePath, const juce::String& otherPath, juce::int64 offset,
                                bool appendTail);
    juce::String uncompressMP3(const juce::String& path);
    bool bounceSongAsAudioFile(const juce::File& file, bool flag);
    bool bounceSongAsAudioFile(const juce::File& file, bool flag, double sampleRate, int blockSize);
    bool exportSong(const juce::File& target, NVExport::Encoder mode);
    bool exportSong(const juce::File& target, NVExport::Encoder mode, double sampleRate, int blockSize);
    // Why the last export failed.
    juce::String getExportError() const;
    // Told how far an export has come (0 to 1), on the export's thread.
    void setExportProgressListener(std::function<void(double)> listener);
    // Set by any thread, the flag cancels a running export (the bounce stops at
    // its next block, a waited-for encoder is ended); not owned, null for none.
    void setExportCancelFlag(const std::atomic<bool>* flag);
    // Whether the last export ended because it was cancelled.
    bool wasExportCancelled() const;
    juce::File getMP3ScratchFile() const;
    // Measures the device's round trip with a test signal (playback stops first)
    // and, when it succeeds, stores what the device does not report itself as
    // the additional latency. Refused while a track is armed for recording.
    NVLatencyCalibration::Result calibrateLatency();

    // AudioSource -----------------------------------------------------------------------
    void prepareToPlay(int samplesPerBlockExpected, double newSampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override;

    ~NVManager() override;

    // Lyrics --------------------------------------------------------------------------
    // Imports an UltraStar (.txt) or LRC (.lrc) file into the current song as a
    // new lyrics set named after the file, timed at the song's lyrics tempo and
    // written to the lyrics file on the next save; marks the song modified. The
    // new set's index, or -1 with the reason in `error` (the song unchanged).
    int importLyrics(const juce::String& path, juce::String& error);
    // Whether importLyrics reads files of this name (".txt", ".lrc").
    static bool canImportLyrics(const juce::String& path);

private:
    NVManager();
    void loadTypefaces() const;
    void buildInstrumentList();
    void timerCallback() override { serviceCallbackRequests(); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    static NVManager* _singleton;
    static bool pluginFormatsOnDemand;
    static bool defaultFormatsAdded;

    // device and hosting
    juce::MidiMessageCollector midiCollector;
    juce::OwnedArray<NVInstrument> instruments;
    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer sourcePlayer;
    juce::UndoManager undoManager { 30000, 30 };
    std::unique_ptr<NVLog> log;
    juce::KnownPluginList knownPlugins;
    juce::CriticalSection songLock;
    juce::String songFilePath;
    juce::String enabledMidiInput;
    juce::String lastDeviceDescription;
    NVMidiTrack auditionTrack { -1 };
    NVUserSettings settings;
    mutable std::array<juce::Typeface::Ptr, 5> typefaces;
    mutable std::once_flag typefacesLoaded;
    std::unique_ptr<NVTracks> tracks;
    std::unique_ptr<NVDocuments> documents;
    std::unique_ptr<NVEditing> editing;
    std::unique_ptr<NVLoopContent> loopContent;
    std::unique_ptr<TWMIDIFileReader> midiLoopReader;
    NVDialogHost* dialogHost = nullptr;
    std::unique_ptr<NVDialogHost> fallbackDialogs;
    NVLoggedDialogs loggedDialogs;
    std::function<void(int)> closePluginWindows;

    // song: the audio callback renders the one published
    NVPublished<NVSong> currentSong;
    bool songModified = false;
    NVPlayHead playHead;
    NVPlayHead auditionPlayHead;
    int minimumNrOfBeats = 1;

    // playback state
    NVPlayback playback;
    juce::AudioPlayHead::PositionInfo positionInfo;

    // editing
    NVSelection selection;
    int quantizeGrid = 16;

    // recording and export (the recorder before what uses it)
    std::unique_ptr<AudioRecorder> recorder = std::make_unique<AudioRecorder>();
    std::unique_ptr<NVRecording> recording;
    std::unique_ptr<NVAudioFiles> audioFiles;
    std::unique_ptr<NVExport> exporter;
    std::unique_ptr<NVAutosave> autosave;

    friend class NVDocuments;
    JUCE_DECLARE_NON_COPYABLE(NVManager)
};
