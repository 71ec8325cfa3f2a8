/*
 * Tests the two window helpers. NVModalWindow shows content it does not own and runs a modal loop;
 * NVModelessWindow owns its content and only hides when closed. Probe content reports its own
 * deletion through a flag. SafetyNet ends any modal loop still running after ten seconds with -99,
 * so a failing case cannot hang the run. The modal cases check placement around a given component
 * or on the screen, the look-and-feel, the title-bar buttons, the corner resizer, and how each way
 * of closing ends the loop and with which result.
 */
#include "tests/ui/dialogs/NVDialogFixture.h"
#include "ui/NVSubLookAndFeel.h"
#include "ui/dialogs/NVModelessWindow.h"

namespace
{
    // Content that tells when it is deleted.
    struct Probe : juce::Component
    {
        // The size 300 by 200 is what the window tests expect the content area to keep.
        explicit Probe(bool* deletedFlag = nullptr)
            : deleted(deletedFlag)
        {
            setSize(300, 200);
        }
        ~Probe() override
        {
            // Null when a test does not care; otherwise the flag is set as the content is
            // destroyed, which is how a test sees who owns it.
            if (deleted != nullptr)
                *deleted = true;
        }
        bool* deleted;
    };

    // Ends a modal loop that nothing else ends, for as long as it lives.
    struct SafetyNet : juce::Timer
    {
        explicit SafetyNet(juce::Component& c)
            : modal(c)
        {
            // Ten seconds, far longer than any case's own timing. Ending the modal state with -99
            // turns a stuck loop into a wrong result rather than a hang.
            startTimer(10000);
        }
        ~SafetyNet() override { stopTimer(); }
        void timerCallback() override
        {
            // Stopped first so the loop is ended only once.
            stopTimer();
            modal.exitModalState(-99);
        }
        juce::Component& modal;
    };

    using WindowHelpers = NVDialogFixture;
}

TEST_F(WindowHelpers, AModalWindowShowsItsContentWithoutOwningIt)
{
    const struct
    {
        bool resizable, cornerResizer;
    } cases[] = { { false, false }, { true, false }, { true, true } };
    for (const auto& c : cases)
    {
        // Declared before the window so it outlives it; the check after the inner block relies on
        // that.
        Probe content;
        juce::Component around;
        around.setBounds(500, 300, 200, 100);
        // Put on the desktop so its bounds are real screen bounds to centre around.
        around.addToDesktop(0);
        {
            NVModalWindow window("Dialog", &content, &around, juce::Colour(0xffb0b0b0), true, c.resizable,
                                 c.cornerResizer);
            EXPECT_TRUE(window.isOnDesktop());
            EXPECT_EQ(window.getName(), "Dialog");
            EXPECT_EQ(window.getBackgroundColour(), juce::Colour(0xffb0b0b0));
            EXPECT_EQ(window.getContentComponent(), &content);
            EXPECT_EQ(content.getParentComponent() != nullptr, true);
            EXPECT_EQ(window.getContentComponent()->getBounds().getWidth(), 300);
            EXPECT_EQ(window.getContentComponent()->getBounds().getHeight(), 200);
            // The window is centred on around, whatever its resizing options.
            EXPECT_EQ(window.getBounds().getCentre(), around.getBounds().getCentre()) << c.resizable;
            EXPECT_NE(dynamic_cast<NVSubLookAndFeel*>(&window.getLookAndFeel()), nullptr);
            EXPECT_NE(dynamic_cast<NVSubLookAndFeel*>(&content.getLookAndFeel()), nullptr); // inherited
            EXPECT_EQ(window.isResizable(), c.resizable);
            // All three title-bar buttons on the left when resizable, else only the close button.
            ASSERT_NE(window.getCloseButton(), nullptr);
            EXPECT_EQ(window.getMinimiseButton() != nullptr, c.resizable);
            EXPECT_EQ(window.getMaximiseButton() != nullptr, c.resizable);
            // The close button sits in the left half of the title bar exactly when the window is
            // resizable.
            EXPECT_EQ(window.getCloseButton()->getX() < window.getWidth() / 2, c.resizable);
            bool hasCorner = false;
            for (auto* child : window.getChildren())
                hasCorner = hasCorner || dynamic_cast<juce::ResizableCornerComponent*>(child) != nullptr;
            EXPECT_EQ(hasCorner, c.cornerResizer);
        }
        // Destroying the modal window detached the content but did not delete it.
        EXPECT_EQ(content.getParentComponent(), nullptr); // the window let go of it, intact
    }

    // Without a component to centre around, the window is centred on the screen.
    Probe content;
    NVModalWindow window("Screen", &content, nullptr, juce::Colours::grey, true, false, false);
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // Only the horizontal centre is checked, and it may be off by one pixel.
    EXPECT_LE(std::abs(window.getBounds().getCentreX() - screen.getCentreX()), 1);
}

TEST_F(WindowHelpers, TheModalLoopEndsWhenTheWindowHidesOrTheContentEndsIt)
{
    // Each case acts once the loop is running and gives the loop's expected result and whether the
    // window is still shown. Ending from the content returns its code (7) and leaves the window
    // visible; the close button and Escape return 0 and hide it.
    const struct
    {
        const char* what;
        bool escapeCloses;
        std::function<void(NVModalWindow&, Probe&)> act;
        int result;
        bool visibleAfter;
    } cases[] = {
        { "the content ends it", true, [](NVModalWindow&, Probe& p) { NVModalWindow::endModalStateOf(p, 7); }, 7,
          true },
        { "the close button", true, [](NVModalWindow& w, Probe&) { clickCloseButton(w); }, 0, false },
        { "Escape", true,
          [](NVModalWindow& w, Probe&)
          { static_cast<juce::Component&>(w).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); },
          0, false },
        { "Escape when it does not close", false,
          [](NVModalWindow& w, Probe& p)
          {
              // With escapeCloses false this key press does nothing, so the loop is ended from the
              // content 200 ms later with the result 3.
              static_cast<juce::Component&>(w).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
              // Still open a moment later: end it from the content.
              juce::Component::SafePointer<Probe> probe(&p);
              juce::Timer::callAfterDelay(200,
                                          [probe]
                                          {
                                              // The SafePointer goes null if the probe was
                                              // destroyed before the delay ran out, and then
                                              // nothing is called.
                                              if (probe != nullptr)
                                                  NVModalWindow::endModalStateOf(*probe, 3);
                                          });
          },
          3, true },
    };
    for (const auto& c : cases)
    {
        Probe content;
        NVModalWindow window("Loop", &content, nullptr, juce::Colours::grey, c.escapeCloses, false, false);
        window.setVisible(true);
        // Posted to run later, so the action happens inside the modal loop started below, not
        // before it starts.
        juce::MessageManager::callAsync([&] { c.act(window, content); });
        // Created after the post and destroyed at the end of each pass, so its timer only covers
        // this case's loop.
        SafetyNet net(window);
        EXPECT_EQ(window.runModalLoop(), c.result) << c.what;
        EXPECT_EQ(window.isVisible(), c.visibleAfter) << c.what;
    }
}

TEST_F(WindowHelpers, AModelessWindowOwnsItsContentAndOnlyHidesWhenClosed)
{
    bool deleted = false;
    // The content is handed over as a raw new; the window takes ownership, which the deleted flag
    // checks at the end.
    auto window = std::make_unique<NVModelessWindow>("Track", new Probe(&deleted), nullptr, juce::Colours::grey, true,
                                                     false, false);
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_NE(dynamic_cast<NVSubLookAndFeel*>(&window->getLookAndFeel()), nullptr);
    // The framework's own buttons: minimise and close of a dialog window.
    EXPECT_NE(window->getCloseButton(), nullptr);
    window->setVisible(true);
    clickCloseButton(*window);
    // Messages are processed for a while before the window's hidden state is checked.
    pump(100);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(deleted);
    window->setVisible(true); // its owner shows it again
    EXPECT_TRUE(window->isVisible());
    // Only destroying the window deletes the content.
    window.reset();
    EXPECT_TRUE(deleted);
}
