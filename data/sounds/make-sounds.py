#!/usr/bin/env python3
"""Makes the alarm sounds that ship with the program: Chime.wav, Bell.wav and
Beeps.wav, each a second or two of 16-bit mono WAV at 22,050 Hz, synthesised
here from sine waves so that the project owns every sample of them.

The files are committed beside this script, so a build needs nothing to make
them; run it again (python3, standard library only) after changing a sound:

    python3 data/sounds/make-sounds.py

The output is the same at every run: no randomness, no time stamps.
"""

import math
import os
import struct
import wave

RATE = 22050
PEAK = 0.7  # of full scale: loud enough to be heard, with room for resampling


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def tone(partials, seconds, decay, attack=0.004):
    """A struck sound: each partial (frequency in Hz, loudness, decay factor)
    dies away exponentially; a few milliseconds of attack keep it from
    clicking."""
    samples = []
    for n in range(int(seconds * RATE)):
        t = n / RATE
        value = 0.0
        for frequency, loudness, decay_factor in partials:
            value += loudness * math.exp(-t * decay * decay_factor) * math.sin(2 * math.pi * frequency * t)
        value *= min(1.0, t / attack)
        samples.append(value)
    return samples


def beep(frequency, seconds, edge=0.01):
    """A held tone with soft edges, a little fuller than a bare sine."""
    samples = []
    count = int(seconds * RATE)
    for n in range(count):
        t = n / RATE
        value = math.sin(2 * math.pi * frequency * t) + 0.25 * math.sin(2 * math.pi * 3 * frequency * t)
        value *= min(1.0, t / edge, (count - n) / RATE / edge)
        samples.append(value)
    return samples


def mix(*tracks):
    """Tracks as (start in seconds, samples), added together."""
    length = max(int(start * RATE) + len(samples) for start, samples in tracks)
    out = [0.0] * length
    for start, samples in tracks:
        offset = int(start * RATE)
        for i, value in enumerate(samples):
            out[offset + i] += value
    return out


def fade_out(samples, seconds=0.05):
    count = min(len(samples), int(seconds * RATE))
    for i in range(count):
        samples[len(samples) - count + i] *= 1.0 - (i + 1) / count
    return samples


def write(name, samples):
    samples = fade_out(samples)
    top = max(abs(value) for value in samples) or 1.0
    scale = PEAK * 32767 / top
    frames = b"".join(struct.pack("<h", int(round(value * scale))) for value in samples)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def struck(frequency, seconds, decay):
    # The fundamental with its octave and twelfth, the higher ones dying sooner.
    return tone([(frequency, 1.0, 1.0), (2 * frequency, 0.35, 1.8), (3 * frequency, 0.12, 2.6)], seconds, decay)


def main():
    # Two notes falling a major third, as a door chime.
    write("Chime.wav", mix((0.0, struck(1318.5, 0.9, 4.0)), (0.45, struck(1046.5, 1.15, 3.2))))

    # A small bell: partials that are not whole multiples of the lowest,
    # the lowest ringing longest.
    base = 587.3
    bell = [(base * ratio, loudness, decay) for ratio, loudness, decay in
            [(0.5, 0.45, 0.6), (1.0, 1.0, 1.0), (1.19, 0.55, 1.3), (1.5, 0.4, 1.7),
             (2.0, 0.35, 2.0), (2.52, 0.2, 2.6), (3.01, 0.12, 3.2)]]
    write("Bell.wav", mix((0.0, tone(bell, 2.0, 2.2))))

    # Three short beeps, as a kitchen timer.
    write("Beeps.wav", mix(*[(i * 0.24, beep(1760.0, 0.13)) for i in range(3)], (0.72, silence(0.08))))


if __name__ == "__main__":
    main()
