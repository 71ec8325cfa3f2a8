#pragma once
#include <juce_core/juce_core.h>

class NVLoopContent;
class NVManager;

// Audio file work for recording and new songs: merging a take with the loop
// it was recorded over, turning an MP3 soundtrack into a WAV file, and
// bringing audio files into the song at the rate it plays at.
class NVAudioFiles
{
public:
    NVAudioFiles(NVManager& engine, NVLoopContent& content)
        : owner(engine)
        , content(content)
    {
    }

    // Merges two audio files (WAV when the name ends in ".wav", AIFF otherwise)
    // into a new 16-bit AIFF in the song temp folder, under the next free
    // ".aif" loop file name, and answers its full path ("" when either file
    // can't be read or the result can't be written). The result has as many
    // channels as the wider file; a channel one file lacks is its channel 0.
    // Without appendTail: the base, with the other written over it from sample
    // `offset` on (max(base, offset + other) long). With appendTail: the whole
    // base followed by the other from its sample `offset` to its end.
    // Written at the device rate, or the base file's rate without a device.
    juce::String mergeAudioFile(const juce::String& basePath, const juce::String& otherPath, juce::int64 offset,
                                bool appendTail);

    // Decodes an MP3 file into a new temporary WAV file of the system (24 bits,
    // the MP3's channels, resampled to the device rate, or at the MP3's own
    // rate without a device), showing progress meanwhile; its path, or "" when
    // the file can't be decoded. The encoder's delay and padding are trimmed,
    // so the WAV has the length of the audio the MP3 was made from.
    juce::String uncompressMP3(const juce::String& path);

    // The rate the song's audio plays at: the device's; without a device, the
    // rate of the first audio loop file (track order); 0 when there is none.
    double getSongRate() const;

    // Copies a WAV or AIFF file into the song temp folder under the next free
    // loop file name with its own extension: as it is when it has the device's
    // rate (or there is no device), else resampled to that rate (24 bits).
    // Answers the new file name, or "" when the file can't be read or written.
    juce::String importAudioFile(const juce::String& path);

    // Resamples, in place and under the same names, every WAV and AIFF file in
    // the song temp folder whose rate differs from `rate` (used when a song is
    // opened: the folder then holds the archive's loop files and nothing else).
    // Answers the number of files that could not be converted (they are kept).
    int conformLoopFiles(double rate);
    // Whether conformLoopFiles(rate) has any file to convert (a quick look:
    // rates of files just unpacked are known in memory).
    bool needsConforming(double rate) const;

private:
    // A WAV or AIFF file's rate; 0 when it can't be read.
    static double rateOf(const juce::File& file);
    // The work of uncompressMP3, on any thread: the WAV file's path, or "".
    static juce::String decodeMP3(const juce::File& mp3, double deviceRate);
    juce::Array<juce::File> filesToConform(double rate) const;

    NVManager& owner;
    NVLoopContent& content;
};
