/*
 * Tests the lyrics CSV reader and writer, the lookup of a set's current item and its three shown
 * lines, and the import of .txt note files and LRC files into a song. FileCases passes each table
 * text to NVLyricsFile::read and checks the sets it returns. It then sorts set 1 and maps a song
 * beat through NVLyrics::lyricsBeat before calling getItemAt and getItemsAround. The LyricsSongs
 * fixture gives each test a fresh home and a manager whose scripted dialog host picks the save
 * files. Each import case is checked right after the import and again after a save and reopen, so
 * every word must match both times.
 */
#include "engine/NVLyricsImport.h"
#include "engine/NVManager.h"
#include "tests/support/NVScriptedDialogs.h"
#include "tests/support/NVTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Joins item texts with single blanks, so an item with empty text still adds a separator; the
    // CRLF case relies on this when it expects " word late" with a leading blank.
    juce::String texts(const juce::Array<NVLyricsItem*>& items)
    {
        juce::StringArray words;
        for (auto* item : items)
            words.add(item->text);
        return words.joinIntoString(" ");
    }

    // Expected id, name and item count of one loaded set, compared against the sets in load order.
    struct SetShape
    {
        int id;
        const char* name;
        int items;
    };

    // One CSV text, the tempo and sets read must give for it, and what set 1 must show at one song
    // position.
    struct FileCase
    {
        const char* what;
        const char* file;
        float tempo;                // the lyrics tempo read
        std::vector<SetShape> sets; // as loaded
        double songBpm;             // then, following set 1 at this song position:
        double songBeat;
        const char* current; // the current item's text, or null
        const char* shown;   // the items of the three lines shown
    };

    // Each text starts with a "CSV" header whose optional second field is the tempo; every other
    // line is set number;name;font;position;text;spaceAfter;lineEnd. In the first case, 20 song
    // beats at 120 bpm are 10 s, which is beat 10 at tempo 60, exactly where "ten" starts; 19.99
    // in the second case falls just short of it.
    const FileCase fileCases[] = {
        { "a tempo header makes positions count in its beats",
          "CSV;60\n1;A;Sans;10;ten;1;1\n1;A;Sans;11;more;1;1\n",
          60.0f,
          { { 1, "A", 2 } },
          120.0,
          20.0,
          "ten",
          "ten more" },
        { "just before that beat no word is current",
          "CSV;60\n1;A;Sans;10;ten;1;1\n",
          60.0f,
          { { 1, "A", 1 } },
          120.0,
          19.99,
          nullptr,
          "ten" },
        { "no tempo field means 120",
          "CSV\n1;A;Sans;2;two;1;0\n",
          120.0f,
          { { 1, "A", 1 } },
          120.0,
          2.0,
          "two",
          "two" },
        { "a tempo of 0 would freeze the lyrics and reads as 120",
          "CSV;\n1;A;Sans;2;two;1;0\n",
          120.0f,
          { { 1, "A", 1 } },
          120.0,
          2.0,
          "two",
          "two" },
        { "an empty second line yields no sets",
          "CSV;120\n\n1;A;Sans;1;lost;1;0\n",
          120.0f,
          {},
          120.0,
          1.0,
          nullptr,
          "" },
        { "set numbers 7, 7, 3 make two sets numbered 1 and 2",
          "CSV;120\n7;First;Sans;1;a;1;0\n7;Other;Serif;2;b;1;1\n3;Second;Serif;3;c;1;0\n",
          120.0f,
          { { 1, "First", 2 }, { 2, "Second", 1 } },
          120.0,
          1.5,
          "a",
          "a b" },
        { "before the first word nothing is current and the first three lines show",
          "CSV;120\n1;S;F;4;one;1;1\n1;S;F;5;two;1;1\n1;S;F;6;three;0;0\n1;S;F;6.5;more;1;1\n1;S;F;7;four;1;1\n",
          120.0f,
          { { 1, "S", 5 } },
          120.0,
          3.0,
          nullptr,
          "one two three more" },
        { "a word on line 3 shows lines 2 to 4",
          "CSV;120\n1;S;F;4;one;1;1\n1;S;F;5;two;1;1\n1;S;F;6;three;0;0\n1;S;F;6.5;more;1;1\n1;S;F;7;four;1;1\n"
          "1;S;F;8;five;1;1\n",
          120.0f,
          { { 1, "S", 6 } },
          120.0,
          6.7,
          "more",
          "two three more four" },
        { "sets without names are loaded",
          "CSV;120\n1;;F;1;hidden;1;0\n2;Shown;F;1;seen;1;0\n",
          120.0f,
          { { 1, "", 1 }, { 2, "Shown", 1 } },
          120.0,
          1.0,
          "hidden",
          "hidden" },
        { "lines of set 0 before any other number are ignored",
          "CSV;120\n0;Zero;F;1;no;1;0\n5;Five;F;2;yes;1;0\n",
          120.0f,
          { { 1, "Five", 1 } },
          120.0,
          2.0,
          "yes",
          "yes" },
        { "CRLF, missing and non-numeric fields read as empty or 0",
          "CSV;100\r\n1;Short\r\n1;Short;F;x;word\r\n1;Short;F;3.25abc;late;1;1\r\n",
          100.0f,
          { { 1, "Short", 3 } },
          100.0,
          1.0,
          "word",
          " word late" },
        { "huge numbers neither crash nor wrap",
          "CSV;99999999999999999999\n99999999999999999999;Big;F;1e400;a;1;0\n1;Small;F;"
          "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          ";b;1;0\n",
          1.0e9f,
          { { 1, "Big", 1 }, { 2, "Small", 1 } },
          120.0,
          1.0,
          "a",
          "a" },
    };
}

// The tempo and sets are checked for every case, but only a case that loads at least one set goes
// on to sort and query its first set.
TEST(Lyrics, FileCases)
{
    for (const auto& c : fileCases)
    {
        SCOPED_TRACE(c.what);
        // A fresh OwnedArray per case, which deletes the sets it holds when the iteration ends.
        juce::OwnedArray<NVLyrics> sets;
        // read returns the tempo; a missing, empty or zero tempo field gives 120, and the huge
        // tempo case expects 1.0e9.
        const float tempo = NVLyricsFile::read(c.file, sets);
        EXPECT_EQ(tempo, c.tempo);
        // ASSERT returns from the whole test, so a count mismatch ends all remaining cases and
        // keeps the index loop below in range.
        ASSERT_EQ(sets.size(), (int) c.sets.size());
        for (int i = 0; i < sets.size(); ++i)
        {
            // Ids come back renumbered from 1 in order of first appearance: numbers 7, 7, 3 load
            // as sets 1 and 2, the name of a set's first line wins, and lines numbered 0 before
            // any other number are dropped.
            EXPECT_EQ(sets[i]->id, c.sets[(size_t) i].id);
            EXPECT_EQ(sets[i]->name, c.sets[(size_t) i].name);
            EXPECT_EQ(sets[i]->items.size(), c.sets[(size_t) i].items);
        }
        if (sets.isEmpty())
            continue;
        auto& set = *sets[0];
        // Every case sorts and updates set 1 before either lookup below.
        set.sortAndUpdate();
        // getItemAt gives the latest item at or before the beat. In the CRLF case the items sit at
        // 0, 0 and 3.25, so beat 1 gives the second one at 0, "word"; in the 7, 7, 3 case beat 1.5
        // falls between "a" at 1 and "b" at 2 and gives "a".
        auto* current = set.getItemAt(NVLyrics::lyricsBeat(c.songBeat, tempo, c.songBpm));
        // A null expectation means the beat lies before every item, as at 19.99 in the second
        // case.
        if (c.current == nullptr)
            EXPECT_EQ(current, nullptr);
        else
            EXPECT_EQ(current != nullptr ? current->text : "(none)", c.current);
        EXPECT_EQ(texts(set.getItemsAround(current)), c.shown);
    }
}

// Each field of an item line must reach the matching member, and write must give back the same
// text. A text holding a field separator or a line break must come back through write and read
// with blanks in their place.
TEST(Lyrics, ItemsKeepTheirFieldsThroughTheFile)
{
    juce::OwnedArray<NVLyrics> sets;
    // Set 2 has an empty name and its own font; 83.3333 and 0.1 test how positions are printed
    // back.
    NVLyricsFile::read("CSV;90\n1;Verse;Serif;83.3333;Hel;0;0\n1;Verse;Serif;84;lo;1;1\n2;;Mono;0.1;x;1;0\n", sets);
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0]->fontName, "Serif");
    // EXPECT_EQ on doubles needs the parsed value to equal the literal exactly, not approximately.
    EXPECT_EQ(sets[0]->items[0]->position, 83.3333);
    EXPECT_FALSE(sets[0]->items[0]->spaceAfter);
    EXPECT_TRUE(sets[0]->items[1]->lineEnd);
    // With the same tempo, write must rebuild the input byte for byte, including "83.3333", "0.1"
    // and the empty set name.
    EXPECT_EQ(NVLyricsFile::write(sets, 90.0f),
              "CSV;90\n1;Verse;Serif;83.3333;Hel;0;0\n1;Verse;Serif;84;lo;1;1\n2;;Mono;0.1;x;1;0\n");

    // Texts that would break a line or a field are written with blanks instead.
    sets[1]->items[0]->text = "a;b\nc";
    // A third has no short decimal form, so this checks that write prints enough digits for read
    // to give back the same double.
    sets[1]->items[0]->position = 1.0 / 3.0;
    juce::OwnedArray<NVLyrics> again;
    NVLyricsFile::read(NVLyricsFile::write(sets, 90.0f), again);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[1]->items[0]->text, "a b c");
    EXPECT_EQ(again[1]->items[0]->position, 1.0 / 3.0);
}

namespace
{
    // One expected imported item, compared exactly and in order against the set's items.
    struct Word
    {
        double position;
        const char* text;
        bool spaceAfter;
        bool lineEnd;
    };

    // In the LRC cases times are seconds, so at tempo 120 each second is two beats. [offset:500]
    // moves every time 0.5 s earlier: the line at 10.00 s lands on beat 19 and its repeat at 20.00
    // s on beat 39. A line without word times spreads its words 0.6 s apart, so the second "la"
    // lands on beat 20.2.
    struct ImportCase
    {
        const char* what;
        const char* file; // its name gives the format and the set's name
        const char* content;
        float tempo; // the song's lyrics tempo
        std::vector<Word> words;
    };

    // In the first case the 1000 ms gap is 2 beats at tempo 120; quarter beat 4 of #BPM 300 is one
    // beat, 0.2 s, which is 0.4 more beats, giving 2.4. A leading blank sets spaceAfter on the
    // word before, "- 14" ends the line at "world", and notes after "E" are dropped. In the second
    // case beat 10 is 2.5 beats at 250 bpm, 0.6 s, or 0.9 beats at tempo 90.
    const ImportCase importCases[] = {
        { "UltraStar with a #GAP: quarter beats of #BPM after the gap",
          "Gap Song.txt",
          "#TITLE:Gap\n#ARTIST:Someone\n#BPM:300\n#GAP:1000\n: 0 4 5 Hel\n: 4 4 5 lo\n: 8 4 5  world\n- 14\n"
          ": 16 4 5 Sing\n* 20 4 5  on\nE\n: 40 4 5 after the end\n",
          120.0f,
          { { 2.0, "Hel", false, false },
            { 2.4, "lo", true, false },
            { 2.8, "world", true, true },
            { 3.6, "Sing", true, false },
            { 4.0, "on", true, true } } },
        { "UltraStar at a #BPM other than the lyrics tempo, every note type, decimal comma",
          "tempo.txt",
          "#BPM:250,0\nF 0 2 0 Ah \nR 10 2 0 yeah \nG 25 2 0 go\n: 50 2 0 ~\nE\n",
          90.0f,
          { { 0.0, "Ah", true, false },
            { 0.9, "yeah", true, false },
            { 2.25, "go", false, false },
            { 4.5, "~", true, true } } },
        { "UltraStar with CRLF line ends",
          "crlf.txt",
          "#BPM:300\r\n#GAP:0\r\n: 0 1 0 one\r\n: 10 1 0  two\r\nE\r\n",
          120.0f,
          { { 0.0, "one", true, false }, { 1.0, "two", true, true } } },
        { "UltraStar with bad lines: they are skipped",
          "bad.txt",
          "#BPM:abc\n#BPM:200\nhello there\n: \n: 1 2\n:a b c d\nP1\n- \n: 20 1 0 ok\n* 40 1 0 fine\n",
          120.0f,
          { { 3.0, "ok", false, false }, { 6.0, "fine", true, true } } },
        { "UltraStar #RELATIVE beats count from each line break",
          "relative.txt",
          "#BPM:300\n#RELATIVE:yes\n: 0 2 0 one\n- 4 10\n: 0 2 0 two\n",
          120.0f,
          { { 0.0, "one", true, true }, { 1.0, "two", true, true } } },
        { "LRC with word times",
          "words.lrc",
          "[ti:Song]\n[ar:Someone]\n[00:01.00]<00:01.00>Hel<00:01.50>lo <00:02.00>world\n"
          "[00:03.50]<00:03.50>Again <00:04.25>and<00:04.75>\n",
          120.0f,
          { { 2.0, "Hel", false, false },
            { 3.0, "lo", true, false },
            { 4.0, "world", true, true },
            { 7.0, "Again", true, false },
            { 8.5, "and", true, true } } },
        { "LRC without word times: repeated lines, an offset, words spread at most 0.6 s apart",
          "lines.lrc",
          "[offset:500]\n[00:10.00][00:20.00]la la\n[00:12.000]end\n",
          120.0f,
          { { 19.0, "la", true, false },
            { 20.2, "la", true, true },
            { 23.0, "end", true, true },
            { 39.0, "la", true, false },
            { 40.2, "la", true, true } } },
        { "LRC times with blanks inside the brackets",
          "blanks.lrc",
          "[ 00:01.00 ]< 00:02.00 >word\n",
          120.0f,
          { { 4.0, "word", true, true } } },
        { "LRC with a byte-order mark",
          "bom.lrc",
          "\xEF\xBB\xBF[00:00.50]Gr\xC3\xBC\xC3\x9F"
          "e\n",
          120.0f,
          { { 1.0,
              "Gr\xC3\xBC\xC3\x9F"
              "e",
              true, true } } },
        { "LRC in Latin-1",
          "latin.lrc",
          "[01:00.00]Gr\xFC\xDF"
          "e\n",
          60.0f,
          { { 60.0,
              "Gr\xC3\xBC\xC3\x9F"
              "e",
              true, true } } },
        { "LRC with an overlong UTF-8 form: read as Latin-1",
          "overlong.lrc",
          "[00:00.50]l\xC1\xAAon\n",
          120.0f,
          { { 1.0,
              "l\xC3\x81\xC2\xAA"
              "on",
              true, true } } },
        { "LRC with bad lines: they are skipped, a tag that is no time stays text",
          "badlines.lrc",
          "[xx:yy]text\n[00:05.00\nno tags\n[00:02.00]<bad>word\r\n[99999999999:00.00]too long\n",
          120.0f,
          { { 4.0, "<bad>word", true, true } } },
    };

    // Each test gets a fresh home and a manager with an empty new song. temp is the folder whose
    // Lyrics.nvc goes into the next saved archive; songs is where archives are saved.
    struct LyricsSongs : ::testing::Test
    {
        void SetUp() override
        {
            home = NVTest::freshHome();
            engine = NVManager::getInstance();
            // Questions and file choosers go to the scripted host, so the saves below take their
            // files from chooseNext.
            engine->setDialogHost(&dialogs);
            ASSERT_NE(engine->newSong(), nullptr);
            temp = juce::File(engine->getCurrentGroovesTempFolder(false));
            songs = juce::File(engine->getCurrentGroovesFolder());
        }
        // kill destroys the singleton, so the next test's getInstance builds a new manager.
        void TearDown() override { NVManager::kill(); }

        // Saves under name in the songs folder and starts a new song before loadSong, so the song
        // returned is read only from the archive, which gains ".nvz". Returns null if the save
        // fails.
        NVSong* saveAndReopen(const juce::String& name)
        {
            dialogs.chooseNext(songs.getChildFile(name));
            if (!engine->saveCurrentSong(true, false))
                return nullptr;
            engine->newSong();
            return engine->loadSong(songs.getChildFile(name + ".nvz").getFullPathName());
        }

        juce::File home, temp, songs;
        NVManager* engine = nullptr;
        NVScriptedDialogs dialogs;
    };

    // The count is asserted first, so a length mismatch returns before any index past words is
    // read.
    void expectWords(const NVLyrics& set, const std::vector<Word>& words)
    {
        ASSERT_EQ(set.items.size(), (int) words.size());
        for (int i = 0; i < set.items.size(); ++i)
        {
            const auto& item = *set.items[i];
            const auto& word = words[(size_t) i];
            SCOPED_TRACE(word.text);
            EXPECT_EQ(item.position, word.position);
            // Table texts are UTF-8 bytes, so the Latin-1 and overlong cases expect the import to
            // turn their bytes into these UTF-8 forms.
            EXPECT_EQ(item.text, juce::String::fromUTF8(word.text));
            EXPECT_EQ(item.spaceAfter, word.spaceAfter);
            EXPECT_EQ(item.lineEnd, word.lineEnd);
        }
    }
}

// Each import goes into a song that came with lyrics of its own, is saved,
// and reads back from "Lyrics.nvc" as the same items after the old set.
TEST_F(LyricsSongs, ImportCasesSurviveSaveAndOpen)
{
    for (const auto& c : importCases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts its own song and writes an old one-item set into temp. The header
        // carries the case's tempo as an integer, and the reopened song must show that tempo.
        ASSERT_NE(engine->newSong(), nullptr);
        temp.getChildFile("Lyrics.nvc")
            .replaceWithText("CSV;" + juce::String((int) c.tempo) + "\n1;Old;Serif;4;old;1;1\n", false, false, "\n");
        auto* song = saveAndReopen("base");
        ASSERT_NE(song, nullptr);
        ASSERT_EQ(song->lyrics.size(), 1);
        ASSERT_EQ(song->lyricsTempo, c.tempo);

        const auto source = home.getChildFile(c.file);
        source.replaceWithData(c.content, strlen(c.content));
        juce::String error;
        // A successful import returns 1 here and puts the new set after the old one, at
        // getLyrics(1); on failure the error text is printed.
        ASSERT_EQ(engine->importLyrics(source.getFullPathName(), error), 1) << error;
        // The import marks the song modified, and the next saveAndReopen writes it out.
        EXPECT_TRUE(engine->isSongModified());
        expectWords(*song->getLyrics(1), c.words);

        song = saveAndReopen("imported");
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->lyricsTempo, c.tempo);
        ASSERT_EQ(song->lyrics.size(), 2);
        EXPECT_EQ(song->getLyrics(0)->name, "Old");
        // The new set is named after the source file without its extension ("Gap Song" for "Gap
        // Song.txt") and must use the same Serif font as the old set.
        EXPECT_EQ(song->getLyrics(1)->name, source.getFileNameWithoutExtension());
        EXPECT_EQ(song->getLyrics(1)->fontName, "Serif");
        expectWords(*song->getLyrics(1), c.words);
    }
}

// Each file here makes importLyrics return -1 with its own error text. None of them, nor a missing
// file, adds a set or marks the fresh song modified.
TEST_F(LyricsSongs, FilesThatYieldNoLyricsLeaveTheSongAlone)
{
    const struct
    {
        const char* file;
        const char* content;
        const char* error;
    } cases[] = {
        { "nobpm.txt", ": 0 1 0 word\n", "no #BPM header above 0" },
        { "zerobpm.txt", "#BPM:0\n: 0 1 0 word\n", "no #BPM header above 0" },
        { "nonotes.txt", "#BPM:300\n#GAP:10\nE\n", "no timed lyrics found" },
        { "notimes.lrc", "[ti:Title]\njust words\n", "no timed lyrics found" },
        { "binary.lrc", "\x01\x02\xff\xfe[\x80]<", "no timed lyrics found" },
        { "song.kar", "[00:01.00]x\n", "not an UltraStar (.txt) or LRC (.lrc) file" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const auto source = home.getChildFile(c.file);
        source.replaceWithData(c.content, strlen(c.content));
        juce::String error;
        // -1 signals failure, and the error out-parameter holds the reason.
        EXPECT_EQ(engine->importLyrics(source.getFullPathName(), error), -1);
        EXPECT_EQ(error, c.error);
    }
    juce::String error;
    // A path that does not exist gives "no such file".
    EXPECT_EQ(engine->importLyrics(home.getChildFile("missing.lrc").getFullPathName(), error), -1);
    EXPECT_EQ(error, "no such file");
    // Checked once, after every failed attempt: the song still has no sets and no change.
    EXPECT_TRUE(engine->getCurrentSong()->lyrics.isEmpty());
    EXPECT_FALSE(engine->isSongModified());
}

// Without an import the lyrics file is archived exactly as it came, even one
// the reader only partly understands.
TEST_F(LyricsSongs, UnchangedLyricsFileIsCarriedAsItCame)
{
    // Holds an extra header field, an extra item field, a position written as 1.50, an empty line
    // and a free-text line, with CRLF and LF mixed.
    const juce::String original = "CSV;75;extra\r\n1;Verse;Font;1.50;a;1;0;more\r\n\r\nleft over\n";
    // With a null line-feed argument the text is written with its line ends as given.
    temp.getChildFile("Lyrics.nvc").replaceWithText(original, false, false, nullptr);
    auto* song = saveAndReopen("carried");
    ASSERT_NE(song, nullptr);
    // Only the tempo, one set and its position are understood; 1.50 reads as 1.5.
    EXPECT_EQ(song->lyricsTempo, 75.0f);
    ASSERT_EQ(song->lyrics.size(), 1);
    EXPECT_EQ(song->getLyrics(0)->items[0]->position, 1.5);
    // Changing the song info and marking it modified forces a real save, so the check below shows
    // the lyrics file is carried unaltered and not rebuilt by write.
    song->setInfo(0, "changed");
    engine->setSongModified(true);
    ASSERT_NE(saveAndReopen("carried"), nullptr);
    // The reopen unpacks the archive into temp, and the file found there must match the original
    // byte for byte.
    EXPECT_EQ(temp.getChildFile("Lyrics.nvc").loadFileAsString(), original);

    // A song whose archive has no lyrics file has no sets.
    temp.getChildFile("Lyrics.nvc").deleteFile();
    // Lyrics.nvc was deleted from temp just before this save, so the archive gets no lyrics file.
    song = saveAndReopen("nolyrics");
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->lyrics.isEmpty());
    // getLyrics returns null for an index with no set.
    EXPECT_EQ(song->getLyrics(0), nullptr);
}
