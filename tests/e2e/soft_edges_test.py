"""Soft edges: pelmora-render shapes each tone's first and last frames as a raised cosine and leaves every other
sample, each length and each gap as without them; pelmora-send plays exactly what pelmora-render writes (the
fall shaped by the sound device at the tone's end)."""
import array
import math
import os
import subprocess
import sys
import tempfile
import time
import wave

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
from sound_server import RATE, SoundServer

RENDER, SEND = sys.argv[1], sys.argv[2]
FAILURES = []


def check(name, problems):
    print(('FAIL ' if problems else 'ok   ') + name + (': ' + '; '.join(problems[:5]) if problems else ''))
    if problems:
        FAILURES.append(name)


def gain(from_edge, edge):
    return 1.0 if from_edge >= edge else 0.5 * (1.0 - math.cos(math.pi * from_edge / edge))


def rendered(tmp, *args):
    path = os.path.join(tmp, 'out.wav')
    subprocess.run([RENDER, '-o', path, *args], check=True, capture_output=True)
    with wave.open(path) as f:
        samples = array.array('h', f.readframes(f.getnframes()))
    return samples


def tone_spans(hard):
    """(first, end) frames of each tone of a render without soft edges: its runs of frames up to the next run of
    at least 100 silent frames (a tone's own zero crossings are single frames)."""
    frames = len(hard) // 2
    spans, k = [], 0
    while k < frames:
        while k < frames and hard[2 * k] == 0 and hard[2 * k + 1] == 0:
            k += 1
        if k >= frames:
            break
        first, zeros = max(k - 1, 0), 0
        while k < frames and zeros < 100:
            zeros = zeros + 1 if hard[2 * k] == 0 and hard[2 * k + 1] == 0 else 0
            k += 1
        spans.append((first, k - zeros))
    return spans


def envelope_problems(hard, soft, spans, edge):
    """`soft` is `hard` with every span's first and last `edge` frames scaled by the raised cosine."""
    if len(soft) != len(hard):
        return [f'{len(soft) // 2} frames, without soft edges {len(hard) // 2}']
    expected = array.array('h', hard)
    for first, end in spans:
        for k in range(first, end):
            g = min(gain(k - first, edge), gain(end - 1 - k, edge))
            for c in (0, 1):
                expected[2 * k + c] = int(math.floor(hard[2 * k + c] * g + 0.5)) if g < 1 else hard[2 * k + c]
    problems = [f'frame {i // 2}: {soft[i]}, expected {expected[i]}' for i in range(len(soft))
                if abs(soft[i] - expected[i]) > 1]
    for first, end in spans:
        if soft[2 * first] != 0 or soft[2 * (end - 1)] != 0:
            problems.append(f'the tone at frame {first} does not start and end at 0')
    return problems


def test_render(tmp):
    for args, edge_ms in ((['--burst', '--length', '100'], 5),
                          (['--dtmf', '1D', '--length', '60', '--spacing', '40', '--correction', '9'], 10),
                          (['--selcall', 'ZVEI1:12223', '--spacing', '200', '--level', '0'], 1),
                          (['--tone', '88.5', '--length', '33', '--right', 'off'], 3)):
        hard = rendered(tmp, *args)
        soft = rendered(tmp, *args, '--soft-edges', str(edge_ms))
        spans = tone_spans(hard)
        # A call's tones are one tone here: the edges are the call's start and end.
        check(f'{" ".join(args)} --soft-edges {edge_ms}',
              envelope_problems(hard, soft, spans, edge_ms * RATE // 1000) or
              ([] if spans else ['no tone found']))


def first_sound(samples):
    return next((i // 2 for i in range(len(samples)) if samples[i] != 0), None)


def test_send_plays_what_render_writes(tmp):
    args = ['--burst', '--length', '200', '--soft-edges', '5']
    expected = rendered(tmp, *args)
    with SoundServer() as server:
        recording = server.record('pelmora_null', os.path.join(tmp, 'rec.raw'))
        run = subprocess.run([SEND, *args], env=server.env, capture_output=True, text=True, timeout=60)
        time.sleep(0.3)
        recording.stop()
        got = recording.samples()
    problems = [] if run.returncode == 0 else [f'exit {run.returncode}: {run.stderr!r}']
    a, b = first_sound(got), first_sound(expected)
    if a is None or b is None:
        problems.append('no sound recorded')
    else:
        span = got[2 * (a - b):2 * (a - b) + len(expected)]
        problems += [f'frame {i // 2}: {span[i]}, written {expected[i]}' for i in range(len(expected))
                     if i >= len(span) or abs(span[i] - expected[i]) > 1]
        after = got[2 * (a - b) + len(expected):]
        if any(after):
            problems.append('sound after the tone')
    check('pelmora-send ' + ' '.join(args) + ' plays the rendered samples', problems)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for test in (test_render, test_send_plays_what_render_writes):
            try:
                test(tmp)
            except (RuntimeError, subprocess.SubprocessError, OSError) as error:
                check(test.__name__, [repr(error)])
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
