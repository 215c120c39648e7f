#!/usr/bin/env python3
"""The window's extra latency from a key press to its sound, against a plain sound client.

On a private PulseAudio null sink whose monitor is recorded, each measurement plays a short 3 kHz burst with
`pacat --latency-msec=10` (monotonic time t1 just before pacat starts) and about a second later presses Return
in the window (t2 just before xdotool runs): Start plays the 1000 Hz free tone of the default settings. A second
Return about 300 ms later stops it. The monitor holds exact zeros but for these sounds, so
    extra latency = (onset of the window's tone - onset of the burst) - (t2 - t1)
is what the window takes from the key to the sound beyond what pacat takes from its start to its sound.

The window runs under its own Xvfb with no window manager, from a copy in a temp dir (its Pelmora.ini is
written there; the help files beside the original are copied too). Runs are --runs presses 1.5 s apart, then
one press after --idle seconds without sound.

Usage: bench/press_to_sound.py PROGRAM [--runs N] [--idle S]
"""
import argparse
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_session import RATE, BenchError, Session, frequency, main_guard, sound_runs, tone_raw  # noqa: E402

BURST_HZ = 3000
BURST_S = 0.100
BURST_FRAMES = round(BURST_S * RATE)
TONE_HZ = 1000
PRESS_AFTER_BURST_S = 1.0
STOP_AFTER_PRESS_S = 0.3
GAP_S = 1.5
READY_S = 2.0
SOUND_TIMEOUT_S = 10.0
# Exact zeros on both channels in 4 frames running separate two sounds: neither the burst nor a tone has two zero
# frames running, so this also finds the short gaps where the server had no data from a client.
SILENCE = 4


def sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def check_alive(session, process):
    if process.poll() is not None:
        raise BenchError(f'the program ended (status {process.returncode}):\n{session.window_log()}')


def runs_after(recording, mark):
    samples = recording.samples(mark)
    return samples, sound_runs(samples, SILENCE)


def wait_for(recording, mark, what, done, timeout, poll_s=0.01):
    """Polls the recording from frame mark until done(samples, runs) holds."""
    deadline = time.monotonic() + timeout
    while True:
        samples, runs = runs_after(recording, mark)
        if done(samples, runs):
            return samples, runs
        if time.monotonic() > deadline:
            raise BenchError(f'{what} within {timeout:.0f} s; heard: {describe(samples, runs) or "nothing"}')
        time.sleep(poll_s)


def split_burst(runs):
    """The runs of the burst and the runs after it, or None while the burst is not complete. A gap where the
    server had no data from pacat may cut the burst into pieces: their lengths add up to the burst's, but for
    a zero sample at a piece's edge."""
    heard = 0
    for k, (on, end) in enumerate(runs):
        heard += end - on
        if heard >= BURST_FRAMES - 10:
            return runs[:k + 1], runs[k + 1:]
    return None


def describe(samples, runs):
    """The sounds heard, for an error message: start and length in ms from the mark, frequency."""
    return '; '.join(f'{on * 1000 / RATE:.1f} ms +{(end - on) * 1000 / RATE:.1f} ms {frequency(samples, on, end):.0f} Hz'
                     for on, end in runs[:12])


def tone_heard(samples, runs):
    split = split_burst(runs)
    return split is not None and split[1] and len(samples) // 2 >= split[1][0][0] + RATE // 50


def measure(session, recording, window, burst):
    """One burst and one press: returns (t2 - t1, o2 - o1, extra) in seconds, a note, and the moments of the
    press and of the Return that stopped the tone."""
    session.focus(window)
    mark = recording.frames()
    # Silence before the burst (the last half second), so that its first non-zero sample is its onset.
    samples, runs = runs_after(recording, max(0, mark - RATE // 2))
    if runs:
        raise BenchError(f'the monitor is not silent before the burst; heard: {describe(samples, runs)}')
    t1 = time.monotonic()
    pacat = session.start(['pacat', '--latency-msec=10', '--raw', '--format=s16le', f'--rate={RATE}',
                           '--channels=2', burst])
    sleep_until(t1 + PRESS_AFTER_BURST_S)
    t2 = time.monotonic()
    session.key(window, 'Return')
    # Nothing runs here while the window reacts: the recording is looked at only when the stop is due (the
    # stop waits for the tone if it has not sounded yet, so that a slow start is measured, not cut off).
    sleep_until(t2 + STOP_AFTER_PRESS_S)
    wait_for(recording, mark, 'no sound from the window after Return', tone_heard, SOUND_TIMEOUT_S, poll_s=0.05)
    stopped = time.monotonic()
    session.key(window, 'Return')
    try:
        pacat.wait(10)
    except Exception:
        raise BenchError('pacat did not end after its burst') from None
    session.processes.remove(pacat)
    if pacat.returncode != 0:
        raise BenchError(f'pacat failed with status {pacat.returncode}')

    # Wait for the window's tone to end, then check what was heard.
    samples, runs = wait_for(recording, mark, 'the window\'s tone does not stop',
                             lambda s, r: len(s) // 2 >= r[-1][1] + RATE // 5, SOUND_TIMEOUT_S)
    burst, after = split_burst(runs)
    burst_on = burst[0][0]
    longest = max(burst, key=lambda run: run[1] - run[0])
    burst_hz = frequency(samples, *longest)
    if longest[1] - longest[0] >= RATE // 100 and abs(burst_hz - BURST_HZ) > 0.03 * BURST_HZ:
        raise BenchError(f'the first sound is no {BURST_HZ} Hz burst ({burst_hz:.0f} Hz); heard: '
                         + describe(samples, runs))
    tone_on, tone_end = after[0]
    tone_hz = frequency(samples, *max(after, key=lambda run: run[1] - run[0]))
    if abs(tone_hz - TONE_HZ) > 0.01 * TONE_HZ:
        raise BenchError(f'the sound after Return is no {TONE_HZ} Hz tone ({tone_hz:.1f} Hz); heard: '
                         + describe(samples, runs))
    # Pieces less than 50 ms apart are one tone with gaps; a later piece is another sound.
    tone = [after[0]]
    for run in after[1:]:
        if run[0] - tone[-1][1] > RATE // 20:
            break
        tone.append(run)
    note = f'tone {(tone[-1][1] - tone_on) * 1000 / RATE:.0f} ms'
    if len(tone) > 1:
        note += f' with {len(tone) - 1} gap(s)'
    if len(after) > len(tone):
        note += f', then {len(after) - len(tone)} more sound(s)'
    if len(burst) > 1:
        note += f', burst with {len(burst) - 1} gap(s)'
    pressed = t2 - t1
    heard = (tone_on - burst_on) / RATE
    if heard < pressed - 0.5:
        raise BenchError(f'a sound {heard * 1000:.0f} ms after the burst, before Return; heard: '
                         + describe(samples, runs))
    return (pressed, heard, heard - pressed, note), t2, stopped


def main():
    parser = argparse.ArgumentParser(description='Extra latency from Return to the window\'s sound, '
                                     'over pacat --latency-msec=10.')
    parser.add_argument('program', help='the pelmora window program')
    parser.add_argument('--runs', type=int, default=6, help='presses 1.5 s apart (default 6)')
    parser.add_argument('--idle', type=float, default=8.0, help='idle seconds before the last press (default 8)')
    args = parser.parse_args()
    if args.runs < 1:
        parser.error('--runs must be at least 1')
    program = os.path.abspath(args.program)

    with Session('pelmora-press-') as session:
        burst = session.path('burst.raw')
        tone_raw(burst, BURST_HZ, BURST_S)
        session.start_pulse()
        session.start_display()
        recording = session.record_monitor()
        process, window = session.start_window(session.copy_program(program))
        time.sleep(READY_S)

        rows = []
        stopped = time.monotonic()
        for run in range(1, args.runs + 1):
            check_alive(session, process)
            figures, pressed_at, stopped_at = measure(session, recording, window, burst)
            rows.append((str(run), 'after start' if run == 1 else f'{pressed_at - stopped:.1f} s after stop',
                         *figures))
            stopped = stopped_at
            time.sleep(GAP_S)
        # The idle press comes args.idle seconds after the last stop; its burst goes a second before it.
        sleep_until(stopped + args.idle - PRESS_AFTER_BURST_S - 0.05)
        check_alive(session, process)
        figures, pressed_at, _ = measure(session, recording, window, burst)
        rows.append(('idle', f'{pressed_at - stopped:.1f} s after stop', *figures))
        check_alive(session, process)
        recording.stop()

    print(f'Press to sound: {program}')
    print(f'extra = window (Return -> first sample of its tone) - pacat --latency-msec=10 (start -> first sample)')
    print(f'{"run":>4}  {"press":<19} {"t2-t1 ms":>9} {"o2-o1 ms":>9} {"extra ms":>9}  note')
    for run, when, pressed, heard, extra, note in rows:
        print(f'{run:>4}  {when:<19} {pressed * 1000:9.1f} {heard * 1000:9.1f} {extra * 1000:9.1f}  {note}')
    extras = [row[4] * 1000 for row in rows[:-1]]
    print(f'median of runs 1-{len(extras)}: {statistics.median(extras):.1f} ms')
    if len(extras) > 1:
        print(f'median of runs 2-{len(extras)}: {statistics.median(extras[1:]):.1f} ms')
    print(f'first press after {args.idle:g} s idle: {rows[-1][4] * 1000:.1f} ms')
    return 0


if __name__ == '__main__':
    sys.exit(main_guard(main))
