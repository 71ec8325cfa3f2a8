/*
 * Carries out track operations on the current song, keeping the composition model (composition 0)
 * and the run-time NVTrack of each index in step. These cover adding and removing tracks, volume
 * and mute, effect chains, sound engines, and rebuilding loops and events from the model. Plug-ins
 * are made through NVManager's formats and prepared with the manager's rate before any track
 * receives them. Effect states travel as base64 text in the effect records: saveEffectsState
 * writes them and restoreEffects rebuilds chains from them. refreshTrackEvents registers the
 * run-time track as the model track's sink, lets the model regenerate into it, then publishes the
 * events.
 */
#include "engine/NVTracks.h"

#include "engine/NVAudioTrack.h"
#include "engine/NVEngineState.h"
#include "engine/NVLog.h"
#include "engine/NVManager.h"
#include "engine/NVMidiTrack.h"
#include "engine/NVText.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWEffect.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWRhythmicSequence.h"
#include "sound/NVBuiltinEngineFormat.h"
#include "sound/NVSoundEngineFactory.h"

namespace
{
    TWInstrumentTrack* compositionTrack(int index)
    {
        auto* composition = GetCompositionsMgr()->GetComposition(0);
        // Null when either the composition or the track at that index is missing.
        return composition != nullptr ? composition->GetTrack(index) : nullptr;
    }

}

NVTracks::NVTracks(NVManager& engine)
    : owner(engine)
{
    // The description every sound engine is loaded from; name and file are set per instrument.
    engineDescription.pluginFormatName = "VST";
    engineDescription.category = "Synth";
    engineDescription.manufacturerName = NVBuiltinEngineFormat::manufacturer;
    engineDescription.version = NVBuiltinEngineFormat::engineVersion;
    engineDescription.isInstrument = true;
    engineDescription.numInputChannels = 1;
    engineDescription.numOutputChannels = 2;
}

int NVTracks::appendTrack(const juce::String& instrumentName)
{
    auto* song = owner.getCurrentSong();
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    if (song == nullptr || composition == nullptr)
        return -1;
    // Playback is stopped before the model gains a track.
    owner.setPlaybackMode(kStopped);
    // "Audio" in any case makes an audio track; every other name makes a "GM" track.
    const bool audio = instrumentName.equalsIgnoreCase("Audio");
    if (composition->AddInstrumentTrack(audio ? "Audio" : "GM", 0, NVText::toModel(instrumentName), 0, 4, 100, 0) < 0)
        return -1;
    // The new model track is the last one, and the run-time track is loaded at that same index.
    const int index = (int) composition->GetTrackCount() - 1;
    loadTrack(*song, instrumentName, composition->GetTrack(index), index);
    refreshTrackLoops(index);
    owner.setSongModified(true);
    return index;
}

bool NVTracks::removeTrack(int index)
{
    auto* song = owner.getCurrentSong();
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    // The model track is removed first; if that fails, nothing else changes.
    if (song == nullptr || composition == nullptr || !composition->RemoveTrack(index))
        return false;
    owner.setPlaybackMode(kStopped);
    // Plug-in windows and the selection are let go of the index before the run-time track leaves
    // the song.
    owner.closePluginWindowsOf(index);
    owner.getSelection().trackWasRemoved(index);
    const juce::ScopedLock sl(owner.getSongLock());
    // Held under the song lock while the track list changes.
    song->removeTrack(index); // deleted once no block renders it
    return true;
}

void NVTracks::setTrackCaption(int track, const juce::String& caption)
{
    if (auto* stored = compositionTrack(track))
        stored->SetName(NVText::toModel(caption));
    if (auto* t = owner.getTrack(track))
        t->setCaption(caption);
}

bool NVTracks::setTrackVolume(int track, float volume)
{
    // The song is marked modified before the checks, so also when false is returned.
    owner.setSongModified(true);
    auto* stored = compositionTrack(track);
    auto* t = owner.getTrack(track);
    if (stored == nullptr || t == nullptr)
        return false;
    stored->SetFloat(TWInstrumentTrack::Volume, volume);
    t->setVolume(volume);
    return true;
}

float NVTracks::getTrackVolume(int track) const
{
    auto* t = owner.getTrack(track);
    return t != nullptr ? t->getVolume() : 0.0f;
}

bool NVTracks::setMuteTrack(int track, bool mute)
{
    owner.setSongModified(true);
    auto* stored = compositionTrack(track);
    auto* t = owner.getTrack(track);
    if (stored == nullptr || t == nullptr)
        return false;
    stored->SetMute(mute);
    t->setMute(mute);
    if (mute)
        t->setSolo(false); // the composition keeps no solo
    return true;
}

bool NVTracks::getMuteTrack(int track) const
{
    auto* t = owner.getTrack(track);
    return t != nullptr && t->isMuted();
}

bool NVTracks::setVolume(float volume)
{
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    if (composition == nullptr || owner.getCurrentSong() == nullptr)
        return false;
    composition->SetVolume(volume);
    owner.getCurrentSong()->setVolume(volume);
    return true;
}

float NVTracks::getVolume() const
{
    return owner.getCurrentSong() != nullptr ? owner.getCurrentSong()->getVolume() : 0.0f;
}

bool NVTracks::saveEffectsState()
{
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    if (composition == nullptr)
        return false;
    // While the callback renders no song, changes made since the last block are taken first.
    const bool quiet = owner.getPlaybackMode() == kStopped || owner.isProcessLocked();
    // Model and run-time tracks are paired by index.
    for (int i = 0; i < (int) composition->GetTrackCount(); ++i)
    {
        auto* track = owner.getTrack(i);
        auto* stored = composition->GetTrack(i);
        if (track == nullptr || stored == nullptr)
            continue;
        if (quiet)
            track->settleParameters();
        // Each effect's state into its record, position for position (a chain
        // missing effects whose records were kept leaves the records as they are).
        const int records = (int) stored->GetEffects().entries();
        // The counts are compared on each pass; when they differ, no record is written for that
        // track.
        for (int e = 0; e < records && records == track->getNumEffects(); ++e)
        {
            auto* effect = track->getEffect(e);
            auto* record = stored->GetEffect(e);
            if (effect == nullptr || record == nullptr)
                continue;
            juce::MemoryBlock block;
            effect->getStateInformation(block);
            // The plug-in's binary state is stored as base64 text, which restoreEffects decodes.
            record->SetState(NVText::toModel(block.toBase64Encoding()));
        }
        // Engines are swapped only on this thread; a track whose engine could
        // not be made keeps the state it had.
        auto* midi = dynamic_cast<NVMidiTrack*>(track);
        if (midi == nullptr || midi->getPlugin() == nullptr)
            continue;
        // The engine's state is written as text into the model track for setTrackInstrument to
        // restore.
        const auto text = NVEngineState::describe(*midi->getPlugin(), midi->getPluginState());
        stored->SetSavedEngineState(NVText::toModel(text));
    }
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> NVTracks::createEffect(const juce::PluginDescription& description,
                                                                  juce::String& error) const
{
    // Made with 44100 Hz and 512 samples while no device rate is known. It is prepared only once a
    // real rate exists; a block size of 0 still prepares for 4096 through pluginBlockSize.
    const double rate = owner.getSampleRate() > 0.0 ? owner.getSampleRate() : 44100.0;
    const int block = owner.getBlockSize() > 0 ? owner.getBlockSize() : 512;
    auto instance =
        NVManager::getPluginFormats().createPluginInstance(description, rate, NVTrack::pluginBlockSize(block), error);
    // Prepared before the audio callback can reach it.
    if (instance != nullptr && owner.getSampleRate() > 0.0)
        instance->prepareToPlay(owner.getSampleRate(), NVTrack::pluginBlockSize(owner.getBlockSize()));
    return instance;
}

bool NVTracks::addTrackEffect(int trackIndex, const juce::PluginDescription& description)
{
    owner.setSongModified(true);
    auto* track = owner.getTrack(trackIndex);
    if (track == nullptr)
        return false;
    juce::String error;
    auto instance = createEffect(description, error);
    if (instance == nullptr)
    {
        NVLog::write("The effect " + description.name + " could not be made: " + error);
        return false;
    }
    // Ownership passes to the track; the chain is published with the effect appended.
    track->addEffect(instance.release());
    auto* stored = compositionTrack(trackIndex);
    if (stored == nullptr)
        return false;
    stored->AddTrackEffect(NVText::toModel(description.createIdentifierString()));
    return true;
}

bool NVTracks::removeTrackEffect(int trackIndex, int effectIndex)
{
    owner.setSongModified(true);
    auto* track = owner.getTrack(trackIndex);
    auto* stored = compositionTrack(trackIndex);
    if (track == nullptr || stored == nullptr || !juce::isPositiveAndBelow(effectIndex, track->getNumEffects()))
        return false;
    // The record and the effect are removed at the same index, range-checked against the run-time
    // chain.
    stored->RemoveTrackEffect(effectIndex);
    track->removeEffect(effectIndex); // deleted once no block runs it
    return true;
}

bool NVTracks::moveTrackEffectDown(int trackIndex, int effectIndex)
{
    owner.setSongModified(true);
    auto* track = owner.getTrack(trackIndex);
    auto* stored = compositionTrack(trackIndex);
    if (track == nullptr || stored == nullptr)
        return false;
    stored->SwapTrackEffects(effectIndex);
    // The result is the run-time swap's: false when effectIndex + 1 is not an effect.
    return track->swapEffects(effectIndex);
}

juce::AudioPluginInstance* NVTracks::getTrackEffect(int trackIndex, int effectIndex) const
{
    auto* track = owner.getTrack(trackIndex);
    return track != nullptr ? track->getEffect(effectIndex) : nullptr;
}

juce::StringArray NVTracks::restoreEffects(int trackIndex)
{
    juce::StringArray dropped;
    auto* track = owner.getTrack(trackIndex);
    auto* stored = compositionTrack(trackIndex);
    if (track == nullptr || stored == nullptr)
        return dropped;
    // `e` advances only past a record that stays. With records A, B, C, B unbuildable and
    // keepMissingEffects false, A is added at 0, B is removed at 1, and C, now at 1, is added.
    for (int e = 0; e < (int) stored->GetEffects().entries();)
    {
        auto* record = stored->GetEffect(e);
        const auto identifier = record != nullptr ? NVText::fromModel(record->GetName()) : juce::String();
        auto description = owner.getKnownPluginList().getTypeForIdentifierString(identifier);
        // The message used when the identifier matches no known plug-in.
        juce::String error = "it is not among the plug-ins found";
        auto instance = description != nullptr ? createEffect(*description, error) : nullptr;
        if (instance == nullptr)
        {
            // The chain that comes back is the chain that can be built.
            const auto name = description != nullptr ? description->name : identifier;
            NVLog::write("The effect " + name + " of the track " + track->getCaption() + " was dropped: " + error);
            dropped.add(name);
            if (keepMissingEffects)
                ++e;
            else
                stored->RemoveTrackEffect(e);
            continue;
        }
        juce::MemoryBlock state;
        // A record with no state or invalid base64 leaves the plug-in with its defaults.
        if (record->GetState().length() > 0 && state.fromBase64Encoding(NVText::fromModel(record->GetState())))
            instance->setStateInformation(state.getData(), (int) state.getSize());
        track->addEffect(instance.release());
        ++e;
    }
    return dropped;
}

bool NVTracks::setTrackInstrument(int trackIndex, NVInstrument* instrument, bool restoreState)
{
    auto* track = owner.getTrack(trackIndex);
    if (track == nullptr || instrument == nullptr)
        return false;
    auto* stored = compositionTrack(trackIndex);
    // Audio tracks only take the instrument pointer; no engine is made for them.
    if (stored != nullptr && !track->isAudioTrack())
        stored->SetMIDIPatch(NVText::toModel(instrument->name));
    track->setInstrument(instrument);
    if (track->isAudioTrack())
        return true;

    juce::String error;
    auto engine = createSoundEngine(*instrument, error);
    if (engine == nullptr)
    {
        owner.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Synth not found",
                                             "Nadavo requires a synth to be installed on your system.", { "OK" });
        return false;
    }
    // The program is set first, so a restored saved state overrides it.
    if (instrument->program >= 0)
        engine->setCurrentProgram(instrument->program);
    if (restoreState && stored != nullptr)
    {
        const auto& saved = stored->GetSavedEngineState();
        if (saved.length() > 0)
            NVEngineState::restore(*engine, NVText::fromModel(saved));
    }
    // Prepared, then handed to the track in one step; the old engine goes after.
    track->setPlugin(engine.release(), owner.getSampleRate(), owner.getBlockSize());
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> NVTracks::createSoundEngine(const NVInstrument& instrument,
                                                                       juce::String& error)
{
    auto description = engineDescription;
    description.name = instrument.engineName;
    const auto folder = instrument.pluginFolder.isEmpty() ? owner.getSoundEnginesPath() : instrument.pluginFolder;
    // The folder is joined directly to the name and extension, so it must end with a separator:
    // "/engines/" + "Piano" + ".so" gives "/engines/Piano.so".
    description.fileOrIdentifier = folder + instrument.engineName + instrument.pluginExtension;
    return NVSoundEngineFactory::createEngine(NVManager::getPluginFormats(), description, owner.getSampleRate(),
                                              owner.getBlockSize(), error);
}

NVTrack* NVTracks::loadTrack(NVSong& song, const juce::String& instrumentName, TWInstrumentTrack* stored, int index)
{
    auto* instrument = owner.getInstrument(instrumentName);
    // The index given is the current track count; insertTrack returns the position actually used.
    NVTrack* track = instrumentName.equalsIgnoreCase("Audio")
                         ? static_cast<NVTrack*>(new NVAudioTrack(song.getNumTracks()))
                         : static_cast<NVTrack*>(new NVMidiTrack(song.getNumTracks()));
    if (stored != nullptr)
    {
        const auto& name = stored->GetName();
        // A model track named "GM" (after trimming) is renamed to its instrument before the
        // caption is read.
        if (NVText::fromModel(name).trim() == "GM" && instrument != nullptr)
            stored->SetName(NVText::toModel(instrument->name));
        const auto& caption = stored->GetName();
        track->setCaption(NVText::fromModel(caption));
        track->setMute(stored->GetMute());
        track->setPan(stored->GetFloat(TWInstrumentTrack::Pan));
        track->setVolume(stored->GetFloat(TWInstrumentTrack::Volume));
        track->setPitchShift(stored->GetPitchShift());
    }
    // Ready to render before the audio callback can reach it.
    if (owner.getSampleRate() > 0.0)
        track->prepareToPlay(owner.getSampleRate(), owner.getBlockSize());
    const int position = song.insertTrack(track, index);
    // The engine is loaded only for the current song, since setTrackInstrument finds the track
    // through the owner's current song.
    if (instrument != nullptr && &song == owner.getCurrentSong())
        setTrackInstrument(position, instrument, true);
    return track;
}

int NVTracks::refreshTrackLoops(int trackIndex)
{
    auto* track = owner.getTrack(trackIndex);
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    if (track == nullptr || composition == nullptr)
        return 0;
    // Loops are rebuilt from scratch from the composition's items.
    track->clearAllLoops();
    for (const auto& item : composition->GetItemsInTrack(trackIndex))
    {
        juce::String name;
        if (item.item != nullptr)
        {
            name = NVText::fromModel(item.item->GetName());
        }
        // An item with no sequence still gets a loop, with an empty name.
        track->addLoop(item.item, name, item.start, item.end);
    }
    return track->getNumLoops();
}

bool NVTracks::refreshTrackEvents(int trackIndex)
{
    auto* track = owner.getTrack(trackIndex);
    auto* stored = compositionTrack(trackIndex);
    if (track == nullptr || stored == nullptr)
        return false;
    // Built aside while the track plays what it had, then handed over whole.
    track->clearEvents();
    // Clips are read at the device rate, or at 44100 while none is known.
    track->setClipSampleRate(owner.getSampleRate() > 0.0 ? (int) owner.getSampleRate() : 44100);
    if (!track->isAudioTrack())
        track->setStrokeNames(owner.getStrokesMapping(trackIndex));
    // Sets the run-time track as the model track's sink, so the model's regenerated events reach
    // AddMIDIEvent, AddMIDIMessage and AddAudioLoop.
    stored->SetRuntimeTrack(track);
    unsigned long tick = 0;
    const bool done = stored->RefreshMIDITrack(tick, 0);
    // Published even when the refresh reports it is not done, so playback hears what was built.
    track->publishEvents();
    return done;
}

bool NVTracks::refreshMIDIEvents()
{
    auto* composition = GetCompositionsMgr()->GetComposition(0);
    if (composition == nullptr || owner.getCurrentSong() == nullptr)
        return false;
    // Starts at 1; track 0 is not refreshed here.
    for (int i = 1; i < owner.getCurrentSong()->getNumTracks(); ++i)
        refreshTrackEvents(i);
    owner.setMinimumNrOfBeats(composition->GetMinimumNrOfBeats());
    return true;
}
