"""pelmora-render writes exactly the samples of the independent model, for every kind of tone."""
import array
import os
import subprocess
import sys
import tempfile
import wave

import render_reference as ref

RENDER = sys.argv[1]

# (arguments, tones, length, spacing, level, left, right, correction)
CASES = [
    (['--tone', '1000', '--length', '260'], [(ref.free_tone('1000'), None)], 260, 0, 6, True, True, 0),
    (['--tone', '440.1', '--level', '0', '--length', '33'], [(ref.free_tone('440.1'), None)], 33, 0, 0, True, True, 0),
    (['--tone', '-440', '--level', '26', '--length', '50', '--spacing', '7'],
     [(ref.free_tone('-440'), None)], 50, 7, 26, True, True, 0),
    (['--tone', '1.23456789e3', '--correction', '50', '--length', '40'],
     [(ref.free_tone('1.23456789e3'), None)], 40, 0, 6, True, True, 50),
    (['--tone', '50000.3', '--correction', '-50', '--length', '30', '--level', '13'],
     [(ref.free_tone('50000.3'), None)], 30, 0, 13, True, True, -50),
    (['--tone', '0', '--length', '10'], [(0.0, None)], 10, 0, 6, True, True, 0),
    (['--burst', '--level', '3', '--left', 'off'], [(1750.0, None)], 500, 0, 3, False, True, 0),
    (['--ctcss', '1', '--length', '300', '--right', 'off', '--correction', '7'],
     [(float(ref.CTCSS[0]), None)], 300, 0, 6, True, False, 7),
    (['--ctcss', '50', '--level', '10', '--length', '20', '--spacing', '15'],
     [(float(ref.CTCSS[49]), None)], 20, 15, 10, True, True, 0),
    # A CTCSS tone by its frequency, as the catalogue lists it.
    (['--ctcss', '88.5', '--length', '40'], [(float(ref.CTCSS[8]), None)], 40, 0, 6, True, True, 0),
    (['--ctcss', '100', '--length', '40'], [(float(ref.CTCSS[12]), None)], 40, 0, 6, True, True, 0),
    (['--ctcss', '254.10', '--length', '40'], [(float(ref.CTCSS[49]), None)], 40, 0, 6, True, True, 0),
    (['--dtmf', '1#D*', '--length', '70', '--spacing', '30', '--level', '0'],
     [ref.DTMF[k] for k in '1#D*'], 70, 30, 0, True, True, 0),
    (['--dtmf', '0a9', '--length', '260', '--level', '20', '--correction', '-13', '--left', 'off'],
     [ref.DTMF[k] for k in '0A9'], 260, 0, 20, False, True, -13),
    (['--tone', '697', '--left', 'off', '--right', 'off', '--length', '10'], [(697.0, None)], 10, 0, 6, False, False, 0),
]

# Selective calls: each tone exactly the free tone of its frequency, from phase 0, tone after tone without a gap;
# 33 ms EIA tones are 1455.3 frames, so the call's tones are 1455 or 1456 frames and 16 of them 23284, not 23280.
# (arguments, frequencies, tone length, spacing, level, left, right, correction)
CALL_CASES = [
    (['--selcall', 'EIA:12223', '--spacing', '20'], [741, 882, 459, 882, 1023], 33, 20, 6, True, True, 0),
    (['--selcall', 'eia:0000000000000000', '--level', '13', '--correction', '-7'],
     [600, 459] * 8, 33, 0, 13, True, True, -7),
    (['--selcall', 'CCITT:1990', '--left', 'off'], [697, 1800, 2400, 400], 100, 0, 6, False, True, 0),
]


def read_samples(path):
    with wave.open(path, 'rb') as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getcomptype()) == (2, 2, 44100, 'NONE')
        data = array.array('h', w.readframes(w.getnframes()))
    if sys.byteorder == 'big':
        data.byteswap()
    return list(data)


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'out.wav')
        cases = [case + (False,) for case in CASES] + \
            [(args, [(float(f), None) for f in freqs], *rest, True) for args, freqs, *rest in CALL_CASES]
        for args, tones, length, spacing, level, left, right, correction, call in cases:
            # Each run replaces the previous file.
            run = subprocess.run([RENDER, '-o', out] + args, capture_output=True, text=True)
            if run.returncode != 0:
                print(f'FAIL {args}: exit {run.returncode}: {run.stderr.strip()}')
                failures += 1
                continue
            got = read_samples(out)
            expected = ref.render(tones, length, spacing, level, left, right, correction, call)
            if got != expected:
                first = next((i for i, (g, e) in enumerate(zip(got, expected)) if g != e), min(len(got), len(expected)))
                print(f'FAIL {args}: {len(got)} samples, expected {len(expected)}; first difference at {first}')
                failures += 1
            else:
                print(f'ok   {args}: {len(got) // 2} frames')
        leftovers = sorted(set(os.listdir(tmp)) - {'out.wav'})
        if leftovers:
            print(f'FAIL files left beside the output: {leftovers}')
            failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
