/*
 * Builds the demo song described in the header: it writes two tone files, places them on two audio
 * tracks, then adds MIDI tracks that cycle through four built-in engines, each given the shared
 * kit or keys instrument, a pitch shift and a created engine. publishEvents is called on each
 * track after its content is added, and the whole song is prepared at the end, so it is ready to
 * play when the constructor returns.
 */
#include "tests/support/NVDemoSong.h"

#include "engine/NVAudioTrack.h"
#include "engine/NVMidiTrack.h"
#include "sound/NVBuiltinEngineFormat.h"
#include "tests/support/NVTestEnvironment.h"

#include <cmath>

namespace
{
    float tone(int channel, int i)
    {
        // Each channel is the same sine at amplitude 0.2, shifted in phase by its channel number.
        return 0.2f * std::sin(0.05f * (float) i + (float) channel);
    }
}

NVDemoSong::NVDemoSong(const juce::File& folder, double sampleRate, int blockSize, int instrumentTracks,
                       int notesPerBeat)
    : song(std::make_unique<NVSong>(0.9f, "", 0.0f, 120, 4))
{
    kit.drumKit = true;
    const auto soundtrack = folder.getChildFile("soundtrack.wav");
    const auto take = folder.getChildFile("take.aif");
    // valid is false if either file could not be written, but the tracks are built all the same.
    valid = NVTest::writeAudioFile(soundtrack, 2, 600000, sampleRate, tone)
            && NVTest::writeAudioFile(take, 1, 200000, sampleRate, tone);

    auto* track0 = new NVAudioTrack(0);
    song->appendTrack(track0);
    track0->addAudioFile(0, 600000, soundtrack.getFullPathName());
    auto* voice = new NVAudioTrack(1);
    song->appendTrack(voice);
    voice->addAudioFile(1000, 201000, take.getFullPathName());
    voice->addAudioFile(300000, 500000, take.getFullPathName());
    track0->publishEvents();
    voice->publishEvents();

    const char* const names[] = { "Tabla", "Dholak", "Sitar", "Harmonium" };
    for (int t = 0; t < instrumentTracks; ++t)
    {
        const char* name = names[t % 4];
        auto* track = new NVMidiTrack();
        song->appendTrack(track);
        // Percussion engines get the kit instrument with pitch shift 2; the rest get keys with -1.
        const bool isKit = NVBuiltinEngineFormat::isPercussionEngine(name);
        track->setInstrument(isKit ? &kit : &keys);
        track->setPitchShift(isKit ? 2 : -1);
        track->setPlugin(NVBuiltinEngineFormat::createEngine(name, name).release(), sampleRate, blockSize);
        for (int beat = 0; beat < 64; ++beat)
        {
            for (int i = 0; i < notesPerBeat; ++i)
                track->addMessage(beat * 480, 0x90, (isKit ? 36 + beat % 12 : 48 + beat % 24) + i % 40, 90);
            auto cc = juce::MidiMessage::controllerEvent(1, 11, 100);
            cc.setTimeStamp(beat * 480 + 100);
            track->addMessage(cc);
            for (int i = 0; i < notesPerBeat; ++i)
                track->addMessage(beat * 480 + 240, 0x80, (isKit ? 36 + beat % 12 : 48 + beat % 24) + i % 40, 0);
        }
        track->publishEvents();
    }
    song->prepareToPlay(sampleRate, blockSize);
}
