// Pictures of the loop editor in its window, with each lane shown: a tabla
// loop with notes selected, a bayan's pitch bends and volume swells. They go
// to the folder named by NADAVO_SCREENSHOT_DIR (scripts/screenshots.sh sets it
// to docs/screenshots), else into the test's scratch folder.
#include "tests/ui/loopeditor/NVLoopEditorFixture.h"
#include "ui/NVEditorHost.h"
#include "ui/NVLookAndFeel.h"
#include "ui/dialogs/NVModalWindow.h"

#include <cmath>

namespace
{
    juce::File writeTablaLoop(const juce::File& file)
    {
        // Two beats of a teental theka at 480 ticks a beat, twice: DHA DHIN DHIN DHA, DHA DHIN DHIN DHA.
        juce::MidiMessageSequence track;
        const int strokes[] = { 36, 37, 37, 36, 36, 37, 37, 36, 36, 39, 39, 38, 38, 37, 37, 36 };
        for (int i = 0; i < 16; ++i)
        {
            const int tick = i * 240;
            const auto velocity = (juce::uint8)(i % 4 == 0 ? 120 : 70 + 7 * (i % 4));
            track.addEvent(juce::MidiMessage::noteOn(1, strokes[i], velocity), tick);
            track.addEvent(juce::MidiMessage::noteOff(1, strokes[i]), tick + 200);
            if (i % 4 == 1)
                track.addEvent(juce::MidiMessage::noteOn(1, 42, (juce::uint8) 60), tick + 120),
                    track.addEvent(juce::MidiMessage::noteOff(1, 42), tick + 220);
        }
        // The bayan's glide: a bend up and back every beat; a swell over the loop.
        for (int t = 0; t < 3840; t += 60)
        {
            const double phase = (t % 960) / 960.0;
            const int bend = 8192 + (int) (5000.0 * std::sin(phase * juce::MathConstants<double>::pi));
            track.addEvent(juce::MidiMessage::pitchWheel(1, bend), t);
        }
        for (int t = 0; t < 3840; t += 240)
            track.addEvent(juce::MidiMessage::controllerEvent(1, 11, 60 + (t / 240) * 4), t);
        track.addEvent(juce::MidiMessage::endOfTrack(), 3840);
        track.updateMatchedPairs();
        EXPECT_TRUE(NVTest::writeMidiFile(file, track));
        return file;
    }

    bool writePng(const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out(file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
    }
}

TEST_F(LoopEditorFixture, ScreenshotsOfTheLoopEditorWithBothLanes)
{
    const auto loop = writeTablaLoop(home.getChildFile("Teental.mid"));
    ASSERT_TRUE(engine->dragFileToTrackAt(0, 0, loop.getFullPathName(), "Teental", 0, true, true));
    auto folder = juce::File(juce::SystemStats::getEnvironmentVariable("NADAVO_SCREENSHOT_DIR",
                                                                       home.getChildFile("shots").getFullPathName()));
    ASSERT_TRUE(folder.createDirectory());

    // The program's look, whose fonts are the embedded typefaces.
    NVLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel(&look);
    NVEditorHost host;
    engine->setLoopEditorHost(&host);
    std::vector<juce::File> written;
    juce::MessageManager::callAsync(
        [&]
        {
            NVModalWindow* window = nullptr;
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<NVModalWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                    window = w;
            auto* e = window != nullptr ? dynamic_cast<NVLoopEditor*>(window->getContentComponent()) : nullptr;
            if (e == nullptr)
                return;
            window->setBounds(60, 40, 980, 700);
            // A few notes selected, a range marked, the cursor a little way in.
            for (auto* n : e->getArea().getLiveNotes())
                if (n->tick >= 960 && n->tick < 1440)
                    e->addCurrentNote(n);
            e->setSelectionStart(960 / e->getTicksPerPixel());
            e->setSelectionEnd(2880 / e->getTicksPerPixel());
            e->setCursor(480 / e->getTicksPerPixel());
            for (auto [lane, name] : { std::pair { (int) NVLoopEditor::pitchBendLane, "loop-editor-pitch-bend.png" },
                                       std::pair { (int) NVLoopEditor::volumeLane, "loop-editor-volume.png" } })
            {
                e->setLane(lane);
                juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
                const auto file = folder.getChildFile(name);
                if (writePng(window->createComponentSnapshot(window->getLocalBounds()), file))
                    written.push_back(file);
            }
            e->cancel();
        });
    engine->editLoop(0, 0);
    engine->setLoopEditorHost(nullptr);
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    ASSERT_EQ(written.size(), 2u);
    for (const auto& file : written)
    {
        const auto image = juce::ImageFileFormat::loadFrom(file);
        EXPECT_EQ(image.getWidth(), 980) << file.getFullPathName();
        EXPECT_EQ(image.getHeight(), 700);
    }
}
