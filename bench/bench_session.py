"""Shared pieces of the hand-run bench scripts (press_to_sound.py, cpu_use.py): a private PulseAudio server
with a null sink, a recording of its monitor, a virtual X display, and a copy of the program in a temp dir.

Everything lives in one temp dir of the script's own and every process started here is ended by its pid when
the Session closes, also after an error or Ctrl+C.
"""
import array
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RATE = 44100
CHANNELS = 2
FRAME_BYTES = 2 * CHANNELS
SINK = 'pelmora_bench'
HELP_FILES = ('Pelmora_help.htm', 'Pelmora_aide.htm')


class BenchError(Exception):
    """A failure that the script reports in one clear line."""


def _terminate_on_signal(signum, frame):
    raise KeyboardInterrupt(f'signal {signum}')


def main_guard(run):
    """Runs run() and turns a BenchError or an interrupt into an exit status with one clear line; SIGTERM and
    SIGHUP unwind like Ctrl+C so that every started process is ended."""
    signal.signal(signal.SIGTERM, _terminate_on_signal)
    signal.signal(signal.SIGHUP, _terminate_on_signal)
    try:
        return run()
    except BenchError as error:
        print(f'error: {error}', file=sys.stderr)
        return 1
    except KeyboardInterrupt:
        print('interrupted', file=sys.stderr)
        return 130


class Session:
    """The temp dir, the processes started in it and their common environment."""

    def __init__(self, prefix):
        self.dir = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.dir, 0o700)
        self.processes = []
        self.env = dict(os.environ)
        # No session bus or desktop settings of the caller's leak in.
        for key in ('DBUS_SESSION_BUS_ADDRESS', 'DISPLAY', 'WAYLAND_DISPLAY', 'PULSE_SERVER', 'PULSE_SINK',
                    'PULSE_LATENCY_MSEC', 'QT_QPA_PLATFORM', 'SESSION_MANAGER'):
            self.env.pop(key, None)
        self.env['HOME'] = self.path('home')
        self.env['XDG_CONFIG_HOME'] = self.path('home/.config')
        self.env['XDG_RUNTIME_DIR'] = self.path('runtime')
        for sub in ('home/.config', 'runtime'):
            os.makedirs(self.path(sub), mode=0o700)
        self.pulse = None
        self.display = None

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self, args, **kwargs):
        kwargs.setdefault('env', self.env)
        kwargs.setdefault('stdin', subprocess.DEVNULL)
        kwargs.setdefault('stdout', subprocess.DEVNULL)
        kwargs.setdefault('stderr', subprocess.DEVNULL)
        kwargs.setdefault('cwd', self.dir)
        try:
            process = subprocess.Popen(args, **kwargs)
        except OSError as error:
            raise BenchError(f'cannot start {args[0]}: {error}') from None
        self.processes.append(process)
        return process

    def stop(self, process, sig=signal.SIGTERM, wait_s=5.0):
        """Ends one started process by its pid: sig first, SIGKILL when it does not end within wait_s."""
        if process.poll() is None:
            try:
                process.send_signal(sig)
                process.wait(wait_s)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if process in self.processes:
            self.processes.remove(process)

    def close(self):
        # The latest first: the program before the display and the sound server it uses.
        for process in reversed(list(self.processes)):
            try:
                self.stop(process, wait_s=3.0)
            except Exception:  # keep cleaning up
                pass
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, args, timeout=30, check=True):
        try:
            done = subprocess.run(args, env=self.env, cwd=self.dir, capture_output=True, text=True,
                                  timeout=timeout, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            raise BenchError(f'{" ".join(args)} did not end within {timeout} s') from None
        except OSError as error:
            raise BenchError(f'cannot run {args[0]}: {error}') from None
        if check and done.returncode != 0:
            raise BenchError(f'{" ".join(args)} failed ({done.returncode}): {done.stderr.strip()}')
        return done

    # --- sound server ---------------------------------------------------------------------------------------

    def start_pulse(self):
        """A PulseAudio server of our own, its null sink the default; PULSE_SERVER goes to every child."""
        socket = self.path('runtime', 'pulse', 'native')
        self.env['PULSE_SERVER'] = 'unix:' + socket
        log = open(self.path('pulseaudio.log'), 'wb')
        self.pulse = self.start(
            ['pulseaudio', '--daemonize=no', '-n', '--exit-idle-time=-1', '--disallow-exit',
             '--use-pid-file=no', '--log-target=stderr',
             '--load=module-native-protocol-unix auth-anonymous=1 socket=' + socket,
             f'--load=module-null-sink sink_name={SINK} norewinds=1 rate={RATE} channels={CHANNELS}'],
            stderr=log)
        log.close()
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.pulse.poll() is not None:
                break
            if self.run(['pactl', 'info'], check=False).returncode == 0:
                self.run(['pactl', 'set-default-sink', SINK])
                return self.pulse
            time.sleep(0.1)
        with open(self.path('pulseaudio.log'), errors='replace') as f:
            tail = f.read()[-800:]
        raise BenchError(f'the private PulseAudio server did not start:\n{tail}')

    def record_monitor(self, name='monitor.wav'):
        return Recording(self, self.path(name))

    # --- display ---------------------------------------------------------------------------------------------

    def start_display(self):
        """Xvfb on a free display number (it picks one itself and tells it through -displayfd)."""
        read_fd, write_fd = os.pipe()
        self.display = self.start(['Xvfb', '-displayfd', str(write_fd), '-screen', '0', '1280x1024x24',
                                   '-nolisten', 'tcp', '-noreset'], pass_fds=(write_fd,))
        os.close(write_fd)
        number = b''
        deadline = time.monotonic() + 20
        os.set_blocking(read_fd, False)
        while time.monotonic() < deadline and not number.endswith(b'\n'):
            try:
                chunk = os.read(read_fd, 64)
                if not chunk:
                    break
                number += chunk
            except BlockingIOError:
                if self.display.poll() is not None:
                    break
                time.sleep(0.05)
        os.close(read_fd)
        if not number.strip().isdigit():
            raise BenchError('Xvfb did not start (no display number)')
        self.env['DISPLAY'] = ':' + number.strip().decode()
        self.env['QT_QPA_PLATFORM'] = 'xcb'
        return self.env['DISPLAY']

    # --- the program -----------------------------------------------------------------------------------------

    def copy_program(self, program, name='pelmora'):
        """A copy of the program in its own folder with the help files beside it: its settings file is written
        there, not beside the original."""
        if not os.path.isfile(program) or not os.access(program, os.X_OK):
            raise BenchError(f'{program}: no executable program')
        folder = self.path('bin')
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, name)
        shutil.copy2(program, copy)
        for help_file in HELP_FILES:
            original = os.path.join(os.path.dirname(os.path.abspath(program)), help_file)
            if os.path.isfile(original):
                shutil.copy2(original, os.path.join(folder, help_file))
        return copy

    def start_window(self, program_copy):
        """Starts the window program, waits for its top-level window and gives it the keyboard focus.
        Returns (process, window id)."""
        log = open(self.path('window.log'), 'ab')
        process = self.start([program_copy], cwd=os.path.dirname(program_copy), stdout=log, stderr=log)
        log.close()
        deadline = time.monotonic() + 30
        window = None
        while time.monotonic() < deadline and window is None:
            if process.poll() is not None:
                raise BenchError(f'the program ended at start (status {process.returncode}); '
                                 f'its output:\n{self.window_log()}')
            found = self.run(['xdotool', 'search', '--onlyvisible', '--pid', str(process.pid), '--name', 'Pelmora'],
                             check=False, timeout=10)
            ids = [line for line in found.stdout.split() if line.isdigit()]
            if ids:
                window = ids[0]
            else:
                time.sleep(0.2)
        if window is None:
            raise BenchError('no visible window named "Pelmora" appeared within 30 s')
        self.focus(window)
        return process, window

    def focus(self, window):
        """Keyboard focus to the window (no window manager runs: the focus is set directly)."""
        for _ in range(20):
            self.run(['xdotool', 'windowfocus', '--sync', window], check=False, timeout=10)
            focused = self.run(['xdotool', 'getwindowfocus', '-f'], check=False, timeout=10).stdout.strip()
            if focused == window:
                return
            time.sleep(0.1)
        raise BenchError(f'window {window} does not take the keyboard focus')

    def key(self, window, keysym='Return'):
        """Presses a key in the focused window (XTEST, as a real keyboard does)."""
        self.run(['xdotool', 'key', '--clearmodifiers', keysym], timeout=10)

    def window_log(self):
        try:
            with open(self.path('window.log'), errors='replace') as f:
                return f.read()[-1500:]
        except OSError:
            return ''


class Recording:
    """parecord of the null sink's monitor into a WAV file: interleaved s16 stereo frames at 44100 Hz."""

    def __init__(self, session, path):
        self.session, self.path = session, path
        self.process = session.start(['parecord', '--latency-msec=20', '-d', SINK + '.monitor',
                                      '--file-format=wav', '--format=s16le', f'--rate={RATE}',
                                      f'--channels={CHANNELS}', path])
        # The null sink runs when idle too: the file grows as soon as the stream is connected.
        deadline = time.monotonic() + 15
        while self.size() < 44 + FRAME_BYTES * RATE // 5:
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise BenchError(f'the monitor of {SINK} records nothing')
            time.sleep(0.02)

    def size(self):
        return os.path.getsize(self.path) if os.path.exists(self.path) else 0

    def stop(self):
        # parecord writes the rest and the WAV header on SIGINT/SIGTERM.
        self.session.stop(self.process, sig=signal.SIGINT)

    def data_offset(self):
        with open(self.path, 'rb') as f:
            head = f.read(512)
        at = head.find(b'data')
        if at < 0:
            raise BenchError(f'{self.path}: no WAV data chunk')
        return at + 8

    def frames(self):
        """How many frames the file holds now."""
        return max(0, self.size() - self.data_offset()) // FRAME_BYTES

    def samples(self, first_frame=0):
        """The samples from first_frame on, as far as the file goes now (it may still grow)."""
        offset = self.data_offset()
        with open(self.path, 'rb') as f:
            f.seek(offset + first_frame * FRAME_BYTES)
            body = f.read()
        samples = array.array('h', body[:len(body) // FRAME_BYTES * FRAME_BYTES])
        if sys.byteorder == 'big':
            samples.byteswap()
        return samples


def sound_runs(samples, min_silence_frames):
    """The sounds of a stereo recording as (first non-zero frame, frame after the last non-zero one): runs of
    sound separated by at least min_silence_frames frames where both channels are exactly 0."""
    data = samples.tobytes()
    frames = len(data) // FRAME_BYTES
    # Silences: stretches of zero bytes holding at least min_silence_frames whole (aligned) zero frames.
    silences = []
    for match in re.finditer(b'\\x00{%d,}' % (FRAME_BYTES * min_silence_frames), data):
        first = -(-match.start() // FRAME_BYTES)
        end = match.end() // FRAME_BYTES
        if end - first >= min_silence_frames:
            silences.append((first, end))
    runs = []
    position = 0
    for first, end in silences + [(frames, frames)]:
        if first > position:
            runs.append((position, first))
        position = max(position, end)
    # A run's ends are its first and last non-zero frames (a silence shorter than the minimum may touch them).
    trimmed = []
    for first, end in runs:
        while first < end and samples[2 * first] == 0 and samples[2 * first + 1] == 0:
            first += 1
        while end > first and samples[2 * end - 2] == 0 and samples[2 * end - 1] == 0:
            end -= 1
        if end > first:
            trimmed.append((first, end))
    return trimmed


def frequency(samples, first, end):
    """The frequency of the left channel over frames [first, end) by its rising zero crossings, in Hz."""
    crossings = []
    previous = samples[2 * first]
    for k in range(first + 1, end):
        value = samples[2 * k]
        if previous < 0 <= value:
            crossings.append(k)
        previous = value
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0])


def tone_raw(path, hz, seconds, amplitude=0.5):
    """Raw s16le stereo 44100 Hz of a cosine (its first sample is not 0: the onset is the file's first frame)."""
    import math
    frames = int(round(seconds * RATE))
    data = array.array('h')
    for k in range(frames):
        value = int(round(amplitude * 32767 * math.cos(2 * math.pi * hz * k / RATE)))
        data.append(value)
        data.append(value)
    if sys.byteorder == 'big':
        data.byteswap()
    with open(path, 'wb') as f:
        f.write(data.tobytes())
    return frames
