"""Several signals written by pelmora-render as one transmission: the sub-tone under all of them, the spacings
included, its phase running on from the first frame; its level steady; no clipping when it is as loud as the
signal; the squelch-tail turn-off (CTCSS phase reversed, DCS 134.4 Hz) 180 ms to the frame; CW elements to the
frame at 44100 and 8000 Hz; and multimon-ng decoding DTMF over a sub-tone and CW at several speeds."""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RENDER = sys.argv[1]
TMP = tempfile.mkdtemp()
failures = 0


def check(ok, what):
    global failures
    print(('ok   ' if ok else 'FAIL ') + what)
    failures += not ok


def render(*args, rate=44100):
    out = os.path.join(TMP, 'out.wav')
    run = subprocess.run([RENDER, '-o', out] + list(args), capture_output=True, text=True)
    assert run.returncode == 0, (args, run.stderr)
    with wave.open(out, 'rb') as w:
        assert (w.getnchannels(), w.getframerate()) == (2, rate)
        data = array.array('h', w.readframes(w.getnframes()))
    if sys.byteorder == 'big':
        data.byteswap()
    return list(data[0::2])  # the left channel; both are alike here


def amplitude(db):
    return 10 ** (-db / 20)


def sine(frequency, frames, amp, reverse_from=None, rate=44100):
    """The oscillator's samples from phase 0: a 30-bit phase, 32768-entry table; reversed from a frame on."""
    step = round(frequency * 2 ** 30 / rate) & 0x3FFFFFFF
    out, phase = [], 0
    for n in range(frames):
        if n == reverse_from:
            phase = (phase + 2 ** 29) & 0x3FFFFFFF
        out.append(round(math.sin(2 * math.pi * (phase >> 15) / 32768) * 32767 * amp))
        phase = (phase + step) & 0x3FFFFFFF
    return out


def level_at(samples, frequency, rate=44100):
    """The amplitude of `frequency` in `samples` (one DFT bin)."""
    c = sum(x * math.cos(2 * math.pi * frequency * n / rate) for n, x in enumerate(samples))
    s = sum(x * math.sin(2 * math.pi * frequency * n / rate) for n, x in enumerate(samples))
    return 2 * math.hypot(c, s) / len(samples)


def frames(ms, rate=44100):
    return ms * rate // 1000


# A CTCSS sub-tone under a burst, DTMF keys and their spacings: in every gap exactly the sub-tone begun at the
# first frame, steady in every 100 ms, then reversed for 180 ms and nothing after.
got = render('--subtone', '88.5', '--burst', '--dtmf', '12', '--length', '100', '--spacing', '50', '--turn-off')
sub = amplitude(6) * amplitude(12)
signal_end = 3 * frames(100) + 2 * frames(50)
expected_sub = sine(88.5, signal_end + frames(180), sub, reverse_from=signal_end)
gaps = [(frames(100), frames(150)), (frames(250), frames(300))]
check(all(abs(got[n] - expected_sub[n]) <= 1 for a, b in gaps for n in range(a, b)),
      'the sub-tone runs on through the spacings, phase-continuous from the first frame')
check(all(abs(got[n] - expected_sub[n]) <= 1 for n in range(signal_end, signal_end + frames(180))),
      'turn-off: 180 ms of the sub-tone with its phase reversed')
check(len(got) == signal_end + frames(180) + frames(50) and not any(got[signal_end + frames(180):]),
      'the turn-off lasts 180 ms to the frame, then the spacing is silent')
# Every 100 ms, 50 ms apart, up to the reversal (which a window across it would cancel), and in the turn-off.
windows = list(range(0, signal_end - frames(100) + 1, frames(50))) + [signal_end, signal_end + frames(80)]
levels = [20 * math.log10(level_at(got[a:a + frames(100)], 88.5) / (sub * 32767)) for a in windows]
check(all(abs(db) <= 1 for db in levels), f'the sub-tone steady within 1 dB in every 100 ms: {min(levels):.2f} to '
      f'{max(levels):.2f} dB')

# As loud as the signal at full level: both scaled by 1/2 together, nothing clipped.
got = render('--subtone', '100', '--subtone-level', '0', '--level', '0', '--tone', '1000', '--dtmf', '5',
             '--length', '200')
peak = max(abs(x) for x in got)
check(30000 < peak <= 32767, f'a sub-tone at 0 dB under a tone at 0 dB: peak {peak}, not clipped')

# A DCS sub-tone's turn-off: the 134.4 Hz tone for 180 ms after the last signal.
got = render('--subtone', '023N', '--burst', '--length', '100', '--turn-off', '--subtone-level', '0')
start = frames(100)
turn_off = got[start:start + frames(180)]
check(len(got) == start + frames(180), 'DCS turn-off: 180 ms to the frame')
# At 0 dB under a tone 6 dB down the two peaks add to just over full scale: each scaled to half of it.
check(abs(level_at(turn_off, 134.4) / (0.5 * 32767) - 1) < 0.05 and
      level_at(turn_off, 134.4) > 20 * level_at(turn_off, 268.8), 'DCS turn-off: the 134.4 Hz tone')

# A CTCSS tone that is itself the signal goes on reversed for 180 ms.
got = render('--ctcss', '88.5', '--length', '300', '--turn-off')
check(got == sine(88.5, frames(300) + frames(180), amplitude(6), reverse_from=frames(300)),
      'a CTCSS signal turned off: 180 ms more with its phase reversed, every sample')

# CW: each element and gap to the frame (PARIS: a dot 1200/WPM ms, counted from the start), 5 ms edges.
PARIS = [(1, 1), (0, 1), (1, 3), (0, 1), (1, 3), (0, 1), (1, 1), (0, 3),  # P
         (1, 1), (0, 1), (1, 3), (0, 3),  # A
         (1, 1), (0, 1), (1, 3), (0, 1), (1, 1), (0, 3),  # R
         (1, 1), (0, 1), (1, 1), (0, 3),  # I
         (1, 1), (0, 1), (1, 1), (0, 1), (1, 1)]  # S
for rate, wpm in ((44100, 20), (8000, 13)):
    got = render('--cw', 'PARIS', '--wpm', str(wpm), '--rate', str(rate), rate=rate)

    def frame(dots):
        return dots * 1200 * rate // (1000 * wpm)
    ok, at = len(got) == frame(43), 0
    for keyed, n in PARIS:
        a, b, at = frame(at), frame(at + n), at + n
        if keyed:  # from 0 at its first frame, sounding within its first and last few frames
            ok = ok and got[a] == 0 and any(got[a:a + 4]) and any(got[b - 4:b])
        else:
            ok = ok and not any(got[a:b])
    check(ok, f'CW at {wpm} WPM and {rate} Hz: every element and gap to the frame')


# Test signals: two equal tones at once, each 6 dB below a single tone; paging A 1 s then B 3 s, gapless and
# without a jump between them.
got = render('--two-tone', '700,1900', '--length', '200')
low, high = level_at(got, 700) / (amplitude(6) * 32767), level_at(got, 1900) / (amplitude(6) * 32767)
check(len(got) == frames(200) and abs(low - 0.5) < 0.01 and abs(high - 0.5) < 0.01,
      f'two-tone 700,1900: each at {20 * math.log10(low):.2f} and {20 * math.log10(high):.2f} dB of a single tone')
got = render('--paging', '1000,1500')
a_part, b_part = got[:frames(1000)], got[frames(1000):]
steepest = 2 * math.pi * 1500 / 44100 * amplitude(6) * 32767 + 2
check(len(got) == frames(4000) and level_at(a_part, 1000) > 100 * level_at(a_part, 1500) and
      level_at(b_part, 1500) > 100 * level_at(b_part, 1000) and
      max(abs(x - y) for x, y in zip(got, got[1:])) <= steepest, 'paging 1000,1500: 1 s then 3 s, no jump')


def multimon(path, demodulator, *options):
    raw = subprocess.run(['sox', path, '-t', 'raw', '-r', '22050', '-e', 'signed-integer', '-b', '16', '-c', '1',
                          '-'], capture_output=True, check=True).stdout
    return subprocess.run(['multimon-ng', '-q', '-a', demodulator, *options, '-t', 'raw', '-'], input=raw,
                          capture_output=True, check=True).stdout.decode()


path = os.path.join(TMP, 'decode.wav')
# At 0 dB the sub-tone is 6 dB above each of the pair's tones, and multimon-ng's DTMF decoder no longer
# takes the keys; from 6 dB down it does.
for level in (6, 20):
    for correction in (-5, 5):
        subprocess.run([RENDER, '-o', path, '--subtone', '88.5', '--subtone-level', str(level), '--dtmf', '123A*#',
                        '--length', '100', '--spacing', '100', '--correction', str(correction)], check=True)
        decoded = ''.join(line[6:].strip() for line in multimon(path, 'DTMF').splitlines() if line.startswith('DTMF:'))
        check(decoded == '123A*#', f'DTMF over a sub-tone {level} dB down, correction {correction}: {decoded!r}')
for wpm in (15, 20, 30):
    # The decoder is told the dot's length, as a receiver is tuned to the speed.
    subprocess.run([RENDER, '-o', path, '--cw', 'CQ DE F4XYZ', '--wpm', str(wpm), '--spacing', '1000'], check=True)
    dot = str(1200 // wpm)
    decoded = multimon(path, 'MORSE_CW', '-d', dot, '-g', dot).replace('MORSE_CW:', '').split()
    check(''.join(decoded) == 'CQDEF4XYZ', f'CW at {wpm} WPM read by multimon-ng: {decoded}')

for name in os.listdir(TMP):
    os.remove(os.path.join(TMP, name))
os.rmdir(TMP)
sys.exit(1 if failures else 0)
