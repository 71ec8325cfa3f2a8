#pragma once
#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

// The file work behind song documents: writing a song archive (a zip of
// files, all at top level) without ever losing the previous one, unpacking
// an archive into the song temp folder, and converting audio loop files to
// Ogg Vorbis and back.
//
// Entries are deflated and inflated whole in memory with libdeflate, several
// at a time. Unpacking reads the archive straight into memory: audio files
// are decoded into the clip cache (NVClipCache) and written to the folder
// behind (NVBackgroundWriter); every other file is on disk when unpack returns.
class NVSongArchive
{
public:
    // Entries are deflated at this level (libdeflate's 5 packs a little
    // tighter than zlib's 5).
    static constexpr int compressionLevel = 5;
    // Audio entries (WAV, AIFF, Ogg Vorbis) that deflate shrinks by less than
    // this fraction are stored; every other entry is deflated.
    static constexpr double leastAudioSaving = 0.02;
    // The Ogg Vorbis writer's quality option ("112 kbps").
    static constexpr int oggQualityIndex = 3;

    struct Entry
    {
        juce::File file;
        juce::String name; // the name inside the archive
        // Archive the file as Ogg Vorbis: converted beside it (file name +
        // ".ogg") and stored under name + ".ogg"; kept as it is when it can't be.
        bool toOgg = false;
    };

    // Opens the stream an archive is written through; tests give one that fails.
    using StreamOpener = std::function<std::unique_ptr<juce::OutputStream>(const juce::File&)>;
    void setStreamOpener(StreamOpener opener) { openStream = std::move(opener); }

    // Told, in entry order and on the writing thread, each time an entry is in
    // the archive, and whether it went in as Ogg Vorbis.
    using EntryWritten = std::function<void(int index, bool asOgg)>;

    // Writes the entries to a hidden temporary file beside `target`, reads its
    // directory back, and only then moves it over `target` in one rename.
    // On any failure `target` is left as it was and the temporary file removed.
    // Entries are packed several at a time and written in order.
    bool write(const juce::Array<Entry>& entries, const juce::File& target, juce::String& error,
               const EntryWritten& written = {}) const;

    struct UnpackResult
    {
        bool opened = false;       // the file is a zip archive with at least one entry
        int extracted = 0;         // files written into the folder
        juce::StringArray refused; // entry names that were not written (not plain file names)
        juce::String error;        // set when an entry could not be read or written
        juce::StringArray damaged; // entries whose checksum disagrees (kept as they came)
    };
    // Writes every entry whose name is a plain file name into `folder`,
    // overwriting files. Entries in sub-folders, with "..", absolute paths,
    // drive letters or backslashes, symbolic links and folder entries are
    // not written. Nothing is written outside `folder`.
    // WAV and AIFF entries are decoded into the clip cache and written behind;
    // an Ogg Vorbis entry X.ogg becomes X (WAV when X ends in ".wav", AIFF
    // otherwise, 16 bits at its own rate), and stays X.ogg when it can't be decoded.
    static UnpackResult unpack(const juce::File& archive, const juce::File& folder);

    // Whether a file name is a WAV or AIFF file's (any case).
    static bool isAudioName(const juce::String& name);

    // True when `name` may be written into the temp folder as it is.
    static bool isPlainFileName(const juce::String& name);

    // Reads a WAV (".wav") or AIFF (other names) file whole and writes it as
    // Ogg Vorbis to `ogg` (any old file there deleted first), labelled with
    // `sampleRate` (the file's own rate when it is 0), with the file's channel
    // count and 16 bits, in blocks of 1024 samples. False when the file can't
    // be read or the Ogg file written.
    static bool compressToOgg(const juce::File& source, const juce::File& ogg, double sampleRate);

    // Decodes `ogg` whole and writes it beside it under its name less ".ogg":
    // WAV when that name ends with ".wav" (any case), AIFF otherwise, labelled
    // with `sampleRate` (the Ogg file's own rate when it is 0), 16 bits. The Ogg file is deleted once the audio file
    // is written; on failure it is kept. Returns the decoded file, or a default
    // File on failure.
    static juce::File decodeOgg(const juce::File& ogg, double sampleRate);

private:
    StreamOpener openStream;
};
