#pragma once
#include "engine/NVSessionLock.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class NVManager;

// Keeps the work of a session safe on disk until the user saves it. While a
// session runs (startSession to endSession) the song temp folder is locked
// (NVSessionLock), and a short while after each change of the song the
// composition ("Main.nvc"), the song-info file, changed lyrics and the
// recovery state ("Recovery.xml": the song's name, the file it came from, the
// take being recorded) are written into the folder.
//
// The text of each file is made on the message thread (a few milliseconds for
// a large song); a thread of its own writes the files, each one atomically
// (NVAtomicFile), the recovery state last. Changes are gathered for `delay`
// milliseconds, so a run of edits costs one write.
//
// At start-up a temp folder whose lock file nobody holds was left by a session
// that did not end cleanly; when its recovery state says the song was
// modified, or a take in progress holds audio, the user is asked whether to
// recover it. No moves the folder into a dated folder under "Recovered" in the
// songs folder; nothing is deleted.
class NVAutosave : private juce::Timer
{
public:
    static constexpr const char* stateFileName = "Recovery.xml";
    static constexpr const char* recoveredFolderName = "Recovered";

    explicit NVAutosave(NVManager& engine);
    ~NVAutosave() override;

    enum class Start
    {
        newSong,   // nothing to recover: a new empty song
        recovered, // the unsaved song was opened
        declined,  // the user said No: the folder was moved aside, a new song made
        busy,      // another running program works in the temp folder
        failed     // the temp folder could not be locked; a new song without autosave
    };
    // Locks the temp folder, offers what an earlier session left, and makes
    // the first song. After busy the engine's song and folder are untouched.
    Start startSession();
    // The process named by a lock found held (after Start::busy).
    int getBusyProcess() const { return lock.holderProcess(); }
    // Where the last declined recovery moved the folder.
    juce::File getLastMovedAside() const { return lastMovedAside; }
    // The end of the program: the work is written and kept for the next start
    // when the song is still modified (a quit that did not ask), else the
    // recovery state and the lock file are removed.
    void endSession();
    bool isSessionRunning() const { return running; }

    // Told by the engine after every change of the song (and of its modified flag).
    void songChanged();
    // The take being recorded, written at once: a crash keeps it with its place.
    void takeArmed(int track, juce::int64 startTick);
    void takeEnded();

    // Around a reset of the temp folder: nothing may be written into the new
    // folder for the old song, and the new folder gets the lock.
    void folderWillBeRecreated();
    void folderRecreated();

    // Writes the current state now and returns once it is on disk.
    void flush();
    void setDelay(int milliseconds)
    {
        delay = milliseconds;
        if (isTimerRunning())
            startTimer(delay);
    }

    // How long the last snapshot held the message thread, and how long its
    // files took to write on the writer's thread, in milliseconds.
    double getLastSnapshotMilliseconds() const { return lastSnapshotMs.load(); }
    double getLastWriteMilliseconds() const { return lastWriteMs.load(); }

    // What a temp folder holds for recovery.
    struct Found
    {
        bool leftOver = false; // an unheld lock file: the session did not end cleanly
        bool modified = false; // the recovery state says the song was modified
        juce::String name;     // the song's name, and the file it came from
        juce::String source;
        bool mustSaveAs = false;
        int takeTrack = -1; // the take in progress, and where it starts
        juce::int64 takeStart = 0;
        juce::int64 takeFrames = 0; // samples the take file holds
    };
    static Found inspect(const juce::File& folder, bool leftOver);
    // Whether the user is asked: a session that did not end cleanly and left
    // unsaved changes, or a take holding audio.
    static bool worthRecovering(const Found& found);
    // Moves `folder` to a new dated folder under songs/"Recovered"; the new place,
    // or a default File when it could be neither moved nor copied.
    static juce::File moveAside(const juce::File& folder);

private:
    struct FileText
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };
    struct Job
    {
        juce::File folder;
        std::vector<FileText> files; // written in order; the recovery state last
        bool clear = false;          // instead: remove the recovery state
    };

    void timerCallback() override;
    Job makeJob(); // the snapshot, timed
    Job makeSnapshot();
    void queue(Job job);
    void waitUntilIdle();
    void writerLoop();
    static void run(const Job& job);
    Start recover(const juce::File& temp, const Found& found);
    Start decline(const juce::File& temp);

    NVManager& owner;
    NVSessionLock lock;
    bool running = false;
    int delay = 2000;
    int takeTrack = -1;
    juce::int64 takeStart = 0;
    juce::File lastMovedAside;

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Job> pending; // at most one: a newer state replaces an older one
    bool busyWriting = false;
    bool stopping = false;
    std::thread writer;
    std::atomic<double> lastSnapshotMs { 0.0 };
    std::atomic<double> lastWriteMs { 0.0 };

    JUCE_DECLARE_NON_COPYABLE(NVAutosave)
};
