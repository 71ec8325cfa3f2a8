#pragma once
#include "engine/NVAudioTrack.h"
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/NVEditorHost.h"
#include "ui/audioeditor/NVAudioEditor.h"
#include "ui/audioeditor/NVAudioVolChange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

// A song at 44.1 kHz with a five-second stereo take on track 1, opened in the
// real audio editor through the engine (editLoop) and the program's editor
// host. The editor is 746 pixels wide (its stored bounds), so that its
// waveform area is 700 pixels wide at "View All": one pixel is 315 samples
// and 140 pixels are one second.
struct NVAudioEditorFixture : ::testing::Test
{
    static constexpr double rate = 44100.0;
    static constexpr int takeLength = 5 * 44100;
    static constexpr int pixel = 315; // samples per pixel at View All
    static constexpr int width = 700; // the waveform area at View All

    static float tone(int channel, int i)
    {
        return 0.45f * (float) std::sin(juce::MathConstants<double>::twoPi * 217.3 * i / rate + 0.7 * channel);
    }

    void SetUp() override
    {
        NVTest::freshHome();
        engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        engine->prepareToPlay(512, rate);
        engine->newSong();
        ASSERT_EQ(engine->appendTrack("Audio"), 0);
        ASSERT_EQ(engine->appendTrack("Audio"), 1);
        const auto file = NVTest::currentHome().getChildFile("take.wav");
        ASSERT_TRUE(NVTest::writeAudioFile(file, 2, takeLength, rate, tone));
        ASSERT_TRUE(engine->dragFileToTrack(1, 0, file.getFullPathName(), "take", 0, true, false));
        engine->getUndoManager().clearUndoHistory();
        original = NVTest::readAudioFile(file).samples;
        engine->getSettings().audioEditorBounds = { 100, 100, 746, 580 };
        engine->setLoopEditorHost(&host);
    }

    void TearDown() override
    {
        engine->setLoopEditorHost(nullptr);
        engine->setDialogHost(nullptr);
        NVManager::kill();
    }

    // Opens the take in the editor as a double-click does and runs `script`
    // on it once it shows; the script ends with OK or Cancel. A script that
    // forgets is ended with Cancel.
    void edit(std::function<void(NVAudioEditor&)> script)
    {
        auto ran = std::make_shared<bool>(false), wanted = std::make_shared<bool>(true);
        whenShown<NVAudioEditor>(wanted,
                                 [ran, script](NVAudioEditor& editor, juce::ResizableWindow& w)
                                 {
                                     *ran = true;
                                     juce::Component::SafePointer<juce::Component> window(&w);
                                     script(editor);
                                     if (window != nullptr && window->isCurrentlyModal(false))
                                     {
                                         ADD_FAILURE() << "the script left the editor open";
                                         window->exitModalState(0);
                                     }
                                 });
        EXPECT_FALSE(engine->editLoop(1, 0));
        *wanted = false;
        EXPECT_TRUE(*ran);
        EXPECT_EQ(findShown<NVAudioEditor>().first, nullptr);
    }

    static void pump(int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    // A click as the framework delivers it: the button's own click message.
    static void press(NVAudioEditor& editor, const juce::String& name)
    {
        auto* button = editor.findButton(name);
        ASSERT_NE(button, nullptr) << name;
        button->triggerClick();
        pump();
    }

    // A press and release at one place of the waveform area.
    static void click(NVAudioEditor& editor, int x, bool right, int y = 100)
    {
        auto& area = editor.getArea();
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), { (float) x, (float) y },
                                 juce::ModifierKeys(mods), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &area, &area,
                                 juce::Time::getCurrentTime(), { (float) x, (float) y }, juce::Time::getCurrentTime(),
                                 1, false);
        area.mouseDown(e);
        area.mouseUp(e);
    }

    // The first window on the desktop whose content is a T, and that content.
    template <typename T>
    static std::pair<juce::ResizableWindow*, T*> findShown()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::ResizableWindow*>(desktop.getComponent(i)))
                if (auto* content = dynamic_cast<T*>(window->getContentComponent()))
                    return { window, content };
        return { nullptr, nullptr };
    }

    // Runs `action` on the first T shown in a window, as soon as there is one
    // (looking every 10 ms for at most two seconds), unless `wanted` has
    // turned false by then. The action runs as a message of its own, not in
    // the timer's callback, so that the editor's timer goes on meanwhile.
    template <typename T>
    static void whenShown(std::shared_ptr<bool> wanted, std::function<void(T&, juce::ResizableWindow&)> action,
                          int triesLeft = 200)
    {
        juce::Timer::callAfterDelay(10,
                                    [wanted, action, triesLeft]
                                    {
                                        if (!*wanted)
                                            return;
                                        if (findShown<T>().first == nullptr)
                                        {
                                            if (triesLeft > 0)
                                                whenShown(wanted, action, triesLeft - 1);
                                            return;
                                        }
                                        *wanted = false;
                                        juce::MessageManager::callAsync(
                                            [action]
                                            {
                                                const auto [window, content] = findShown<T>();
                                                if (window != nullptr)
                                                    action(*content, *window);
                                            });
                                    });
    }

    // The volume dialog opened with its button, `text` typed into its value and OK pressed.
    static void changeVolume(NVAudioEditor& editor, const juce::String& text, juce::String* title = nullptr)
    {
        auto shown = std::make_shared<bool>(false), wanted = std::make_shared<bool>(true);
        whenShown<NVAudioVolChange>(wanted,
                                    [=](NVAudioVolChange& dialog, juce::ResizableWindow& window)
                                    {
                                        *shown = true;
                                        if (title != nullptr)
                                            *title = window.getName();
                                        dialog.getValueLabel().setText(text, juce::sendNotificationSync);
                                        dialog.findButton("okButton")->triggerClick();
                                    });
        press(editor, "volChangeButton");
        *wanted = false;
        EXPECT_TRUE(*shown);
    }

    // The original take: all of it, a part, or with a gain over a part.
    juce::AudioBuffer<float> part(int from, int to) const
    {
        juce::AudioBuffer<float> b(original.getNumChannels(), to - from);
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.copyFrom(c, 0, original, c, from, to - from);
        return b;
    }
    juce::AudioBuffer<float> whole() const { return part(0, takeLength); }
    juce::AudioBuffer<float> gained(int from, int to, float gain) const
    {
        auto b = whole();
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.applyGain(c, from, to - from, gain);
        return b;
    }

    // Sample for sample (within `tolerance`); reports the first difference.
    static ::testing::AssertionResult same(const juce::AudioBuffer<float>& actual,
                                           const juce::AudioBuffer<float>& wanted, float tolerance = 0.0f)
    {
        if (actual.getNumChannels() != wanted.getNumChannels() || actual.getNumSamples() != wanted.getNumSamples())
            return ::testing::AssertionFailure()
                   << actual.getNumChannels() << " x " << actual.getNumSamples() << " samples, wanted "
                   << wanted.getNumChannels() << " x " << wanted.getNumSamples();
        for (int c = 0; c < actual.getNumChannels(); ++c)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                if (std::abs(actual.getSample(c, i) - wanted.getSample(c, i)) > tolerance)
                    return ::testing::AssertionFailure()
                           << "channel " << c << " sample " << i << " is " << actual.getSample(c, i) << ", wanted "
                           << wanted.getSample(c, i);
        return ::testing::AssertionSuccess();
    }

    static const juce::AudioBuffer<float>& takeOf(NVAudioEditor& editor) { return editor.getBuffer().getSamples(); }

    // The file the take's loop plays.
    juce::File loopFile() const { return juce::File(engine->getLoopFilePath(1, 0)); }

    NVManager* engine = nullptr;
    NVScriptedDialogs dialogs;
    NVEditorHost host;
    juce::AudioBuffer<float> original;
};
