// Loops written by another MIDI writer (mido) come back from an open and OK
// without edits in the editor's normal form (see mido_compare.py), and that
// form is stable.
#include "tests/ui/loopeditor/NVLoopEditorFixture.h"

namespace
{
    const juce::String python = "/usr/bin/python3"; // Debian's python3-mido installs for it

    // Runs a command; its exit code, its output in `output`.
    int run(const juce::StringArray& command, juce::String& output)
    {
        juce::ChildProcess process;
        if (!process.start(command))
            return -1;
        output = process.readAllProcessOutput();
        process.waitForProcessToFinish(30000);
        return (int) process.getExitCode();
    }

    juce::String script(const char* name)
    {
        return juce::File(NV_LOOPEDITOR_TEST_DIR).getChildFile(name).getFullPathName();
    }

    struct LoopEditorRoundTrip : LoopEditorFixture
    {
        // Opens `file` as a loop, presses OK, and keeps what the loop then plays as `result`.
        void openAndOk(const juce::File& file, const juce::File& result)
        {
            ASSERT_NO_FATAL_FAILURE(TearDown());
            ASSERT_NO_FATAL_FAILURE(SetUp());
            ASSERT_NO_FATAL_FAILURE(open(file));
            const auto before = engine->getLoopFilePath(0, 0);
            press("okButton");
            ASSERT_NE(engine->getLoopFilePath(0, 0), before) << "OK wrote a new loop file";
            ASSERT_TRUE(juce::File(engine->getLoopFilePath(0, 0)).copyFileTo(result));
        }
    };
}

TEST_F(LoopEditorRoundTrip, MidoFixturesComeBackInTheEditorsNormalForm)
{
    juce::String output;
    if (!juce::File(python).existsAsFile() || run({ python, "-c", "import mido" }, output) != 0)
        GTEST_SKIP() << "no mido for " << python;
    const auto folder = home.getChildFile("fixtures");
    ASSERT_EQ(run({ python, script("mido_fixtures.py"), folder.getFullPathName() }, output), 0) << output;
    const auto names = juce::StringArray::fromLines(output.trim());
    ASSERT_EQ(names.size(), 4) << output;
    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        const auto original = folder.getChildFile(name);
        const auto edited = folder.getChildFile(name + ".edited.mid");
        const auto again = folder.getChildFile(name + ".again.mid");
        ASSERT_NO_FATAL_FAILURE(openAndOk(original, edited));
        ASSERT_NO_FATAL_FAILURE(openAndOk(edited, again));
        EXPECT_EQ(run({ python, script("mido_compare.py"), original.getFullPathName(), edited.getFullPathName(),
                        again.getFullPathName() },
                      output),
                  0)
            << output;
    }
}
