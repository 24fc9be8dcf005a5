#!/usr/bin/env python3
"""Synthesises the alarm sounds (16-bit mono WAV, 16 kHz). Run once; the WAV files are committed."""
import math, struct, wave, os

RATE = 16000

def tone(freq, dur, vol=0.5, harmonics=(1.0,), attack=0.01, decay=4.0):
    out = []
    n = int(RATE * dur)
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-decay * t)
        s = sum(a * math.sin(2 * math.pi * freq * (k + 1) * t) for k, a in enumerate(harmonics))
        out.append(vol * env * s / sum(harmonics))
    return out

def rest(dur):
    return [0.0] * int(RATE * dur)

def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]

def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 / peak if peak > 0.8 else 1.0
    with wave.open(os.path.join(os.path.dirname(__file__), name + '.wav'), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<h', int(max(-1, min(1, s * scale)) * 32767)) for s in samples))

def seq(notes, **kw):
    out = []
    for f, d in notes:
        out += rest(d) if f == 0 else tone(f, d, **kw)
    return out

bell = dict(harmonics=(1.0, 0.5, 0.25), decay=5.0)
write('alert_24', seq([(880, 0.15), (0, 0.05), (880, 0.15), (0, 0.05), (1175, 0.3)], **bell))
write('alert_43', seq([(660, 0.2), (990, 0.4)], **bell))
write('birdSound', seq([(2600, 0.07), (3100, 0.07), (0, 0.06), (2800, 0.07), (3300, 0.1)], decay=12.0))
write('alarmclock', seq([(1400, 0.06), (0, 0.04)] * 8, harmonics=(1.0, 0.3), decay=2.0))
write('trumpet', seq([(523, 0.15), (659, 0.15), (784, 0.15), (1047, 0.4)], harmonics=(1.0, 0.8, 0.6, 0.4), decay=1.5))
write('pianoAccentMelody', seq([(523, 0.2), (659, 0.2), (784, 0.2), (659, 0.2), (1047, 0.5)], **bell))
write('happyBirthday', seq([(392, 0.15), (392, 0.1), (440, 0.25), (392, 0.25), (523, 0.25), (494, 0.45)], **bell))
write('musicalStringsChimes', mix(seq([(1047, 0.3), (1319, 0.3), (1568, 0.6)], **bell),
                                  rest(0.15) + seq([(784, 0.3), (988, 0.7)], vol=0.3, **bell)))
