// Audio at another rate than the device's is resampled, never relabelled:
// soundtracks (WAV, AIFF, MP3), dropped loops and the loops of an opened song
// keep their pitch and duration. MP3 soundtracks line up with the WAV they
// were made from. Test files are made by sox and lame, as a user's would be.
#include "engine/NVAudioFiles.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "engine/NVResampler.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
    bool run(const juce::StringArray& command)
    {
        // The output streams are not requested, so nothing is read from the child. A run counts as
        // good only if it starts, ends within 60 seconds and exits with code zero.
        juce::ChildProcess process;
        return process.start(command, 0) && process.waitForProcessToFinish(60000) && process.getExitCode() == 0;
    }

    bool haveTools()
    {
        // The static result is worked out once per test process, so SetUp in each test reuses it
        // instead of starting both tools again. Both tools must answer for it to be true.
        static const bool found = run({ "sox", "--version" }) && run({ "lame", "--version" });
        return found;
    }

    // Two seconds of a 440 Hz tone, mono, 16 bits, made by sox.
    juce::File tone(const juce::File& folder, const juce::String& name, int rate)
    {
        const auto file = folder.getChildFile(name);
        // Reading from sox's null input with synth writes a 2 second, 440 Hz sine at half scale.
        // EXPECT rather than ASSERT records a failure but still returns the path.
        EXPECT_TRUE(run({ "sox", "-n", "-r", juce::String(rate), "-c", "1", "-b", "16", file.getFullPathName(), "synth",
                          "2", "sine", "440", "vol", "0.5" }));
        return file;
    }

    // An MP3 of `wav` made by lame at the WAV's own rate.
    juce::File encode(const juce::File& wav, int rate)
    {
        const auto mp3 = wav.withFileExtension(".mp3");
        // lame's --resample takes kHz, hence rate / 1000.0 (22050 gives 22.05). This pins the MP3
        // to the WAV's rate rather than leaving the output rate to lame.
        EXPECT_TRUE(run({ "lame", "--quiet", "-b", "128", "--resample", juce::String(rate / 1000.0),
                          wav.getFullPathName(), mp3.getFullPathName() }));
        return mp3;
    }

    // The frequency of a tone from its rising zero crossings over the middle half of the file.
    double frequency(const NVTest::Sound& sound)
    {
        // Only channel 0 is measured; the test tones are mono.
        const auto* x = sound.samples.getReadPointer(0);
        const int n = sound.samples.getNumSamples();
        double first = -1.0, last = -1.0;
        int crossings = 0;
        // Only the middle half of the samples is scanned, so the start and end of the file do not
        // affect the count.
        for (int i = n / 4; i < 3 * n / 4; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Linear interpolation finds where the line from x[i-1] to x[i] meets zero. For
                // x[i-1] = -0.1 and x[i] = 0.3 the fraction is 0.1 / 0.4 = 0.25, so at = i - 0.75.
                const double at = i - 1 + x[i - 1] / (double) (x[i - 1] - x[i]);
                if (first < 0.0)
                    first = at;
                last = at;
                ++crossings;
            }
        // From first to last there are crossings - 1 whole cycles over last - first samples. For
        // example, 441 crossings spanning 44100 samples at 44100 Hz give 440 Hz. With fewer than
        // two crossings it returns 0, which fails any 440 Hz check.
        return crossings > 1 ? (crossings - 1) * sound.rate / (last - first) : 0.0;
    }

    // The times in seconds of the loudest sample in each window around `at`.
    std::vector<double> peaks(const NVTest::Sound& sound, const std::vector<double>& at)
    {
        std::vector<double> times;
        for (const double t : at)
        {
            // The window runs from 20 ms before to 20 ms after t, clamped to the file's ends.
            const int from = juce::jmax(0, (int) ((t - 0.02) * sound.rate));
            const int to = juce::jmin(sound.samples.getNumSamples(), (int) ((t + 0.02) * sound.rate));
            int best = from;
            for (int i = from; i < to; ++i)
                if (std::abs(sound.samples.getSample(0, i)) > std::abs(sound.samples.getSample(0, best)))
                    best = i;
            // Dividing by the file's own rate gives seconds, so peaks from files at different
            // rates can be compared.
            times.push_back(best / sound.rate);
        }
        return times;
    }

    struct Resampling : ::testing::Test
    {
        void SetUp() override
        {
            // Skipping in SetUp skips the whole test body, and the engine is never created.
            if (!haveTools())
                GTEST_SKIP() << "needs sox and lame";
            // Every file the tests make goes in an inbox folder under a fresh home.
            inbox = NVTest::freshHome().getChildFile("inbox");
            inbox.createDirectory();
            engine = NVManager::getInstance();
            // Save prompts go to the scripted dialogs, so a test chooses the file by calling
            // chooseNext before a save.
            engine->setDialogHost(&dialogs);
        }
        // Destroying the singleton means the next test, or the next case, gets a new engine.
        void TearDown() override { NVManager::kill(); }

        // A song with a soundtrack track and a voice track, nothing on them.
        void emptySong()
        {
            ASSERT_NE(engine->newSong(), nullptr);
            ASSERT_EQ(engine->appendTrack("Audio"), 0);
            // The returned indexes fix the layout the tests rely on: track 0 for the soundtrack
            // and track 1 for the voice.
            ASSERT_EQ(engine->appendTrack("Audio"), 1);
        }

        bool dropOnVoice(const juce::File& file)
        {
            // Drops onto track 1, the voice track made by emptySong.
            return engine->dragFileToTrack(1, 0, file.getFullPathName(), file.getFileNameWithoutExtension(), 0, true,
                                           true);
        }

        // Returns the file behind the loop in slot 0 of the given track.
        juce::File loopFile(int track) { return juce::File(engine->getLoopFilePath(track, 0)); }

        juce::File inbox;
        NVManager* engine = nullptr;
        // Kept in the fixture so the pointer given to each engine instance stays valid for the
        // whole test.
        NVScriptedDialogs dialogs;
    };
}

TEST_F(Resampling, ToneKeepsItsPitchAndDurationWhereverItEntersTheSong)
{
    // The order of the enumerators must match the ways[] labels below, which are indexed by (int)
    // c.way.
    enum class Way
    {
        soundtrack,      // New with this file
        drop,            // dropped on the voice track
        openedSong,      // a loop of a song saved on a device at the file's rate
        openedCompressed // the same, saved with its audio as Ogg Vorbis
    };
    struct Case
    {
        Way way;
        const char* extension;
        int fileRate;
        int deviceRate;
    };
    // Two device rates times three file rates times seven ways (three soundtrack formats, two drop
    // formats and two opened kinds) make 42 cases.
    std::vector<Case> cases;
    for (const int deviceRate : { 44100, 48000 })
        for (const int fileRate : { 22050, 44100, 48000 })
        {
            for (const char* extension : { ".wav", ".aif", ".mp3" })
                cases.push_back({ Way::soundtrack, extension, fileRate, deviceRate });
            for (const char* extension : { ".wav", ".aif" })
                cases.push_back({ Way::drop, extension, fileRate, deviceRate });
            cases.push_back({ Way::openedSong, ".wav", fileRate, deviceRate });
            cases.push_back({ Way::openedCompressed, ".aif", fileRate, deviceRate });
        }

    const char* const ways[] = { "soundtrack", "drop", "opened song", "opened compressed song" };
    double worstFrequency = 0.0, worstDuration = 0.0;
    for (const auto& c : cases)
    {
        const auto what = juce::String(ways[(int) c.way]) + " " + c.extension + " at " + juce::String(c.fileRate)
                          + " Hz, device at " + juce::String(c.deviceRate) + " Hz";
        SCOPED_TRACE(what.toStdString());
        const bool mp3 = juce::String(c.extension) == ".mp3";
        // For MP3 the tone is first made as a WAV with the same base name and then encoded next to
        // it.
        auto source = tone(inbox, "tone" + juce::String(c.fileRate) + (mp3 ? ".wav" : c.extension), c.fileRate);
        if (mp3)
            source = encode(source, c.fileRate);

        int track = 0;
        juce::String savedName;
        switch (c.way)
        {
            case Way::soundtrack:
                // The device rate is set before the song is made, so the import converts to it.
                engine->prepareToPlay(512, c.deviceRate);
                ASSERT_TRUE(engine->newSoundtrackSong(source.getFullPathName()));
                break;
            case Way::drop:
                engine->prepareToPlay(512, c.deviceRate);
                emptySong();
                ASSERT_TRUE(dropOnVoice(source));
                track = 1;
                break;
            case Way::openedSong:
            case Way::openedCompressed:
            {
                // The song is first built with the device at the file's rate, so the dropped loop
                // is stored unconverted. The switch to the device rate happens only before the
                // load, so any conversion happens on open.
                engine->prepareToPlay(512, c.fileRate);
                emptySong();
                ASSERT_TRUE(dropOnVoice(source));
                // Remembered so the check below can confirm that conversion on open kept the
                // loop's file name.
                savedName = loopFile(1).getFileName();
                const auto archive = inbox.getChildFile("song.nvz");
                // Answers the save's file prompt with the archive path.
                dialogs.chooseNext(archive);
                // The second flag is true only for openedCompressed, which saves the audio as Ogg
                // Vorbis.
                ASSERT_TRUE(engine->saveCurrentSong(true, c.way == Way::openedCompressed));
                engine->prepareToPlay(512, c.deviceRate);
                // A new song is made first so the load does not start from the song that was just
                // saved.
                ASSERT_NE(engine->newSong(), nullptr);
                ASSERT_NE(engine->loadSong(archive.getFullPathName()), nullptr);
                // The audio files reach the temp folder behind the open; this test reads them as another program would.
                ASSERT_TRUE(NVBackgroundWriter::global().waitForAll());
                track = 1;
                break;
            }
        }

        const auto kept = loopFile(track);
        // Only the opened ways set savedName.
        if (savedName.isNotEmpty())
        {
            EXPECT_EQ(kept.getFileName(), savedName); // converted under its loop file name
        }
        const auto sound = NVTest::readAudioFile(kept);
        ASSERT_GT(sound.channels, 0) << kept.getFullPathName();
        // Whatever the source, the kept file must be at the device's rate.
        EXPECT_EQ(sound.rate, (double) c.deviceRate);
        const double f = frequency(sound), seconds = sound.samples.getNumSamples() / sound.rate;
        EXPECT_NEAR(f, 440.0, 0.5);
        // The duration may be off by at most 1 ms of the 2 seconds.
        EXPECT_NEAR(seconds, 2.0, 0.001);
        // The worst errors are kept only for the summary printed after the loop.
        worstFrequency = juce::jmax(worstFrequency, std::abs(f - 440.0));
        worstDuration = juce::jmax(worstDuration, std::abs(seconds - 2.0));
        // Converted files carry 24 bits; a file at the device's rate is kept byte for byte.
        if (c.fileRate != c.deviceRate || mp3)
        {
            EXPECT_EQ(sound.bits, NVResampler::fileBitDepth);
        }
        else if (c.way != Way::openedCompressed)
        {
            EXPECT_TRUE(kept.hasIdenticalContentTo(source));
        }
        // Each case gets a new engine and a fresh home so no song or loop carries over. The dialog
        // host must be set again on the new instance.
        NVManager::kill();
        engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
        NVTest::freshHome();
    }
    // Prints the worst errors across every case.
    std::printf("%d cases: largest frequency error %.4f Hz, largest duration error %.4f ms\n", (int) cases.size(),
                worstFrequency, worstDuration * 1000.0);
}

TEST_F(Resampling, ClicksOfAnMP3SoundtrackLieWhereTheyAreInItsWav)
{
    // Short 2 kHz bursts at odd times, as lame would get them from a click track.
    const std::vector<double> clicks { 0.2503, 0.7511, 1.2527, 1.7539, 2.5013, 3.3331 };
    struct Case
    {
        int fileRate;
        int deviceRate;
        bool mp3;
    };
    // Four MP3 cases plus two plain WAV cases, which check the resampling alone without the codec.
    const Case cases[] = { { 44100, 44100, true }, { 44100, 48000, true },  { 48000, 44100, true },
                           { 22050, 48000, true }, { 22050, 48000, false }, { 48000, 44100, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((juce::String(c.mp3 ? "MP3" : "WAV") + " at " + juce::String(c.fileRate) + " Hz, device at "
                      + juce::String(c.deviceRate) + " Hz")
                         .toStdString());
        const auto wav = inbox.getChildFile("clicks" + juce::String(c.fileRate) + ".wav");
        // Four seconds of silence leaves room for the last click at 3.3331 s.
        const int length = 4 * c.fileRate;
        juce::AudioBuffer<float> samples(1, length);
        samples.clear();
        // Integer division: 44100 / 500 gives 88 samples, and 22050 / 500 gives 44.
        const int burst = c.fileRate / 500; // 2 ms
        for (const double t : clicks)
            for (int i = 0; i < burst; ++i)
            {
                // A raised-cosine window that is 0 at the first sample and rises to 1 at the
                // middle of the burst.
                const double window = 0.5 - 0.5 * std::cos(juce::MathConstants<double>::twoPi * i / burst);
                // The burst starts burst / 2 samples before the click. At 44100 Hz the click at
                // 0.2503 s falls on sample 11038, so the burst starts at 10994.
                samples.setSample(
                    0, (int) (t * c.fileRate) - burst / 2 + i,
                    (float) (0.8 * window
                             * std::cos(juce::MathConstants<double>::twoPi * 2000.0 * (i - burst / 2) / c.fileRate)));
            }
        {
            wav.deleteFile(); // an output stream appends to what is there
            // The enclosing block destroys the writer before encoding, so the WAV is complete when
            // lame and the reader open it.
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer(
                format.createWriterFor(wav.createOutputStream().release(), c.fileRate, 1, 16, {}, 0));
            ASSERT_NE(writer, nullptr);
            ASSERT_TRUE(writer->writeFromAudioSampleBuffer(samples, 0, length));
        }
        // In the WAV cases the file itself is the soundtrack.
        const auto soundtrack = c.mp3 ? encode(wav, c.fileRate) : wav;

        engine->prepareToPlay(512, c.deviceRate);
        ASSERT_TRUE(engine->newSoundtrackSong(soundtrack.getFullPathName()));
        const auto sound = NVTest::readAudioFile(loopFile(0));
        ASSERT_GT(sound.channels, 0);
        EXPECT_EQ(sound.rate, (double) c.deviceRate);
        EXPECT_NEAR(sound.samples.getNumSamples() / sound.rate, 4.0, 0.001);
        // The reference peaks come from the WAV at its own rate, and both sides are compared in
        // seconds.
        const auto original = peaks(NVTest::readAudioFile(wav), clicks);
        const auto found = peaks(sound, clicks);
        double worst = 0.0;
        for (size_t i = 0; i < clicks.size(); ++i)
        {
            // Each click must land within 1 ms of where it lies in the WAV.
            EXPECT_NEAR(found[i], original[i], 0.001) << "click " << i;
            worst = juce::jmax(worst, std::abs(found[i] - original[i]));
        }
        std::printf("%s at %d Hz, device at %d Hz: clicks within %.3f ms of the WAV's\n", c.mp3 ? "MP3" : "WAV",
                    c.fileRate, c.deviceRate, worst * 1000.0);
        // A new engine for each case, with the dialog host attached again.
        NVManager::kill();
        engine = NVManager::getInstance();
        engine->setDialogHost(&dialogs);
    }
}

TEST_F(Resampling, ConverterGivesTheExactLengthAndKeepsTheLevel)
{
    struct Case
    {
        double from, to;
        int frames;
    };
    // The cases cover a single frame, a rate drop, a large downsample from 96 kHz and equal rates.
    const Case cases[] = { { 44100, 48000, 1 },     { 44100, 48000, 100 },    { 48000, 44100, 44100 },
                           { 22050, 48000, 12345 }, { 96000, 44100, 200000 }, { 44100, 44100, 777 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " -> " + juce::String(c.to) + ", " + juce::String(c.frames) + " frames");
        juce::MemoryBlock data;
        juce::WavAudioFormat wav;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer(
                wav.createWriterFor(new juce::MemoryOutputStream(data, false), c.to, 2, 24, {}, 0));
            ASSERT_NE(writer, nullptr);
            // The resampler writes into this writer, taking the frames at rate c.from.
            NVResampler resampler(*writer, 2, c.from);
            ASSERT_TRUE(resampler.isValid());
            juce::AudioBuffer<float> input(2, c.frames);
            // A 1 kHz sine at half scale, with channel 1 shifted by one radian.
            for (int i = 0; i < c.frames; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    input.setSample(
                        ch, i,
                        0.5f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * i / c.from + ch));
            // Fed in uneven pieces, as a decoder gives them.
            for (int done = 0, piece = 1; done < c.frames; done += piece, piece = piece * 3 + 1)
            {
                piece = juce::jmin(piece, c.frames - done);
                const float* pointers[] = { input.getReadPointer(0, done), input.getReadPointer(1, done) };
                ASSERT_TRUE(resampler.write(pointers, piece));
            }
            // The first finish must succeed; a second call must return false.
            ASSERT_TRUE(resampler.finish());
            EXPECT_FALSE(resampler.finish()); // only once
        }
        // The writer was destroyed when the block closed, so the WAV in data has its final header.
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(new juce::MemoryInputStream(data, false), true));
        ASSERT_NE(reader, nullptr);
        // The written length must equal what convertedLength predicts for the same input.
        EXPECT_EQ(reader->lengthInSamples, NVResampler::convertedLength(c.frames, c.from, c.to));
        // The level is checked only on long inputs, where the middle half covers many cycles of
        // the sine.
        if (c.frames > 10000)
        {
            juce::Range<float> level;
            // Reads the peak of the first channel over the middle half of the output; it should
            // stay close to the input's 0.5.
            reader->readMaxLevels(reader->lengthInSamples / 4, reader->lengthInSamples / 2, &level, 1);
            EXPECT_NEAR(level.getEnd(), 0.5f, 0.01f);
        }
    }

    // No converter without a rate or channels.
    juce::MemoryBlock data;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::MemoryOutputStream(data, false), 44100.0, 1, 24, {}, 0));
    // A zero source rate or zero channels must give an invalid converter.
    EXPECT_FALSE(NVResampler(*writer, 1, 0.0).isValid());
    EXPECT_FALSE(NVResampler(*writer, 0, 48000.0).isValid());
}
