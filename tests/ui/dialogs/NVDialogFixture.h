#pragma once
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/dialogs/NVModalWindow.h"

#include <gtest/gtest.h>

#include <functional>

// A real engine in a fresh home with a new empty song, its questions answered
// from a script, for the dialogs built in process under a virtual display.
struct NVDialogFixture : ::testing::Test
{
    void SetUp() override
    {
        home = NVTest::freshHome();
        engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        engine->newSong();
    }

    void TearDown() override
    {
        engine->setDialogHost(nullptr);
        NVManager::kill();
    }

    // Lets the message loop deliver what is pending (clicks, key presses).
    static void pump(int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    // Runs `command`, which shows a modal dialog window and waits for it. Once
    // a window whose content is a `Content` is modal, `actions` run on it from
    // the message loop (they click and type as a user would). A window still
    // open 15 s later is closed and the test fails. Returns whether the
    // actions ran.
    template <typename Content>
    static bool whileModal(const std::function<void()>& command,
                           const std::function<void(juce::DialogWindow&, Content&)>& actions)
    {
        struct Watcher : juce::Timer
        {
            std::function<void(juce::DialogWindow&, Content&)> act;
            bool acted = false;
            int ticks = 0;
            void timerCallback() override
            {
                auto* window = dynamic_cast<juce::DialogWindow*>(juce::Component::getCurrentlyModalComponent());
                if (!acted && window != nullptr)
                    if (auto* content = dynamic_cast<Content*>(window->getContentComponent()))
                    {
                        acted = true;
                        act(*window, *content);
                        return;
                    }
                if (++ticks > 750)
                {
                    ADD_FAILURE() << "the dialog stayed open";
                    if (auto* modal = juce::Component::getCurrentlyModalComponent())
                        modal->exitModalState(0);
                    stopTimer();
                }
            }
        } watcher;
        watcher.act = actions;
        watcher.startTimer(20);
        command();
        watcher.stopTimer();
        return watcher.acted;
    }

    // A click on a window's close button. Title-bar buttons work only while
    // their window is the active one, as the user's click would make it.
    static void clickCloseButton(juce::DocumentWindow& window)
    {
        window.toFront(true);
        for (int i = 0; i < 100 && !window.isActiveWindow(); ++i)
            pump(20);
        auto* close = window.getCloseButton();
        ASSERT_NE(close, nullptr);
        EXPECT_TRUE(close->isEnabled()) << "the window did not become active";
        close->triggerClick();
    }

    // Commits `text` into an editable label as a user's typing and Return would.
    static void typeInto(juce::Label& label, const juce::String& text)
    {
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE(editor, nullptr) << label.getName();
        editor->setText(text, true);
        label.hideEditor(false);
    }

    juce::File home;
    NVScriptedDialogs dialogs;
    NVManager* engine = nullptr;
};
