/*
 * Measures loop files, keeps a quantized twin file beside a MIDI loop's own file, and hands loops
 * to an external tool or the editor host, taking edits back as new files. Every method finds its
 * loop through the owner's current song and then works on paths: getLoopFilePath gives the loop's
 * own file, and getLoopPlayingPath maps it through TWLoopFiles to the file played. quantizeLoop
 * writes the twin, unquantizeLoop deletes it and applyQuantization moves it over the own file.
 * Edits come back through setLoopEvents or setLoopBuffer, which ask about shared loops, write to
 * the song temp folder and switch the loop through an undoable action.
 */
#include "engine/NVLoopContent.h"

#include "engine/NVActions.h"
#include "engine/NVAudioFileIO.h"
#include "engine/NVAudioTrack.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVLoopEditorHost.h"
#include "engine/NVManager.h"
#include "engine/NVMidiFiles.h"
#include "engine/NVText.h"
#include "engine/NVTimeUnits.h"
#include "model/TWLoopFiles.h"
#include "model/TWRhythmicSequence.h"

#include <cmath>

std::unique_ptr<juce::AudioFormatReader> NVLoopContent::openAudioFile(const juce::File& file)
{
    return NVAudioFileIO::openLoopFile(file);
}

juce::int64 NVLoopContent::getFileNumSamples(const juce::File& file)
{
    auto reader = openAudioFile(file);
    // A reader that can't be opened counts as an empty file, so callers can't tell a missing file
    // from a zero-length one.
    return reader != nullptr ? reader->lengthInSamples : 0;
}

int NVLoopContent::getSignaturesEstimate(const juce::String& path) const
{
    const juce::File file(path);
    if (!file.existsAsFile())
        return 4;
    int estimate = 0;
    if (path.endsWithIgnoreCase(".mid"))
    {
        // Truncated, not rounded: a MIDI file of 3.9 beats gives 15 quarter beats.
        estimate = (int) (4.0 * NVMidiFiles::getNumBeats(file));
    }
    else if (auto reader = openAudioFile(file))
    {
        // Its duration: a file at another rate than the device's is resampled, not sped up.
        const double rate = reader->sampleRate;
        if (rate > 0.0)
        {
            // Rounded up, so the loop holds the whole file and its last word is heard.
            // (A sample is far more than the margin, which only absorbs rounding.)
            const double quarterBeats = 4.0 * owner.getTempo() * (double) reader->lengthInSamples / (60.0 * rate);
            // Example: at tempo 120, 88200 samples at 44100 Hz last 2 s, so 4 × 120 × 88200 / (60
            // × 44100) = 16. The margin keeps a rounding error just above 16 from becoming 17.
            estimate = (int) std::ceil(quarterBeats - 1.0e-6);
        }
    }
    // A zero estimate (unreadable audio, a zero rate or an empty MIDI file) and anything up to 3
    // become 4.
    return estimate <= 3 ? 4 : estimate;
}

juce::String NVLoopContent::getLoopFilePath(int track, int loop) const
{
    auto* song = owner.getCurrentSong();
    // A null song and a missing loop both end as an empty path, which the other methods treat as
    // no file.
    auto* l = song != nullptr ? song->GetLoop(track, loop) : nullptr;
    if (l == nullptr || l->sequence == nullptr)
        return {};
    return NVText::fromModel(l->sequence->GetUnderlyingPath());
}

juce::String NVLoopContent::getLoopPlayingPath(int track, int loop) const
{
    const auto own = getLoopFilePath(track, loop);
    // An empty own path is returned as it is rather than passed to TWLoopFiles.
    return own.isEmpty() ? own : NVText::fromModel(TWLoopFiles::getUnderlyingFilePath(NVText::toPath(own)));
}

// Quantization ---------------------------------------------------------------------------------

bool NVLoopContent::quantizeLoop(int track, int loop)
{
    auto* song = owner.getCurrentSong();
    auto* l = song != nullptr ? song->GetLoop(track, loop) : nullptr;
    const auto own = getLoopFilePath(track, loop);
    juce::MidiFile midi;
    // Nothing is written when the loop, its file, a readable MIDI file or a first track is
    // missing. Only track 0 is quantized.
    if (l == nullptr || own.isEmpty() || !NVMidiFiles::read(juce::File(own), midi) || midi.getNumTracks() < 1)
        return false;
    const auto& events = *midi.getTrack(0);
    const auto fileLength = (juce::int64) events.getEndTime();
    // The loop's start and length are scaled by 120 before quantizing, so a loop from 8 to 24
    // gives offset 960 and length 1920. The file's own end time bounds the events.
    const auto quantized =
        NVMidiFiles::quantizeSequence(events, (juce::int64) l->start * 120, (juce::int64)(l->end - l->start) * 120,
                                      fileLength, owner.getQuantizeGrid());
    const juce::File twin(NVText::fromModel(TWLoopFiles::getQuantizedFilePath(NVText::toPath(own))));
    // Any earlier twin is removed before the new one is written.
    twin.deleteFile();
    // The twin keeps the source file's time division, so its tick values mean the same as in the
    // own file.
    if (!NVMidiFiles::writeSingleTrack(twin, quantized, NVMidiFiles::divisionOf(midi)))
        return false;
    owner.setSongModified(true);
    return true;
}

bool NVLoopContent::unquantizeLoop(int track, int loop)
{
    const auto own = getLoopFilePath(track, loop);
    if (own.isEmpty())
        return false;
    const auto twin = NVText::fromModel(TWLoopFiles::getQuantizedFilePath(NVText::toPath(own)));
    // This guard means that a twin path equal to the own path can never delete the loop's own
    // file.
    if (twin.isNotEmpty() && twin != own)
        juce::File(twin).deleteFile();
    // The call succeeds even when there was no twin to delete.
    owner.setSongModified(true);
    return true;
}

bool NVLoopContent::applyQuantization(int track, int loop)
{
    const auto own = getLoopFilePath(track, loop);
    if (own.isEmpty())
        return false;
    const juce::File twin(NVText::fromModel(TWLoopFiles::getQuantizedFilePath(NVText::toPath(own))));
    bool done = true;
    // Without a twin nothing moves and the call still succeeds. With one, the own file is deleted
    // and the twin takes its name, so isLoopQuantized is false afterwards.
    if (twin.existsAsFile())
    {
        juce::File(own).deleteFile();
        done = twin.moveFileTo(juce::File(own));
    }
    owner.setSongModified(true);
    return done;
}

bool NVLoopContent::isLoopQuantized(int track, int loop) const
{
    const auto own = getLoopFilePath(track, loop);
    return own.isNotEmpty()
           && juce::File(NVText::fromModel(TWLoopFiles::getQuantizedFilePath(NVText::toPath(own)))).existsAsFile();
}

// Editing ----------------------------------------------------------------------------------------

bool NVLoopContent::startExternalTool(const juce::String& tool, const juce::String& path,
                                      const juce::String& missingText)
{
    if (!juce::File(tool).existsAsFile())
    {
        owner.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Tool not found", missingText, { "OK" });
        return false;
    }
    // Finished tools are dropped first. Counting down keeps the indices not yet visited stable
    // while entries are removed. tools owns each process.
    for (int i = tools.size(); --i >= 0;)
        if (!tools[i]->isRunning())
            tools.remove(i);
    // The tool reads the file whole: one still being written behind an opened song is waited for.
    NVBackgroundWriter::global().waitFor(juce::File(path));
    auto process = std::make_unique<juce::ChildProcess>();
    // The path goes to the tool as one argument, as a quoted path does on a command line.
    if (!process->start(juce::StringArray { tool, path }, 0))
        return false;
    tools.add(process.release());
    return true;
}

int NVLoopContent::findClip(const NVAudioTrack& track, const juce::String& path, int start) const
{
    // By the loop's own file, never by its number: a loop whose file is missing
    // has no clip, so the numbers of loops and clips differ.
    auto same = [](juce::String a, juce::String b)
    {
        // Doubled slashes are collapsed in both paths before the full path names are compared
        // without regard to case, so "a//b.aif" matches "a/b.aif".
        while (a.contains("//"))
            a = a.replace("//", "/");
        while (b.contains("//"))
            b = b.replace("//", "/");
        return juce::File(a).getFullPathName().equalsIgnoreCase(juce::File(b).getFullPathName());
    };
    // The loop start in quarter beats goes to ticks and then to samples through the owner, so it
    // can be compared with clip starts.
    const auto startSample =
        (juce::int64) owner.getSamplesFromTicks((juce::int64) start * NVTimeUnits::ticksPerQuarterBeat);
    int found = -1;
    juce::int64 nearest = 0;
    for (int i = 0; i < track.getNumClips(); ++i)
    {
        const auto& clip = track.getClip(i);
        // An empty path matches no clip, so the result is -1.
        if (path.isEmpty() || !same(clip.path, path))
            continue;
        // Loops sharing a file: the clip that starts where the loop does.
        const auto distance = std::abs((juce::int64) clip.start - startSample);
        // Strict less-than keeps the earliest clip on a tie. For example, clips at 0 and 96000
        // samples with a loop start at 90000 pick the second.
        if (found < 0 || distance < nearest)
        {
            found = i;
            nearest = distance;
        }
    }
    return found;
}

NVLoopWaveform NVLoopContent::getLoopWaveform(int trackIndex, int loop) const
{
    auto* audio = dynamic_cast<NVAudioTrack*>(owner.getTrack(trackIndex));
    auto* l = owner.getCurrentSong() != nullptr ? owner.getCurrentSong()->GetLoop(trackIndex, loop) : nullptr;
    // Non-audio tracks and missing loops give an empty waveform.
    if (audio == nullptr || l == nullptr)
        return {};
    return audio->getWaveform(findClip(*audio, getLoopPlayingPath(trackIndex, loop), l->start));
}

bool NVLoopContent::editLoop(int trackIndex, int loop)
{
    // Playback stops before anything else, even when the call then fails.
    owner.setPlaybackMode(kStopped);
    auto* track = owner.getTrack(trackIndex);
    auto* l = owner.getCurrentSong() != nullptr ? owner.getCurrentSong()->GetLoop(trackIndex, loop) : nullptr;
    if (track == nullptr)
        return false;
    const auto path = getLoopPlayingPath(trackIndex, loop);
    // The song is marked modified as soon as the track exists, whether or not an editor then
    // opens.
    owner.setSongModified(true);
    const auto instrumentName = track->getInstrument() != nullptr ? track->getInstrument()->name : juce::String();
    const auto loopName = l != nullptr ? l->name : juce::String();
    // A missing loop is edited with an empty name and the range 0 to 0.
    const int start = l != nullptr ? l->start : 0;
    const int end = l != nullptr ? l->end : 0;

    if (auto* audio = dynamic_cast<NVAudioTrack*>(track))
    {
        const auto& tool = owner.getSettings().extAudioTool;
        // When an external audio tool is set, it is used instead of the editor host.
        if (tool.isNotEmpty())
            return startExternalTool(tool, path, "You have defined an external Audio editor that was not found.");
        auto samples = audio->getSamples(findClip(*audio, path, start));
        if (samples != nullptr && samples->getNumSamples() > 0 && editorHost != nullptr)
            editorHost->editAudioLoop("Audio Editor - " + loopName + " (" + instrumentName + ")", trackIndex, loop,
                                      start, end, *samples);
        // Audio loops return false even when the editor host was shown.
        return false;
    }

    const auto& tool = owner.getSettings().extMIDITool;
    if (tool.isNotEmpty())
        return startExternalTool(tool, path, "You have defined an external MIDI editor that was not found.");
    if (editorHost == nullptr)
        return false;
    juce::MidiFile midi;
    NVMidiFiles::read(juce::File(path), midi); // an unreadable file is edited as an empty one
    const juce::MidiMessageSequence empty;
    // A file without tracks is edited through the empty sequence. Only track 0 is shown.
    const auto& events = midi.getNumTracks() > 0 ? *midi.getTrack(0) : empty;

    auto& audition = owner.getAuditionTrack();
    audition.setPlugin(track->getPlugin(), owner.getSampleRate(), owner.getBlockSize()); // lent, not given
    editorHost->editMidiLoop("Loop Editor - " + loopName + " (" + instrumentName + ")", trackIndex, loop, start, end,
                             events, NVMidiFiles::divisionOf(midi));
    // The plugin is set only while editMidiLoop runs and is cleared when it returns.
    audition.setPlugin(nullptr, 0.0, 0);
    return true;
}

int NVLoopContent::askUpdateAll(int trackIndex, int loop)
{
    auto* track = owner.getTrack(trackIndex);
    std::vector<std::string> paths;
    for (int i = 0; i < track->getNumLoops(); ++i)
        paths.push_back(NVText::toPath(getLoopPlayingPath(trackIndex, i)));
    // When TWLoopFiles reports the loop's playing file as unique on the track, no dialog is shown
    // and the answer is "this instance only".
    if (TWLoopFiles::hasUniqueBinary(paths, loop, NVText::toPath(getLoopPlayingPath(trackIndex, loop))))
        return 0;
    const int answer = owner.getDialogHost().showMessageBox(
        NVDialogHost::Icon::info, "Multiple instances",
        "This loop is shared by other instances on the track. Press Yes to update all other copies, No to update "
        "only this instance, Cancel to discard your changes.",
        { "Yes", "No", "Cancel" });
    // Button 0 (Yes) gives 1 and button 1 (No) gives 0. Any other answer, such as Cancel, gives
    // -1.
    return answer == 0 ? 1 : (answer == 1 ? 0 : -1);
}

bool NVLoopContent::replaceLoopFile(int track, int loop, const juce::String& fileName, bool updateAll)
{
    auto& undo = owner.getUndoManager();
    // A fresh transaction, so one undo step reverts exactly this replacement.
    undo.beginNewTransaction();
    const bool done = undo.perform(new ReplaceUnderlyingAction(owner, track, loop, fileName, updateAll));
    // MIDI events are refreshed even when the action fails.
    owner.refreshMIDIEvents();
    return done;
}

bool NVLoopContent::setLoopEvents(int track, int loop, const juce::MidiMessageSequence& events, int ticksPerQuarterNote)
{
    if (owner.getCurrentSong() == nullptr || owner.getCurrentSong()->GetLoop(track, loop) == nullptr)
        return false;
    // The question comes before writing, so a cancel leaves no new file in the temp folder.
    const int updateAll = askUpdateAll(track, loop);
    if (updateAll < 0)
        return false;
    const auto folder = owner.getCurrentGroovesTempFolder(false);
    // Only the name goes to the action. The file itself is written in the temp folder returned
    // above.
    const auto name = NVText::fromModel(TWLoopFiles::getNextAvailableBinaryName(NVText::toPath(folder), ".mid"));
    if (!NVMidiFiles::writeSingleTrack(juce::File(folder).getChildFile(name), events, ticksPerQuarterNote))
        return false;
    return replaceLoopFile(track, loop, name, updateAll == 1);
}

bool NVLoopContent::setLoopBuffer(int track, int loop, const juce::AudioBuffer<float>& buffer)
{
    if (owner.getCurrentSong() == nullptr || owner.getCurrentSong()->GetLoop(track, loop) == nullptr
        || buffer.getNumChannels() < 1)
        return false;
    const int updateAll = askUpdateAll(track, loop);
    if (updateAll < 0)
        return false;
    const auto folder = owner.getCurrentGroovesTempFolder(false);
    const auto name = NVText::fromModel(TWLoopFiles::getNextAvailableBinaryName(NVText::toPath(folder), ".aif"));
    const auto file = juce::File(folder).getChildFile(name);

    // The rate is the device rate, else the rate of the file now played, else 44100. With no
    // device and a 48000 Hz loop, for example, the new AIFF is written at 48000.
    double rate = owner.getSampleRate();
    if (rate <= 0.0) // no device: keep the rate of the file being replaced
        if (auto reader = openAudioFile(juce::File(getLoopPlayingPath(track, loop))))
            rate = reader->sampleRate;
    juce::AiffAudioFormat aiff;
    if (!NVAudioFileIO::writeWhole(file, aiff, buffer, rate > 0.0 ? rate : 44100.0))
        return false;
    return replaceLoopFile(track, loop, name, updateAll == 1);
}
