#!/bin/sh
# Writes the timer's alarm, "TimerSound.wav": three rising chimes (a soft attack, a decaying ring with
# one overtone), 22050 Hz, 16-bit mono, about 1.6 s. Deterministic: the same bytes on every run. Kept
# beside the other resources; run again only when the sound changes.
set -eu
out="$(dirname "$0")/../windows/resources/Audio/TimerSound.wav"
mkdir -p "$(dirname "$out")"
python3 - "$out" <<'PY'
import math, struct, sys, wave
rate = 22050
notes = [(0.00, 880.0), (0.45, 1108.73), (0.90, 1318.51)]
length = int(rate * 1.6)
samples = [0.0] * length
for start, freq in notes:
    first = int(start * rate)
    for i in range(int(rate * 0.7)):
        if first + i >= length:
            break
        t = i / rate
        envelope = min(1.0, t / 0.01) * math.exp(-t * 5.0)
        tone = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(2 * math.pi * 2 * freq * t)
        samples[first + i] += 0.45 * envelope * tone
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))
PY
