/*
 * Runs a table of shell commands through NVChildProcess::run with a 500 ms timeout and checks that
 * each result separates a clean exit, an exit code, a signal, a timeout and a failed start. Each
 * Case gives the expected flags, exit code, signal and captured standard output, with a null
 * output or a negative length meaning not checked. The loop also bounds each run at 5 seconds of
 * wall time.
 */
#include "sound/NVChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>

// How a child ended, told apart as the plug-in scanner needs it.
TEST(NVChildProcess, TellsExitsCrashesAndHangsApart)
{
    // Expected outcome of one command; exitCode is only compared when the child is expected to
    // exit.
    struct Case
    {
        const char* what;
        juce::StringArray command;
        juce::StringArray environment;
        bool started, exited;
        int exitCode, signal;
        bool timedOut;
        int outputLength; // -1: not checked
        const char* output;
    };
    const Case cases[] = {
        { "a clean exit", { "/bin/sh", "-c", "echo hello" }, {}, true, true, 0, 0, false, -1, "hello\n" },
        { "an exit code", { "/bin/sh", "-c", "exit 3" }, {}, true, true, 3, 0, false, -1, "" },
        { "a crash",
          { "/bin/sh", "-c", "echo partial; kill -SEGV $$" },
          {},
          true,
          false,
          -1,
          SIGSEGV,
          false,
          -1,
          "partial\n" },
        { "a hang", { "/bin/sh", "-c", "sleep 30" }, {}, true, false, -1, SIGKILL, true, -1, "" },
        { "more output than a pipe holds",
          { "/bin/sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x" },
          {},
          true,
          true,
          0,
          0,
          false,
          300000,
          nullptr },
        { "an added variable",
          { "/bin/sh", "-c", "printf %s \"$NV_CHILD_TEST\"" },
          { "NV_CHILD_TEST=offscreen" },
          true,
          true,
          0,
          0,
          false,
          -1,
          "offscreen" },
        { "standard error is not collected",
          { "/bin/sh", "-c", "echo noise >&2" },
          {},
          true,
          true,
          0,
          0,
          false,
          -1,
          "" },
        { "no such program", { "/nonexistent/program" }, {}, false, false, -1, 0, false, -1, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto start = juce::Time::getMillisecondCounter();
        // The 500 ms timeout turns the 30-second sleep into a kill; an added variable is passed in
        // the environment list.
        const auto o = NVChildProcess::run(c.command, c.environment, 500);
        EXPECT_EQ(o.started, c.started);
        EXPECT_EQ(o.exited, c.exited);
        // crashed() must be true exactly when the child started but did not exit normally, which
        // covers both the signalled and the timed-out cases.
        EXPECT_EQ(o.crashed(), c.started && !c.exited);
        if (c.exited)
        {
            EXPECT_EQ(o.exitCode, c.exitCode);
        }
        // signal is 0 for children that exited or never started, SIGSEGV for the self-kill and
        // SIGKILL for the timeout.
        EXPECT_EQ(o.signal, c.signal);
        EXPECT_EQ(o.timedOut, c.timedOut);
        if (c.output != nullptr)
        {
            EXPECT_EQ(o.output, c.output);
        }
        if (c.outputLength >= 0)
        {
            // The 300000-byte case only completes with full output if standard output is read
            // while the child runs; a pipe holds far less, so the child would block.
            EXPECT_EQ(o.output.length(), c.outputLength);
        }
        // The bound holds even for the hanging child, showing the timeout applies instead of
        // waiting for the full sleep.
        EXPECT_LT(juce::Time::getMillisecondCounter() - start, 5000u);
    }
}
