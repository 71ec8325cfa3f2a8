#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Runs a program to its end and tells how it ended: a normal exit with a code,
    a signal (a crash), or a time-out after which it was killed.

    The child's standard output is collected; its standard error is discarded.
    Unlike juce::ChildProcess it tells a crash from a clean exit and never blocks
    on a child that hangs or writes more than a pipe holds. */
struct NVChildProcess
{
    struct Outcome
    {
        bool started = false;
        bool exited = false; // ended through exit(); `exitCode` is valid
        int exitCode = -1;
        int signal = 0;        // the signal that ended it, when it did not exit
        bool timedOut = false; // killed after the time limit
        bool stopped = false;  // killed because `shouldStop` said so
        juce::String output;   // standard output as UTF-8

        bool crashed() const { return started && !exited; }
    };

    /** Runs `arguments` (the program first), with `environment` entries ("NAME=value")
        added to or replacing this process's environment. */
    static Outcome run(const juce::StringArray& arguments, const juce::StringArray& environment, int timeoutMs);

    struct Options
    {
        bool keepStandardError = false;   // standard error joins the output instead of being discarded
        std::function<bool()> shouldStop; // asked every `pollMs` while the child runs; true kills it
        int pollMs = 50;
    };
    /** The same with options; a `timeoutMs` of 0 or less sets no time limit. */
    static Outcome run(const juce::StringArray& arguments, const juce::StringArray& environment, int timeoutMs,
                       const Options& options);
};
