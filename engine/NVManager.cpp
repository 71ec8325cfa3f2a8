/*
 * Acts as the single engine object: it owns the audio device, the published current song, the
 * settings and the helper parts for tracks, loop content, audio files, documents, editing,
 * recording and export, and most public methods simply forward to one of those parts. getInstance
 * builds the object and runs initialize() before handing it out, and kill() tears it down through
 * the destructor. The audio thread enters only through getNextAudioBlock, which renders the
 * published song inside a callback fence. Message-thread code that must be sure no block is still
 * running (stopping, lockProcess, shutdown) waits on that same fence. The destructor's order
 * matters: the session ends first, then the callbacks are removed and the device is closed, then
 * the song goes before the instruments, and the settings are written last with the device state
 * captured earlier.
 */
#include "engine/NVManager.h"

#include "engine/NVAudioFiles.h"
#include "engine/NVAudioTrack.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVClipCache.h"
#include "engine/NVDocuments.h"
#include "engine/NVEditing.h"
#include "engine/NVEngineState.h"
#include "engine/NVLoopContent.h"
#include "engine/NVLyricsImport.h"
#include "engine/NVMidiFiles.h"
#include "engine/NVMidiLoopReader.h"
#include "engine/NVMidiTrack.h"
#include "engine/NVRecording.h"
#include "engine/NVText.h"
#include "engine/NVTimeUnits.h"
#include "engine/NVTracks.h"
#include "model/TWComponentsMgr.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWLoopFiles.h"
#include "model/TWPlaybackMgr.h"
#include "model/TWRegisterModelClasses.h"
#include "model/TWRhythmicSequence.h"
#include "model/TWSettings.h"
#include "model/TWStrokesManager.h"
#include "model/TWSwarManager.h"
#include "sound/NVSoundEngineFactory.h"
#include "sound/NVStrokeMapping.h"

#include "NVBinaryData.h"

// The one instance. getInstance creates it on demand and kill() clears it.
NVManager* NVManager::_singleton = nullptr;
// Shared format manager. It is created with the built-in sound engine format registered first,
// either here or in initialize(), and it is deleted by the destructor.
juce::AudioPluginFormatManager* NVManager::mAudioManager = nullptr;
// When true, initialize() leaves the platform's default formats to the first call of
// getPluginFormats instead of adding them at start.
bool NVManager::pluginFormatsOnDemand = false;
// Records whether addDefaultFormats has run on the current mAudioManager, so that it runs once per
// manager. The destructor resets it together with the manager.
bool NVManager::defaultFormatsAdded = false;

// Creates the manager on first use with the built-in format, then adds the default formats once.
// Later calls return the same manager unchanged.
juce::AudioPluginFormatManager& NVManager::getPluginFormats()
{
    if (mAudioManager == nullptr)
    {
        mAudioManager = new juce::AudioPluginFormatManager();
        NVSoundEngineFactory::registerBuiltinFormat(*mAudioManager);
    }
    if (!defaultFormatsAdded)
    {
        mAudioManager->addDefaultFormats();
        defaultFormatsAdded = true;
    }
    return *mAudioManager;
}

NVManager* NVManager::getInstance()
{
    // The pointer is stored only after initialize() has returned, so no caller receives a manager
    // that is still being set up.
    if (_singleton == nullptr)
    {
        auto* engine = new NVManager();
        engine->initialize();
        _singleton = engine;
    }
    return _singleton;
}

// unloadCore clears the undo history. Deleting the instance runs the whole shutdown in the
// destructor, and resetting the pointer lets a later getInstance build a fresh instance. Nothing
// happens when no instance exists.
void NVManager::kill()
{
    if (_singleton != nullptr)
    {
        _singleton->unloadCore();
        delete _singleton;
        _singleton = nullptr;
    }
}

NVManager::NVManager()
{
    // Each part is given the others it works with.
    tracks = std::make_unique<NVTracks>(*this);
    // The order follows the references handed over. loopContent must exist before audioFiles, and
    // tracks and audioFiles must exist before documents and editing. Reordering would pass a
    // reference through an empty unique_ptr.
    loopContent = std::make_unique<NVLoopContent>(*this);
    audioFiles = std::make_unique<NVAudioFiles>(*this, *loopContent);
    documents = std::make_unique<NVDocuments>(*this, *tracks, *audioFiles);
    editing = std::make_unique<NVEditing>(*this, *tracks, *loopContent, *audioFiles);
    recording = std::make_unique<NVRecording>(*this, *recorder, *loopContent);
    exporter = std::make_unique<NVExport>(*this);
}

// Sets defaults, then lets settings.read override them. It starts stopped with no song and runs
// the model setup. Plugin formats and the instrument list come last, because buildInstrumentList
// reads the playback manager's patch table.
void NVManager::initialize()
{
    log = std::make_unique<NVLog>();
    playback.setProcessLocked(false);
    settings.forceMonoInput = false;
    quantizeGrid = 16;
    settings.audioSettings.reset();
    settings.additionalLatency = 0;
    settings.mainWindowBounds = settings.loopEditorBounds = settings.audioEditorBounds = {};
    reinitVariables();

    auditionTrack.setVolume(1.0f);
    auditionTrack.setPan(0.5f);
    // The audition track gets its own play head, so previewing never moves the song's position.
    playback.setAudition(&auditionTrack, &auditionPlayHead);

    // Runs after the defaults above, so any stored values replace them. knownPlugins is passed
    // along as well.
    settings.read(knownPlugins);

    playback.setMode(kStopped);
    playHead.start(120.0);
    auditionPlayHead.start(120.0);

    currentSong.publish(nullptr);
    // Playback is prepared with sample rate 0 and block size 0 until the device calls
    // prepareToPlay.
    playback.prepare(0.0, 0);

    // The persistent model: its classes, preferences, notes and strokes, library.
    TWRegisterModelClasses();
    // The model classes are registered before any model object is created. The settings are loaded
    // only after the managers below exist.
    GetSettings();
    GetSwarManager()->CreateAllNotes();
    GetStrokesManager();
    GetComponentsMgr();
    GetCompositionsMgr();
    GetSettings()->LoadSettings();
    midiLoopReader = std::make_unique<NVMidiLoopReader>();
    // From here on the model reads MIDI loop files through this reader. The destructor unhooks it
    // before the reader is destroyed.
    TWSetMIDIFileReader(midiLoopReader.get());
    // The converter turns the model's path string into a juce::File before converting the file.
    TWLoopFiles::SetMIDIType0Converter(
        [](const std::string& path) { return NVMidiFiles::convertToMIDIType0(juce::File(NVText::fromModel(path))); });

    if (mAudioManager == nullptr)
    {
        mAudioManager = new juce::AudioPluginFormatManager();
        NVSoundEngineFactory::registerBuiltinFormat(*mAudioManager);
    }
    // With pluginFormatsOnDemand set, the default formats wait for the first call of
    // getPluginFormats.
    if (!pluginFormatsOnDemand)
        getPluginFormats();
    buildInstrumentList();
}

// Indices 0 to 4 select an embedded font, and any other index returns nullptr without loading
// anything. call_once loads all five fonts on the first valid call, even when several threads call
// at once, and later calls only index the array.
juce::Typeface::Ptr NVManager::getTypeface(int i) const
{
    if (!juce::isPositiveAndBelow(i, 5))
        return nullptr;
    std::call_once(typefacesLoaded, [this] { loadTypefaces(); });
    return typefaces[(size_t) i];
}

// Builds the fonts from the data in NVBinaryData. The slot order here is the index that
// getTypeface callers pick by.
void NVManager::loadTypefaces() const
{
    using namespace NVBinaryData;
    typefaces[0] = juce::Typeface::createSystemTypefaceFor(slkscr_ttf, (size_t) slkscr_ttfSize);
    typefaces[1] = juce::Typeface::createSystemTypefaceFor(proggytiny_ttf, (size_t) proggytiny_ttfSize);
    typefaces[2] = juce::Typeface::createSystemTypefaceFor(pf_tempesta_five_ttf, (size_t) pf_tempesta_five_ttfSize);
    typefaces[3] =
        juce::Typeface::createSystemTypefaceFor(eightbitoperator_jve_ttf, (size_t) eightbitoperator_jve_ttfSize);
    typefaces[4] = juce::Typeface::createSystemTypefaceFor(liquid_crystal_ttf, (size_t) liquid_crystal_ttfSize);
}

// Rebuilds the list from the patch table each time. Null patches are skipped, so an instrument's
// index need not equal its patch index. Text fields are converted from model strings, and the
// bank, slot and program numbers are copied as they are.
void NVManager::buildInstrumentList()
{
    instruments.clear();
    auto* table = GetPlaybackMgr();
    for (std::size_t i = 0; i < table->GetPatchCount(); ++i)
    {
        const auto* patch = table->GetPatch(i);
        if (patch == nullptr)
            continue;
        auto* instrument = instruments.add(new NVInstrument());
        instrument->name = NVText::fromModel(patch->mName);
        instrument->engineName = NVText::fromModel(patch->mEngineName);
        instrument->pluginFolder = NVText::fromModel(patch->mPluginFolder);
        instrument->pluginExtension = NVText::fromModel(patch->mPluginExtension);
        instrument->photo = NVText::fromModel(patch->mPhoto);
        instrument->drumKit = patch->mDrumKit;
        instrument->bank = patch->mBank;
        instrument->subBank = patch->mSubBank;
        instrument->slot = patch->mSlot;
        instrument->program = patch->mProgram;
    }
}

// With no track or no instrument, returns numNotes empty strings, so callers can still index every
// note. Otherwise it reads "<engineName>.def" from the Sound Engines folder, whose path already
// ends in a separator.
juce::StringArray NVManager::getStrokesMapping(int trackIndex) const
{
    auto* track = getTrack(trackIndex);
    if (track == nullptr || track->getInstrument() == nullptr)
    {
        juce::StringArray empty;
        for (int i = 0; i < NVStrokeMapping::numNotes; ++i)
            empty.add({});
        return empty;
    }
    return NVStrokeMapping::read(juce::File(getSoundEnginesPath() + track->getInstrument()->engineName + ".def"));
}

void NVManager::initialiseAudio()
{
    const auto midiInputs = juce::MidiInput::getAvailableDevices();
    // Enables the last MIDI input in the device list. The identifier is an empty string when there
    // is none, and then no input is enabled below.
    enabledMidiInput = midiInputs.isEmpty() ? juce::String() : midiInputs.getLast().identifier;

    // Without a usable device the program runs on at sample rate 0.
    deviceManager.initialise(2, 2, settings.audioSettings.get(), true, {}, nullptr);
    // A default device gives the manager no state to save: choose it explicitly
    // (reopening it before any callback is registered), so that its state is
    // written at exit and the next start finds the same device.
    if (deviceManager.getCurrentAudioDevice() != nullptr && deviceManager.createStateXml() == nullptr)
    {
        const auto setup = deviceManager.getAudioDeviceSetup();
        deviceManager.closeAudioDevice();
        deviceManager.setAudioDeviceSetup(setup, true);
    }

    sourcePlayer.setSource(this);
    deviceManager.addAudioCallback(recorder.get()); // before the source player
    deviceManager.addAudioCallback(&sourcePlayer);

    // An empty identifier registers the collector for every enabled MIDI input.
    deviceManager.addMidiInputDeviceCallback({}, &midiCollector);
    if (enabledMidiInput.isNotEmpty())
        deviceManager.setMidiInputDeviceEnabled(enabledMidiInput, true);

    // The stored device state has been used by initialise, so it is dropped here. The destructor
    // captures the live state again.
    settings.audioSettings.reset();
    // Called once directly so that the starting device is logged, then registered for later
    // changes.
    changeListenerCallback(&deviceManager);
    deviceManager.addChangeListener(this);
    startTimer(50);
}

// Builds a one-line description, such as "… at 48000 Hz, 256 samples a block", and logs it only
// when it differs from the last one. Repeated change messages for the same device therefore add
// nothing to the log.
void NVManager::changeListenerCallback(juce::ChangeBroadcaster*)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    const auto text = device == nullptr
                          ? juce::String("no audio device is open")
                          : device->getTypeName() + " device \"" + device->getName() + "\" at "
                                + juce::String(device->getCurrentSampleRate()) + " Hz, "
                                + juce::String(device->getCurrentBufferSizeSamples()) + " samples a block";
    if (text != lastDeviceDescription)
        NVLog::write("Audio: " + text);
    lastDeviceDescription = text;
}

// Only clears the undo history, and always returns true.
bool NVManager::unloadCore()
{
    undoManager.clearUndoHistory();
    return true;
}

// Returns position, level, selection and recording state to rest, with -1 meaning no recording
// track, and marks the song unmodified. minimumNrOfBeats comes from composition 0, or is 1 when
// that composition is absent.
void NVManager::reinitVariables()
{
    playback.setLoopEditorTick(0.0);
    playback.setPosition(0, 0, 0.0);
    playback.setMasterLevel(0);
    positionInfo = {};
    selection.clear();
    playback.setRecordingTrack(-1);
    songModified = false;
    playback.setRecordingTicks(0, 0);
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    minimumNrOfBeats = composition != nullptr ? composition->GetMinimumNrOfBeats() : 1;
}

// Stopping comes first, and it already waits on the fence and resets the plugins. The locked flag
// is set before the second synchronise, so once this returns, every later block sees it.
// unlockProcess only clears the flags and does not wait.
void NVManager::lockProcess()
{
    setPlaybackMode(kStopped);
    getDialogHost().setBusy(true);
    playback.setProcessLocked(true);
    NVCallbackFence::global().synchronise(); // from here on every block is silent
}

void NVManager::unlockProcess()
{
    getDialogHost().setBusy(false);
    playback.setProcessLocked(false);
}

void NVManager::setDialogHost(NVDialogHost* host)
{
    dialogHost = host;
}

// Each call retargets the loggedDialogs wrapper to the current host, or to a lazily created
// declining fallback when none is set. A caller therefore always gets a usable host, and dialogs
// always go through the wrapper.
NVDialogHost& NVManager::getDialogHost()
{
    if (fallbackDialogs == nullptr)
        fallbackDialogs = std::make_unique<NVDecliningDialogs>();
    loggedDialogs.setTarget(dialogHost != nullptr ? dialogHost : fallbackDialogs.get());
    return loggedDialogs;
}

// Paths ------------------------------------------------------------------------------

juce::String NVManager::getUserPath() const
{
    return NVText::fromModel(GetSettings()->GetApplicationFolder());
}

juce::String NVManager::getLibraryPath() const
{
    return NVText::fromModel(GetSettings()->GetDefaultBinariesPath());
}

// The folder sits next to the executable and ends with a separator, so a file name can be appended
// directly.
juce::String NVManager::getSoundEnginesPath() const
{
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
               .getParentDirectory()
               .getChildFile("Sound Engines")
               .getFullPathName()
           + juce::File::getSeparatorString();
}

juce::String NVManager::getCurrentGroovesFolder() const
{
    return NVText::fromModel(GetSettings()->GetSongsFolder());
}

// Without recreate, only the path is returned and the disk is not touched. With recreate, pending
// writes and cached clips of the old folder are dropped, and the folder is swapped for an empty
// one. On failure it shows a warning and returns an empty string, and autosave then hears only
// folderWillBeRecreated.
juce::String NVManager::getCurrentGroovesTempFolder(bool recreate)
{
    const juce::String path = getCurrentGroovesFolder() + "/" + "temp";
    if (!recreate)
        return path;

    // Nothing of the old song may be written into the new folder.
    if (autosave != nullptr)
        autosave->folderWillBeRecreated();
    const juce::File folder(path);
    // Files still being written behind the last song opened go with it.
    NVBackgroundWriter::global().cancelAll();
    NVClipCache::global().forgetFolder(folder);
    // The old folder is moved aside at once and emptied behind (as are any
    // left by a program that ended before it could empty them).
    const auto songs = folder.getParentDirectory();
    // Folders left aside by an earlier run are queued for removal as well.
    for (const auto& old : songs.findChildFiles(juce::File::findDirectories, false, ".temp-old-*"))
        NVBackgroundWriter::global().removeFolder(old);
    // The Uuid gives each aside folder a unique name, so it never clashes with one still being
    // emptied.
    const auto aside = songs.getChildFile(".temp-old-" + juce::Uuid().toString());
    if (folder.isDirectory() && folder.moveFileTo(aside))
        NVBackgroundWriter::global().removeFolder(aside);
    // Reached when the move failed or the path is not a directory. The folder is then deleted in
    // place.
    if (folder.exists() && !folder.deleteRecursively())
    {
        getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Warning",
                                       "Can't delete previous song temp folder.", { "OK" });
        return {};
    }
    if (!folder.createDirectory())
    {
        getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Warning", "Can't recreate temp folder.", { "OK" });
        return {};
    }
    // Clears the read-only flag so that the new folder can be written.
    folder.setReadOnly(false, false);
    if (autosave != nullptr)
        autosave->folderRecreated();
    return path;
}

// Builds the same temp path plus "Main.nvc" without creating the folder.
juce::String NVManager::getFixedGrooveFilePath() const
{
    return getCurrentGroovesFolder() + "/" + "temp" + "/" + "Main.nvc";
}

// Songs ------------------------------------------------------------------------------

void NVManager::setSongModified(bool modified)
{
    // Autosave is notified on every call, including when the flag is cleared.
    songModified = modified;
    if (autosave != nullptr)
        autosave->songChanged();
}

bool NVManager::mustSaveAsNext() const
{
    return documents->mustSaveAsNext();
}

NVSong* NVManager::recoverSong(const juce::String& name, const juce::String& source, bool mustSaveAs)
{
    return documents->recoverSong(name, source, mustSaveAs);
}

NVAutosave::Start NVManager::startSession()
{
    // The autosave object is created by the first session start. endSession does nothing when no
    // session was ever started.
    if (autosave == nullptr)
        autosave = std::make_unique<NVAutosave>(*this);
    return autosave->startSession();
}

void NVManager::endSession()
{
    if (autosave != nullptr)
        autosave->endSession();
}

NVSong* NVManager::newSong()
{
    return documents->newSong();
}
bool NVManager::newSoundtrackSong(const juce::String& path)
{
    return documents->newSoundtrackSong(path);
}
bool NVManager::optionallySaveSong()
{
    return documents->optionallySaveSong();
}
bool NVManager::saveCurrentSong(bool saveAs, bool compressed)
{
    return documents->saveCurrentSong(saveAs, compressed);
}
NVSong* NVManager::loadSong(const juce::String& path)
{
    return documents->loadSong(path);
}
juce::String NVManager::getCurrentSongName() const
{
    return documents->getCurrentSongName();
}

void NVManager::setCurrentSong(std::unique_ptr<NVSong> song)
{
    // Plugin windows are closed only when the song really changes, and before songLock is taken.
    if (song.get() != currentSong.get())
        closePluginWindowsOf(-1);
    const juce::ScopedLock sl(songLock);
    // Publishing under songLock keeps other holders of that lock from seeing the swap half done.
    currentSong.publish(std::move(song)); // the old song goes once no block renders it
}

// Tracks -----------------------------------------------------------------------------

NVTrack* NVManager::getTrack(int i) const
{
    // The published pointer is null when there is no song, and then every track lookup gives
    // nullptr.
    auto* song = currentSong.get();
    return song != nullptr ? song->getTrack(i) : nullptr;
}

int NVManager::appendTrack(const juce::String& instrumentName)
{
    return editing->appendTrack(instrumentName);
}

// Arrangement edits ------------------------------------------------------------------------

bool NVManager::canDragToTrack(int track, int x, const juce::String& path) const
{
    return editing->canDragToTrack(track, x, path);
}
bool NVManager::dragFileToTrack(int track, int x, const juce::String& path, const juce::String& name, int length,
                                bool refresh, bool findFreePlace)
{
    return editing->dragFileToTrack(track, x, path, name, length, refresh, findFreePlace);
}
void NVManager::moveLoop(int track, int loop, int x)
{
    editing->moveLoop(track, loop, x);
}
void NVManager::resizeLoop(int track, int loop, int width, bool keepContent)
{
    editing->resizeLoop(track, loop, width, keepContent);
}
void NVManager::deleteLoop(int track, int loop)
{
    editing->deleteLoop(track, loop);
}
void NVManager::deleteSelectedLoops()
{
    editing->deleteSelectedLoops();
}
void NVManager::renameLoop(int track, int loop, const juce::String& name)
{
    editing->renameLoop(track, loop, name);
}
bool NVManager::dragFileToTrackAt(int track, int start, const juce::String& path, const juce::String& name, int length,
                                  bool refresh, bool findFreePlace)
{
    return editing->dragFileToTrackAt(track, start, path, name, length, refresh, findFreePlace);
}
void NVManager::moveLoopTo(int track, int loop, int start)
{
    editing->moveLoopTo(track, loop, start);
}
void NVManager::resizeLoopTo(int track, int loop, int length, bool keepContent)
{
    editing->resizeLoopTo(track, loop, length, keepContent);
}

int NVManager::getSelectedTrack()
{
    // Returns -1 when there is no song. Otherwise the selection is resolved against the current
    // track count.
    auto* song = currentSong.get();
    if (song == nullptr)
        return -1;
    return selection.getSelectedTrack(song->getNumTracks());
}

// Loop content ------------------------------------------------------------------------------

juce::int64 NVManager::quantizeTime(juce::int64 ticks, int ticksPerBeat) const
{
    // Snaps to the manager's quantizeGrid, which initialize() sets to 16.
    return NVMidiFiles::quantizeTime(ticks, ticksPerBeat, quantizeGrid);
}
double NVManager::getNumBeats(const juce::File& file)
{
    return NVMidiFiles::getNumBeats(file);
}
juce::int64 NVManager::getFileNumSamples(const juce::File& file)
{
    return NVLoopContent::getFileNumSamples(file);
}
int NVManager::getSignaturesEstimate(const juce::String& path) const
{
    return loopContent->getSignaturesEstimate(path);
}
bool NVManager::convertToMIDIType0(const juce::File& file)
{
    return NVMidiFiles::convertToMIDIType0(file);
}
bool NVManager::expandMidiFile(const juce::File& file, double factor)
{
    return NVMidiFiles::expandMidiFile(file, factor);
}
bool NVManager::quantizeLoop(int track, int loop)
{
    return loopContent->quantizeLoop(track, loop);
}
bool NVManager::unquantizeLoop(int track, int loop)
{
    return loopContent->unquantizeLoop(track, loop);
}
bool NVManager::applyQuantization(int track, int loop)
{
    return loopContent->applyQuantization(track, loop);
}
bool NVManager::isLoopQuantized(int track, int loop) const
{
    return loopContent->isLoopQuantized(track, loop);
}
bool NVManager::editLoop(int track, int loop)
{
    return loopContent->editLoop(track, loop);
}
void NVManager::setLoopEditorHost(NVLoopEditorHost* host)
{
    loopContent->setEditorHost(host);
}
bool NVManager::setLoopEvents(int track, int loop, const juce::MidiMessageSequence& events, int ticksPerQuarterNote)
{
    return loopContent->setLoopEvents(track, loop, events, ticksPerQuarterNote);
}
bool NVManager::setLoopBuffer(int track, int loop, const juce::AudioBuffer<float>& buffer)
{
    return loopContent->setLoopBuffer(track, loop, buffer);
}
void NVManager::setTrackCaption(int track, const juce::String& caption)
{
    tracks->setTrackCaption(track, caption);
}
bool NVManager::setTrackVolume(int track, float volume)
{
    return tracks->setTrackVolume(track, volume);
}
float NVManager::getTrackVolume(int track) const
{
    return tracks->getTrackVolume(track);
}
bool NVManager::setMuteTrack(int track, bool mute)
{
    return tracks->setMuteTrack(track, mute);
}
bool NVManager::getMuteTrack(int track) const
{
    return tracks->getMuteTrack(track);
}
bool NVManager::setVolume(float volume)
{
    return tracks->setVolume(volume);
}
float NVManager::getVolume() const
{
    return tracks->getVolume();
}
bool NVManager::saveEffectsState()
{
    return tracks->saveEffectsState();
}
bool NVManager::addTrackEffect(int track, const juce::PluginDescription& description)
{
    return tracks->addTrackEffect(track, description);
}
bool NVManager::removeTrackEffect(int track, int effect)
{
    return tracks->removeTrackEffect(track, effect);
}
bool NVManager::moveTrackEffectDown(int track, int effect)
{
    return tracks->moveTrackEffectDown(track, effect);
}
void NVManager::setKeepMissingEffects(bool keep)
{
    tracks->setKeepMissingEffects(keep);
}
juce::AudioPluginInstance* NVManager::getTrackEffect(int track, int effect) const
{
    return tracks->getTrackEffect(track, effect);
}
bool NVManager::setTrackInstrument(int track, NVInstrument* instrument, bool restoreState)
{
    return tracks->setTrackInstrument(track, instrument, restoreState);
}
std::unique_ptr<juce::AudioPluginInstance> NVManager::createSoundEngine(const NVInstrument& instrument,
                                                                        juce::String& error)
{
    return tracks->createSoundEngine(instrument, error);
}
NVTrack* NVManager::loadTrack(NVSong& song, const juce::String& name, TWInstrumentTrack* stored, int index)
{
    return tracks->loadTrack(song, name, stored, index);
}
int NVManager::refreshTrackLoops(int track)
{
    return tracks->refreshTrackLoops(track);
}
bool NVManager::refreshTrackEvents(int track)
{
    return tracks->refreshTrackEvents(track);
}
bool NVManager::refreshMIDIEvents()
{
    return tracks->refreshMIDIEvents();
}

// Instruments -------------------------------------------------------------------------

NVInstrument* NVManager::getInstrument(const juce::String& name) const
{
    // Matches names case-insensitively, and the first match wins. Returns nullptr when no
    // instrument has that name.
    for (auto* instrument : instruments)
        if (instrument->name.equalsIgnoreCase(name))
            return instrument;
    return nullptr;
}

bool NVManager::isInbuiltPlugin(const juce::PluginDescription& description)
{
    return NVEngineState::isInbuiltPlugin(description);
}

// Time and position -------------------------------------------------------------------

int NVManager::getTempo() const
{
    auto* song = currentSong.get();
    // Falls back to 120 when there is no song or its tempo is not positive, so the time
    // conversions below always get a positive tempo.
    return song != nullptr && song->getTempo() > 0 ? song->getTempo() : 120;
}

int NVManager::getBeatWidth() const
{
    // The beat width is the number of pixels per beat, stored in the settings and changed by
    // zoomHorizontally.
    return GetSettings()->GetTVBeatWidth();
}
float NVManager::getSignatureWidth() const
{
    return NVTimeUnits::signatureWidth(getBeatWidth());
}
juce::int64 NVManager::getTicksFromPixels(int x) const
{
    return NVTimeUnits::ticksFromPixels(x, getBeatWidth());
}
juce::int64 NVManager::getPixelsFromTicks(juce::int64 ticks) const
{
    return NVTimeUnits::pixelsFromTicks(ticks, getBeatWidth());
}
juce::int32 NVManager::getSamplesFromTicks(juce::int64 ticks) const
{
    return NVTimeUnits::samplesFromTicks(ticks, getSampleRate(), getTempo());
}
juce::int64 NVManager::getTicksFromSamples(juce::uint64 samples) const
{
    return NVTimeUnits::ticksFromSamples(samples, getSampleRate(), getTempo());
}
int NVManager::getPlayCursorX() const
{
    return NVTimeUnits::playCursorX(getBeatWidth(), getCurrentPos());
}
int NVManager::getPlayCursorMax() const
{
    return NVTimeUnits::playCursorMax(minimumNrOfBeats, getBeatWidth());
}

void NVManager::setCurrentPos(double beats)
{
    // The play head, the tick and the sample position all move together. A negative sample count
    // from the conversion is clamped to 0.
    playHead.setNewPosition(beats);
    const auto tick = NVTimeUnits::ticksFromBeats(beats);
    playback.setPosition((juce::uint64) juce::jmax(0, getSamplesFromTicks(tick)), tick, beats);
}

void NVManager::setPlayPositionSamples(juce::uint64 samples)
{
    const auto tick = getTicksFromSamples(samples);
    // Beats are ticks / 480 here. For example, 960 ticks gives 2.0 beats.
    playback.setPosition(samples, tick, (double) tick / 480.0);
}

void NVManager::setPlayCursorX(int x)
{
    // Pixels become beats through the beat width. For example, x = 150 at 50 pixels per beat gives
    // 3.0 beats.
    setCurrentPos((double) x / getBeatWidth());
}

void NVManager::zoomHorizontally(bool zoomIn)
{
    const int width = getBeatWidth();
    // Steps of 10 pixels, kept within 10 to 200. Zooming in from 195 gives 200, and zooming out
    // from 15 gives 10.
    GetSettings()->SetTVBeatWidth(zoomIn ? juce::jmin(200, width + 10) : juce::jmax(10, width - 10));
}

// Playback ------------------------------------------------------------------------------

void NVManager::setPlaybackMode(TLPlaybackMode mode)
{
    // The mode is set first so that the audio thread sees it. On stop, the fence guarantees that
    // no block is still rendering; the pending reset request is consumed so that it isn't served
    // twice, and the plugins are reset here. Playing restarts the song play head at the song
    // tempo. Previewing and auditioning rewind the loop editor tick and restart the audition play
    // head.
    playback.setMode(mode);
    if (mode == kStopped)
    {
        // No block renders the song past this point; hanging notes are cut.
        NVCallbackFence::global().synchronise();
        playback.takeResetRequest();
        resetPlugins();
    }
    else if (mode == kPlaying)
        playHead.start((double) getTempo());
    else if (mode == kPreviewing || mode == kAuditioning)
    {
        playback.setLoopEditorTick(0.0);
        auditionPlayHead.start();
    }
}

void NVManager::startAuditioning(juce::int64 tick)
{
    // Going through kStopped first passes the fence and resets the plugins before previewing
    // starts.
    setPlaybackMode(kStopped);
    setPlaybackMode(kPreviewing);
    // Set after setPlaybackMode has zeroed the tick. A negative tick is clamped to 0.
    playback.setLoopEditorTick((double) juce::jmax((juce::int64) 0, tick));
}

void NVManager::resetPlugins()
{
    if (auto* song = currentSong.get())
        song->resetSoundEngines();
}

void NVManager::serviceCallbackRequests()
{
    // Serves a reset that the audio thread could only request, since that thread never calls
    // reset() itself.
    if (playback.takeResetRequest())
        resetPlugins();
}

void NVManager::prepareToPlay(int samplesPerBlockExpected, double newSampleRate)
{
    // Forwards the new rate and block size to playback, MIDI input, the audition track and, when
    // present, the song.
    playback.prepare(newSampleRate, samplesPerBlockExpected);
    midiCollector.reset(newSampleRate);
    auditionTrack.prepareToPlay(newSampleRate, samplesPerBlockExpected);
    if (auto* song = currentSong.get())
        song->prepareToPlay(newSampleRate, samplesPerBlockExpected);
}

void NVManager::releaseResources() {}

// The audio callback. It allocates nothing, never waits on a lock, touches no
// file and calls no reset(). Whatever it reads is either atomic or published
// whole by the message thread (NVPublished), which frees what it replaces only
// after the blocks in flight have passed the fence entered here.
void NVManager::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    // Marks this block as in flight, so NVCallbackFence::synchronise on another thread waits until
    // the block returns.
    const NVCallbackFence::Scope inFlight;
    playback.renderBlock(info, currentSong.get());
    // The recorder writes from the sample heard at the take's start tick on; its
    // callback ran just before this one, on the same block.
    if (playback.recorderShouldRun() && playback.getMode() == kPlaying && playback.getRecordingTrack() > 0
        && !recorder->isActive())
        recorder->startInCurrentBlock(playback.getRecorderStartOffset());
}

// Recording and export ------------------------------------------------------------------

NVLatencyCalibration::Result NVManager::calibrateLatency()
{
    // Refused while any recording track is set, with the reason returned in error.
    if (playback.getRecordingTrack() >= 0)
    {
        NVLatencyCalibration::Result refused;
        refused.error = "Stop recording before measuring the latency.";
        return refused;
    }
    // Playback stops before the measurement, which starts from the latency the device reports.
    setPlaybackMode(kStopped);
    auto result = NVLatencyCalibration(deviceManager).run(recorder->getDeviceLatency());
    // additionalLatency changes only on success. A failed run leaves the previous value in place.
    if (result.ok)
        settings.additionalLatency = result.additionalLatency;
    if (result.ok)
        juce::Logger::writeToLog("Latency calibration: round trip " + juce::String(result.roundTrip)
                                 + " samples, the device reports " + juce::String(result.reported)
                                 + "; AdditionalLatency " + juce::String(result.additionalLatency) + " ms");
    else
        juce::Logger::writeToLog("Latency calibration failed: " + result.error);
    return result;
}

void NVManager::setRecordingAudioTrack(int track)
{
    recording->setRecordingAudioTrack(track);
}
bool NVManager::saveAudioRecording(int track, bool ask)
{
    return recording->saveAudioRecording(track, ask);
}
bool NVManager::stopRecording()
{
    return recording->stopRecording();
}
juce::int64 NVManager::getRecordingStartPosition() const
{
    return recording->getRecordingStartPosition();
}
int NVManager::getRecordingStartX() const
{
    return recording->getRecordingStartX();
}
void NVManager::setLoopRangeStartX(int x)
{
    recording->setLoopRangeStartX(x);
}
void NVManager::setLoopRangeEndX(int x)
{
    recording->setLoopRangeEndX(x);
}
int NVManager::getLoopRangeStartX() const
{
    return recording->getLoopRangeStartX();
}
int NVManager::getLoopRangeEndX() const
{
    return recording->getLoopRangeEndX();
}
juce::String NVManager::mergeAudioFile(const juce::String& base, const juce::String& other, juce::int64 offset,
                                       bool appendTail)
{
    return audioFiles->mergeAudioFile(base, other, offset, appendTail);
}
juce::String NVManager::uncompressMP3(const juce::String& path)
{
    return audioFiles->uncompressMP3(path);
}
bool NVManager::bounceSongAsAudioFile(const juce::File& file, bool flag)
{
    return exporter->bounceSongAsAudioFile(file, flag);
}
bool NVManager::bounceSongAsAudioFile(const juce::File& file, bool flag, double rate, int block)
{
    return exporter->bounceSongAsAudioFile(file, flag, rate, block);
}
bool NVManager::exportSong(const juce::File& target, NVExport::Encoder mode)
{
    return exporter->exportSong(target, mode);
}
bool NVManager::exportSong(const juce::File& target, NVExport::Encoder mode, double rate, int block)
{
    return exporter->exportSong(target, mode, rate, block);
}
juce::String NVManager::getExportError() const
{
    return exporter->getLastError();
}
void NVManager::setExportProgressListener(std::function<void(double)> listener)
{
    exporter->setProgressListener(std::move(listener));
}
void NVManager::setExportCancelFlag(const std::atomic<bool>* flag)
{
    exporter->setCancelFlag(flag);
}
bool NVManager::wasExportCancelled() const
{
    return exporter->wasCancelled();
}
juce::File NVManager::getMP3ScratchFile() const
{
    return exporter->getMP3ScratchFile();
}
double NVManager::getLastTakeLength() const
{
    return recording->getLastTakeLength();
}
juce::uint64 NVManager::getLastTakeLostSamples() const
{
    return recording->getLastTakeLostSamples();
}
juce::String NVManager::getLoopFilePath(int track, int loop) const
{
    return loopContent->getLoopFilePath(track, loop);
}
NVLoopWaveform NVManager::getLoopWaveform(int track, int loop) const
{
    return loopContent->getLoopWaveform(track, loop);
}
bool NVManager::removeTrack(int track)
{
    return tracks->removeTrack(track);
}

// Shut-down ------------------------------------------------------------------------------

NVManager::~NVManager()
{
    // The session ends first, while the song it writes is still there.
    if (autosave != nullptr)
        autosave->endSession();
    autosave.reset();
    // Timer and change callbacks are stopped so that neither runs into a manager being destroyed.
    stopTimer();
    deviceManager.removeChangeListener(this);
    // The audition track drops its plugin before the device goes.
    auditionTrack.setPlugin(nullptr, 0.0, 0);
    playback.setMode(kStopped);
    NVCallbackFence::global().synchronise(); // the block being rendered ends

    // Captured while the device is still open, so settings.write below can store it. Closing the
    // device first would leave no state to save.
    std::unique_ptr<juce::XmlElement> deviceState = deviceManager.createStateXml();
    // Both audio callbacks are removed before the device closes. The recorder is destroyed only
    // afterwards, once no callback can reach it.
    deviceManager.removeAudioCallback(recorder.get());
    deviceManager.removeAudioCallback(&sourcePlayer);
    deviceManager.removeMidiInputDeviceCallback({}, &midiCollector);
    sourcePlayer.setSource(nullptr);
    deviceManager.closeAudioDevice();
    recording.reset();
    recorder.reset();

    // The song goes before the instruments its tracks point to. Its files
    // still being written behind its open are not needed any more.
    setCurrentSong(nullptr);
    NVBackgroundWriter::global().cancelAll();
    // Instruments are cleared only after the song, whose tracks point to them, has gone.
    instruments.clear();
    tracks.reset();
    // Clearing the static pointer and flag lets a later getInstance build a fresh format manager.
    delete mAudioManager;
    mAudioManager = nullptr;
    defaultFormatsAdded = false;
    // The model's MIDI hooks are cleared, since the reader they point to is destroyed with this
    // object.
    TWSetMIDIFileReader(nullptr);
    TWLoopFiles::SetMIDIType0Converter(nullptr);

    // Writes the plugin list and the captured device state, then closes the settings and saves the
    // patch table.
    settings.write(knownPlugins, deviceState.get());
    settings.close();
    GetPlaybackMgr()->SavePatches();
}

// Relative paths resolve against the working directory. Returns the new set's index, or -1 with
// error set. The new set takes the font of the first existing set, and its id is the count plus
// one: with two sets the id is 3 and the returned index is 2. The song is marked modified, which
// notifies autosave.
int NVManager::importLyrics(const juce::String& path, juce::String& error)
{
    auto* song = getCurrentSong();
    if (song == nullptr)
    {
        error = "there is no song";
        return -1;
    }
    auto set =
        NVLyricsImport::fromFile(juce::File::getCurrentWorkingDirectory().getChildFile(path), song->lyricsTempo, error);
    if (set == nullptr)
        return -1;
    if (auto* first = song->getLyrics(0))
        set->fontName = first->fontName;
    set->id = song->lyrics.size() + 1;
    song->lyrics.add(set.release());
    song->lyricsChanged = true;
    setSongModified(true);
    return song->lyrics.size() - 1;
}

// Uses the same path resolution and checks only the extension, not the content.
bool NVManager::canImportLyrics(const juce::String& path)
{
    return NVLyricsImport::canImport(juce::File::getCurrentWorkingDirectory().getChildFile(path));
}
