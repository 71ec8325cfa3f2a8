#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// Help: the user manual, "User Manual.html" beside the program, opened with
// the desktop's default handler for it (xdg-open). A missing manual, a
// missing opener or an opener that fails soon are reported to the user; an
// opener still running after a few seconds (a browser) is left alone.
class NVUserManual : private juce::Timer
{
public:
    static constexpr const char* fileName = "User Manual.html";

    // `opener` is the program given the manual's path ("xdg-open", found on the PATH).
    explicit NVUserManual(const juce::String& opener = "xdg-open");
    ~NVUserManual() override;

    // The manual beside the running program.
    static juce::File getDefaultFile();

    // Starts the opener on `manual`; false (after a message) when the manual
    // or the opener is missing or the opener cannot be started.
    bool open(const juce::File& manual);

    // How long an opener is watched for a failure.
    static constexpr int watchMs = 4000;
    bool isWatching() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    void report(const juce::String& text);

    juce::String opener;
    juce::File opened;
    std::unique_ptr<juce::ChildProcess> process;
    juce::uint32 startedAt = 0;

    JUCE_DECLARE_NON_COPYABLE(NVUserManual)
};
