#!/usr/bin/env python3
"""Writes the game's own sound clips to assets/sounds/ (mono 16-bit WAV, 22.05 kHz).

Everything is synthesised here from sines, harmonics and a fixed-seed noise source, so the
output is the same on every run. Loops hold a whole number of cycles of every partial, so
they repeat without a click. Standard library only: python3 scripts/make-sounds.py [DIR]
"""
import math
import os
import sys
import wave

RATE = 22050


class Noise:
    """Deterministic white noise in [-1, 1] (a linear congruential generator)."""

    def __init__(self, seed=12345):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = bytearray()
    for s in samples:
        v = max(-1.0, min(1.0, s))
        frames += int(round(v * 32767)).to_bytes(2, "little", signed=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def fade(samples, attack, release):
    """Short linear ramps at both ends so one-shots start and end without a click."""
    n = len(samples)
    a, r = int(attack * RATE), int(release * RATE)
    for i in range(min(a, n)):
        samples[i] *= i / a
    for i in range(min(r, n)):
        samples[n - 1 - i] *= i / r
    return samples


def engine_hum(base, seconds=1.0, seed=1):
    """A diesel idle: a firing-rate fundamental with odd-heavy harmonics and a throb."""
    noise = Noise(seed)
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        throb = 0.75 + 0.25 * math.sin(2 * math.pi * 8 * t)
        v = (0.5 * math.sin(2 * math.pi * base * t) + 0.25 * math.sin(2 * math.pi * 2 * base * t) +
             0.18 * math.sin(2 * math.pi * 3 * base * t) + 0.08 * math.sin(2 * math.pi * 5 * base * t))
        out.append(0.6 * throb * v + 0.03 * noise.next())
    return out


def engine_sweep(start_hz, end_hz, seconds, rising):
    """Starter crank into idle (rising) or run-down to rest (falling)."""
    out, phase = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        x = i / n
        f = start_hz + (end_hz - start_hz) * (x if rising else 1 - (1 - x) ** 2)
        phase += 2 * math.pi * f / RATE
        # Cranking stutters at the start; a stopping engine dies away.
        level = (0.4 + 0.6 * x) if rising else (1 - x) ** 1.5
        crank = (0.6 + 0.4 * math.sin(2 * math.pi * 6 * i / RATE)) if rising and x < 0.5 else 1.0
        v = 0.5 * math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.15 * math.sin(3 * phase)
        out.append(0.6 * level * crank * v)
    return fade(out, 0.01, 0.05)


def hydraulic_whine(seconds=1.0):
    """Pump whine: a high tone with a slow wobble over filtered hiss."""
    noise, low = Noise(7), 0.0
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        low += 0.08 * (noise.next() - low)
        wobble = 1 + 0.1 * math.sin(2 * math.pi * 3 * t)
        v = 0.3 * math.sin(2 * math.pi * 620 * t) + 0.12 * math.sin(2 * math.pi * 1240 * t)
        out.append(0.7 * (wobble * v + 0.5 * low))
    return out


def tone(freqs, seconds, level=0.5, attack=0.005, release=0.02, decay=0.0):
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = math.exp(-decay * t) if decay else 1.0
        out.append(level * env * sum(math.sin(2 * math.pi * f * t) for f in freqs) / len(freqs))
    return fade(out, attack, release)


def horn(seconds=0.8):
    """Two detuned reedy tones, as truck horns pair them."""
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        v = 0.0
        for f in (311, 392):
            for k, a in ((1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25)):
                v += a * math.sin(2 * math.pi * f * k * t)
        out.append(0.18 * v)
    return fade(out, 0.02, 0.06)


def click(seconds, freq, decay, seed):
    """A relay or switch: a decaying ping with a noise burst at the start."""
    noise = Noise(seed)
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        env = math.exp(-decay * t)
        out.append(env * (0.5 * math.sin(2 * math.pi * freq * t) + 0.4 * noise.next() * math.exp(-4 * decay * t)))
    return fade(out, 0.0005, 0.005)


def modes(partials, seconds, noise_level=0.0, noise_decay=0.0, seed=1):
    """A struck part: inharmonic (freq, level, decay per second) modes plus a noise burst."""
    noise = Noise(seed)
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        v = sum(a * math.exp(-d * t) * math.sin(2 * math.pi * f * t) for f, a, d in partials)
        if noise_level:
            v += noise_level * noise.next() * math.exp(-noise_decay * t)
        out.append(v)
    return out


def mix(length, *parts):
    """Lays one-shot layers into `length` seconds, each as (start seconds, samples, gain)."""
    out = [0.0] * int(length * RATE)
    for start, samples, gain in parts:
        at = int(start * RATE)
        for i, s in enumerate(samples[: max(0, len(out) - at)]):
            out[at + i] += gain * s
    return out


def thud(freq, drop, seconds, decay, seed):
    """A heavy low knock: a sine falling in pitch as it dies, with a dull low-passed burst."""
    noise, low, phase = Noise(seed), 0.0, 0.0
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        phase += 2 * math.pi * freq * (1 - drop * min(1.0, t / seconds)) / RATE
        low += 0.05 * (noise.next() - low)
        out.append(math.exp(-decay * t) * (0.8 * math.sin(phase) + 2.5 * low * math.exp(-6 * decay * t)))
    return out


def trailer_couple():
    """The jaw closing on the kingpin: a heavy clunk, then the lock pin dropping home."""
    clunk = modes([(95, 0.6, 14), (410, 0.25, 30), (1130, 0.15, 45)], 0.35, 0.5, 60, seed=21)
    latch = modes([(1850, 0.3, 60), (2730, 0.2, 80)], 0.1, 0.3, 200, seed=22)
    return fade(mix(0.45, (0.0, clunk, 0.7), (0.16, latch, 0.5)), 0.001, 0.03)


def door():
    """Cab door or window: the latch clicks, the panel thunks shut."""
    latch = click(0.04, 2600, 150, 31)
    panel = thud(120, 0.3, 0.25, 28, seed=32)
    return fade(mix(0.3, (0.0, latch, 0.5), (0.035, panel, 0.8)), 0.0005, 0.03)


def suspension_whir(seconds=0.5, seed=41):
    """Ride-height pump whir loop. Partials are whole multiples of 1/seconds, and the hiss
    filter runs round the loop twice so its state at the seam matches, so the loop repeats
    cleanly."""
    n = int(seconds * RATE)
    noise = Noise(seed)
    hiss = [noise.next() for _ in range(n)]
    low, band = 0.0, [0.0] * n
    for lap in range(2):
        for i in range(n):
            low += 0.1 * (hiss[i] - low)
            band[i] = low
    out = []
    for i in range(n):
        t = i / RATE
        wobble = 1 + 0.15 * math.sin(2 * math.pi * 12 * t)
        v = 0.35 * math.sin(2 * math.pi * 180 * t) + 0.2 * math.sin(2 * math.pi * 360 * t) + \
            0.08 * math.sin(2 * math.pi * 900 * t)
        out.append(0.7 * (wobble * v + 0.6 * band[i]))
    return out


def suspension_stop(seconds=0.35):
    """The whir running down when the ride-height key is let go, ending on a soft valve click."""
    out, phase = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        x = i / n
        f = 180 - 120 * x
        phase += 2 * math.pi * f / RATE
        out.append(0.7 * (1 - x) ** 2 * (0.35 * math.sin(phase) + 0.2 * math.sin(2 * phase)))
    return fade(mix(seconds, (0.0, out, 1.0), (seconds - 0.06, click(0.05, 1400, 120, 42), 0.35)), 0.005, 0.01)


def hook_clank():
    """The hook block leaving or meeting its stowage: steel on steel, twice."""
    steel = [(523, 0.3, 18), (1397, 0.22, 26), (2211, 0.15, 35), (3150, 0.1, 50)]
    first = modes(steel, 0.45, 0.3, 120, seed=51)
    second = modes([(f * 1.06, a, d) for f, a, d in steel], 0.3, 0.2, 140, seed=52)
    return fade(mix(0.55, (0.0, first, 0.9), (0.09, second, 0.5)), 0.0005, 0.04)


def outrigger_thud():
    """An outrigger pad setting down on the ground under load."""
    return fade(mix(0.5, (0.0, thud(55, 0.4, 0.5, 7, seed=61), 0.7),
                    (0.0, modes([(240, 0.15, 25)], 0.2, 0.0, 0.0), 1.0)), 0.002, 0.05)


def chain_rattle(seconds=0.6, links=26, seed=71):
    """Sling chains going taut: a run of small link ticks, thick at first, thinning out."""
    timing = Noise(seed)
    parts, t = [], 0.0
    for k in range(links):
        pitch = 1 + 0.15 * timing.next()
        tick = modes([(2900 * pitch, 0.25, 90), (4100 * pitch, 0.15, 120)], 0.04, 0.15, 300, seed=seed + k)
        parts.append((t, tick, 0.9 * (1 - k / links) + 0.1))
        t += 0.006 + 0.018 * (k / links) * (1.2 + 0.5 * timing.next())
        if t > seconds - 0.05:
            break
    return fade(mix(seconds, *parts), 0.0005, 0.04)


def music_loop(bars=4, bpm=120):
    """A calm four-chord loop: bass on each beat, arpeggio in eighths, a soft pad."""
    beat = 60 / bpm
    n = int(bars * 4 * beat * RATE)
    chords = [(220.0, 261.63, 329.63), (174.61, 220.0, 261.63), (196.0, 246.94, 293.66), (164.81, 207.65, 246.94)]
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        bar = int(t / (4 * beat)) % len(chords)
        chord = chords[bar]
        in_beat = t % beat
        bass = 0.35 * math.exp(-3 * in_beat) * math.sin(2 * math.pi * chord[0] / 2 * t)
        eighth = int(t / (beat / 2))
        note = chord[eighth % 3] * (2 if eighth % 6 >= 3 else 1)
        in_eighth = t % (beat / 2)
        arp = 0.18 * math.exp(-6 * in_eighth) * math.sin(2 * math.pi * note * t)
        pad = 0.06 * sum(math.sin(2 * math.pi * f * t) for f in chord)
        out[i] = bass + arp + pad
    # A few milliseconds of crossfade at the seam keep the loop click-free.
    seam = int(0.005 * RATE)
    for i in range(seam):
        out[i] *= i / seam
        out[n - 1 - i] *= i / seam
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    clips = {
        "engine_hum.wav": engine_hum(40),
        "crane/engine.wav": engine_hum(34, seed=2),
        "truck/engine.wav": engine_hum(46, seed=3),
        "engine_start.wav": engine_sweep(12, 40, 1.2, rising=True),
        "engine_stop.wav": engine_sweep(40, 8, 1.0, rising=False),
        "hydraulic.wav": hydraulic_whine(),
        "horn.wav": horn(),
        "indicator.wav": click(0.05, 2400, 120, 11),
        "click.wav": click(0.04, 3200, 180, 13),
        "beep.wav": tone([1000], 0.2, level=0.45),
        "music.wav": music_loop(),
        "trailer_couple.wav": trailer_couple(),
        "door.wav": door(),
        "suspension.wav": suspension_whir(),
        "suspension_stop.wav": suspension_stop(),
        "hook.wav": hook_clank(),
        "outrigger.wav": outrigger_thud(),
        "chain.wav": chain_rattle(),
    }
    for name, samples in clips.items():
        path = os.path.normpath(os.path.join(root, name))
        write(path, samples)
        print(f"{path}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
