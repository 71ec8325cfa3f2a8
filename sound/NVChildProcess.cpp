/*
 * Starts a program with posix_spawn, sending its standard output (and optionally its standard
 * error) into one pipe while its standard input reads /dev/null. It then drains that pipe in
 * chunks until it closes, checking a time limit and an optional stop callback before each wait.
 * Once the output ends or the child is killed, the child is reaped with waitpid and its status is
 * decoded into the Outcome. Each stop condition kills with SIGKILL, so a timed-out or stopped
 * child never counts as exited, and crashed() reports true for it.
 */
#include "sound/NVChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace
{
    // Copies this process's environment, leaving out each entry whose "NAME=" prefix begins an
    // addition, then appends the additions. For example, "PATH=/bin" is dropped when an addition
    // is "PATH=/opt", and that addition comes last. An entry with no '=' gives an empty name,
    // which every addition begins with, so it is dropped whenever there is any addition.
    std::vector<std::string> mergedEnvironment(const juce::StringArray& additions)
    {
        std::vector<std::string> result;
        for (char** e = environ; e != nullptr && *e != nullptr; ++e)
        {
            const std::string entry(*e);
            const auto name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& add : additions)
                replaced = replaced || add.startsWith(juce::String(name));
            if (!replaced)
                result.push_back(entry);
        }
        for (const auto& add : additions)
            result.push_back(add.toStdString());
        return result;
    }

    // The pointers point into `strings`, so that vector must outlive them and stay unchanged; the
    // closing null ends the argv or envp list that posix_spawn expects.
    std::vector<char*> pointersTo(std::vector<std::string>& strings)
    {
        std::vector<char*> result;
        for (auto& s : strings)
            result.push_back(s.data());
        result.push_back(nullptr);
        return result;
    }
}

NVChildProcess::Outcome NVChildProcess::run(const juce::StringArray& arguments, const juce::StringArray& environment,
                                            int timeoutMs)
{
    return run(arguments, environment, timeoutMs, Options());
}

NVChildProcess::Outcome NVChildProcess::run(const juce::StringArray& arguments, const juce::StringArray& environment,
                                            int timeoutMs, const Options& options)
{
    Outcome outcome;
    if (arguments.isEmpty())
        return outcome;

    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; only the dup2 copies onto its standard
    // output (and standard error) reach it.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return outcome;

    std::vector<std::string> argStrings;
    for (const auto& a : arguments)
        argStrings.push_back(a.toStdString());
    auto envStrings = mergedEnvironment(environment);
    auto argv = pointersTo(argStrings);
    auto envp = pointersTo(envStrings);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (options.keepStandardError)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once; while this side held it open, read would never see
    // the end of output.
    close(pipeEnds[1]);
    if (spawnError != 0)
    {
        close(pipeEnds[0]);
        return outcome;
    }
    outcome.started = true;

    juce::MemoryOutputStream collected;
    const bool limited = timeoutMs > 0;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    const bool polled = options.shouldStop != nullptr;
    const int pollMs = juce::jmax(1, options.pollMs);
    // Ends the child for the time limit or a stop request; false while it may go on.
    const auto endIfDue = [&]
    {
        if (limited && juce::Time::getMillisecondCounter() >= deadline)
            outcome.timedOut = true;
        else if (polled && options.shouldStop())
            outcome.stopped = true;
        else
            return false;
        kill(pid, SIGKILL);
        return true;
    };
    // How long one wait may last: up to the deadline, and no longer than a poll.
    const auto waitMs = [&]
    {
        int ms = polled ? pollMs : 1000;
        // The subtraction is clamped so that a passed deadline gives 0 rather than a wrapped
        // unsigned value: with a deadline of 5000 and a counter of 5020, the wait is 0 ms. With
        // neither a limit nor a callback, each wait lasts up to 1000 ms.
        if (limited)
            ms = juce::jmin(ms, (int) (deadline - juce::jmin(deadline, juce::Time::getMillisecondCounter())));
        return juce::jmax(0, ms);
    };
    char chunk[16384];
    bool killed = false;
    for (;;)
    {
        if (endIfDue())
        {
            killed = true;
            break;
        }
        pollfd p { pipeEnds[0], POLLIN, 0 };
        // Reading without pause keeps the pipe drained, so a child that writes more than the pipe
        // holds is not left blocked.
        const int ready = poll(&p, 1, waitMs());
        if (ready < 0 && errno == EINTR)
            continue;
        // A wait that timed out returns to the loop head, where the time limit and the stop
        // request are checked again.
        if (ready <= 0)
            continue;
        const auto n = read(pipeEnds[0], chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // end of output: the child closed its side (usually by ending)
        collected.write(chunk, (size_t) n);
    }
    close(pipeEnds[0]);

    int status = 0;
    if (!killed)
    {
        // The output has ended; give a child that closed it early a last moment before killing it.
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (endIfDue())
            {
                killed = true;
                break;
            }
            juce::Thread::sleep(2);
        }
    }
    // After SIGKILL the child is reaped with a blocking wait, retried whenever a signal interrupts
    // it.
    if (killed)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }

    // A killed child never counts as exited, even if it ended on its own before the signal
    // arrived.
    if (!killed && WIFEXITED(status))
    {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    }
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    outcome.output = collected.toUTF8();
    return outcome;
}
