/*
 * Manages a folder's lock file with POSIX open and flock. acquire() creates the file, takes a
 * non-blocking exclusive lock, records the previous process id and whether the file already
 * existed, then writes this process's id. The descriptor kept in fd holds the lock until release()
 * closes it.
 */
#include "engine/NVSessionLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
    int readProcessId(int fd)
    {
        // At most 63 bytes are read into a zero-filled buffer; an empty or non-numeric file gives
        // 0.
        char text[64] = {};
        const auto n = ::pread(fd, text, sizeof(text) - 1, 0);
        return n > 0 ? juce::String(text, (size_t) n).trim().getIntValue() : 0;
    }
}

NVSessionLock::~NVSessionLock()
{
    // An engine that ends without a clean end keeps the file for the next start.
    release(false);
}

NVSessionLock::Outcome NVSessionLock::acquire(const juce::File& folder)
{
    release(false);
    leftOver = false;
    holder = 0;
    if (!folder.createDirectory())
        return Outcome::failed;
    file = folder.getChildFile(fileName);
    const bool existed = file.existsAsFile();
    const int handle = ::open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (handle < 0)
        return Outcome::failed;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0)
    {
        // EWOULDBLOCK means another open of the file holds the lock; any other error counts as
        // failed.
        const bool busy = errno == EWOULDBLOCK;
        holder = readProcessId(handle);
        ::close(handle);
        return busy ? Outcome::held : Outcome::failed;
    }
    // Read before truncating, so holder names the process that wrote the file last.
    holder = readProcessId(handle);
    leftOver = existed;
    const auto text = juce::String(::getpid()) + "\n";
    if (::ftruncate(handle, 0) != 0 || ::pwrite(handle, text.toRawUTF8(), text.getNumBytesAsUTF8(), 0) < 0)
    {
        ::close(handle);
        return Outcome::failed;
    }
    ::fsync(handle);
    fd = handle;
    return Outcome::acquired;
}

void NVSessionLock::release(bool removeFile)
{
    if (fd < 0)
        return;
    // Removed while still held, so no other process can take the old file for a live one.
    if (removeFile)
        file.deleteFile();
    ::close(fd);
    fd = -1;
}

bool NVSessionLock::isHeldByAnyone(const juce::File& folder)
{
    const auto path = folder.getChildFile(fileName);
    const int handle = ::open(path.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    // A separate open gets its own lock, so a lock held through this process's fd also makes this
    // fail and counts as held. A missing file counts as not held.
    const bool held = ::flock(handle, LOCK_EX | LOCK_NB) != 0;
    ::close(handle);
    return held;
}
