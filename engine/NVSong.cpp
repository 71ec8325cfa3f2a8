/*
 * Holds a song's tracks, lyric sets and info texts. Tracks live in an owned array; each append,
 * insert or remove renumbers them and then publishes a fresh pointer list, which processSlice
 * renders. Loop queries go through getTrack and the track's loops, and answer null, 0 or -1 when a
 * track or loop is missing. Info texts round-trip as a SongInfo XML element, and lyrics go through
 * NVLyricsFile.
 */
#include "engine/NVSong.h"

const std::array<const char*, NVSong::numInfoFields> NVSong::infoFieldNames {
    "Title",          "Comments",          "Author",        "Copyright",           "OriginalComposer",
    "OriginalLyrics", "OriginalInterpret", "OriginalMovie", "OriginalReleaseDate", "OriginalCopyright"
};

NVSong::NVSong(float v, const juce::String& n, float p, int t, int bars)
    : barSize(bars)
    , name(n)
    , volume(v)
    , pitch(p)
    , tempo(t)
{
}

NVSong::~NVSong()
{
    tracks.clear(true);
    lyrics.clear(true);
}

juce::Array<NVTrack*> NVSong::getTracks() const
{
    juce::Array<NVTrack*> copy;
    for (auto* t : tracks)
        copy.add(t);
    return copy;
}

void NVSong::renumberTracks()
{
    for (int i = 0; i < tracks.size(); ++i)
        tracks[i]->setIndex(i);
}

void NVSong::publishTracks()
{
    auto list = std::make_unique<std::vector<NVTrack*>>();
    for (auto* t : tracks)
        list->push_back(t);
    liveTracks.publish(std::move(list));
}

int NVSong::appendTrack(NVTrack* track)
{
    tracks.add(track);
    // Appending moves no other track, so only the new one needs its index: with three tracks it
    // gets 3.
    track->setIndex(tracks.size() - 1);
    publishTracks();
    return tracks.size() - 1;
}

int NVSong::insertTrack(NVTrack* track, int i)
{
    // Out-of-range positions are clamped: with three tracks, i = 10 inserts at 3 and i = -2 at 0.
    // Every later track shifts, hence the full renumbering.
    const int position = juce::jlimit(0, tracks.size(), i);
    tracks.insert(position, track);
    renumberTracks();
    publishTracks();
    return position;
}

void NVSong::removeTrack(int i)
{
    if (!juce::isPositiveAndBelow(i, tracks.size()))
        return;
    // The track leaves the array at once but is deleted only when `removed` goes out of scope,
    // after publishTracks has replaced the list that still pointed at it.
    std::unique_ptr<NVTrack> removed(tracks.removeAndReturn(i));
    renumberTracks();
    publishTracks(); // returns once no block renders the old list
}

NVLoop* NVSong::GetLoop(int track, int loop) const
{
    auto* t = getTrack(track);
    return t != nullptr ? t->getLoop(loop) : nullptr;
}

bool NVSong::setLoopName(int track, int loop, const juce::String& newName)
{
    auto* l = GetLoop(track, loop);
    if (l == nullptr)
        return false;
    l->name = newName;
    return true;
}

int NVSong::getLoopInstance(int track, int loop) const
{
    auto* target = GetLoop(track, loop);
    if (target == nullptr)
        return 0;
    // Counts loops 0..loop on the track that share the target's sequence, the target included: if
    // loops 0, 2 and 3 play one item, loop 3 is instance 3.
    int instance = 0;
    for (int i = 0; i <= loop; ++i)
        if (getTrack(track)->getLoop(i)->sequence == target->sequence)
            ++instance;
    return instance;
}

int NVSong::findLoop(int track, const TWRhythmicSequence* item, int preferredStart) const
{
    auto* t = getTrack(track);
    if (t == nullptr || item == nullptr)
        return -1;
    // An exact start returns at once; otherwise the first loop of the item is kept. If loops 1 and
    // 4 play the item from 0 and 16, preferredStart 16 gives 4 and 20 gives 1.
    int found = -1;
    for (int i = 0; i < t->getNumLoops(); ++i)
    {
        if (t->getLoop(i)->sequence != item)
            continue;
        if (t->getLoop(i)->start == preferredStart)
            return i;
        if (found < 0)
            found = i;
    }
    return found;
}

void NVSong::getLoopsInBounds(int track, int from, int to, int& first, int& last) const
{
    first = last = -1;
    auto* t = getTrack(track);
    if (t == nullptr)
        return;
    for (int i = 0; i < t->getNumLoops(); ++i)
    {
        auto* loop = t->getLoop(i);
        // Stopping at the first loop that starts at or after `to` relies on loops being ordered by
        // start. Loops [0,16), [16,32) and [32,48) with from 10 and to 33 give first 0, last 2.
        if (loop->start >= to)
            break;
        if (loop->end > from)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    }
}

void NVSong::prepareToPlay(double sampleRate, int blockSize)
{
    for (auto* t : tracks)
        t->prepareToPlay(sampleRate, blockSize);
}

void NVSong::processSlice(juce::int64 from, juce::int64 to, juce::uint64 samplePosition, juce::AudioBuffer<float>& out)
{
    // Only the published list is read, never `tracks`; before the first publish there is none, and
    // nothing renders.
    if (auto* list = liveTracks.get())
        for (auto* track : *list)
            track->renderInto(from, to, samplePosition, out);
}

void NVSong::resetSoundEngines()
{
    for (auto* track : tracks)
        track->resetEngine();
}

juce::String NVSong::getInfoText() const
{
    juce::XmlElement root("SongInfo");
    // One child per field, named from infoFieldNames in index order, so restoreInfo can find each
    // by name.
    for (int i = 0; i < numInfoFields; ++i)
        root.createNewChildElement(infoFieldNames[(size_t) i])->addTextElement(info[(size_t) i]);
    juce::XmlElement::TextFormat format;
    format.dtd = {};
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return root.toString(format);
}

bool NVSong::saveInfo(const juce::String& path) const
{
    const juce::File file(path);
    // The old file is removed first; replaceWithText then writes 8-bit text with no byte-order
    // mark and leaves its line endings unchanged.
    file.deleteFile();
    return file.replaceWithText(getInfoText(), false, false, nullptr);
}

bool NVSong::restoreInfo(const juce::String& path)
{
    const juce::File file(path);
    if (!file.existsAsFile())
        return false;
    const auto root = juce::XmlDocument::parse(file);
    if (root == nullptr || !root->hasTagName("SongInfo"))
        return false;
    for (int i = 0; i < numInfoFields; ++i)
    {
        const auto* child = root->getChildByName(infoFieldNames[(size_t) i]);
        // A field missing from the file is cleared rather than kept.
        info[(size_t) i] = child != nullptr ? child->getAllSubText() : juce::String();
    }
    return true;
}

void NVSong::restoreLyrics(const juce::String& path)
{
    // Cleared before the file is checked, so a missing file leaves no lyrics while lyricsTempo
    // keeps its value.
    lyrics.clear(true);
    lyricsChanged = false;
    const juce::File file(path);
    if (!file.existsAsFile())
        return;
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    lyricsTempo = NVLyricsFile::read(NVLyricsFile::decode(bytes.getData(), bytes.getSize()), lyrics);
}

juce::String NVSong::getLyricsText() const
{
    // CRLF becomes LF, matching the "\n" line ending that saveLyrics gives replaceWithText.
    return NVLyricsFile::write(lyrics, lyricsTempo).replace("\r\n", "\n");
}

bool NVSong::saveLyrics(const juce::String& path) const
{
    return juce::File(path).replaceWithText(NVLyricsFile::write(lyrics, lyricsTempo), false, false, "\n");
}
