#!/usr/bin/env python3
"""CPU use while playing, side by side with plain sound clients, on one private PulseAudio null sink.

Rows, one after the other in one run:
  window idle       the pelmora window, no tone, 5 s (from /proc/PID/stat over that time)
  window tone       the pelmora window playing its 1000 Hz free tone continuously (tone length 0) for 10 s,
                    started and stopped with Return (from /proc/PID/stat between the two presses)
  send tone         pelmora-send --tone 1000 --length 10000 (whole process, from its rusage)
  send DTMF         pelmora-send --dtmf 123A456B789C*0#D --length 100 --spacing 100 (whole process)
  paplay            paplay of a 10 s WAV of a 1000 Hz tone (whole process)
  pacat             pacat --latency-msec=20 of the same tone as raw s16le (whole process)
CPU% = CPU time / elapsed x 100, a share of one core: the window rows from the scheduler's count (/proc/PID/task/*/schedstat,
to the nanosecond; the user and sys columns are clock ticks), the others from the process's rusage. The server column is the PulseAudio server's share
over the same time (it records the monitor throughout: the idle row shows that base).
Every row's sound is checked in the recording of the monitor.

Usage: bench/cpu_use.py PELMORA PELMORA_SEND
"""
import argparse
import os
import re
import sys
import time
import wave

sys.dont_write_bytecode = True  # nothing written beside the scripts
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_session import RATE, BenchError, Session, frequency, main_guard, sound_runs, tone_raw  # noqa: E402

TONE_S = 10.0
IDLE_S = 5.0
DTMF = '123A456B789C*0#D'
CLK_TCK = os.sysconf('SC_CLK_TCK')
# Exact zeros on both channels in 4 frames running separate two sounds: no tone played here has two zero frames
# running, so a shorter gap where the server had no data is found too.
SILENCE = 4


def proc_cpu(pid):
    """The CPU time of a live process (all its threads), in seconds: the scheduler's own count to the
    nanosecond, then utime and stime (counted in clock ticks)."""
    try:
        with open(f'/proc/{pid}/stat') as f:
            fields = f.read().rsplit(')', 1)[1].split()
        total = 0
        for tid in os.listdir(f'/proc/{pid}/task'):
            try:
                with open(f'/proc/{pid}/task/{tid}/schedstat') as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass  # a thread that ended meanwhile
    except OSError:
        raise BenchError(f'process {pid} is gone') from None
    return total / 1e9, int(fields[11]) / CLK_TCK, int(fields[12]) / CLK_TCK


class Row:
    def __init__(self, name, user, system, elapsed, server, check, cpu=None):
        self.name, self.user, self.system, self.elapsed, self.server, self.check = \
            name, user, system, elapsed, server, check
        self.cpu = user + system if cpu is None else cpu


def run_client(session, name, args, expect):
    """Runs a command-line client to its end; its CPU from its rusage, the server's from /proc."""
    mark = session.recording.frames()
    server0 = proc_cpu(session.pulse.pid)[0]
    start = time.monotonic()
    process = session.start(args)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    server1 = proc_cpu(session.pulse.pid)[0]
    process.returncode = os.waitstatus_to_exitcode(status)
    session.processes.remove(process)
    if process.returncode != 0:
        raise BenchError(f'{name}: {" ".join(args)} failed with status {process.returncode}')
    check = check_sound(session, mark, name, expect)
    return Row(name, usage.ru_utime, usage.ru_stime, elapsed, (server1 - server0) / elapsed, check)


def wait_for_silence(session, mark, name, timeout=10):
    """The samples and sounds after frame mark, once the last sound has been followed by 0.5 s of silence."""
    deadline = time.monotonic() + timeout
    while True:
        samples = session.recording.samples(mark)
        runs = sound_runs(samples, SILENCE)
        if runs and len(samples) // 2 >= runs[-1][1] + RATE // 2:
            return samples, runs
        if time.monotonic() > deadline:
            raise BenchError(f'{name}: no sound in the monitor' if not runs else f'{name}: the sound does not end')
        time.sleep(0.05)


def describe_sound(samples, runs, name, count, seconds, hz):
    """What was heard, count sounds of seconds each expected. Gaps (exact silence inside a sound, where the
    server had no data from the client) are shown, not refused."""
    total = sum(end - on for on, end in runs) / RATE
    if total < 0.5 * count * seconds:
        raise BenchError(f'{name}: expected {count} x {seconds:g} s of sound, heard {total:.2f} s')
    if hz is not None:
        heard = frequency(samples, *max(runs, key=lambda run: run[1] - run[0]))
        if abs(heard - hz) > 5:
            raise BenchError(f'{name}: expected {hz} Hz, heard {heard:.1f} Hz')
    pitch = f' {hz} Hz' if hz is not None else ''
    if count == 1:
        text = f'{total:.2f} s{pitch}'
        if len(runs) > 1:
            silent = sum(runs[k + 1][0] - runs[k][1] for k in range(len(runs) - 1)) / RATE
            text += f', {len(runs) - 1} gap(s) of {silent * 1000:.0f} ms in all'
        return text
    lengths = [(end - on) / RATE for on, end in runs]
    if len(runs) == count and all(abs(length - seconds) <= 0.002 for length in lengths):
        return f'{count} x {seconds * 1000:.0f} ms{pitch}'
    return f'{len(runs)} sounds (expected {count}), {total:.2f} s in all{pitch}'


def check_sound(session, mark, name, expect):
    count, seconds, hz = expect
    samples, runs = wait_for_silence(session, mark, name)
    return describe_sound(samples, runs, name, count, seconds, hz)


def settings_with_continuous_tone(session, program_copy):
    """Lets the program write its settings file (start, then SIGTERM), then sets the tone length to 0."""
    process, _ = session.start_window(program_copy)
    time.sleep(2.0)
    session.stop(process, wait_s=10)
    ini = os.path.join(os.path.dirname(program_copy), 'Pelmora.ini')
    if not os.path.isfile(ini):
        raise BenchError('the program wrote no Pelmora.ini when closed by SIGTERM')
    with open(ini, 'rb') as f:
        text = f.read()
    changed, n = re.subn(rb'(?m)^LTONE=[^\r\n]*', b'LTONE=0', text)
    if n != 1:
        raise BenchError('Pelmora.ini has no LTONE line')
    os.chmod(ini, 0o644)
    with open(ini, 'wb') as f:
        f.write(changed)


def window_rows(session, program):
    copy = session.copy_program(program, 'pelmora')
    settings_with_continuous_tone(session, copy)
    process, window = session.start_window(copy)
    time.sleep(3.0)
    server0, (cpu0, user0, sys0), start = proc_cpu(session.pulse.pid)[0], proc_cpu(process.pid), time.monotonic()
    time.sleep(IDLE_S)
    server1, (cpu1, user1, sys1), end = proc_cpu(session.pulse.pid)[0], proc_cpu(process.pid), time.monotonic()
    if session.recording.samples(session.recording.frames() - int(IDLE_S * RATE)).tobytes().strip(b'\0'):
        raise BenchError('window idle: the monitor is not silent')
    idle = Row('window idle', user1 - user0, sys1 - sys0, end - start, (server1 - server0) / (end - start),
               f'{IDLE_S:g} s silent', cpu1 - cpu0)

    session.focus(window)
    mark = session.recording.frames()
    server0, (cpu0, user0, sys0), start = proc_cpu(session.pulse.pid)[0], proc_cpu(process.pid), time.monotonic()
    session.key(window, 'Return')
    deadline = time.monotonic() + 10
    while not sound_runs(session.recording.samples(mark), SILENCE):
        if time.monotonic() > deadline or process.poll() is not None:
            raise BenchError('window tone: no sound within 10 s of Return')
        time.sleep(0.02)
    time.sleep(max(0.0, start + TONE_S - time.monotonic()))
    server1, (cpu1, user1, sys1), end = proc_cpu(session.pulse.pid)[0], proc_cpu(process.pid), time.monotonic()
    session.key(window, 'Return')
    samples, runs = wait_for_silence(session, mark, 'window tone')
    tone = Row('window tone', user1 - user0, sys1 - sys0, end - start, (server1 - server0) / (end - start),
               describe_sound(samples, runs, 'window tone', 1, TONE_S, 1000), cpu1 - cpu0)
    session.stop(process, wait_s=10)
    return [idle, tone]


def main():
    parser = argparse.ArgumentParser(description='CPU use of the window, pelmora-send, paplay and pacat '
                                     'while playing.')
    parser.add_argument('pelmora', help='the pelmora window program')
    parser.add_argument('pelmora_send', help='the pelmora-send program')
    args = parser.parse_args()
    pelmora, send = os.path.abspath(args.pelmora), os.path.abspath(args.pelmora_send)

    with Session('pelmora-cpu-') as session:
        raw, wav = session.path('tone.raw'), session.path('tone.wav')
        tone_raw(raw, 1000, TONE_S)
        with open(raw, 'rb') as f, wave.open(wav, 'wb') as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(f.read())
        send_copy = session.copy_program(send, 'pelmora-send')
        session.start_pulse()
        session.start_display()
        session.recording = session.record_monitor()

        rows = window_rows(session, pelmora)
        time.sleep(1.0)
        rows.append(run_client(session, 'send tone', [send_copy, '--tone', '1000', '--length', str(int(TONE_S * 1000))],
                               (1, TONE_S, 1000)))
        time.sleep(1.0)
        rows.append(run_client(session, 'send DTMF', [send_copy, '--dtmf', DTMF, '--length', '100', '--spacing', '100'],
                               (len(DTMF), 0.100, None)))
        time.sleep(1.0)
        rows.append(run_client(session, 'paplay', ['paplay', wav], (1, TONE_S, 1000)))
        time.sleep(1.0)
        rows.append(run_client(session, 'pacat', ['pacat', '--latency-msec=20', '--raw', '--format=s16le',
                                                  f'--rate={RATE}', '--channels=2', raw], (1, TONE_S, 1000)))
        session.recording.stop()

    print(f'CPU use while playing (share of one core; {os.cpu_count()} cores, load {os.getloadavg()[0]:.2f})')
    print(f'window: {pelmora}   send: {send}')
    print('window rows: the window program between two moments (idle; Return to Return of a continuous tone); '
          'the others: whole process')
    print(f'{"case":<12} {"user s":>7} {"sys s":>7} {"elapsed s":>9} {"CPU %":>7} {"server %":>8}  sound')
    for row in rows:
        cpu = row.cpu / row.elapsed * 100
        print(f'{row.name:<12} {row.user:7.2f} {row.system:7.2f} {row.elapsed:9.2f} {cpu:7.2f} '
              f'{row.server * 100:8.2f}  {row.check}')
    return 0


if __name__ == '__main__':
    sys.exit(main_guard(main))
