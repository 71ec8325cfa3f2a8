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
    Outcome outcome;
    if (arguments.isEmpty())
        return outcome;

    int pipeEnds[2];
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
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawnError != 0)
    {
        close(pipeEnds[0]);
        return outcome;
    }
    outcome.started = true;

    juce::MemoryOutputStream collected;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    char chunk[16384];
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
        {
            outcome.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p { pipeEnds[0], POLLIN, 0 };
        const int ready = poll(&p, 1, (int) (deadline - now));
        if (ready < 0 && errno == EINTR)
            continue;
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
    if (!outcome.timedOut)
    {
        // The output has ended; give a child that closed it early a last moment before killing it.
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (juce::Time::getMillisecondCounter() >= deadline)
            {
                outcome.timedOut = true;
                kill(pid, SIGKILL);
                break;
            }
            juce::Thread::sleep(2);
        }
    }
    if (outcome.timedOut)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }

    if (!outcome.timedOut && WIFEXITED(status))
    {
        outcome.exited = true;
        outcome.exitCode = WEXITSTATUS(status);
    }
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    outcome.output = collected.toUTF8();
    return outcome;
}
