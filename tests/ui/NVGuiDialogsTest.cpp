#include "ui/NVGuiDialogs.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Records the progress the work reports, as the window would show it.
    struct RecordingDialogs : NVGuiDialogs
    {
        void setProgress(const juce::String& message, double fraction) override
        {
            shown.push_back(message + " " + juce::String(fraction, 1));
        }
        std::vector<juce::String> shown;
    };

    struct Ticks : juce::Timer
    {
        void timerCallback() override { ++count; }
        int count = 0;
    };
}

TEST(GuiDialogs, LongWorkRunsBesideARunningMessageLoop)
{
    RecordingDialogs dialogs;
    Ticks ticks;
    ticks.startTimer(5);
    std::thread::id worker;
    dialogs.runLongWork(
        [&](const NVDialogHost::Report& report)
        {
            worker = std::this_thread::get_id();
            report("Processing file # 0", 0.5);
            juce::Thread::sleep(300);
            report("Processing file # 1", 1.0);
            juce::Thread::sleep(50);
        });
    ticks.stopTimer();
    EXPECT_NE(worker, std::this_thread::get_id());
    // The timers ran all the while (a tick every 5 ms, give or take a loaded machine).
    EXPECT_GT(ticks.count, 15);
    // Reports reach the window on the message thread; the last one always does.
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back(), "Processing file # 1 1.0");
}

TEST(GuiDialogs, AFailureOfTheWorkReachesTheCaller)
{
    RecordingDialogs dialogs;
    EXPECT_THROW(dialogs.runLongWork([](const NVDialogHost::Report&) { throw std::runtime_error("disk gone"); }),
                 std::runtime_error);
    // Off the message thread the work runs where it is called.
    std::thread::id worker, caller;
    std::thread other(
        [&]
        {
            caller = std::this_thread::get_id();
            dialogs.runLongWork([&](const NVDialogHost::Report&) { worker = std::this_thread::get_id(); });
        });
    other.join();
    EXPECT_EQ(worker, caller);
}
