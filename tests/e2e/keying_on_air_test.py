"""pelmora-send keying a real rigctld (Hamlib's dummy rig) on a private PulseAudio server: the key goes on a
lead-in before the first sample and off a tail after the last one, once for a whole sequence (and once for a
burst, DTMF keys and CW over a sub-tone, which multimon-ng decodes from the recording), and the tones
and gaps keep their lengths to the frame; a rigctld that
goes away mid-tone stops the tone with one line on stderr and status 1. The times from the key to the first
sample and from the last sample to the release are printed: the rig's key is watched over one connection
and the null sink's monitor read as it plays, both on this process's clock."""
import os
import signal
import socket
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
import array
from sound_server import RATE, SoundServer, tone_runs

SEND = sys.argv[1]
HANG_S = 60
FAILURES = []


def check(name, problems):
    print(('FAIL ' if problems else 'ok   ') + name + (': ' + '; '.join(problems) if problems else ''))
    if problems:
        FAILURES.append(name)


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Rigctld:
    """rigctld with the dummy rig (keyed only with its PTT type RIG) on a free local port. It counts as started
    once it answers a key query: a bare connection could be the probe meeting itself (a local connect to a port
    nobody listens on yet may connect to its own ephemeral port), which would leave rigctld unable to bind."""

    def __init__(self):
        for _ in range(5):
            self.port = free_port()
            self.process = subprocess.Popen(
                ['rigctld', '-m', '1', '-P', 'RIG', '-T', '127.0.0.1', '-t', str(self.port)],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and self.process.poll() is None:
                if self.answers():
                    return
                time.sleep(0.05)
            self.kill()  # it could not take the port, or does not answer: another port
        raise RuntimeError('rigctld did not start')

    def answers(self):
        try:
            with socket.create_connection(('127.0.0.1', self.port), timeout=1) as s:
                s.sendall(b't\n')
                return s.makefile('r').readline().strip() == '0'
        except OSError:
            return False

    def method(self):
        return f'rigctld:127.0.0.1:{self.port}'

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class KeyWatcher(threading.Thread):
    """Asks rigctld for the key over one connection as fast as it answers; every change with its time. A
    connection that fails, stalls or is closed is opened again until the watch is stopped (rigctld may be
    killed on purpose mid-run); what went wrong is kept in `errors`."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.changes, self.stopped, self.port, self.errors = [], False, port, []

    def run(self):
        state = None
        while not self.stopped:
            try:
                with socket.create_connection(('127.0.0.1', self.port), timeout=5) as s:
                    reader = s.makefile('r')
                    while not self.stopped:
                        s.sendall(b't\n')
                        raw = reader.readline()
                        if not raw:
                            self.errors.append('connection closed')
                            break
                        line = raw.strip()
                        if not line:
                            continue
                        now = time.monotonic()
                        if line != state:
                            self.changes.append((now, line))
                            state = line
                        time.sleep(0.001)
            except OSError as error:
                self.errors.append(repr(error))
            time.sleep(0.01)


class MonitorStream(threading.Thread):
    """Reads the sink's monitor as it plays (small blocks, little latency); the time each frame arrived."""

    def __init__(self, server, sink='pelmora_null'):
        super().__init__(daemon=True)
        self.process = subprocess.Popen(
            ['parec', '--latency-msec=5', '-d', sink + '.monitor', '--raw', '--format=s16le', f'--rate={RATE}',
             '--channels=2'], env=server.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.blocks = []  # (arrival time, bytes)
        self.start()
        deadline = time.monotonic() + 10
        while sum(len(b) for _, b in self.blocks) < 4 * 4410 and time.monotonic() < deadline:
            time.sleep(0.01)

    def run(self):
        fd = self.process.stdout.fileno()
        while True:
            data = os.read(fd, 1024)
            if not data:
                return
            self.blocks.append((time.monotonic(), data))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        self.join(5)

    def samples(self):
        data = b''.join(block for _, block in self.blocks)
        samples = array.array('h', data[:len(data) // 4 * 4])
        if sys.byteorder == 'big':
            samples.byteswap()
        return samples

    def sound_times(self):
        """When the first and the last sounding frame arrived, or None when all was silent."""
        first = last = None
        for arrived, data in self.blocks:
            frames = len(data) // 4
            for k in range(frames):
                if data[4 * k:4 * k + 4] != b'\0\0\0\0':
                    # This frame arrived (frames - k) / RATE before the end of its block.
                    t = arrived - (frames - k - 1) / RATE
                    first = t if first is None else first
                    last = t
        return first, last


def on_air_run(server, *args, kill_rig_after=None):
    rig = Rigctld()
    watcher = KeyWatcher(rig.port)
    watcher.start()
    deadline = time.monotonic() + 10  # the key is watched before pelmora-send starts: its first state is seen
    while not watcher.changes and time.monotonic() < deadline:
        time.sleep(0.005)
    if not watcher.changes:
        rig.kill()
        raise RuntimeError(f'rigctld does not answer the key watcher (errors: {watcher.errors[:5]})')
    monitor = MonitorStream(server)
    process = None
    try:
        process = subprocess.Popen([SEND, '--ptt', rig.method(), *args], env=server.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if kill_rig_after is not None:
            deadline = time.monotonic() + 10
            while not any(state == '1' for _, state in watcher.changes) and time.monotonic() < deadline:
                time.sleep(0.005)
            if not any(state == '1' for _, state in watcher.changes):
                # What pelmora-send said, if it ended, tells why it did not key.
                if process.poll() is None:
                    process.kill()
                _, err = process.communicate()
                raise RuntimeError(f'the key was not seen on within 10 s (watcher: {watcher.errors[:5]}, states '
                                   f'{watcher.changes[:6]}, pelmora-send exit {process.returncode}: {err!r})')
            time.sleep(kill_rig_after)
            killed_at = time.monotonic()
            rig.kill()
        else:
            killed_at = None
        out, err = process.communicate(timeout=HANG_S)
        time.sleep(0.5)  # what was played reaches the monitor
        monitor.stop()
        on_air_run.samples = monitor.samples()  # the last run's recording, for the decoders
        return process.returncode, err, watcher.changes, monitor.sound_times(), killed_at, tone_runs(monitor.samples())
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
        watcher.stopped = True
        monitor.stop()
        rig.kill()


def main():
    with SoundServer() as server:
        figures = []
        for lead, tail in ((200, 100), (500, 300), (0, 0)):
            name = f'dtmf 123, lead-in {lead} ms, tail {tail} ms'
            status, err, changes, (first, last), _, runs = on_air_run(
                server, '--dtmf', '123', '--length', '100', '--spacing', '100', '--lead-in', str(lead),
                '--tail', str(tail))
            states = [state for _, state in changes]
            problems = [] if status == 0 and not err else [f'exit {status} {err!r}']
            if states != ['0', '1', '0']:
                problems.append(f'the key went {states}, expected off, on once, off')
            if first is None:
                problems.append('nothing sounded')
            # Keying moves only the start: every tone and gap stays 100 ms to the frame.
            spans = [off - on for on, off in runs] + [b[0] - a[1] for a, b in zip(runs, runs[1:])]
            if len(runs) != 3 or any(abs(span - 4410) > 1 for span in spans):
                problems.append(f'tones and gaps {spans} frames, expected 3 tones and every span 4410')
            if not problems:
                key_on, key_off = changes[1][0], changes[2][0]
                lead_ms, tail_ms = (first - key_on) * 1000, (key_off - last) * 1000
                if lead_ms <= 0:
                    problems.append(f'the first sample came {-lead_ms:.0f} ms before the key')
                if tail_ms <= 0:
                    problems.append(f'the key went {-tail_ms:.0f} ms before the last sample')
                figures.append(f'lead-in {lead} ms, tail {tail} ms: key to first sample {lead_ms:.0f} ms, '
                               f'last sample to release {tail_ms:.0f} ms')
            check(name, problems)

        # A repeater's whole transmission, keyed once: a burst, DTMF and CW over a CTCSS sub-tone, then the
        # turn-off; multimon-ng reads the keys and the identification from what the sink played.
        status, err, changes, (first, last), _, _ = on_air_run(
            server, '--subtone', '88.5', '--burst', '--dtmf', '123', '--cw', 'DE F4XYZ', '--length', '100',
            '--spacing', '100', '--turn-off')
        states = [state for _, state in changes]
        problems = [] if status == 0 and not err else [f'exit {status} {err!r}']
        if states != ['0', '1', '0']:
            problems.append(f'the key went {states}, expected off, on once, off')
        left = array.array('h', on_air_run.samples[0::2]).tobytes()
        raw = subprocess.run(['sox', '-t', 'raw', '-r', str(RATE), '-e', 'signed-integer', '-b', '16', '-c', '1', '-',
                              '-t', 'raw', '-r', '22050', '-'], input=left, capture_output=True, check=True).stdout

        def decoded(*demodulator):
            text = subprocess.run(['multimon-ng', '-q', *demodulator, '-t', 'raw', '-'], input=raw,
                                  capture_output=True, check=True).stdout.decode()
            return text
        keys = ''.join(line[6:].strip() for line in decoded('-a', 'DTMF').splitlines() if line.startswith('DTMF:'))
        morse = ''.join(decoded('-a', 'MORSE_CW', '-d', '60', '-g', '60').replace('MORSE_CW:', '').split())
        if keys != '123':
            problems.append(f'DTMF decoded {keys!r}')
        if not morse.endswith('DEF4XYZ'):  # the burst and the keys before it are tones it reads as letters too
            problems.append(f'CW decoded {morse!r}')
        check('burst, DTMF and CW over a sub-tone: keyed once, decoded', problems)

        status, err, changes, (first, last), killed_at, _ = on_air_run(
            server, '--burst', '--length', '10000', kill_rig_after=1.0)
        lines = err.splitlines()
        problems = [] if status == 1 else [f'exit {status}']
        if len(lines) != 1 or 'Transmitter keying failed (rigctld:127.0.0.1:' not in lines[0]:
            problems.append(f'stderr {err!r}')
        if last is None or last > killed_at + 2.0:
            problems.append('the tone went on after rigctld was gone')
        check('rigctld killed mid-tone: the tone stops, one line, status 1', problems)

        for line in figures:
            print('measured: ' + line)
    if FAILURES:
        print(f'{len(FAILURES)} failed: {FAILURES}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
