/*
 * Keeps an unsaved song recoverable across a crash. On the message thread, songChanged starts a
 * timer whose callback snapshots the composition, song info, changed lyrics and a "Recovery" XML
 * state into a Job of in-memory files; takeArmed and flush queue one at once. A single writer
 * thread writes the latest Job into the song temp folder through NVAtomicFile; `mutex` guards
 * pending, busyWriting and stopping, and `wake` signals both the writer and waitUntilIdle.
 * startSession locks the temp folder with NVSessionLock, reads the state and take file an earlier
 * session left, and offers recovery or moves the folder aside.
 */
#include "engine/NVAutosave.h"

#include "engine/NVAtomicFile.h"
#include "engine/NVLog.h"
#include "engine/NVManager.h"
#include "engine/NVText.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "persist/RWpostream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sstream>

namespace
{
    // Files written into or read from the song temp folder; the take file is only read, for its
    // length.
    const char* const kCompositionFile = "Main.nvc";
    const char* const kInfoFile = "SongInfo.nvc";
    const char* const kTakeFile = "audio_input.aif";

    juce::MemoryBlock bytesOf(const juce::String& text)
    {
        // The text's UTF-8 bytes without a terminating zero.
        return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::int64 framesIn(const juce::File& take)
    {
        if (!take.existsAsFile())
            return 0;
        std::unique_ptr<juce::AudioFormatReader> reader(
            juce::AiffAudioFormat().createReaderFor(take.createInputStream().release(), true));
        return reader != nullptr ? reader->lengthInSamples : 0;
    }
}

NVAutosave::NVAutosave(NVManager& engine)
    : owner(engine)
{
    // The writer thread runs from construction until the destructor joins it.
    writer = std::thread([this] { writerLoop(); });
}

NVAutosave::~NVAutosave()
{
    // The timer is stopped first so no new job is queued while the writer is told to stop.
    stopTimer();
    {
        const std::lock_guard<std::mutex> l(mutex);
        stopping = true;
    }
    wake.notify_all();
    writer.join(); // what was queued is written first
}

// Start and end ---------------------------------------------------------------

NVAutosave::Start NVAutosave::startSession()
{
    const juce::File temp(owner.getCurrentGroovesTempFolder(false));
    // Held by another live process: nothing is opened, and the caller gets busy.
    const auto outcome = lock.acquire(temp);
    if (outcome == NVSessionLock::Outcome::held)
    {
        NVLog::write("The song temp folder " + temp.getFullPathName() + " is in use by process "
                     + juce::String(lock.holderProcess()));
        return Start::busy;
    }
    if (outcome == NVSessionLock::Outcome::failed)
    {
        NVLog::write("The song temp folder " + temp.getFullPathName() + " could not be locked: no autosave");
        // Without a lock, `running` stays false, so no autosave happens, but a new song is still
        // opened.
        owner.newSong();
        return Start::failed;
    }
    running = true;
    // Recovery is offered only when worthRecovering finds a left-over session with a modified song
    // or a take with frames.
    const auto found = inspect(temp, lock.wasLeftOver());
    if (!worthRecovering(found))
    {
        owner.newSong();
        return Start::newSong;
    }
    NVLog::write("An earlier session (process " + juce::String(lock.holderProcess())
                 + ") did not end cleanly and left an unsaved song");
    const int answer = owner.getDialogHost().showMessageBox(NVDialogHost::Icon::question, "Recover song",
                                                            "Recover the unsaved song?", { "Yes", "No" });
    // Answer 0 is the first button, "Yes"; any other answer declines.
    return answer == 0 ? recover(temp, found) : decline(temp);
}

NVAutosave::Start NVAutosave::recover(const juce::File& temp, const Found& found)
{
    // A song that can't be read is treated as declined: its files are moved aside, and the message
    // names where.
    if (owner.recoverSong(found.name, found.source, found.mustSaveAs) == nullptr)
    {
        const auto start = decline(temp);
        owner.getDialogHost().showMessageBox(NVDialogHost::Icon::warning, "Song not recovered",
                                             "The unsaved song could not be read. Its files were kept in "
                                                 + lastMovedAside.getFullPathName() + ".",
                                             { "OK" });
        return start;
    }
    // The take that was being recorded becomes a loop where it started, as if stopped there.
    if (found.takeTrack >= 0 && found.takeFrames > 0)
    {
        // Recording ticks are set to the take's start before the save and reset after, so the take
        // lands where it started.
        owner.getPlayback().setRecordingTicks(found.takeStart, 0);
        if (!owner.saveAudioRecording(found.takeTrack, false))
            NVLog::write("The take in progress could not be recovered");
        owner.getPlayback().setRecordingTicks(0, 0);
    }
    // Marked modified so the recovered song still counts as unsaved; flush writes its state at
    // once.
    owner.setSongModified(true);
    NVLog::write("Recovered the unsaved song" + (found.name.isEmpty() ? juce::String() : " " + found.name));
    flush();
    return Start::recovered;
}

NVAutosave::Start NVAutosave::decline(const juce::File& temp)
{
    // The lock file stays behind: the folder moved aside is no session's.
    lock.release(true);
    // moveAside answers an empty File when the folder could neither be moved nor copied.
    lastMovedAside = moveAside(temp);
    if (lastMovedAside == juce::File())
    {
        // Never emptied: the song is opened instead, so nothing is lost.
        NVLog::write("The unsaved song could not be moved aside; it is opened instead");
        // The lock is taken back on the same folder; its outcome is not checked.
        lock.acquire(temp);
        return owner.recoverSong({}, {}, true) != nullptr ? Start::recovered : Start::failed;
    }
    NVLog::write("The unsaved song was moved to " + lastMovedAside.getFullPathName());
    owner.newSong();
    return Start::declined;
}

void NVAutosave::endSession()
{
    if (!running)
        return;
    stopTimer();
    // Modified, or a take armed: the latest state is written and waited for, and the folder is
    // left for the next start.
    if (owner.isSongModified() || takeTrack >= 0)
    {
        // A quit that did not ask (the system's): the work stays for the next start.
        queue(makeJob());
        waitUntilIdle();
        lock.release(false);
    }
    else
    {
        {
            const std::lock_guard<std::mutex> l(mutex);
            pending.clear();
        }
        // Waiting before the clear keeps a snapshot already being written from landing after the
        // state file is deleted.
        waitUntilIdle();
        Job clear;
        clear.folder = juce::File(owner.getCurrentGroovesTempFolder(false));
        clear.clear = true;
        // Run on this thread, since the writer is idle and nothing is pending.
        run(clear);
        lock.release(true);
    }
    running = false;
}

// Changes ------------------------------------------------------------------------

void NVAutosave::songChanged()
{
    // A running timer is not restarted, so steady edits write at most once per `delay`.
    if (running && !isTimerRunning())
        startTimer(delay);
}

void NVAutosave::takeArmed(int track, juce::int64 startTick)
{
    // Recorded even when not running; when running, queued at once so a crash mid-take leaves the
    // take's track and start in the state file.
    takeTrack = track;
    takeStart = startTick;
    if (!running)
        return;
    stopTimer();
    queue(makeJob());
}

void NVAutosave::takeEnded()
{
    takeTrack = -1;
    // The take becomes a loop in this same step: written once that is done.
    if (running)
        startTimer(1);
}

void NVAutosave::folderWillBeRecreated()
{
    // Pending work is dropped and the writer waited for, so nothing is written into the folder
    // while it is recreated.
    stopTimer();
    {
        const std::lock_guard<std::mutex> l(mutex);
        pending.clear();
    }
    waitUntilIdle();
}

void NVAutosave::folderRecreated()
{
    // The new folder is locked again only when autosave is running.
    if (running
        && lock.acquire(juce::File(owner.getCurrentGroovesTempFolder(false))) != NVSessionLock::Outcome::acquired)
        NVLog::write("The new song temp folder could not be locked");
}

void NVAutosave::flush()
{
    if (!running)
        return;
    stopTimer();
    queue(makeJob());
    // Blocks until the snapshot is on disk.
    waitUntilIdle();
}

void NVAutosave::timerCallback()
{
    stopTimer();
    if (!running)
        return;
    // Long work (opening, saving) changes the song as it goes: written after it.
    if (owner.isProcessLocked())
    {
        startTimer(250);
        return;
    }
    queue(makeJob());
}

// The snapshot, on the message thread ------------------------------------------------

NVAutosave::Job NVAutosave::makeJob()
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto job = makeSnapshot();
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    lastSnapshotMs = took;
    // Snapshots taking more than 20 ms are logged; the time is kept in lastSnapshotMs either way.
    if (took > 20.0)
        NVLog::write("Autosave held the message thread for " + juce::String(took, 1) + " ms");
    return job;
}

NVAutosave::Job NVAutosave::makeSnapshot()
{
    Job job;
    job.folder = juce::File(owner.getCurrentGroovesTempFolder(false));
    auto* song = owner.getCurrentSong();
    const bool modified = owner.isSongModified();
    // No song, or an unchanged one with no take: a clear job, which deletes the state file.
    if (song == nullptr || (!modified && takeTrack < 0))
    {
        job.clear = true;
        return job;
    }

    // Plug-in states are read as a save reads them, with playback stopped;
    // while the song plays the composition keeps the states stored last.
    if (owner.getPlaybackMode() == kStopped)
        owner.saveEffectsState();
    if (auto* composition = GetCompositionsMgr()->GetComposition(0))
    {
        std::ostringstream text;
        {
            // The stream is ended by its own scope before the text is read.
            RWpostream stream(text);
            stream << composition;
        }
        const auto bytes = text.str();
        job.files.push_back({ kCompositionFile, juce::MemoryBlock(bytes.data(), bytes.size()) });
    }
    job.files.push_back({ kInfoFile, bytesOf(song->getInfoText()) });
    // Lyrics are written only when they changed.
    if (song->lyricsChanged)
        job.files.push_back({ NVLyricsFile::fileName, bytesOf(song->getLyricsText()) });

    juce::XmlElement state("Recovery");
    state.setAttribute("modified", modified ? 1 : 0);
    state.setAttribute("name", owner.getCurrentSongName());
    state.setAttribute("source", owner.getSongFilePath());
    state.setAttribute("mustSaveAs", owner.mustSaveAsNext() ? 1 : 0);
    state.setAttribute("takeTrack", takeTrack);
    // Stored as text and read back with getLargeIntValue, so the full 64-bit tick survives.
    state.setAttribute("takeStart", juce::String(takeStart));
    // Pushed last, so run writes the state file only after every other file succeeded.
    job.files.push_back({ stateFileName, bytesOf(state.toString()) });
    return job;
}

// The writer thread ------------------------------------------------------------------

void NVAutosave::queue(Job job)
{
    {
        const std::lock_guard<std::mutex> l(mutex);
        // Only the latest snapshot matters: an older one not yet written is dropped.
        pending.clear();
        pending.push_back(std::move(job));
    }
    wake.notify_all();
}

void NVAutosave::waitUntilIdle()
{
    std::unique_lock<std::mutex> l(mutex);
    wake.wait(l, [this] { return pending.empty() && !busyWriting; });
}

void NVAutosave::writerLoop()
{
    std::unique_lock<std::mutex> l(mutex);
    for (;;)
    {
        wake.wait(l, [this] { return stopping || !pending.empty(); });
        // A job still pending when stopping is set is written before the loop ends.
        if (pending.empty())
            return; // stopping, with nothing left to write
        auto job = std::move(pending.front());
        pending.clear();
        // Set before unlocking, so waitUntilIdle can't see an empty queue while a job is being
        // written.
        busyWriting = true;
        l.unlock();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        run(job);
        // Clear jobs are not timed.
        if (!job.clear)
            lastWriteMs = juce::Time::getMillisecondCounterHiRes() - started;
        l.lock();
        busyWriting = false;
        // Wakes waitUntilIdle, which checks again for an empty queue and an idle writer.
        wake.notify_all();
    }
}

void NVAutosave::run(const Job& job)
{
    const auto state = job.folder.getChildFile(stateFileName);
    if (job.clear)
    {
        state.deleteFile();
        return;
    }
    // A missing folder writes nothing and is not created.
    if (!job.folder.isDirectory())
        return;
    for (const auto& file : job.files)
        if (!NVAtomicFile::write(job.folder.getChildFile(file.name), file.bytes.getData(), file.bytes.getSize()))
        {
            NVLog::write("Autosave could not write " + job.folder.getChildFile(file.name).getFullPathName());
            return;
        }
}

// Recovery ------------------------------------------------------------------------------

NVAutosave::Found NVAutosave::inspect(const juce::File& folder, bool leftOver)
{
    Found found;
    found.leftOver = leftOver;
    // A missing state file or another root tag keeps Found's defaults.
    if (const auto state = juce::XmlDocument::parse(folder.getChildFile(stateFileName));
        state != nullptr && state->hasTagName("Recovery"))
    {
        found.modified = state->getBoolAttribute("modified");
        found.name = state->getStringAttribute("name");
        found.source = state->getStringAttribute("source");
        found.mustSaveAs = state->getBoolAttribute("mustSaveAs");
        // -1 when the attribute is absent, meaning no take.
        found.takeTrack = state->getIntAttribute("takeTrack", -1);
        found.takeStart = state->getStringAttribute("takeStart").getLargeIntValue();
    }
    // The take file is measured whether or not a state file was found.
    found.takeFrames = framesIn(folder.getChildFile(kTakeFile));
    return found;
}

bool NVAutosave::worthRecovering(const Found& found)
{
    // Worked: left over, not modified, takeTrack 2 but 0 frames: not worth recovering.
    return found.leftOver && (found.modified || (found.takeTrack >= 0 && found.takeFrames > 0));
}

juce::File NVAutosave::moveAside(const juce::File& folder)
{
    // A folder beside the temp folder; an existing one is reused.
    const auto recovered = folder.getParentDirectory().getChildFile(recoveredFolderName);
    if (!recovered.createDirectory())
        return {};
    const auto target =
        recovered.getNonexistentChildFile(juce::Time::getCurrentTime().formatted("%Y-%m-%d %H.%M.%S"), {}, false);
    if (folder.moveFileTo(target))
        return target;
    // Another disk: copied, and only then emptied.
    if (folder.copyDirectoryTo(target))
    {
        folder.deleteRecursively();
        return target;
    }
    return {};
}
