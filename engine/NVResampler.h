#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

struct soxr;

// Sample-rate conversion with libsoxr, streamed into an audio writer: audio
// given at one rate is written at the writer's rate, never relabelled. The
// output starts with the input's first sample (no filter delay) and holds
// exactly round(input length × output rate / input rate) frames. At equal
// rates the samples pass through unchanged.
//
// Files written here are 24-bit integer WAV or AIFF: both writers take that
// depth, and it keeps the converted samples far below the 16-bit noise floor
// of the files they come from.
class NVResampler
{
public:
    static constexpr int fileBitDepth = 24;

    // `target` must outlive the resampler and have `channels` channels.
    NVResampler(juce::AudioFormatWriter& target, int channels, double inputRate);
    ~NVResampler();
    NVResampler(const NVResampler&) = delete;
    NVResampler& operator=(const NVResampler&) = delete;

    // False when the converter could not be made (a rate of 0, no channels).
    bool isValid() const { return valid; }
    // Converts `frames` frames of planar input and writes what comes out.
    bool write(const float* const* input, int frames);
    // Writes the last frames; the output then has its exact length. Call once.
    bool finish();

    // The converted length of `frames` input frames.
    static juce::int64 convertedLength(juce::int64 frames, double inputRate, double outputRate);

    // A writer for a loop file: WAV when the name ends in ".wav" (any case),
    // AIFF otherwise, at `rate`, 24 bits; the file is replaced. Null on failure.
    static std::unique_ptr<juce::AudioFormatWriter> createLoopFileWriter(const juce::File& file, double rate,
                                                                         int channels);

    // Writes the WAV or AIFF file `source` (by its name) into `target` (WAV or
    // AIFF by its name) at `rate`, 24 bits, read and written in blocks. On
    // failure no `target` is left. `source` and `target` must differ.
    static bool convertFile(const juce::File& source, const juce::File& target, double rate);

private:
    bool emit(int frames);
    // Runs the converter once (null input: flushing) and writes what it gives.
    bool convert(const float* const* input, int frames, size_t& used);

    juce::AudioFormatWriter& writer;
    const int numChannels;
    const double ratio;
    soxr* converter = nullptr; // null at equal rates
    bool valid = false, finished = false;
    juce::int64 framesIn = 0, framesOut = 0;
    juce::AudioBuffer<float> output;
    juce::HeapBlock<const float*> inputPointers;
    juce::HeapBlock<float*> outputPointers;
};
