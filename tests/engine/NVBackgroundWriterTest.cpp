#include "engine/NVBackgroundWriter.h"
#include "engine/NVAudioFileIO.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    std::shared_ptr<const juce::MemoryBlock> bytes(size_t size, int seed)
    {
        auto block = std::make_shared<juce::MemoryBlock>(size);
        juce::Random random(seed);
        for (size_t i = 0; i < size; ++i)
            static_cast<char*>(block->getData())[i] = (char) random.nextInt(256);
        return block;
    }

    juce::MemoryBlock contentOf(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    }

    float tone(int, int i)
    {
        return 0.25f * std::sin(0.05f * (float) i);
    }

    struct Writer : ::testing::Test
    {
        void SetUp() override
        {
            folder = NVTest::freshHome().getChildFile("temp");
            folder.createDirectory();
        }
        juce::File folder;
        NVBackgroundWriter writer;
    };
}

TEST_F(Writer, QueuedFilesTakeTheirNamesAtOnceAndArriveWhole)
{
    std::vector<std::shared_ptr<const juce::MemoryBlock>> contents;
    for (int i = 0; i < 6; ++i)
    {
        contents.push_back(bytes(3 << 20, i));
        writer.write(folder.getChildFile("RZ10000" + juce::String(i) + ".wav"), contents.back());
        // The name is taken before write returns, so no new loop file is given it.
        EXPECT_TRUE(folder.getChildFile("RZ10000" + juce::String(i) + ".wav").existsAsFile()) << i;
    }
    juce::String error;
    EXPECT_TRUE(writer.waitForAll(&error)) << error;
    EXPECT_TRUE(writer.isIdle());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(contentOf(folder.getChildFile("RZ10000" + juce::String(i) + ".wav")), *contents[(size_t) i]) << i;
}

TEST_F(Writer, ALaterContentReplacesTheOneStillQueued)
{
    const auto file = folder.getChildFile("same.wav");
    for (int i = 0; i < 4; ++i)
        writer.write(file, bytes(1 << 20, i));
    auto last = bytes(1000, 99);
    writer.write(file, last);
    writer.waitFor(file);
    EXPECT_FALSE(writer.isPending(file));
    EXPECT_EQ(contentOf(file), *last);
}

TEST_F(Writer, ReadersWaitForAFileBeingWritten)
{
    // A WAV file's bytes, queued behind a large file.
    const auto source = NVTest::currentHome().getChildFile("source.wav");
    ASSERT_TRUE(NVTest::writeAudioFile(source, 1, 44100, 44100.0, tone));
    auto wav = std::make_shared<juce::MemoryBlock>(contentOf(source));
    // The song temp folder's writer, which the readers know.
    auto& global = NVBackgroundWriter::global();
    global.write(folder.getChildFile("big.bin"), bytes(16 << 20, 1));
    const auto target = folder.getChildFile("RZ100000.wav");
    global.write(target, wav);
    juce::AudioBuffer<float> read;
    ASSERT_TRUE(NVAudioFileIO::readLoopFile(target, read));
    EXPECT_EQ(read.getNumSamples(), 44100);
    EXPECT_NEAR(read.getSample(0, 100), tone(0, 100), 1.0e-5);
}

TEST_F(Writer, ARangeOfAFileIsCopiedAsItWasWhenQueued)
{
    const auto source = NVTest::currentHome().getChildFile("archive.bin");
    const auto original = bytes(4 << 20, 7);
    ASSERT_TRUE(source.replaceWithData(original->getData(), original->getSize()));
    const auto target = folder.getChildFile("part.wav");
    writer.write(folder.getChildFile("first.bin"), bytes(16 << 20, 2)); // keeps the writer busy
    writer.copy(target, source, 1000, 2 << 20);
    // The archive is replaced meanwhile (a save over it): the copy still comes from the old one.
    const auto replacement = bytes(4 << 20, 8);
    const auto sibling = source.getSiblingFile("new.bin");
    ASSERT_TRUE(sibling.replaceWithData(replacement->getData(), replacement->getSize()));
    ASSERT_TRUE(sibling.moveFileTo(source));
    ASSERT_TRUE(writer.waitForAll());
    EXPECT_EQ(contentOf(target), juce::MemoryBlock(static_cast<const char*>(original->getData()) + 1000, 2 << 20));
}

TEST_F(Writer, CancellingLeavesNoFileHalfWritten)
{
    // The contents are made first, so that the queue fills faster than the
    // writer can empty it.
    std::vector<juce::File> files;
    std::vector<decltype(bytes(0, 0))> contents;
    for (int i = 0; i < 20; ++i)
    {
        files.push_back(folder.getChildFile("f" + juce::String(i)));
        contents.push_back(bytes(2 << 20, i));
    }
    for (int i = 0; i < 20; ++i)
        writer.write(files[(size_t) i], contents[(size_t) i]);
    writer.cancelAll();
    EXPECT_TRUE(writer.isIdle());
    // Each file is either whole or gone; at least the last ones were dropped.
    int whole = 0;
    for (const auto& f : files)
    {
        if (f.existsAsFile())
        {
            EXPECT_EQ(f.getSize(), 2 << 20) << f.getFileName();
            ++whole;
        }
    }
    EXPECT_LT(whole, 20);
}

TEST_F(Writer, AFailedWriteIsTriedAgainBeforeASaveAndReported)
{
    // Where the file should go, a file stands in for its folder.
    const auto blocker = folder.getChildFile("blocked");
    ASSERT_TRUE(blocker.replaceWithText("in the way"));
    const auto target = blocker.getChildFile("RZ100000.wav");
    auto content = bytes(1000, 3);
    bool reported = true;
    writer.write(target, content, [&reported](const juce::File&, bool written) { reported = written; });
    juce::String error;
    EXPECT_FALSE(writer.waitForAll(&error));
    EXPECT_FALSE(reported);
    EXPECT_TRUE(error.contains("RZ100000.wav")) << error;

    // Once the way is clear, the next wait writes it.
    ASSERT_TRUE(blocker.deleteFile());
    ASSERT_TRUE(blocker.createDirectory());
    EXPECT_TRUE(writer.waitForAll(&error)) << error;
    EXPECT_TRUE(reported);
    EXPECT_EQ(contentOf(target), *content);
}
