#!/usr/bin/env python3
"""Writes the program's default sound scheme (data/Sounds/Default): short chimes made of sine
tones with soft attacks and bell-like decays, 22,050 Hz mono 16-bit WAV, plus sounddef.xml.

Run from anywhere: python3 tools/sounds/make_sounds.py [output folder]
The output is deterministic, so regenerating leaves the committed files unchanged.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050
PEAK = 0.45  # of full scale: cues, not alarms


def note(name):
    """Frequency of a note such as "A5" (equal temperament, A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]] + 12 * (int(name[-1]) - 4)
    if "#" in name:
        semis += 1
    return 440.0 * 2 ** (semis / 12)


def tone(freq, length, decay=6.0, partials=((1, 1.0), (2, 0.25), (3, 0.08))):
    """One struck tone: a few harmonics, 4 ms attack, exponential decay."""
    n = int(RATE * length)
    attack = int(RATE * 0.004)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-decay * t)
        if i < attack:
            env *= i / attack
        s = sum(a * math.sin(2 * math.pi * freq * k * t) for k, a in partials)
        out.append(env * s)
    return out


def sequence(notes, gap, length, **kw):
    """Notes struck `gap` seconds apart, each ringing for `length` seconds, mixed."""
    total = int(RATE * (gap * (len(notes) - 1) + length))
    mix = [0.0] * total
    for idx, name in enumerate(notes):
        start = int(RATE * gap * idx)
        for i, v in enumerate(tone(note(name), length, **kw)):
            if start + i < total:
                mix[start + i] += v
    return mix


def write_wav(path, samples):
    peak = max(abs(v) for v in samples) or 1.0
    fade = int(RATE * 0.01)
    frames = bytearray()
    for i, v in enumerate(samples):
        g = PEAK / peak
        if i >= len(samples) - fade:
            g *= (len(samples) - i) / fade
        frames += struct.pack("<h", int(round(v * g * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


BELL = ((1, 1.0), (2.76, 0.18), (5.4, 0.05))

# file name, sound event ID, label, samples
SOUNDS = [
    ("message_in.wav", "Kestrum.Sound.MessageIn", "Message received", lambda: sequence(["E5", "A5"], 0.09, 0.2)),
    ("chat_in.wav", "Kestrum.Sound.ChatIn", "Chat request", lambda: sequence(["C5", "E5", "G5"], 0.07, 0.18)),
    ("chat_msg_in.wav", "Kestrum.Sound.ChatMsgIn", "Chat line received", lambda: tone(note("A5"), 0.12, decay=18)),
    ("message_out.wav", "Kestrum.Sound.MessageOut", "Message sent", lambda: sequence(["A5", "E5"], 0.05, 0.1, decay=20)),
    ("contact_online.wav", "Kestrum.Sound.ContactOnline", "Contact online", lambda: sequence(["C5", "E5"], 0.08, 0.18)),
    ("contact_offline.wav", "Kestrum.Sound.ContactOffline", "Contact offline",
     lambda: sequence(["E5", "C5"], 0.08, 0.18, decay=10)),
    ("system_message.wav", "Kestrum.Sound.SysMessage", "System message",
     lambda: tone(note("G5"), 0.28, decay=9, partials=BELL)),
    ("file_in.wav", "Kestrum.Sound.FileTransIn", "File offered", lambda: sequence(["D5", "D5"], 0.1, 0.15, decay=14)),
    ("sms_in.wav", "Kestrum.Sound.SMSIn", "SMS received", lambda: sequence(["B5", "B5", "B5"], 0.07, 0.09, decay=25)),
    ("headline_in.wav", "Kestrum.Sound.HeadlineIn", "Headline received",
     lambda: tone(note("F5"), 0.25, decay=10, partials=BELL)),
    ("file_complete.wav", "Kestrum.Sounds.FileTransComplete", "File received",
     lambda: sequence(["C5", "E5", "G5", "C6"], 0.06, 0.16)),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data", "Sounds", "Default")
    os.makedirs(out, exist_ok=True)
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<sounds>",
        "  <name>Default</name>",
        "  <version>1.0</version>",
        "  <description>Soft chimes made for Kestrum</description>",
    ]
    for file_name, sound_id, label, make in SOUNDS:
        write_wav(os.path.join(out, file_name), make())
        lines.append(f'  <sound name="{label}" type="{sound_id}"><file>{file_name}</file></sound>')
    lines.append("</sounds>")
    with open(os.path.join(out, "sounddef.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
