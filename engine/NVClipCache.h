#pragma once
#include "engine/NVPeakSummary.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The audio files of songs, decoded once and shared: playback, the bounce,
// the waveform summaries and the editors all read the same float samples.
// A file is known by its path, size and modification time; a file that
// changed on disk (or was replaced) is decoded again, one that did not is
// never re-read.
//
// Opening a song puts the samples of its audio files here before the files
// are on disk (NVBackgroundWriter writes them behind): such an entry is
// trusted until its file is written, then known by the file's size and time.
//
// The samples are never changed once here, so the audio callback may read
// them while another thread looks them up. Every call is thread-safe.
class NVClipCache
{
public:
    using Samples = std::shared_ptr<const juce::AudioBuffer<float>>;
    using Peaks = std::shared_ptr<const NVPeakSummary>;

    static NVClipCache& global();

    // The whole file as float samples (WAV when its name ends in ".wav", any
    // case, AIFF otherwise), from memory when it has not changed; null when
    // it can't be read. `sampleRate`, when given, gets the file's rate;
    // `peaks`, when given, the peak summary made with the samples.
    Samples get(const juce::File& file, double* sampleRate = nullptr, Peaks* peaks = nullptr);
    // The file's sample rate, from memory when it is here; 0 when unreadable.
    double getSampleRate(const juce::File& file);
    // The rate of a file in memory and unchanged on disk, without reading
    // anything; -1 when it is not here.
    double getKnownSampleRate(const juce::File& file);
    // The file's peak summary for drawing, made once per decoded file (with
    // its samples); null when it can't be read.
    Peaks getPeaks(const juce::File& file);
    // The summary of `samples`, the file's samples as a clip holds them: the
    // cache's own when they are still the file's, otherwise made for them.
    Peaks getPeaks(const juce::File& file, const Samples& samples);
    // With peaks on demand, decoded files get no summary until one is asked
    // for through getPeaks (get() hands none). For the command-line tool,
    // which draws nothing.
    void setPeaksOnDemand(bool onDemand) { peaksOnDemand = onDemand; }

    // Opening a song: `samples` are the content `file` has or is getting from
    // the background writer (which calls fileWritten once it is on disk).
    // The peak summary is made here, on the caller's thread.
    void putPending(const juce::File& file, Samples samples, double sampleRate);
    // The pending file is now on disk in full (or its write failed and the
    // memory stays the truth until it is written).
    void fileWritten(const juce::File& file, bool written);

    // Drops what is known about the files of `folder` (a folder being emptied).
    void forgetFolder(const juce::File& folder);
    void clear();

    // Decodes a whole WAV or AIFF file (`wav` picks the format) from the
    // streams `open` gives (each call a new stream on the same bytes); a long
    // file is decoded in parts side by side. Null when it can't be.
    using StreamOpener = std::function<std::unique_ptr<juce::InputStream>()>;
    static Samples decode(const StreamOpener& open, bool wav, double* sampleRate);
    static bool isWavName(const juce::String& name) { return name.endsWithIgnoreCase(".wav"); }

    // Figures for tests and benchmarks.
    int getDecodeCount() const;
    juce::int64 getBytesHeld() const;
    // Samples no clip holds any more are let go, oldest first, beyond this many bytes.
    void setSpareBytes(juce::int64 bytes);

private:
    // A file as it is on disk: its size, its modification time (to the
    // nanosecond) and its inode (a file replaced by another is another file).
    struct Stamp
    {
        juce::int64 size = -1;
        juce::int64 modified = 0;
        juce::uint64 inode = 0;
        bool operator==(const Stamp& o) const { return size == o.size && modified == o.modified && inode == o.inode; }
    };
    struct Entry
    {
        Samples samples;
        double sampleRate = 0.0;
        Stamp stamp;
        bool pending = false; // trusted until its file is written
        juce::uint64 lastUse = 0;
        Peaks peaks;
    };
    static Stamp stampOf(const juce::File& file);
    // The entry for `file` if it still describes the file; null otherwise. Under the lock.
    Entry* find(const juce::String& path, const Stamp* stamp);
    // The entry's samples (and rate and peaks where asked). Under the lock.
    static Samples hand(const Entry& entry, double* sampleRate, Peaks* peaks);
    void trim();

    mutable std::mutex mutex;
    std::map<juce::String, Entry> entries;
    juce::uint64 useCounter = 0;
    int decodes = 0;
    juce::int64 spareBytes = (juce::int64) 1 << 30;
    std::atomic<bool> peaksOnDemand { false };
};
