#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class NVModalWindow;

// The window that bounces the song into an audio file: the engine's export
// runs on the dialog's own thread while a modal window shows how far it has
// come, with a Cancel button (Escape and the close button cancel too). A name
// ending in ".mp3" (any case) goes through the MP3 encoder; any other is an
// AIFF file.
//
// The export writes a temporary file beside the target and puts it in the
// target's place only once it is complete: a cancelled or failed export
// leaves no file under the target's name and an older file there untouched.
// A failure is reported with its reason.
class NVBounceDialog : private juce::Thread, private juce::Timer
{
public:
    enum class Outcome
    {
        written,
        cancelled,
        failed
    };

    // `songName` is the name the song is shown by (the engine's name of the
    // song when empty; a new song has none until it is saved).
    explicit NVBounceDialog(const juce::File& target, const juce::String& songName = {});
    ~NVBounceDialog() override;

    // Shows the window, runs the export and waits for it; a failure is shown
    // in a message box before this returns. `priority` is on the scale 0 to
    // 10, where 5 is a normal thread.
    Outcome runThread(int priority = 5);

    // "Bouncing <song> into file <target's name>..."
    const juce::String& getTitle() const { return title; }
    // Why the export failed (empty unless it did).
    const juce::String& getFailure() const { return failure; }

    // While the window runs (tests and screenshots): the window, its Cancel
    // button, its status text and the bar's value (-1 while it cannot tell).
    NVModalWindow* getWindow() const;
    juce::Button* getCancelButton() const;
    juce::String getStatusText() const;
    double getProgress() const { return barValue; }
    // What Cancel does: the export stops at its next block, or the encoder is ended.
    void cancel();

private:
    class Content;
    class Window;

    void run() override;
    void timerCallback() override;
    void report(const juce::String& reason);

    const juce::File target;
    const bool mp3;
    juce::String title;
    juce::String failure;
    std::unique_ptr<juce::TemporaryFile> partial;
    double sampleRate = 44100.0;
    int blockSize = 512;
    double expectedSeconds = 0.0;

    std::atomic<double> bounced { 0.0 }; // 0 to 1, from the export thread
    std::atomic<bool> cancelFlag { false };
    std::atomic<bool> succeeded { false };
    double barValue = 0.0; // what the bar shows, on the message thread

    std::unique_ptr<Content> content;
    std::unique_ptr<Window> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NVBounceDialog)
};
