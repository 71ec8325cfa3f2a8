/*
 * Replaces a file with POSIX calls: the bytes are written to the hidden sibling, forced to the
 * disk, closed, renamed over the target, and the parent folder's entry is then forced to the disk
 * so the rename survives too.
 */
#include "engine/NVAtomicFile.h"

#include "engine/NVWriteAll.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // Makes the rename itself durable; a folder that cannot be opened is skipped, and errors are
    // not reported.
    void syncFolder(const juce::File& folder)
    {
        const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
        {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

juce::File NVAtomicFile::partialFileFor(const juce::File& target)
{
    // Hidden, and not ending in the target's extension, so nothing takes it for a song file.
    return target.getSiblingFile("." + target.getFileName() + ".partial");
}

bool NVAtomicFile::write(const juce::File& target, const void* data, size_t size)
{
    const auto partial = partialFileFor(target);
    const auto partialPath = partial.getFullPathName();
    // O_TRUNC discards a partial file left behind by an earlier failed write.
    const int fd = ::open(partialPath.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = NVWriteAll(fd, static_cast<const char*>(data), size);
    // fsync and close run even after a failed write, so the descriptor is always closed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(partialPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    if (!ok)
    {
        ::unlink(partialPath.toRawUTF8());
        return false;
    }
    syncFolder(target.getParentDirectory());
    return true;
}
