// What the end-to-end tests need besides the program itself:
//
//   nadavo_test_helper song OUT.nvz SOUNDTRACK [TAKE@QUARTERBEAT ...]
//       a song as New makes it, with takes placed on "YOUR VOICE"
//   nadavo_test_helper drag FILE X Y
//       a small window at screen position X, Y that drags FILE to wherever the
//       mouse goes once its button is pressed in the window (an XDND source,
//       as a file manager is), then quits
//   nadavo_test_helper autosave-loop SOUNDTRACK TAKE
//       a song with many takes whose first take is renamed "state N" and
//       autosaved, for N = 0, 1, 2, ... until the process is killed; prints N
//       once state N is on disk
//   nadavo_test_helper autosave-check
//       starts as the program does, answers Yes to the recovery question,
//       prints the name of the recovered song's first take and ends cleanly
#include "engine/NVManager.h"
#include "tests/support/NVSaveAnswers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <unistd.h>

namespace
{
    int makeSong(const juce::StringArray& args)
    {
        if (args.size() < 3)
            return 2;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        NVSaveAnswers answers;
        answers.target = cwd.getChildFile(args[1]);
        auto& engine = *NVManager::getInstance();
        engine.setDialogHost(&answers);
        engine.prepareToPlay(512, 44100.0);
        bool done = engine.newSoundtrackSong(cwd.getChildFile(args[2]).getFullPathName());
        for (int i = 3; done && i < args.size(); ++i)
        {
            const auto take = cwd.getChildFile(args[i].upToLastOccurrenceOf("@", false, false));
            const int start = args[i].fromLastOccurrenceOf("@", false, false).getIntValue();
            done = engine.dragFileToTrackAt(1, start, take.getFullPathName(), take.getFileNameWithoutExtension(), 0,
                                            true, false);
        }
        done = done && engine.saveCurrentSong(true, false);
        engine.setDialogHost(nullptr);
        NVManager::kill();
        if (!done)
            std::cerr << "nadavo_test_helper: the song could not be made\n";
        return done ? 0 : 1;
    }

    // Answers one question with a fixed button and declines the others.
    struct Recovery : NVSaveAnswers
    {
        int showMessageBox(Icon, const juce::String& title, const juce::String& text, const juce::StringArray&) override
        {
            std::cerr << "asked: " << title << ": " << text << "\n";
            return text == "Recover the unsaved song?" ? 0 : -1;
        }
    };

    int autosaveLoop(const juce::StringArray& args)
    {
        if (args.size() < 3)
            return 2;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        Recovery answers;
        auto& engine = *NVManager::getInstance();
        engine.setDialogHost(&answers);
        engine.prepareToPlay(512, 44100.0);
        if (engine.startSession() != NVAutosave::Start::newSong
            || !engine.newSoundtrackSong(cwd.getChildFile(args[1]).getFullPathName()))
            return 1;
        const auto take = cwd.getChildFile(args[2]).getFullPathName();
        for (int q = 0; q < 800; q += 4)
            if (!engine.dragFileToTrackAt(1, q, take, "take", 0, true, false))
                return 1;
        auto* autosave = engine.getAutosave();
        autosave->setDelay(1000000); // written by flush() only
        for (int n = 0;; ++n)
        {
            engine.renameLoop(1, 0, "state " + juce::String(n));
            autosave->flush();
            const auto line = juce::String(n) + "\n";
            if (::write(1, line.toRawUTF8(), line.getNumBytesAsUTF8()) < 0)
                return 1;
        }
    }

    int autosaveCheck()
    {
        Recovery answers;
        auto& engine = *NVManager::getInstance();
        engine.setDialogHost(&answers);
        const auto start = engine.startSession();
        auto* track = engine.getTrack(1);
        const bool recovered = start == NVAutosave::Start::recovered && track != nullptr && track->getNumLoops() > 0;

        if (recovered)
            std::cout << track->getLoop(0)->name << "\n" << track->getNumLoops() << "\n";
        // A clean end: the next run starts afresh.
        engine.setSongModified(false);
        engine.setDialogHost(nullptr);
        NVManager::kill();
        return recovered ? 0 : 1;
    }

    class DragSource : public juce::DocumentWindow
    {
    public:
        DragSource(const juce::String& path, int x, int y)
            : juce::DocumentWindow("Drag source", juce::Colours::darkgrey, 0)
            , file(path)
        {
            setUsingNativeTitleBar(true);
            auto* area = new Area(*this);
            setContentOwned(area, false);
            setBounds(x, y, 120, 80);
            setVisible(true);
        }

        void start()
        {
            if (started)
                return;
            started = true;
            std::cerr << "dragging " << file << "\n";
            const bool ok = juce::DragAndDropContainer::performExternalDragDropOfFiles(
                { file }, false, this,
                []
                {
                    std::cerr << "the drag ended\n";
                    juce::MessageManager::getInstance()->stopDispatchLoop();
                });
            if (!ok)
            {
                std::cerr << "nadavo_test_helper: the drag did not start\n";
                juce::MessageManager::getInstance()->stopDispatchLoop();
            }
        }

    private:
        struct Area : juce::Component
        {
            explicit Area(DragSource& s)
                : source(s)
            {
            }
            void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::steelblue); }
            void mouseDown(const juce::MouseEvent&) override { source.start(); }
            void mouseDrag(const juce::MouseEvent&) override { source.start(); }
            DragSource& source;
        };

        juce::String file;
        bool started = false;
    };

    int drag(const juce::StringArray& args)
    {
        if (args.size() < 4)
            return 2;
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
        DragSource source(file.getFullPathName(), args[2].getIntValue(), args[3].getIntValue());
        // Nobody pressing the button for a minute ends the helper too.
        juce::Timer::callAfterDelay(60000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        return 0;
    }
}

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);
    juce::ScopedJuceInitialiser_GUI gui;
    if (args[0] == "song")
        return makeSong(args);
    if (args[0] == "drag")
        return drag(args);
    if (args[0] == "autosave-loop")
        return autosaveLoop(args);
    if (args[0] == "autosave-check")
        return autosaveCheck();
    std::cerr << "usage: nadavo_test_helper song OUT.nvz SOUNDTRACK [TAKE@QUARTERBEAT ...] | drag FILE X Y\n";
    return 2;
}
