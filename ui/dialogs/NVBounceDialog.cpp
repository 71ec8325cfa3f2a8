/*
 * Runs the engine's song export on a worker thread while a modal window on the message thread
 * shows its progress. runThread checks the target folder, makes a temporary file beside the
 * target, hooks the engine's progress listener and cancel flag to atomics, and then runs the
 * window's modal loop. A 50 ms timer turns those atomics into the bar and ends the loop once the
 * thread stops. Afterwards the temporary file either replaces the target or is deleted, and report
 * puts any failure in a message box.
 */
#include "ui/dialogs/NVBounceDialog.h"

#include "engine/NVManager.h"
#include "ui/dialogs/NVModalWindow.h"

#include <cerrno>
#include <unistd.h>

namespace
{
    NVManager& engine()
    {
        return *NVManager::getInstance();
    }

    // What a 320 kbit/s MP3 file grows by per second of sound.
    constexpr double mp3BytesPerSecond = 320000.0 / 8.0;
}

// The window's content: what is being done, the bar and Cancel.
class NVBounceDialog::Content : public juce::Component
{
public:
    Content(NVBounceDialog& owner, int width)
        : bar(owner.barValue)
    {
        status.setName("status");
        status.setColour(juce::Label::textColourId, juce::Colours::white);
        status.setFont(juce::Font(14.0f));
        addAndMakeVisible(status);
        bar.setName("progress");
        addAndMakeVisible(bar);
        cancelButton.setName("cancelButton");
        // The button only raises the cancel flag; the modal loop ends later, when the timer sees
        // that the thread has stopped.
        cancelButton.onClick = [&owner] { owner.cancel(); };
        addAndMakeVisible(cancelButton);
        setSize(width, 108);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff404140)); }

    void resized() override
    {
        status.setBounds(16, 10, getWidth() - 32, 24);
        bar.setBounds(16, 40, getWidth() - 32, 20);
        cancelButton.setBounds(getWidth() - 16 - 88, 72, 88, 24);
    }

    juce::Label status;
    juce::ProgressBar bar;
    juce::TextButton cancelButton { "Cancel" };
};

// Closing the window (its button or Escape) cancels the export; the window
// stays until the export's thread has ended.
class NVBounceDialog::Window : public NVModalWindow
{
public:
    Window(NVBounceDialog& d, const juce::String& windowTitle, juce::Component* windowContent)
        : NVModalWindow(windowTitle, windowContent, nullptr, juce::Colour(NVModalWindow::dialogBackground), true, false,
                        false)
        , owner(d)
    {
    }
    void closeButtonPressed() override { owner.cancel(); }

private:
    NVBounceDialog& owner;
};

NVBounceDialog::NVBounceDialog(const juce::File& file, const juce::String& songName)
    : juce::Thread("Bounce")
    , target(file)
    , mp3(file.getFileName().endsWithIgnoreCase(".mp3"))
{
    auto& e = engine();
    const auto name = songName.isNotEmpty() ? songName : e.getCurrentSongName();
    title = "Bouncing " + name + " into file " + target.getFileName() + "...";
    // Without a running device the song is bounced at the usual rate.
    if (e.getSampleRate() > 0.0 && e.getBlockSize() > 0)
    {
        sampleRate = e.getSampleRate();
        blockSize = e.getBlockSize();
    }
    // The minimum number of beats at the tempo: 64 beats at 120 give 32 seconds. Without a tempo
    // it stays 0, and the MP3 estimate is skipped.
    if (e.getTempo() > 0)
        expectedSeconds = e.getMinimumNrOfBeats() * 60.0 / e.getTempo();
}

NVBounceDialog::~NVBounceDialog()
{
    // The timer stops first so it cannot touch the window, then the thread is asked to stop and
    // awaited without limit before the window goes.
    stopTimer();
    cancel();
    waitForThreadToExit(-1);
    window.reset();
}

NVModalWindow* NVBounceDialog::getWindow() const
{
    return window.get();
}

juce::Button* NVBounceDialog::getCancelButton() const
{
    return content != nullptr ? &content->cancelButton : nullptr;
}

juce::String NVBounceDialog::getStatusText() const
{
    return content != nullptr ? content->status.getText() : juce::String();
}

void NVBounceDialog::cancel()
{
    // exchange lets only the first call change the status text; later calls, or calls with no
    // window, just leave the flag set.
    if (cancelFlag.exchange(true) || content == nullptr)
        return;
    content->status.setText("Stopping...", juce::dontSendNotification);
    content->cancelButton.setEnabled(false);
}

void NVBounceDialog::run()
{
    // On the worker thread, this writes only to the temporary file and stores the result for
    // runThread.
    succeeded = engine().exportSong(partial->getFile(), NVExport::Encoder::waitForResult, sampleRate, blockSize);
}

void NVBounceDialog::timerCallback()
{
    // Once the thread has ended, whether finished, cancelled or failed, the modal loop ends with
    // result 1.
    if (!isThreadRunning())
    {
        stopTimer();
        if (window != nullptr)
            window->exitModalState(1);
        return;
    }
    // After a cancel, the status keeps "Stopping..." and the bar stays where it was.
    if (cancelFlag)
        return;
    const double done = bounced.load();
    // For an MP3 the bounce fills the first half of the bar, so bounced 0.6 shows as 0.3; any
    // other file uses the whole bar.
    if (!mp3 || done < 1.0)
    {
        content->status.setText("Bouncing the song...", juce::dontSendNotification);
        barValue = mp3 ? done * 0.5 : done;
        return;
    }
    // The encoder tells nothing while it works; the file it writes grows at
    // its bit rate.
    content->status.setText("Encoding the MP3 file...", juce::dontSendNotification);
    // A 60-second song expects 2,400,000 bytes. With 1,200,000 written this gives 0.5, so the bar
    // shows 0.75. The cap of 0.99 keeps the bar below full until the thread ends.
    const double encoded =
        expectedSeconds > 0.0 ? (double) partial->getFile().getSize() / (expectedSeconds * mp3BytesPerSecond) : 0.0;
    barValue = 0.5 + 0.5 * juce::jlimit(0.0, 0.99, encoded);
}

NVBounceDialog::Outcome NVBounceDialog::runThread(int priority)
{
    auto& e = engine();
    e.setPlaybackMode(kStopped);
    // Every field is reset, so the same dialog can be run again.
    failure.clear();
    cancelFlag = false;
    succeeded = false;
    bounced = 0.0;
    barValue = 0.0;

    const auto folder = target.getParentDirectory();
    if (!folder.isDirectory())
    {
        report("The folder " + folder.getFullPathName() + " does not exist.");
        return Outcome::failed;
    }
    // Asked of the system itself: the framework lets root write anywhere, but
    // not even root writes to a read-only disk.
    if (::access(folder.getFullPathName().toRawUTF8(), W_OK) != 0)
    {
        // errno is read at once, before any other call can change it.
        const bool readOnlyDisk = errno == EROFS;
        report("The folder " + folder.getFullPathName()
               + " can't be written to: " + (readOnlyDisk ? "it lies on a read-only disk." : "you may not write there.")
               + " Choose another folder.");
        return Outcome::failed;
    }

    partial = std::make_unique<juce::TemporaryFile>(target);
    // The listener runs on the export thread, so it only stores into the atomic, which the timer
    // reads.
    e.setExportProgressListener([this](double fraction) { bounced = fraction; });
    e.setExportCancelFlag(&cancelFlag);

    // Wide enough for the title in an 18-point bold font plus 100 pixels, and never under 420.
    const int width = juce::jmax(420, juce::Font(18.0f, juce::Font::bold).getStringWidth(title) + 100);
    content = std::make_unique<Content>(*this, width);
    window = std::make_unique<Window>(*this, title, content.get());
    content->status.setText("Bouncing the song...", juce::dontSendNotification);
    window->setVisible(true);

    // Priority 5 of the 0 to 10 scale is a normal thread.
    startThread(priority > 5 ? juce::Thread::Priority::high
                             : (priority < 5 ? juce::Thread::Priority::low : juce::Thread::Priority::normal));
    startTimer(50);
    window->runModalLoop();
    stopTimer();
    // The thread must have ended before the engine's listener and flag, which point into this
    // object, are cleared below.
    waitForThreadToExit(-1);

    e.setExportProgressListener(nullptr);
    e.setExportCancelFlag(nullptr);
    window.reset();
    content.reset();

    Outcome outcome = Outcome::written;
    if (succeeded)
    {
        if (!partial->overwriteTargetFileWithTemporary())
        {
            report("The finished file could not be put in the place of " + target.getFullPathName() + ".");
            outcome = Outcome::failed;
        }
    }
    else if (cancelFlag || e.wasExportCancelled())
    {
        // Either a cancel by the user or one reported by the engine counts; a cancel shows no
        // message box.
        outcome = Outcome::cancelled;
    }
    else
    {
        // The temporary file is the target as far as the user knows.
        const auto reason = e.getExportError().replace(partial->getFile().getFullPathName(), target.getFullPathName());
        report(reason.isNotEmpty() ? reason : juce::String("The export failed."));
        outcome = Outcome::failed;
    }
    partial.reset(); // deletes what a cancelled or failed export left
    return outcome;
}

void NVBounceDialog::report(const juce::String& reason)
{
    failure = reason;
    engine().getDialogHost().showMessageBox(
        NVDialogHost::Icon::warning, "Export failed",
        "The song could not be exported to " + target.getFullPathName() + ".\n\n" + reason, { "OK" });
}
