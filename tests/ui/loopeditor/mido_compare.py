#!/usr/bin/python3
"""Checks, with mido, what the loop editor's OK made of a loop it did not change.

Usage: mido_compare.py ORIGINAL EDITED AGAIN

EDITED is ORIGINAL opened in the loop editor and accepted with OK, AGAIN is
EDITED treated the same way. The messages must be those of ORIGINAL, at the
same ticks and with the same division, but for the editor's normal form:
  - notes are written on channel 1, a note's end as a note-off of velocity 0
    (a note-on of velocity 0 included);
  - the loop ends with one all-notes-off (controller 123 on channel 1) at its
    end, added when it has none there;
  - the file holds one track (type 0);
  - within one tick the order of the messages may change, and the bytes may
    differ by running status.
Every other message (controllers and pitch bends with their channels, program
changes, pressure, system-exclusive and meta messages) is unchanged.
AGAIN must equal EDITED byte for byte: the normal form is stable.
Exit status 0 when all holds; the differences are printed otherwise.
"""
import sys

import mido


def messages(path):
    midi = mido.MidiFile(path)
    if len(midi.tracks) != 1:
        raise SystemExit('%s: %d tracks' % (path, len(midi.tracks)))
    now = 0
    result = []
    for message in midi.tracks[0]:
        now += message.time
        result.append((now, message.copy(time=0)))
    return midi, result


def normal(message):
    if message.type == 'note_on' and message.velocity > 0:
        return message.copy(channel=0)
    if message.type in ('note_on', 'note_off'):
        return mido.Message('note_off', channel=0, note=message.note, velocity=0)
    return message


def by_tick(pairs):
    table = {}
    for tick, message in pairs:
        table.setdefault(tick, []).append(str(message))
    return {tick: sorted(items) for tick, items in table.items()}


def main(original_path, edited_path, again_path):
    original, events = messages(original_path)
    edited, written = messages(edited_path)
    end = max(tick for tick, _ in events)
    expected = [(tick, normal(m)) for tick, m in events]
    all_notes_off = mido.Message('control_change', channel=0, control=123, value=0)
    if (end, all_notes_off) not in expected:
        # Written before the end of the track, at the same tick.
        expected.append((end, all_notes_off))

    problems = []
    if edited.type != 0:
        problems.append('type %d' % edited.type)
    if edited.ticks_per_beat != original.ticks_per_beat:
        problems.append('division %d, not %d' % (edited.ticks_per_beat, original.ticks_per_beat))
    want, got = by_tick(expected), by_tick(written)
    for tick in sorted(set(want) | set(got)):
        if want.get(tick, []) != got.get(tick, []):
            problems.append('tick %d: expected %s, written %s' % (tick, want.get(tick, []), got.get(tick, [])))
    with open(edited_path, 'rb') as a, open(again_path, 'rb') as b:
        if a.read() != b.read():
            problems.append('a second open and OK changed the file')
    for p in problems:
        print('%s: %s' % (original_path, p))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:4]))
