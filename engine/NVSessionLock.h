#pragma once
#include <juce_core/juce_core.h>

// The lock file of the song temp folder, "Session.lock": it names the running
// program's process and is held with an advisory lock (flock) for as long as
// the program works in the folder. The system drops that lock when the
// process ends in any way, so a lock file that nobody holds was left by a
// session that did not end cleanly; a clean end removes the file.
class NVSessionLock
{
public:
    static constexpr const char* fileName = "Session.lock";

    enum class Outcome
    {
        acquired, // the folder is ours; wasLeftOver() tells whether a session ended uncleanly
        held,     // another running process holds it (holderProcess() names it)
        failed    // the folder or the file could not be made
    };

    NVSessionLock() = default;
    ~NVSessionLock();

    // Takes the lock of `folder` (made when missing), writing this process's
    // id into the file. Releases any lock held before.
    Outcome acquire(const juce::File& folder);
    // Whether the file was there, unheld, before acquire took it.
    bool wasLeftOver() const { return leftOver; }
    // The process id named in the lock file found (held by it, or left by it).
    int holderProcess() const { return holder; }
    bool isHeld() const { return fd >= 0; }
    juce::File getFile() const { return file; }

    // Lets go of the lock; with `removeFile` the file goes too (a clean end).
    void release(bool removeFile);

    // Whether some process holds the lock of `folder` now (this one included).
    static bool isHeldByAnyone(const juce::File& folder);

private:
    int fd = -1;
    juce::File file;
    bool leftOver = false;
    int holder = 0;

    JUCE_DECLARE_NON_COPYABLE(NVSessionLock)
};
