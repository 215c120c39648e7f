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
    (['--tone', '440', '--level', '26', '--length', '50', '--spacing', '7'],
     [(ref.free_tone('440'), None)], 50, 7, 26, True, True, 0),
    (['--tone', '1.23456789e3', '--correction', '50', '--length', '40'],
     [(ref.free_tone('1.23456789e3'), None)], 40, 0, 6, True, True, 50),
    (['--tone', '23000.3', '--correction', '-50', '--length', '30', '--level', '13'],
     [(ref.free_tone('23000.3'), None)], 30, 0, 13, True, True, -50),
    (['--tone', '22049', '--length', '10'], [(22049.0, None)], 10, 0, 6, True, True, 0),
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
]

# Other sample rates: lengths counted in the file's frames, each step that many 44100 Hz steps.
# (arguments, rate, tones, length, spacing, level, left, right, correction)
RATE_CASES = [
    (['--rate', '8000', '--tone', '3999', '--length', '33', '--spacing', '7'], 8000,
     [(3999.0, None)], 33, 7, 6, True, True, 0),
    (['--rate', '16000', '--dtmf', '5#', '--length', '70', '--spacing', '30', '--correction', '5'], 16000,
     [ref.DTMF[k] for k in '5#'], 70, 30, 6, True, True, 5),
    (['--rate', '192000', '--ctcss', '88.5', '--length', '20', '--left', 'off'], 192000,
     [(float(ref.CTCSS[8]), None)], 20, 0, 6, False, True, 0),
]

# Selective calls: each tone exactly the free tone of its frequency, from the phase where the one before it ended,
# tone after tone without a gap;
# 33 ms EIA tones are 1455.3 frames, so the call's tones are 1455 or 1456 frames and 16 of them 23284, not 23280.
# (arguments, frequencies, tone length, spacing, level, left, right, correction)
CALL_CASES = [
    (['--selcall', 'EIA:12223', '--spacing', '20'], [741, 882, 459, 882, 1023], 33, 20, 6, True, True, 0),
    (['--selcall', 'eia:0000000000000000', '--level', '13', '--correction', '-7'],
     [600, 459] * 8, 33, 0, 13, True, True, -7),
    (['--selcall', 'CCITT:1990', '--left', 'off'], [697, 1800, 2400, 400], 100, 0, 6, False, True, 0),    # The preamble lengthens the first tone; at 8000 Hz the 33 ms tones are 264 frames.
    (['--selcall', 'EIA:12223', '--preamble', '617'], [741, 882, 459, 882, 1023], 33, 0, 6, True, True, 0),
    (['--selcall', 'ZVEI1:135', '--preamble', '5000', '--rate', '8000', '--spacing', '9'], [1060, 1270, 1530],
     70, 9, 6, True, True, 0),
]


def read_samples(path, rate=ref.RATE):
    with wave.open(path, 'rb') as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getcomptype()) == (2, 2, rate, 'NONE')
        data = array.array('h', w.readframes(w.getnframes()))
    if sys.byteorder == 'big':
        data.byteswap()
    return list(data)


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'out.wav')
        def option(args, name, default):
            return int(args[args.index(name) + 1]) if name in args else default
        cases = [(args, ref.RATE, *rest, False) for args, *rest in CASES] + \
            [(args, option(args, '--rate', ref.RATE), [(float(f), None) for f in freqs], *rest, True)
             for args, freqs, *rest in CALL_CASES] + \
            [case + (False,) for case in RATE_CASES]
        for args, rate, tones, length, spacing, level, left, right, correction, call in cases:
            # Each run replaces the previous file.
            run = subprocess.run([RENDER, '-o', out] + args, capture_output=True, text=True)
            if run.returncode != 0:
                print(f'FAIL {args}: exit {run.returncode}: {run.stderr.strip()}')
                failures += 1
                continue
            got = read_samples(out, rate)
            expected = ref.render(tones, length, spacing, level, left, right, correction, call, rate,
                                  option(args, '--preamble', 0))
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
