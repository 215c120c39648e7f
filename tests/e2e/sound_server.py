"""A private PulseAudio server for one test (scripts/sound-server): its null sink pelmora_null is the default,
more null sinks can be added, and a sink's monitor recorded. Programs started with `env` play into it."""
import array
import os
import shutil
import signal
import subprocess
import sys
import time

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'sound-server')
RATE = 44100


class SoundServer:
    def __init__(self):
        run = subprocess.run(
            ['bash', '-c', 'source "$1" && start_sound_server >/dev/null 2>&1 && '
             'printf "%s\\n%s\\n%s\\n" "$PELMORA_PULSE_PID" "$PULSE_SERVER" "$PELMORA_PULSE_DIR"',
             'sound-server', SCRIPT], capture_output=True, text=True)
        lines = run.stdout.split('\n')
        if run.returncode != 0 or len(lines) < 3 or not lines[0].isdigit() or not lines[1]:
            raise RuntimeError(f'no private PulseAudio server: {run.stdout!r} {run.stderr!r}')
        self.pid, self.dir = int(lines[0]), lines[2]
        self.env = dict(os.environ, PULSE_SERVER=lines[1])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def kill(self):
        if self.pid:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.pid = 0

    def pactl(self, *args):
        return subprocess.run(['pactl', *args], env=self.env, capture_output=True, text=True, check=True).stdout

    def add_null_sink(self, name, description):
        self.pactl('load-module', 'module-null-sink', f'sink_name={name}', 'rate=44100', 'channels=2',
                   'norewinds=1', f"sink_properties='device.description=\"{description}\"'")

    def record(self, sink, path):
        return Recording(self, sink, path)


class Recording:
    """parecord of a sink's monitor into a raw file: interleaved s16 stereo frames at 44100 Hz."""

    def __init__(self, server, sink, path):
        self.path = path
        if os.path.exists(path):
            os.remove(path)
        self.process = subprocess.Popen(
            ['parecord', '--latency-msec=20', '-d', sink + '.monitor', '--raw', '--format=s16le', f'--rate={RATE}',
             '--channels=2', path], env=server.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The null sink runs even when idle: the file grows once the recording stream is connected.
        deadline = time.monotonic() + 10
        while self.size() < 4 * 4410 and time.monotonic() < deadline:
            time.sleep(0.01)
        if self.size() < 4 * 4410:
            self.stop()
            raise RuntimeError(f'the monitor of {sink} records nothing')

    def size(self):
        return os.path.getsize(self.path) if os.path.exists(self.path) else 0

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()

    def samples(self):
        with open(self.path, 'rb') as f:
            data = f.read()
        samples = array.array('h', data[:len(data) // 4 * 4])
        if sys.byteorder == 'big':
            samples.byteswap()
        return samples


def tone_runs(samples, min_silence=4):
    """The tones of a stereo recording as (first frame, first silent frame after it): runs of sound separated
    by at least `min_silence` frames where both channels are 0. A tone's frame 0 is 0 on both channels, so
    it starts one frame before its first nonzero one."""
    runs = []
    frames = len(samples) // 2
    k = 0
    while k < frames:
        while k < frames and samples[2 * k] == 0 and samples[2 * k + 1] == 0:
            k += 1
        if k >= frames:
            break
        on, last, zeros = max(k - 1, 0), k, 0
        while k < frames and zeros < min_silence:
            if samples[2 * k] == 0 and samples[2 * k + 1] == 0:
                zeros += 1
            else:
                zeros, last = 0, k
            k += 1
        runs.append((on, last + 1))
    return runs
