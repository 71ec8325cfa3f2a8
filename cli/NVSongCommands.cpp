/*
 * Implements the song commands info, render, new and lyrics. Each one parses its own arguments,
 * checks the files it was given, and only then builds a Session. The Session points NADAVO_HOME at
 * a scratch folder, makes the engine load plug-in formats, audio writes and waveform peaks only on
 * demand, and answers dialogs on the console. The song is then opened or made through the engine
 * and printed as JSON, exported, or saved. Dialog titles recorded by the console host act as extra
 * failure signals, because some engine calls report trouble only through a message box.
 */
#include "cli/NVSongCommands.h"

#include "cli/NVCommandLine.h"
#include "cli/NVConsoleDialogs.h"
#include "engine/NVAudioFileIO.h"
#include "engine/NVBackgroundWriter.h"
#include "engine/NVClipCache.h"
#include "engine/NVExport.h"
#include "engine/NVLoopContent.h"
#include "engine/NVManager.h"
#include "engine/NVSongArchive.h"
#include "engine/NVText.h"
#include "engine/NVUserSettings.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWEffect.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWRhythmicSequence.h"

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace
{
    // Printed on standard output with exit code 0, and only for exactly "info --help" or "info
    // -h".
    const char* const kInfoHelp = "usage: nadavo info SONG.nvz\n\n"
                                  "Opens a song archive as the program does and prints it as JSON: name, tempo,\n"
                                  "barSize, volume, tracks (index, caption, instrument, audio, mute, volume, pan\n"
                                  "and loops with name, start and end in quarter beats and file, and effects with\n"
                                  "name, format, plug-in identifier and whether a state is stored), lyricsTempo and\n"
                                  "the ten information texts. Progress goes to standard error.\n\n"
                                  "The archive is opened in a private scratch folder: the song the program has\n"
                                  "open and the user's files are not touched.\n\n"
                                  "Exit codes: 0 printed, 1 the file is missing or not a readable song archive,\n"
                                  "2 usage error.\n";

    // Figures as a person would write them: 0.9, not 0.89999997615814209.
    juce::var figure(float value)
    {
        // Rounds to four decimals by way of double: 0.89999997615814209 times 10000 is 8999.9997,
        // which rounds to 9000 and divides back to 0.9.
        return std::round((double) value * 10000.0) / 10000.0;
    }

    const char* const kRenderHelp = "usage: nadavo render SONG.nvz OUT [--rate R] [--block N]\n\n"
                                    "Bounces a song archive offline, as the export window does, into OUT: an AIFF\n"
                                    "file when OUT ends in .aif or .aiff, an MP3 file when it ends in .mp3 (through\n"
                                    "the LAME encoder named in the settings, waiting for it and reporting its\n"
                                    "failure). R is the sample rate (default: the rate of the song's first audio\n"
                                    "loop file, else 44100); audio loops at other rates are resampled to it. N is\n"
                                    "the block size (default 512). OUT is replaced only once it is complete.\n"
                                    "Progress goes to standard error.\n\n"
                                    "Exit codes: 0 written, 1 the song can't be read or rendered, 2 usage error.\n";

    const char* const kNewHelp = "usage: nadavo new SOUNDTRACK -o SONG.nvz [--rate R]\n\n"
                                 "Makes a song as the New command does: two audio tracks, SOUNDTRACK and\n"
                                 "YOUR VOICE, with the soundtrack (WAV, AIFF or MP3, which is decoded first)\n"
                                 "on the first, and saves it as SONG.nvz (.nvz is added when missing). R is\n"
                                 "the song's sample rate (default: the soundtrack's own); a soundtrack at\n"
                                 "another rate is resampled to R. Prints the archive's path.\n\n"
                                 "Exit codes: 0 saved, 1 the soundtrack can't be used or the song can't be\n"
                                 "saved, 2 usage error.\n";

    // NADAVO_HOME pointed at a new empty folder for as long as this lives.
    struct ScratchHome
    {
        // The settings file is looked up once before NADAVO_HOME changes and once after, so the
        // first lookup names the user's file and the second names the scratch copy. The previous
        // value is read through juce, which gives an empty string both when the variable is unset
        // and when it is set but empty; hadPrevious tells those two cases apart.
        ScratchHome()
            : previous(juce::SystemStats::getEnvironmentVariable("NADAVO_HOME", {}))
            , hadPrevious(std::getenv("NADAVO_HOME") != nullptr)
            , folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getNonexistentChildFile(
                             "nadavo-info-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt()), "",
                             false))
        {
            // The user's settings come along: the plug-ins found, the encoder's path.
            const auto userSettings = NVUserSettings::getSettingsFile();
            // Made before the variable points at it, so the settings lookup in the next lines
            // resolves inside an existing folder.
            folder.createDirectory();
            ::setenv("NADAVO_HOME", folder.getFullPathName().toRawUTF8(), 1);
            // Asked again after setenv, so this names the settings file under the scratch home.
            const auto scratchSettings = NVUserSettings::getSettingsFile();
            // The copy happens only when the user has a settings file and the scratch parent
            // folder can be made; otherwise the scratch home starts without settings.
            if (userSettings.existsAsFile() && scratchSettings.getParentDirectory().createDirectory())
                userSettings.copyFileTo(scratchSettings);
        }
        // Restores the environment exactly as found, then deletes the scratch folder along with
        // anything the engine wrote there.
        ~ScratchHome()
        {
            // A variable that was set but empty is set back to empty rather than removed.
            if (hadPrevious)
                ::setenv("NADAVO_HOME", previous.toRawUTF8(), 1);
            else
                ::unsetenv("NADAVO_HOME");
            folder.deleteRecursively();
        }
        // Declared in the same order as the initialiser list, so previous and hadPrevious are read
        // before the random folder name is picked.
        juce::String previous;
        bool hadPrevious;
        juce::File folder;
    };

    /** A track's effect records: the plug-in's name (from the known-plug-in list, or read
        from the identifier "FORMAT-NAME-FILEHASH-UID"), format, identifier and whether a
        state is stored. */
    juce::Array<juce::var> describeEffects(NVManager& engine, const TWInstrumentTrack* stored)
    {
        // Builds one JSON object per effect record on the model track, in stored order.
        juce::Array<juce::var> effects;
        // A song track with no model counterpart gives an empty effects list.
        if (stored == nullptr)
            return effects;
        for (int i = 0; i < (int) stored->GetEffects().entries(); ++i)
        {
            const auto* record = stored->GetEffect(i);
            // Null records are skipped, so the list can be shorter than entries().
            if (record == nullptr)
                continue;
            // Parsing example: "VST3-Reverb Pro-1a2b-99" gives format "VST3"; after the first "-"
            // comes "Reverb Pro-1a2b-99", and cutting at the last "-" twice leaves "Reverb Pro".
            // Hyphens inside the name survive. An identifier with no "-" gives the whole
            // identifier as format and an empty name.
            const auto identifier = NVText::fromModel(record->GetName());
            auto format = identifier.upToFirstOccurrenceOf("-", false, false);
            auto name = identifier.fromFirstOccurrenceOf("-", false, false)
                            .upToLastOccurrenceOf("-", false, false)
                            .upToLastOccurrenceOf("-", false, false);
            // When this machine knows the plug-in, its listed name and format replace the values
            // parsed from the identifier.
            if (auto known = engine.getKnownPluginList().getTypeForIdentifierString(identifier))
            {
                name = known->name;
                format = known->pluginFormatName;
            }
            juce::DynamicObject::Ptr e = new juce::DynamicObject();
            e->setProperty("name", name);
            e->setProperty("format", format);
            e->setProperty("identifier", identifier);
            // True only when a non-empty state is stored.
            e->setProperty("state", record->GetState().length() > 0);
            effects.add(juce::var(e.get()));
        }
        return effects;
    }

    // Pairs each engine track with composition 0 of the model by the track's index, then gathers
    // the song-wide values and the info texts into one root object.
    juce::var describeSong(NVManager& engine, const NVSong& song)
    {
        auto* composition = GetCompositionsMgr()->GetComposition(0);
        juce::Array<juce::var> tracks;
        for (auto* track : song.getTracks())
        {
            // Looked up by the track's own index, not its position in getTracks(); a missing
            // composition makes every stored pointer null.
            auto* stored = composition != nullptr ? composition->GetTrack(track->getIndex()) : nullptr;
            juce::Array<juce::var> loops;
            for (int i = 0; i < track->getNumLoops(); ++i)
            {
                const auto* loop = track->getLoop(i);
                juce::DynamicObject::Ptr l = new juce::DynamicObject();
                l->setProperty("name", loop->name);
                l->setProperty("start", loop->start);
                l->setProperty("end", loop->end);
                // An empty string when the loop has no sequence.
                l->setProperty("file", loop->sequence != nullptr
                                           ? NVText::fromModel(loop->sequence->GetUnderlyingName())
                                           : juce::String());
                loops.add(juce::var(l.get()));
            }
            juce::DynamicObject::Ptr t = new juce::DynamicObject();
            t->setProperty("index", track->getIndex());
            t->setProperty("caption", track->getCaption());
            // Prefers the model's patch name, then the engine instrument's name, else an empty
            // string.
            t->setProperty("instrument", stored != nullptr                   ? NVText::fromModel(stored->GetPatchName())
                                         : track->getInstrument() != nullptr ? track->getInstrument()->name
                                                                             : juce::String());
            t->setProperty("audio", track->isAudioTrack());
            t->setProperty("mute", track->isMuted());
            t->setProperty("volume", figure(track->getVolume()));
            t->setProperty("pan", figure(track->getPan()));
            t->setProperty("loops", loops);
            t->setProperty("effects", describeEffects(engine, stored));
            tracks.add(juce::var(t.get()));
        }

        juce::DynamicObject::Ptr info = new juce::DynamicObject();
        // Keys come from infoFieldNames, so the JSON holds one entry per field even when its text
        // is empty.
        for (int i = 0; i < NVSong::numInfoFields; ++i)
            info->setProperty(NVSong::infoFieldNames[(size_t) i], song.getInfo(i));

        juce::DynamicObject::Ptr root = new juce::DynamicObject();
        // The name comes from the engine, not from the song object.
        root->setProperty("name", engine.getCurrentSongName());
        root->setProperty("tempo", song.getTempo());
        root->setProperty("barSize", song.barSize);
        root->setProperty("volume", figure(song.getVolume()));
        root->setProperty("tracks", tracks);
        root->setProperty("lyricsTempo", figure(song.lyricsTempo));
        root->setProperty("info", juce::var(info.get()));
        return juce::var(root.get());
    }
}

// A command's engine, in a scratch home so that the user's songs temp folder
// (the working copy of a song open in the program) is never touched.
struct NVSongCommands::Session
{
    // By the time this body runs, home has already moved NADAVO_HOME to the scratch folder and
    // dialogs exists. The on-demand switches are set before getInstance is called here, and the
    // dialog host is installed before any song loads, so no dialog reaches a window.
    explicit Session(std::ostream& errors)
        : err(errors)
        , dialogs(errors)
    {
        // The scratch temp folder is thrown away: its audio files are written
        // only if something reads or saves them.
        NVBackgroundWriter::global().setOnDemand(true);
        // Plug-in formats start when a song first loads a plug-in.
        NVManager::setPluginFormatsOnDemand(true);
        // Nothing is drawn: waveform summaries are made only if asked for.
        NVClipCache::global().setPeaksOnDemand(true);
        NVManager::getInstance()->setDialogHost(&dialogs);
        // A song read or amended here keeps the effects this machine can't build.
        NVManager::getInstance()->setKeepMissingEffects(true);
    }
    // Undoes the constructor in reverse: the host is detached before the engine is killed, and the
    // on-demand switches are reset after. Member destructors run next, so dialogs and then home
    // (which deletes the scratch folder) go only once the engine is gone.
    ~Session()
    {
        NVManager::getInstance()->setDialogHost(nullptr);
        NVManager::kill();
        NVManager::setPluginFormatsOnDemand(false);
        NVClipCache::global().setPeaksOnDemand(false);
        NVBackgroundWriter::global().setOnDemand(false);
    }
    NVManager& engine() { return *NVManager::getInstance(); }

    // Opens an archive; false (with a message) when it holds no readable song.
    bool open(const juce::File& file)
    {
        // A fresh song is made first so the song temp folder exists before loading; nullptr means
        // it could not be made.
        if (engine().newSong() == nullptr)
        {
            err << "nadavo: can't make the song temp folder\n";
            return false;
        }
        auto* song = engine().loadSong(file.getFullPathName());
        // loadSong can return a song even after reporting "Song not found" or "Newer song" in a
        // message box. The console host records those titles, so they are checked here and treated
        // as failure.
        if (song == nullptr || dialogs.getTitlesShown().contains("Song not found")
            || dialogs.getTitlesShown().contains("Newer song"))
        {
            err << "nadavo: can't read the song in " << file.getFullPathName() << "\n";
            return false;
        }
        return true;
    }

    std::ostream& err;
    // Declared before dialogs, so the scratch home is set up first and torn down last.
    ScratchHome home;
    NVConsoleDialogs dialogs;
};

// Returns 2, the usage exit code, so callers can return its result directly.
int NVSongCommands::usageError(const juce::String& message)
{
    err << "nadavo: " << message << "\n" << NVCommandLine::usage() << "\n";
    return 2;
}

// Run before any Session exists, so a bad file costs no scratch home or engine. A zip with no
// entries and a file that is not a zip both fail the entry-count test.
bool NVSongCommands::checkArchive(const juce::File& file)
{
    const auto shown = file.getFullPathName();
    if (!file.existsAsFile())
    {
        err << "nadavo: no such file: " << shown << "\n";
        return false;
    }
    juce::ZipFile zip(file);
    if (zip.getNumEntries() == 0)
    {
        err << "nadavo: not a song archive (not a zip file): " << shown << "\n";
        return false;
    }
    if (zip.getEntry("Main.nvc") == nullptr)
    {
        err << "nadavo: not a song archive (no Main.nvc): " << shown << "\n";
        return false;
    }
    // Entries with unusual names only produce a warning; folder entries, which end in '/', are not
    // checked.
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& name = zip.getEntry(i)->filename;
        if (!name.endsWithChar('/') && !NVSongArchive::isPlainFileName(name))
            err << "nadavo: ignoring archive entry '" << name << "' (not a plain file name)\n";
    }
    return true;
}

// Accepts only digits, so signs, decimals, inner spaces and "-1" fail. The limit of nine digits
// keeps getIntValue below int overflow (999999999 is under 2^31). Example: "48000" for --rate
// passes 8000 to 384000 and is stored in value. value is left unchanged on failure.
bool NVSongCommands::parseNumber(const juce::String& option, const juce::String& text, int low, int high, int& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789") || trimmed.length() > 9 || trimmed.getIntValue() < low
        || trimmed.getIntValue() > high)
    {
        // Prints the message and usage; the caller returns 2 itself, since this returns a bool.
        usageError(option + " needs a whole number from " + juce::String(low) + " to " + juce::String(high));
        return false;
    }
    value = trimmed.getIntValue();
    return true;
}

int NVSongCommands::info(const juce::StringArray& args)
{
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h"))
    {
        out << kInfoHelp;
        return 0;
    }
    if (args.size() != 2)
        return usageError(args.size() < 2 ? "info needs SONG.nvz" : "info takes one SONG.nvz");
    if (args[1].startsWith("-"))
        return usageError("info: unknown option '" + args[1] + "'");

    // Relative paths are resolved against the current working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
    if (!checkArchive(file))
        return 1;

    Session session(err);
    if (!session.open(file))
        return 1;
    // open succeeded, so the engine holds a current song to describe.
    out << juce::JSON::toString(describeSong(session.engine(), *session.engine().getCurrentSong())) << "\n";
    return 0;
}

namespace
{
    // The rate of the first audio loop file of the song, or 0.
    double firstAudioLoopRate(NVManager& engine)
    {
        // Checks tracks in order and skips non-audio ones; the first loop file with a known
        // positive rate wins, and a song without one gives 0.
        auto* song = engine.getCurrentSong();
        for (int t = 0; song != nullptr && t < song->getNumTracks(); ++t)
        {
            if (!song->getTrack(t)->isAudioTrack())
                continue;
            // Known in memory once the song is open: nothing is read again.
            for (int i = 0; i < song->getTrack(t)->getNumLoops(); ++i)
                if (const double rate = NVClipCache::global().getSampleRate(juce::File(engine.getLoopFilePath(t, i)));
                    rate > 0.0)
                    return rate;
        }
        return 0.0;
    }
}

int NVSongCommands::render(const juce::StringArray& args)
{
    if (args.contains("--help") || args.contains("-h"))
    {
        out << kRenderHelp;
        return 0;
    }
    juce::StringArray files;
    // A rate of 0 means none was given; the block size defaults to 512.
    int rate = 0, block = 512;
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--rate" || args[i] == "--block")
        {
            if (i + 1 >= args.size())
                return usageError("render: " + args[i] + " needs a value");
            const bool isRate = args[i] == "--rate";
            // Rate must lie in 8000 to 384000, block in 16 to 16384; the parsed number goes into
            // rate or block by reference.
            if (!parseNumber("render: " + args[i], args[i + 1], isRate ? 8000 : 16, isRate ? 384000 : 16384,
                             isRate ? rate : block))
                return 2;
            // Skips the option's value so it is not taken as a file.
            ++i;
        }
        else if (args[i].startsWith("-"))
            return usageError("render: unknown option '" + args[i] + "'");
        else
            files.add(args[i]);
    }
    if (files.size() != 2)
        return usageError("render needs SONG.nvz and OUT");
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto songFile = cwd.getChildFile(files[0]);
    const auto target = cwd.getChildFile(files[1]);
    // The format is chosen from the extension, ignoring case: ".MP3" gives MP3, ".aif" or ".aiff"
    // gives AIFF, and anything else is a usage error.
    const bool mp3 = target.getFileName().endsWithIgnoreCase(".mp3");
    if (!mp3 && !target.getFileName().endsWithIgnoreCase(".aif") && !target.getFileName().endsWithIgnoreCase(".aiff"))
        return usageError("render: OUT must end in .aif, .aiff or .mp3");
    // Checked before opening the song, so a bad output folder fails fast with exit code 1.
    if (!target.getParentDirectory().isDirectory())
    {
        err << "nadavo: no such folder: " << target.getParentDirectory().getFullPathName() << "\n";
        return 1;
    }
    if (!checkArchive(songFile))
        return 1;

    Session session(err);
    auto& engine = session.engine();
    // Audio loops are resampled to the rate given when the song is opened. With
    // no rate given the song opens without one: its audio loops are brought to
    // the rate of its first audio loop file, which is then the render rate
    // (44100 Hz when it has no audio), and the loops are placed in samples again.
    double sampleRate = rate;
    // With a rate given, the engine is prepared before opening, so loops are resampled to it on
    // load.
    if (rate > 0)
        engine.prepareToPlay(block, sampleRate);
    if (!session.open(songFile))
        return 1;
    // Without a rate the song opened unprepared. The engine is now prepared at the found rate, and
    // track and MIDI events are refreshed so loops are placed in samples at that rate.
    if (rate <= 0)
    {
        const double ownRate = firstAudioLoopRate(engine);
        sampleRate = ownRate > 0.0 ? ownRate : 44100.0;
        engine.prepareToPlay(block, sampleRate);
        engine.refreshTrackEvents(0);
        engine.refreshMIDIEvents();
    }

    const auto message = "Rendering " + engine.getCurrentSongName();
    session.dialogs.showProgress("Rendering...", message);
    // The listener captures session by reference, so it is cleared below before the function can
    // return and destroy the session.
    engine.setExportProgressListener([&session, message](double done) { session.dialogs.setProgress(message, done); });
    // The target is replaced only once the new file is complete.
    juce::TemporaryFile partial(target);
    const bool done = engine.exportSong(partial.getFile(), NVExport::Encoder::waitForResult, sampleRate, block);
    engine.setExportProgressListener(nullptr);
    session.dialogs.hideProgress();
    // A failed export and a failed final move both end here with exit code 1.
    if (!done || !partial.overwriteTargetFileWithTemporary())
    {
        // Uses the engine's own export error when it set one, else a generic reason.
        err << "nadavo: can't render " << target.getFullPathName() << ": "
            << (engine.getExportError().isNotEmpty() ? engine.getExportError()
                                                     : juce::String("the file can't be written"))
            << "\n";
        return 1;
    }
    return 0;
}

int NVSongCommands::makeSong(const juce::StringArray& args)
{
    if (args.contains("--help") || args.contains("-h"))
    {
        out << kNewHelp;
        return 0;
    }
    juce::StringArray files;
    juce::String output;
    int rate = 0;
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "-o" || args[i] == "--rate")
        {
            if (i + 1 >= args.size())
                return usageError("new: " + args[i] + " needs a value");
            // A repeated -o keeps the last value.
            if (args[i] == "-o")
                output = args[i + 1];
            else if (!parseNumber("new: --rate", args[i + 1], 8000, 384000, rate))
                return 2;
            ++i;
        }
        else if (args[i].startsWith("-"))
            return usageError("new: unknown option '" + args[i] + "'");
        else
            files.add(args[i]);
    }
    // Exactly one soundtrack and a non-empty -o are required.
    if (files.size() != 1 || output.isEmpty())
        return usageError("new needs SOUNDTRACK and -o SONG.nvz");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto soundtrack = cwd.getChildFile(files[0]);
    auto target = cwd.getChildFile(output);
    if (!soundtrack.existsAsFile())
    {
        err << "nadavo: no such file: " << soundtrack.getFullPathName() << "\n";
        return 1;
    }
    const auto name = soundtrack.getFileName();
    // MP3 is opened through juce's MP3 format; WAV and AIFF go through the loop-file reader. An
    // unreadable file leaves ownRate at 0.
    const bool isMP3 = name.endsWithIgnoreCase(".mp3");
    if (!isMP3 && !name.endsWithIgnoreCase(".wav") && !name.endsWithIgnoreCase(".aif")
        && !name.endsWithIgnoreCase(".aiff"))
    {
        err << "nadavo: not a WAV, AIFF or MP3 file: " << soundtrack.getFullPathName() << "\n";
        return 1;
    }
    double ownRate = 0.0;
    if (isMP3)
    {
        juce::MP3AudioFormat format;
        if (auto reader = NVAudioFileIO::openReader(soundtrack, format))
            ownRate = reader->sampleRate;
    }
    else if (auto reader = NVAudioFileIO::openLoopFile(soundtrack))
    {
        ownRate = reader->sampleRate;
    }
    if (ownRate <= 0.0)
    {
        err << "nadavo: can't read the soundtrack " << soundtrack.getFullPathName() << "\n";
        return 1;
    }
    if (!target.getParentDirectory().isDirectory())
    {
        err << "nadavo: no such folder: " << target.getParentDirectory().getFullPathName() << "\n";
        return 1;
    }

    // Made only after every argument and file check has passed.
    Session session(err);
    auto& engine = session.engine();
    // Example: a 48000 Hz soundtrack with no --rate gives a 48000 Hz song, while --rate 44100
    // gives 44100.
    const double sampleRate = rate > 0 ? rate : ownRate;
    engine.prepareToPlay(512, sampleRate);
    if (!engine.newSoundtrackSong(soundtrack.getFullPathName()))
    {
        // When a "Conversion error" box was shown, its text already went to standard error, so no
        // second reason is printed.
        if (!session.dialogs.getTitlesShown().contains("Conversion error"))
            err << "nadavo: the soundtrack doesn't suit an audio track: it needs 1 or 2 channels\n";
        return 1;
    }
    // The save asks the dialog host for a file; chooseNext makes that chooser answer with target.
    session.dialogs.chooseNext(target);
    if (!engine.saveCurrentSong(true, false))
    {
        err << "nadavo: can't save " << target.getFullPathName() << "\n";
        return 1;
    }
    // The printed path gets ".nvz" when the given name lacks it, so it names the saved file; the
    // test is case-sensitive.
    if (!target.getFileName().endsWith(".nvz"))
        target = target.getSiblingFile(target.getFileName() + ".nvz");
    out << target.getFullPathName() << "\n";
    return 0;
}

namespace
{
    const char* const kLyricsHelp = "usage: nadavo lyrics SONG.nvz [--import FILE]\n\n"
                                    "Opens a song archive as the program does and prints its lyrics as JSON:\n"
                                    "lyricsTempo and the sets (id, name, font and items with position in beats at\n"
                                    "the lyrics tempo, text, spaceAfter, lineEnd and line).\n\n"
                                    "With --import, FILE (UltraStar .txt or LRC .lrc) is first added to the song as a\n"
                                    "new set named after the file, timed at the lyrics tempo, and the song is saved\n"
                                    "back into SONG.nvz with the set in its Lyrics.nvc; the archive is replaced only\n"
                                    "once the new one is complete. Progress goes to standard error.\n\n"
                                    "Exit codes: 0 printed (and saved), 1 the song can't be read, FILE yields no\n"
                                    "lyrics or the song can't be saved, 2 usage error.\n";

    // Calls sortAndUpdate on each set before reading it, so item order and line numbers are
    // current; this changes the sets even though the song is passed as const.
    juce::var describeLyrics(const NVSong& song)
    {
        juce::Array<juce::var> sets;
        for (auto* set : song.lyrics)
        {
            set->sortAndUpdate();
            juce::Array<juce::var> items;
            for (auto* item : set->items)
            {
                juce::DynamicObject::Ptr i = new juce::DynamicObject();
                i->setProperty("position", item->position);
                i->setProperty("text", item->text);
                i->setProperty("spaceAfter", item->spaceAfter);
                i->setProperty("lineEnd", item->lineEnd);
                i->setProperty("line", item->line);
                items.add(juce::var(i.get()));
            }
            juce::DynamicObject::Ptr s = new juce::DynamicObject();
            s->setProperty("id", set->id);
            s->setProperty("name", set->name);
            s->setProperty("font", set->fontName);
            s->setProperty("items", items);
            sets.add(juce::var(s.get()));
        }
        juce::DynamicObject::Ptr root = new juce::DynamicObject();
        root->setProperty("lyricsTempo", figure(song.lyricsTempo));
        root->setProperty("sets", sets);
        return juce::var(root.get());
    }
}

int NVSongCommands::lyrics(const juce::StringArray& args)
{
    if (args.contains("--help") || args.contains("-h"))
    {
        out << kLyricsHelp;
        return 0;
    }
    juce::StringArray files;
    juce::String imported;
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--import")
        {
            // An empty value and a second --import are both usage errors.
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError("lyrics: --import needs a value");
            if (imported.isNotEmpty())
                return usageError("lyrics: --import takes one FILE");
            imported = args[++i];
        }
        else if (args[i].startsWith("-"))
            return usageError("lyrics: unknown option '" + args[i] + "'");
        else
            files.add(args[i]);
    }
    if (files.size() != 1)
        return usageError(files.isEmpty() ? "lyrics needs SONG.nvz" : "lyrics takes one SONG.nvz");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto file = cwd.getChildFile(files[0]);
    // Resolved even when no import was asked for, but used only when imported is non-empty.
    const auto lyricsFile = cwd.getChildFile(imported);
    if (imported.isNotEmpty())
    {
        // Checked before opening, since the song is saved back into this archive; the ".nvz" test
        // is case-sensitive.
        if (!file.getFileName().endsWith(".nvz"))
        {
            err << "nadavo: the song is saved back into its archive, whose name must end in .nvz: "
                << file.getFullPathName() << "\n";
            return 1;
        }
        if (!lyricsFile.existsAsFile())
        {
            err << "nadavo: no such file: " << lyricsFile.getFullPathName() << "\n";
            return 1;
        }
    }
    if (!checkArchive(file))
        return 1;

    Session session(err);
    auto& engine = session.engine();
    if (!session.open(file))
        return 1;
    if (imported.isNotEmpty())
    {
        juce::String error;
        // A negative result means the import failed, with the reason written into error.
        if (engine.importLyrics(lyricsFile.getFullPathName(), error) < 0)
        {
            err << "nadavo: can't import " << lyricsFile.getFullPathName() << ": " << error << "\n";
            return 1;
        }
        // The save's file chooser is answered with the archive itself, so the song is written back
        // in place.
        session.dialogs.chooseNext(file);
        if (!engine.saveCurrentSong(true, false))
        {
            err << "nadavo: can't save " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    // Printed after any save, so the output includes the imported set.
    out << juce::JSON::toString(describeLyrics(*engine.getCurrentSong())) << "\n";
    return 0;
}
