#!/usr/bin/python3
"""Writes MIDI loop fixtures with mido, a MIDI writer other than the program's.

Usage: mido_fixtures.py FOLDER   (prints the names of the files written)
"""
import os
import sys

import mido
from mido import Message, MetaMessage, MidiFile, MidiTrack


def track_of(events):
    """A track from (absolute tick, message) pairs, in the order given."""
    track = MidiTrack()
    now = 0
    for tick, message in events:
        track.append(message.copy(time=tick - now))
        now = tick
    return track


def write(folder, name, ticks_per_beat, events):
    midi = MidiFile(type=0, ticks_per_beat=ticks_per_beat)
    midi.tracks.append(track_of(events))
    midi.save(os.path.join(folder, name))
    print(name)


def tabla(folder):
    # Four beats of teental at 480 ticks a beat: strokes with note-off velocities,
    # pitch bends of the bayan, volume swells and the usual meta events.
    events = [
        (0, MetaMessage('track_name', name='Teental')),
        (0, MetaMessage('set_tempo', tempo=600000)),
        (0, MetaMessage('time_signature', numerator=4, denominator=4)),
        (0, Message('program_change', channel=0, program=12)),
        (0, Message('control_change', channel=0, control=11, value=100)),
        (0, Message('note_on', channel=0, note=36, velocity=110)),
        (120, Message('pitchwheel', channel=0, pitch=2048)),
        (200, Message('note_off', channel=0, note=36, velocity=64)),
        (240, Message('pitchwheel', channel=0, pitch=0)),
        (480, Message('note_on', channel=0, note=38, velocity=90)),
        (600, Message('control_change', channel=0, control=11, value=70)),
        (680, Message('note_off', channel=0, note=38, velocity=0)),
        (960, Message('note_on', channel=0, note=40, velocity=80)),
        (960, Message('pitchwheel', channel=0, pitch=-8192)),
        (1000, Message('pitchwheel', channel=0, pitch=8191)),
        (1160, Message('note_off', channel=0, note=40, velocity=40)),
        (1440, Message('note_on', channel=0, note=42, velocity=127)),
        (1440, Message('control_change', channel=0, control=11, value=127)),
        (1640, Message('note_off', channel=0, note=42, velocity=64)),
        (1700, MetaMessage('marker', text='sam')),
        (1920, MetaMessage('end_of_track')),
    ]
    write(folder, 'teental_480.mid', 480, events)


def dholak(folder):
    # Two beats at 96 ticks a beat on channel 10, note-offs written as note-ons
    # of velocity 0, controllers on channel 2 and a system-exclusive message.
    events = [
        (0, MetaMessage('key_signature', key='C')),
        (0, Message('sysex', data=[0x7e, 0x7f, 0x09, 0x01])),
        (0, Message('control_change', channel=1, control=7, value=90)),
        (0, Message('note_on', channel=9, note=44, velocity=100)),
        (12, Message('pitchwheel', channel=1, pitch=-4000)),
        (24, Message('note_on', channel=9, note=44, velocity=0)),
        (48, Message('note_on', channel=9, note=45, velocity=64)),
        (48, Message('control_change', channel=1, control=11, value=30)),
        (60, Message('control_change', channel=1, control=64, value=127)),
        (72, Message('note_on', channel=9, note=45, velocity=0)),
        (96, Message('note_on', channel=9, note=46, velocity=127)),
        (96, Message('aftertouch', channel=9, value=50)),
        (100, MetaMessage('text', text='dholak')),
        (120, Message('note_on', channel=9, note=46, velocity=0)),
        (144, Message('pitchwheel', channel=1, pitch=0)),
        (190, Message('control_change', channel=1, control=64, value=0)),
        (192, MetaMessage('end_of_track')),
    ]
    write(folder, 'dholak_96.mid', 96, events)


def ended(folder):
    # A loop that already ends with an all-notes-off, as the program writes them.
    events = [
        (0, Message('note_on', channel=0, note=40, velocity=100)),
        (240, Message('note_off', channel=0, note=40, velocity=0)),
        (300, Message('pitchwheel', channel=0, pitch=100)),
        (960, Message('control_change', channel=0, control=123, value=0)),
        (960, MetaMessage('end_of_track')),
    ]
    write(folder, 'ended_480.mid', 480, events)


def controllers_only(folder):
    # No notes at all: a drone's bends and swells.
    events = [
        (0, Message('pitchwheel', channel=0, pitch=0)),
        (100, Message('control_change', channel=0, control=11, value=10)),
        (500, Message('pitchwheel', channel=0, pitch=5000)),
        (900, Message('control_change', channel=0, control=11, value=120)),
        (1920, MetaMessage('end_of_track')),
    ]
    write(folder, 'drone_480.mid', 480, events)


if __name__ == '__main__':
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for make in (tabla, dholak, ended, controllers_only):
        make(folder)
