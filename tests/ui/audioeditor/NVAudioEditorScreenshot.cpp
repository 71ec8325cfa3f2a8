// Makes the README's picture of the audio editor: a sung take opened from a
// song through the engine, in the program's window with the program's look,
// with part of it selected and the play position a second in.
// Usage: audioeditor_screenshot OUT.png   (needs a display; see scripts/audioeditor_screenshot.sh)
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"
#include "ui/NVEditorHost.h"
#include "ui/NVLookAndFeel.h"
#include "ui/audioeditor/NVAudioEditor.h"

#include <cmath>
#include <cstdio>

namespace
{
    // The take is written at this rate and the engine is prepared at the same rate.
    constexpr double rate = 44100.0;

    // Three sung phrases with breaths between them: a voice-like tone with
    // vibrato, its harmonics and a soft attack and release, wider on the left.
    float voice(int channel, int i)
    {
        // Time in seconds: sample 88200 is t = 2.0.
        const double t = i / rate;
        const double phrases[][2] = { { 0.3, 2.2 }, { 2.6, 4.6 }, { 5.0, 7.4 } };
        double envelope = 0.0;
        // The phrases do not overlap, so at most one of them sets the envelope, and in the gaps
        // the envelope stays 0. Example: at t = 1.25, (1.25 - 0.3) / 1.9 = 0.5, so the sine term
        // is 1, multiplied by a tremolo between 0.5 and 1.
        for (const auto& p : phrases)
            if (t > p[0] && t < p[1])
                envelope = std::sin(juce::MathConstants<double>::pi * (t - p[0]) / (p[1] - p[0]))
                           * (0.75 + 0.25 * std::sin(11.0 * t));
        // The pitch changes at 2.4 s and 4.8 s, which fall in the silent breaths (2.2–2.6 and
        // 4.6–5.0). So each phrase keeps one pitch, about 220, 261.6 and 293.7 Hz, and the phase
        // jump caused by pitch * t never reaches the output.
        const double pitch = 220.0 * (t < 2.4 ? 1.0 : t < 4.8 ? 1.189 : 1.335);
        const double phase = juce::MathConstants<double>::twoPi * (pitch * t) + 0.4 * std::sin(34.0 * t);
        // The harmonic amplitudes add up to 0.95 and the envelope is at most 1, so a left sample
        // stays within 0.76 and a right sample within 0.57.
        const double tone = 0.6 * std::sin(phase) + 0.25 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
        return (float) ((channel == 0 ? 0.8 : 0.6) * envelope * tone);
    }
}

int main(int argc, char** argv)
{
    // With no output path given, the program prints usage and exits with 2, keeping 1 for a failed
    // capture.
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    // The path is resolved against the working directory, so a relative OUT.png lands where the
    // command was run.
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    juce::ScopedJuceInitialiser_GUI gui;
    const auto home = NVTest::freshHome();
    // The result stays 1 unless the PNG is written.
    int result = 1;
    {
        // These objects live in an inner scope so that the engine is killed and the default look
        // is reset before they are destroyed, and before the home directory is removed.
        NVLookAndFeel look;
        NVScriptedDialogs dialogs;
        NVEditorHost host;
        // NVManager is used as a process-wide instance here: it is fetched with getInstance and
        // destroyed with NVManager::kill before the scope ends.
        auto* engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        engine->setLoopEditorHost(&host);
        // The default look is set before the editor window exists, so the window picks it up. It
        // is reset to null before `look` goes out of scope.
        juce::LookAndFeel::setDefaultLookAndFeel(&look);
        engine->prepareToPlay(512, rate);
        engine->newSong();
        engine->appendTrack("Audio");
        engine->appendTrack("Audio");
        // At 7.6 s the take is longer than the last phrase, which ends at 7.4 s. That is 335160
        // samples per channel.
        const auto take = home.getChildFile("Take 1.wav");
        if (NVTest::writeAudioFile(take, 2, (int) (7.6 * rate), rate, voice)
            && engine->dragFileToTrack(1, 0, take.getFullPathName(), "Take 1", 0, true, false))
        {
            // The lambda is queued before editLoop opens the editor. When it is dispatched, it
            // searches the desktop's top-level windows for the one whose content is the audio
            // editor.
            juce::MessageManager::callAsync(
                [&]
                {
                    auto& desktop = juce::Desktop::getInstance();
                    for (int i = 0; i < desktop.getNumComponents(); ++i)
                        if (auto* window = dynamic_cast<juce::ResizableWindow*>(desktop.getComponent(i)))
                            if (auto* editor = dynamic_cast<NVAudioEditor*>(window->getContentComponent()))
                            {
                                editor->seekToPixel(100);
                                editor->setSelectionStart(185);
                                editor->setSelectionEnd(440);
                                // Running the message loop for 300 ms lets the new cursor and
                                // selection repaint before the snapshot is taken.
                                juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
                                const auto image = window->createComponentSnapshot(window->getLocalBounds());
                                // A juce::FileOutputStream on an existing file writes at its end,
                                // so the old file is deleted first.
                                out.deleteFile();
                                juce::FileOutputStream stream(out);
                                juce::PNGImageFormat png;
                                if (stream.openedOk() && png.writeImageToStream(image, stream))
                                    result = 0;
                                // This ends the editor window's modal state once the capture has
                                // been tried, whether or not it succeeded.
                                window->exitModalState(0);
                            }
                });
            engine->editLoop(1, 0);
        }
        // Both hosts are detached before the engine is killed, because the objects they point to
        // are destroyed at the end of this scope.
        engine->setLoopEditorHost(nullptr);
        engine->setDialogHost(nullptr);
        NVManager::kill();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    // The fresh home's parent directory is removed, and the take with it.
    home.getParentDirectory().deleteRecursively();
    if (result == 0)
        std::printf("wrote %s\n", out.getFullPathName().toRawUTF8());
    return result;
}
