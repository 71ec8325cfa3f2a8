/*
 * Arms, stops and saves audio takes. Arming picks the start tick, sizes the level ring and the
 * recorder's limit, and hands the take file to the recorder; disarming stops the recorder and
 * deletes a take of no length. Saving places the take on the track. When the take overlaps loops,
 * it is merged with the first and last of them and replaces them all in one undo transaction. A
 * take that cannot be added is moved to a folder under the user path and reported in a message
 * box.
 */
#include "engine/NVRecording.h"

#include "engine/AudioRecorder.h"
#include "engine/NVActions.h"
#include "engine/NVAudioFileIO.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "engine/NVText.h"
#include "engine/NVTimeUnits.h"
#include "model/TWLoopFiles.h"

NVRecording::NVRecording(NVManager& engine, AudioRecorder& audioRecorder, NVLoopContent& loopContent)
    : owner(engine)
    , content(loopContent)
    , recorder(audioRecorder)
{
}

juce::File NVRecording::getTakeFile() const
{
    // Every arming uses this same file name in the song's temp folder, and saving reads it from
    // there.
    return juce::File(owner.getCurrentGroovesTempFolder(false) + juce::File::getSeparatorString() + "audio_input.aif");
}

juce::int64 NVRecording::getRecordingStartTick() const
{
    return owner.getPlayback().getRecordingStartTick();
}
juce::int64 NVRecording::getRecordingStopTick() const
{
    return owner.getPlayback().getRecordingStopTick();
}

void NVRecording::setRecordingAudioTrack(int track)
{
    auto& playback = owner.getPlayback();
    if (track < 0)
    {
        // Disarm first, so the engine's callback cannot start the recorder again.
        playback.setRecordingTrack(-1);
        playback.clearRecorderStart();
        const bool written = recorder.isRecording(); // false when no device ran at arming
        // stop() is called even when nothing was written; its length is then discarded and set to
        // 0.
        lastTakeLength = recorder.stop();
        lastTakeLostSamples = written ? recorder.getLostSamples() : 0;
        if (!written)
            lastTakeLength = 0.0;
        // A take of no length has its file deleted; otherwise any lost samples are reported.
        if (lastTakeLength <= 0.0)
            getTakeFile().deleteFile();
        else
            reportLostSamples();
        if (auto* autosave = owner.getAutosave())
            autosave->takeEnded();
        return;
    }

    // The start: the cursor inside a loop, else the sixteenth at or before it.
    const double beats = juce::jmax(0.0, owner.getCurrentPos());
    auto start = (juce::int64)(NVTimeUnits::ticksPerBeat * beats);
    auto* runTrack = owner.getTrack(track);
    // getLoopAt takes quarter beats: beat 2.6 gives 10.4, which is truncated to quarter beat 10.
    if (runTrack == nullptr || runTrack->getLoopAt((int) (4.0 * beats)) == nullptr)
        start = start / NVTimeUnits::ticksPerQuarterBeat * NVTimeUnits::ticksPerQuarterBeat;

    // One level entry per pixel of the arrangement view.
    const double rate = owner.getSampleRate();
    const double tempo = owner.getTempo();
    // This is samples per pixel. At 44100 Hz, 120 bpm and 20 pixels per beat, 44100 / (120 * 20 /
    // 60) = 1102.
    playback.setSamplesPerLevelEntry((int) (rate / (tempo * owner.getBeatWidth() / 60.0)));
    playback.resetLevelRing();

    const auto take = getTakeFile();
    // The start flag is cleared before the track is armed, so a start left from the previous take
    // cannot be seen.
    playback.clearRecorderStart();
    playback.setRecordingTrack(track);
    const auto stop = playback.getRecordingStopTick();
    playback.setRecordingTicks(start, stop);
    // The cursor moves to the start actually used, which may be the rounded sixteenth.
    owner.setCurrentPos((double) start / NVTimeUnits::ticksPerBeat);

    const int latency =
        juce::jmax(0, recorder.getDeviceLatency() + (int) (owner.getSettings().additionalLatency * rate / 1000.0));
    juce::uint64 maxSamples = 0;
    // Only a stop tick of 1 or more sets a limit; otherwise maxSamples stays 0. At 120 bpm, one
    // beat's worth of ticks is 0.5 s, which is 24000 samples at 48000 Hz.
    if (stop >= 1)
    {
        const double seconds = juce::jmax(0.0, 60.0 * (double) (stop - start) / (tempo * NVTimeUnits::ticksPerBeat));
        maxSamples = (juce::uint64)(seconds * rate);
    }
    recorder.armRecording(take, latency, maxSamples);
    // Where the take lies is written at once, so that a crash keeps it in place.
    if (auto* autosave = owner.getAutosave())
        autosave->takeArmed(track, start);
}

juce::int64 NVRecording::getRecordingStartPosition() const
{
    // Returns -1 when no track is armed; otherwise the start, never below 0.
    if (owner.getPlayback().getRecordingTrack() < 0)
        return -1;
    return juce::jmax((juce::int64) 0, getRecordingStartTick());
}

int NVRecording::getRecordingStartX() const
{
    const auto start = getRecordingStartPosition();
    return start < 0 ? -1 : (int) owner.getPixelsFromTicks(start);
}

void NVRecording::setLoopRangeStartX(int x)
{
    auto& playback = owner.getPlayback();
    playback.setRecordingTicks(owner.getTicksFromPixels(x), playback.getRecordingStopTick());
}

void NVRecording::setLoopRangeEndX(int x)
{
    auto& playback = owner.getPlayback();
    playback.setRecordingTicks(playback.getRecordingStartTick(), owner.getTicksFromPixels(x));
}

int NVRecording::getLoopRangeStartX() const
{
    return (int) juce::jmax((juce::int64) 0, owner.getPixelsFromTicks(getRecordingStartTick()));
}

int NVRecording::getLoopRangeEndX() const
{
    return (int) owner.getPixelsFromTicks(getRecordingStopTick());
}

bool NVRecording::stopRecording()
{
    const int track = owner.getPlayback().getRecordingTrack();
    // Playback is stopped in every case; with no armed track, nothing is disarmed or saved.
    owner.setPlaybackMode(kStopped);
    if (track < 0)
        return false;
    // The recorder is stopped before the take file is read for saving.
    setRecordingAudioTrack(-1);
    return saveAudioRecording(track, false);
}

void NVRecording::reportLostSamples()
{
    if (lastTakeLostSamples == 0)
        return;
    const double rate = owner.getSampleRate();
    const auto count = juce::String((juce::int64) lastTakeLostSamples);
    // The seconds are shown with three decimals, or "?" when there is no sample rate.
    const auto seconds = rate > 0.0 ? juce::String((double) lastTakeLostSamples / rate, 3) : juce::String("?");
    juce::Logger::writeToLog("Recorder overrun: " + count + " samples (" + seconds
                             + " s) of the take could not be written and are missing from it");
    owner.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Recording incomplete",
                                         "The computer could not write your take to the disk fast enough: " + count
                                             + " samples (" + seconds + " seconds) are missing from it.",
                                         { "OK" });
}

juce::File NVRecording::keepUnsavedTake(const juce::File& take, const juce::String& why)
{
    // Out of the song temp folder, which the next take and the next song clear.
    const auto folder = juce::File(owner.getUserPath()).getChildFile("Unsaved recordings");
    auto kept = take;
    // If the folder cannot be made or the move fails, the take stays where it was and that path is
    // reported.
    if (folder.createDirectory())
    {
        const auto target = folder.getNonexistentChildFile(
            "Recording " + juce::Time::getCurrentTime().formatted("%Y-%m-%d %H-%M-%S"), ".aif", false);
        if (take.moveFileTo(target))
            kept = target;
    }
    juce::Logger::writeToLog("Recording not kept (" + why + "); the take is in " + kept.getFullPathName());
    owner.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Recording not kept",
                                         "Your take could not be added to the song: " + why
                                             + ".\n\nIt has been kept in this file:\n" + kept.getFullPathName(),
                                         { "OK" });
    return kept;
}

bool NVRecording::saveAudioRecording(int trackIndex, bool ask)
{
    auto* song = owner.getCurrentSong();
    auto* track = owner.getTrack(trackIndex);
    const auto take = getTakeFile();
    // Without a take file, nothing is saved and no message is shown.
    if (!take.existsAsFile())
        return false;
    if (song == nullptr || track == nullptr)
    {
        keepUnsavedTake(take, "the track it was recorded on no longer exists");
        return false;
    }
    if (ask)
    {
        const int answer = owner.getDialogHost().showMessageBox(NVDialogHost::Icon::info, "Save recording",
                                                                "Do you wish to save the previous recording?",
                                                                { "Yes", "No", "Cancel" });
        // Only the first button saves; the other two return false and leave the take file in
        // place.
        if (answer != 0)
            return false;
    }

    const auto startTick = getRecordingStartTick();
    // f is the take's quarter beat, truncated; g adds the take's length as the loop content
    // estimates it.
    const int f = (int) (startTick / NVTimeUnits::ticksPerQuarterBeat);
    const int g = f + content.getSignaturesEstimate(take.getFullPathName());
    int first = -1, last = -1;
    song->getLoopsInBounds(trackIndex, f, g, first, last);

    bool kept = false;
    juce::String why;
    // first below 0 means no loop was found in the bounds, so the take is placed on its own.
    if (first < 0)
    {
        // At the take's own quarter beat: a pixel would round it away at most zooms.
        kept = owner.dragFileToTrackAt(trackIndex, f, take.getFullPathName(), "New recording", 0, true, false);
        why = "it could not be placed on the track at its start";
    }
    else
    {
        kept = recordOver(trackIndex, first, last, f, g, why);
        // The MIDI events are refreshed after the attempt, whether it succeeded or not.
        owner.refreshMIDIEvents();
    }
    // The take is deleted only once it is part of the song; otherwise it is moved aside and
    // reported.
    if (kept)
        take.deleteFile();
    else
        keepUnsavedTake(take, why);
    return kept;
}

bool NVRecording::recordOver(int trackIndex, int first, int last, int f, int g, juce::String& why)
{
    auto* track = owner.getTrack(trackIndex);
    const auto take = getTakeFile();
    const auto startTick = getRecordingStartTick();
    const double rate = owner.getSampleRate();

    juce::String result = take.getFullPathName();
    juce::String name = "New recording";
    int start = f;
    // Where the result starts, in samples as clips are placed.
    juce::int64 resultStart = owner.getSamplesFromTicks(startTick);

    // Punched in: the first loop up to the take, the take from there on.
    const auto* firstLoop = track->getLoop(first);
    // The punch-in applies only when the take starts inside the first loop; otherwise the result
    // begins with the take.
    if (firstLoop->start <= f && f < firstLoop->end)
    {
        const auto offsetTicks =
            juce::jmax((juce::int64) 0, startTick - (juce::int64) firstLoop->start * NVTimeUnits::ticksPerQuarterBeat);
        const auto merged = owner.mergeAudioFile(content.getLoopFilePath(trackIndex, first), result,
                                                 owner.getSamplesFromTicks(offsetTicks), false);
        // why is set before each step that can fail, so the caller reports the step that stopped
        // the save.
        why = "it could not be merged with the loop it was recorded over";
        if (merged.isEmpty())
            return false;
        result = merged;
        name = firstLoop->name;
        start = firstLoop->start;
        // The result begins where the first loop does.
        resultStart = owner.getSamplesFromTicks((juce::int64) firstLoop->start * NVTimeUnits::ticksPerQuarterBeat);
    }

    // Punched out inside the last loop: the rest of that loop follows the result.
    const auto* lastLoop = track->getLoop(last);
    // The punch-out applies when g lies strictly inside the last loop and that loop differs from
    // the first one or starts after the take.
    if ((last != first || f < lastLoop->start) && lastLoop->start < g && g < lastLoop->end)
    {
        juce::int64 resultLength = 0;
        // A result that cannot be opened counts as 0 samples long.
        if (auto reader = NVAudioFileIO::openLoopFile(juce::File(result)); reader != nullptr)
            resultLength = reader->lengthInSamples;
        // The last loop goes on from where the result ends.
        const juce::int64 t =
            resultLength + resultStart
            - owner.getSamplesFromTicks((juce::int64) lastLoop->start * NVTimeUnits::ticksPerQuarterBeat);
        // t is how far the result reaches into the last loop. A result from sample 48000 that is
        // 96000 long, with the last loop at 120000, gives t = 24000; 0 or less means no overlap,
        // so nothing is merged.
        if (t > 0 && rate > 0.0)
        {
            const auto merged = owner.mergeAudioFile(result, content.getLoopFilePath(trackIndex, last), t, true);
            why = "it could not be merged with the loop it was recorded over";
            if (merged.isEmpty())
                return false;
            result = merged;
        }
    }

    juce::String fileName;
    // A take that was not merged is copied into the song's folder under the name that comes back.
    // A merged result is used by its file name.
    if (result == take.getFullPathName())
        fileName = NVText::fromModel(TWLoopFiles::dragBinaryFileCopy(
            NVText::toPath(take.getFullPathName()), NVText::toPath(owner.getCurrentGroovesTempFolder(false))));
    else
        fileName = juce::File(result).getFileName();
    why = "it could not be copied into the song's folder";
    if (fileName.isEmpty())
        return false;
    const int length = content.getSignaturesEstimate(
        juce::File(owner.getCurrentGroovesTempFolder(false)).getChildFile(fileName).getFullPathName());

    auto& undo = owner.getUndoManager();
    undo.beginNewTransaction();
    // The index stays first for all last - first + 1 deletions, so the run is removed as later
    // loops move down into that index.
    for (int i = first; i <= last; ++i)
        undo.perform(new DeleteLoopAction(owner, trackIndex, first));
    why = "the loops it was recorded over could not be replaced";
    // The deletions and the addition share one transaction, so a single undo restores the replaced
    // loops; only the addition's result is returned.
    return undo.perform(new AddLoopAction(owner, trackIndex, start, length, fileName, name));
}
