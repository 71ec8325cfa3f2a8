/*
 * Mounts and unmounts a tmpfs on a folder by running the mount and umount commands, so a test gets
 * a small or read-only disk for the object's lifetime.
 */
#include "tests/support/NVScratchDisk.h"

namespace
{
    bool run(const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return false;
        process.readAllProcessOutput();
        // A command that does not finish within 20 seconds, or exits nonzero, counts as failed.
        return process.waitForProcessToFinish(20000) && process.getExitCode() == 0;
    }
}

NVScratchDisk::NVScratchDisk(const juce::File& f, const juce::String& options)
    : folder(f)
{
    folder.createDirectory();
    mounted = run({ "mount", "-t", "tmpfs", "-o", options, "nadavo-test", folder.getFullPathName() });
}

NVScratchDisk::~NVScratchDisk()
{
    // A lazy unmount is tried when a normal one fails, e.g. while a file on the disk is still
    // open.
    if (mounted && !run({ "umount", folder.getFullPathName() }))
        run({ "umount", "-l", folder.getFullPathName() });
}
