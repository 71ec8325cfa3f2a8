/*
 * Runs the nadavo command-line tool: the first argument picks a command. Song archive commands go
 * to NVSongCommands; the rest are methods here. Handlers that need the engine open an
 * EngineSession, which installs console dialogs as the engine's dialog host and kills the engine
 * singleton when the handler returns. Results go to `out` and problems to `err`. The exit code is
 * 0 on success, 1 when the work fails and 2 for a usage error.
 */
#include "cli/NVCommandLine.h"

#include "cli/NVConsoleDialogs.h"
#include "cli/NVSongCommands.h"
#include "engine/NVManager.h"
#include "engine/NVSongArchive.h"
#include "model/TWBuiltinInstruments.h"
#include "model/TWComposition.h"
#include "model/TWCompositionsMgr.h"
#include "model/TWInstrumentTrack.h"
#include "model/TWRhythmicSequence.h"

#include <cmath>
#include <cstdlib>

#include <ostream>

namespace
{
    // Starts the engine for a command and shuts it down (writing its settings) after.
    struct EngineSession
    {
        explicit EngineSession(std::ostream& err)
            : dialogs(err)
        {
            NVManager::getInstance()->setDialogHost(&dialogs);
        }
        // Killing in the destructor covers every return path of a handler. The `dialogs` member is
        // destroyed only after this body, so the host the engine points at outlives the kill.
        ~EngineSession() { NVManager::kill(); }
        NVManager& engine() { return *NVManager::getInstance(); }
        NVConsoleDialogs dialogs;
    };
}

int NVCommandLine::run(const juce::StringArray& args)
{
    // An empty argument list is a usage error, code 2.
    if (args.isEmpty())
        return usageError("no command given");

    // Commands are matched exactly and case-sensitively. Anything unmatched falls through to the
    // unknown-command error.
    const auto& command = args[0];
    if (command == "--version" || command == "version")
    {
        out << version() << "\n";
        return 0;
    }
    if (command == "--help" || command == "help" || command == "-h")
        return printHelp();
    if (command == "paths")
        return printPaths();
    if (command == "devices")
        return listDevices();
    if (command == "engines")
        return listEngines();
    if (command == "render-note")
        return renderNote(args);
    if (command == "calibrate")
        return calibrate(args);
    if (command == "scan")
        return scanPlugin(args);
    if (command == "plugins")
        return listPlugins(args);
    // Each song command gets a fresh NVSongCommands on the same streams, with every argument, the
    // command included.
    if (command == "info")
        return NVSongCommands(out, err).info(args);
    if (command == "render")
        return NVSongCommands(out, err).render(args);
    if (command == "new")
        return NVSongCommands(out, err).makeSong(args);
    if (command == "lyrics")
        return NVSongCommands(out, err).lyrics(args);
    return usageError("unknown command '" + command + "'");
}

int NVCommandLine::usageError(const juce::String& message)
{
    // Message and usage both go to err. Code 2 matches the exit codes listed in calibrate's help.
    err << "nadavo: " << message << "\n" << usage() << "\n";
    return 2;
}

int NVCommandLine::printHelp()
{
    out << usage() << "\n\n"
        << "Nadavo Recorder's command-line tool.\n\n"
        << "Commands:\n"
        << "  --version            print the version\n"
        << "  --help               print this help\n"
        << "  paths                print the folders and files the program uses\n"
        << "  devices              open the audio device as the program does and describe it\n"
        << "  engines              list the instruments and their sound engines\n"
        << "  render-note INSTRUMENT NOTE OUT.wav [VELOCITY] [SECONDS]\n"
        << "                       play one note through an instrument's sound engine into a WAV file\n"
        << "  scan FORMAT FILE [--search-path FOLDERS]\n"
        << "                       load one plug-in file (LV2: its URI) and print what it holds as XML\n"
        << "  plugins [--scan [FORMAT...]]\n"
        << "                       list the known plug-ins; with --scan, first scan the folders of LV2, VST3\n"
        << "                       and LADSPA (or those named), each plug-in file in a child process\n"
        << "  info SONG.nvz        print a song archive's settings, tracks, loops and information as JSON\n"
        << "  render SONG.nvz OUT [--rate R] [--block N]\n"
        << "                       bounce a song archive into an AIFF or MP3 file\n"
        << "  new SOUNDTRACK -o SONG.nvz [--rate R]\n"
        << "                       make a song from a soundtrack and save it\n"
        << "  calibrate [--wait SECONDS]\n"
        << "                       measure the audio device's round trip and store the latency it\n"
        << "                       does not report as AdditionalLatency (see calibrate --help)\n"
        << "  lyrics SONG.nvz [--import FILE]\n"
        << "                       print a song archive's lyrics as JSON; --import adds an UltraStar\n"
        << "                       (.txt) or LRC (.lrc) file as a new set and saves the song\n"
        << "\nThe environment variable NADAVO_HOME moves every per-user file under one folder.\n";
    return 0;
}

int NVCommandLine::printPaths()
{
    // The engine starts here only to report its paths; audio is not initialised.
    EngineSession session(err);
    auto& engine = session.engine();
    out << "user folder:     " << engine.getUserPath() << "\n"
        << "settings file:   " << NVUserSettings::getSettingsFile().getFullPathName() << "\n"
        << "library:         " << engine.getLibraryPath() << "\n"
        << "songs:           " << engine.getCurrentGroovesFolder() << "\n"
        << "song temp:       " << engine.getCurrentGroovesTempFolder(false) << "\n"
        << "sound engines:   " << engine.getSoundEnginesPath() << "\n"
        << "MP3 encoder:     " << engine.getSettings().resolveLAMEPath() << "\n";
    return 0;
}

int NVCommandLine::listDevices()
{
    EngineSession session(err);
    auto& engine = session.engine();
    engine.initialiseAudio();
    auto& devices = engine.getDeviceManager();
    // Let the device start calling back.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    if (auto* device = devices.getCurrentAudioDevice())
    {
        out << "type:        " << devices.getCurrentAudioDeviceType() << "\n"
            << "device:      " << device->getName() << "\n"
            << "sample rate: " << device->getCurrentSampleRate() << "\n"
            << "block size:  " << device->getCurrentBufferSizeSamples() << "\n"
            << "inputs:      " << device->getActiveInputChannels().countNumberOfSetBits() << "\n"
            << "outputs:     " << device->getActiveOutputChannels().countNumberOfSetBits() << "\n"
            << "engine rate: " << engine.getSampleRate() << "\n";
    }
    else
    {
        // Having no device still returns 0, with the engine's own sample rate reported.
        out << "no audio device; the engine runs at sample rate " << engine.getSampleRate() << "\n";
    }
    return 0;
}

int NVCommandLine::listEngines()
{
    EngineSession session(err);
    auto& engine = session.engine();
    for (int i = 0; i < engine.getNumInstruments(); ++i)
    {
        auto* instrument = engine.getInstrumentByIndex(i);
        // Each instrument gets a tab-separated line: name, engine name, and a third column only
        // for drum kits.
        out << instrument->name << "\t" << instrument->engineName << (instrument->drumKit ? "\tdrum kit" : "") << "\n";
    }
    return 0;
}

int NVCommandLine::renderNote(const juce::StringArray& args)
{
    // args[0] is the command itself, so four entries are needed. Velocity defaults to 100 and
    // length to 2.0 seconds.
    if (args.size() < 4)
        return usageError("render-note needs INSTRUMENT NOTE OUT.wav");
    const int note = args[2].getIntValue();
    const int velocity = args.size() > 4 ? args[4].getIntValue() : 100;
    const double seconds = args.size() > 5 ? args[5].getDoubleValue() : 2.0;
    // NOTE must be 0-127 and VELOCITY 1-127. SECONDS must be above 0 and at most 60.
    if (!juce::isPositiveAndBelow(note, 128) || velocity < 1 || velocity > 127 || seconds <= 0.0 || seconds > 60.0)
        return usageError("NOTE must be 0-127, VELOCITY 1-127, SECONDS up to 60");

    EngineSession session(err);
    auto& engine = session.engine();
    auto* instrument = engine.getInstrument(args[1]);
    // An instrument whose engine is "Audio" is refused with the same message as a missing one.
    if (instrument == nullptr || instrument->engineName == "Audio")
    {
        err << "nadavo: no instrument named '" << args[1] << "'\n";
        return 1;
    }
    juce::String error;
    auto synth = engine.createSoundEngine(*instrument, error);
    if (synth == nullptr)
    {
        err << "nadavo: " << error << "\n";
        return 1;
    }

    // The note renders at a fixed 44.1 kHz in 512-sample blocks, whatever the audio device uses.
    const double rate = 44100.0;
    const int block = 512;
    synth->prepareToPlay(rate, block);
    const int total = (int) (seconds * rate);
    juce::AudioBuffer<float> result(2, total);
    result.clear();
    // At least two channels, so each of the two output channels copies from a channel that exists.
    juce::AudioBuffer<float> buffer(juce::jmax(2, synth->getTotalNumOutputChannels()), block);
    // For 2 s, total is 88,200 and the note-off is at 52,920. That falls in the block starting at
    // 103 × 512 = 52,736, at offset 184, the block the loop below finds.
    const int noteOffAt = (int) (total * 0.6);
    for (int pos = 0; pos < total; pos += block)
    {
        // Only the last block can be short: total - pos samples.
        const int n = juce::jmin(block, total - pos);
        buffer.clear();
        juce::MidiBuffer midi;
        if (pos == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) velocity), 0);
        if (noteOffAt >= pos && noteOffAt < pos + n)
            midi.addEvent(juce::MidiMessage::noteOff(1, note), noteOffAt - pos);
        synth->processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            result.copyFrom(ch, pos, buffer, juce::jmin(ch, buffer.getNumChannels() - 1), 0, n);
    }
    synth->releaseResources();

    juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile(args[3]);
    // The old file is deleted first, so the new WAV does not land after its old contents.
    outFile.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(outFile.createOutputStream());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        stream != nullptr ? wav.createWriterFor(stream.get(), rate, 2, 16, {}, 0) : nullptr);
    if (writer == nullptr)
    {
        err << "nadavo: can't write " << outFile.getFullPathName() << "\n";
        return 1;
    }
    // Once the writer exists it owns the stream, so the unique_ptr gives it up. On failure the
    // stream stays with the unique_ptr and is freed by it.
    stream.release();
    writer->writeFromAudioSampleBuffer(result, 0, total);
    out << "wrote " << outFile.getFullPathName() << " (" << instrument->name << ", note " << note << ", peak "
        << result.getMagnitude(0, total) << ")\n";
    return 0;
}

int NVCommandLine::calibrate(const juce::StringArray& args)
{
    double waitSeconds = 0.0;
    // All arguments are checked before the engine starts, so a usage error never opens the audio
    // device.
    for (int i = 1; i < args.size(); ++i)
    {
        if (args[i] == "--help" || args[i] == "-h")
        {
            out << "usage: nadavo calibrate [--wait SECONDS]\n\n"
                << "Plays a test signal out of the audio device, records it back and measures the delay to\n"
                << "the sample. Connect the outputs to the inputs first (a cable, a loopback connection, or\n"
                << "the microphone in front of the speakers). What the device does not report itself is\n"
                << "stored in the settings as AdditionalLatency, in milliseconds, and takes are placed with it.\n\n"
                << "  --wait SECONDS   wait after opening the device, to make the connections (0 to 60)\n\n"
                << "Exit codes: 0 measured and stored, 1 no device or no signal came back, 2 usage error.\n";
            return 0;
        }
        // A --wait with no value after it falls through to the unknown-argument error.
        if (args[i] == "--wait" && i + 1 < args.size())
        {
            const auto text = args[++i].trim();
            waitSeconds = text.getDoubleValue();
            // Only digits and dots are allowed, so signs and exponents are refused. "2.5", for
            // example, waits 2.5 s.
            if (!text.containsOnly("0123456789.") || waitSeconds < 0.0 || waitSeconds > 60.0)
                return usageError("--wait needs a number of seconds from 0 to 60");
            continue;
        }
        return usageError("calibrate: unknown argument '" + args[i] + "'");
    }

    EngineSession session(err);
    auto& engine = session.engine();
    engine.initialiseAudio();
    auto* device = engine.getDeviceManager().getCurrentAudioDevice();
    if (device == nullptr)
    {
        err << "nadavo: no audio device could be opened; nothing was measured\n";
        return 1;
    }
    // The device starts calling back, and the user makes the connections.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300 + (int) (waitSeconds * 1000.0));

    const auto result = engine.calibrateLatency();
    if (!result.ok)
    {
        err << "nadavo: " << result.error << "\n";
        return 1;
    }
    // Turns a sample count into milliseconds at the measured rate: 441 samples at 44100 Hz gives
    // "10.00".
    const auto ms = [&](int samples) { return juce::String(samples * 1000.0 / result.sampleRate, 2); };
    out << "device:             " << device->getTypeName() << " / " << device->getName() << ", " << result.sampleRate
        << " Hz, " << device->getCurrentBufferSizeSamples() << " samples per block\n"
        << "round trip:         " << result.roundTrip << " samples (" << ms(result.roundTrip) << " ms)\n"
        << "device reports:     " << result.reported << " samples (" << ms(result.reported) << " ms)\n"
        << "correlation:        " << juce::String(result.correlation, 3) << "\n"
        << "AdditionalLatency = " << result.additionalLatency << " ms (stored)\n";
    return 0;
}
