/*
 * Answers the engine's dialog requests with framework windows: message boxes, file choosers, the
 * wait cursor and a progress window. showProgress, setProgress and hideProgress share one window
 * and the value its bar reads. setProgress does nothing while no window is shown. On the message
 * thread, runLongWork moves the work to a worker thread and keeps dispatching while it runs,
 * showing only the newest report the work made. Off the message thread, runLongWork falls back to
 * the base class and setBusy posts the cursor change to the message thread.
 */
#include "ui/NVGuiDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace
{
    juce::MessageBoxIconType toIconType(NVDialogHost::Icon icon)
    {
        switch (icon)
        {
            case NVDialogHost::Icon::info:
                return juce::MessageBoxIconType::InfoIcon;
            case NVDialogHost::Icon::warning:
                return juce::MessageBoxIconType::WarningIcon;
            case NVDialogHost::Icon::question:
                return juce::MessageBoxIconType::QuestionIcon;
            // No icon, or any value not listed here, ends up as NoIcon after the switch.
            case NVDialogHost::Icon::none:
                break;
        }
        return juce::MessageBoxIconType::NoIcon;
    }
}

int NVGuiDialogs::showMessageBox(Icon icon, const juce::String& title, const juce::String& text,
                                 const juce::StringArray& buttons)
{
    juce::AlertWindow window(title, text, toIconType(icon));
    for (int i = 0; i < buttons.size(); ++i)
    {
        // The first button answers Return and the last answers Escape. A single button gets Return
        // only, and middle buttons get no key.
        const auto key = i == 0
                             ? juce::KeyPress(juce::KeyPress::returnKey)
                             : (i == buttons.size() - 1 ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress());
        // Ids start at 1 because the modal loop returns 0 when the box is dismissed.
        window.addButton(buttons[i], i + 1, key);
    }
    const int result = window.runModalLoop();
    // The first button returns 0, the second returns 1, and dismissing returns -1.
    return result - 1; // 0 means dismissed
}

juce::File NVGuiDialogs::chooseFile(bool forSaving, const juce::String& title, const juce::File& startFolder,
                                    const juce::String& patterns)
{
    // The framework's own chooser window, the same on every desktop (and one a script can type into).
    juce::FileChooser chooser(title, startFolder, patterns, false);
    // The save chooser warns before overwriting. A cancelled chooser returns an empty File.
    if (forSaving ? chooser.browseForFileToSave(true) : chooser.browseForFileToOpen())
        return chooser.getResult();
    return {};
}

void NVGuiDialogs::setBusy(bool busy)
{
    const auto show = [busy]
    {
        if (busy)
            juce::MouseCursor::showWaitCursor();
        else
            juce::MouseCursor::hideWaitCursor();
    };
    // Long work may run on a thread of its own (an export); the cursor is the message thread's.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && !mm->isThisTheMessageThread())
        juce::MessageManager::callAsync(show);
    else
        show();
}

void NVGuiDialogs::showProgress(const juce::String& title, const juce::String& message)
{
    // Closes any window already shown, so at most one is up.
    hideProgress();
    progressValue = 0.0;
    progressWindow = std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::NoIcon);
    // The bar keeps a reference to progressValue, so the member must outlive the window and is
    // zeroed before the bar is added.
    progressWindow->addProgressBarComponent(progressValue);
    // The window is made modal without running a loop, so the caller goes on while it shows.
    progressWindow->enterModalState();
    progressWindow->setVisible(true);
}

void NVGuiDialogs::setProgress(const juce::String& message, double fraction)
{
    if (progressWindow == nullptr)
        return;
    progressWindow->setMessage(message);
    // A negative fraction changes only the message and leaves the bar where it is.
    if (fraction >= 0.0)
        progressValue = fraction;
}

void NVGuiDialogs::hideProgress()
{
    if (progressWindow != nullptr)
        progressWindow->exitModalState(0);
    progressWindow.reset();
}

void NVGuiDialogs::letInterfaceRun(int milliseconds)
{
    // Does nothing off the message thread or when no message manager exists.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        mm->runDispatchLoopUntil(milliseconds);
}

void NVGuiDialogs::runLongWork(const std::function<void(const Report&)>& work)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || !mm->isThisTheMessageThread())
    {
        NVDialogHost::runLongWork(work);
        return;
    }
    // Holds only the newest report: a report not yet shown is overwritten by the next one.
    struct Latest
    {
        std::mutex mutex;
        juce::String message;
        double fraction = -1.0;
        bool fresh = false;
    } latest;
    // Set by the worker and read by the loop, hence atomic. The failure is only read after join.
    std::atomic<bool> done { false };
    std::exception_ptr failure;
    std::thread worker(
        [&]
        {
            // A step behind the message thread (the helpers it starts inherit
            // this), so that the window stays quick on a busy machine.
            ::setpriority(PRIO_PROCESS, (id_t)::gettid(), ::getpriority(PRIO_PROCESS, (id_t)::gettid()) + 4);
            try
            {
                work(
                    [&latest](const juce::String& message, double fraction)
                    {
                        const std::lock_guard<std::mutex> lock(latest.mutex);
                        latest.message = message;
                        latest.fraction = fraction;
                        latest.fresh = true;
                    });
            }
            catch (...)
            {
                // The exception is kept and rethrown on the calling thread once the worker has
                // ended.
                failure = std::current_exception();
            }
            done = true;
        });
    auto show = [&]
    {
        const std::lock_guard<std::mutex> lock(latest.mutex);
        // Reports are shown only when new, so an unchanged message is not set again each pass.
        if (latest.fresh)
            setProgress(latest.message, latest.fraction);
        latest.fresh = false;
    };
    // The window repaints and timers run; the work itself never waits for the loop.
    while (!done)
    {
        show();
        mm->runDispatchLoopUntil(10);
    }
    worker.join();
    // Shows a report posted between the last pass of the loop and the end of the work.
    show();
    if (failure != nullptr)
        std::rethrow_exception(failure);
}
