"""A sound server that hangs (SIGSTOP) blocks neither the program nor pelmora-send. The program, on a private X
server with its settings file beside a copy of the executable, plays a tone started with its Start key; the
server hangs mid-tone; a termination signal then ends the program within 2 s, and the settings file is
written. pelmora-send started against a hung server gives up after the server's answer time (5 s) with one
line on stderr and status 1. Every process started here is ended here, the server resumed and killed."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
from child_sound_server import ChildSoundServer
from program_signals import wait_until_handled

PROGRAM, SEND = sys.argv[1], sys.argv[2]
HEADER = b'[Pelmora V1.1.2 DX]\r\n'
CLOSE_LIMIT_S = 2.0
SEND_LIMIT_S = 8.0  # the answer time of 5 s, and room for a loaded machine
FAILURES = []


def check(name, problems):
    print(('FAIL ' if problems else 'ok   ') + name + (': ' + '; '.join(problems) if problems else ''))
    if problems:
        FAILURES.append(name)


def end(process):
    if process is not None and process.poll() is None:
        process.kill()
        process.wait()


class Display:
    """A private X server: the program's window takes keys from xdotool there."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-nolisten', 'tcp', '-screen', '0',
                                         '1024x768x24'], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.name = ':' + f.readline().strip()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


def xdotool(display, *args):
    return subprocess.run(['xdotool', *args], env=dict(os.environ, DISPLAY=display.name), capture_output=True,
                          text=True, timeout=30)


def sounds(server, seconds):
    """Whether the null sink's monitor carries sound within `seconds`."""
    recorder = subprocess.Popen(['parec', '--latency-msec=20', '-d', 'pelmora_null.monitor', '--raw',
                                 '--format=s16le', '--rate=44100', '--channels=2'], env=server.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + seconds
        fd = recorder.stdout.fileno()
        os.set_blocking(fd, False)
        while time.monotonic() < deadline:
            try:
                data = os.read(fd, 65536)
            except BlockingIOError:
                time.sleep(0.01)
                continue
            if not data:
                return False
            if data.strip(b'\0'):
                return True
        return False
    finally:
        recorder.terminate()
        recorder.wait()


def program_closes_on_hung_server(root):
    bindir, home, runtime = (os.path.join(root, d) for d in ('bin', 'home', 'runtime'))
    os.makedirs(bindir)
    os.makedirs(home)
    os.makedirs(runtime, mode=0o700)
    program = os.path.join(bindir, 'pelmora')
    shutil.copy2(PROGRAM, program)
    ini = os.path.join(bindir, 'Pelmora.ini')
    with open(ini, 'wb') as f:
        f.write(b'FTONE=1000\r\nLTONE=0\r\n')  # Start plays until stopped
    problems = []
    with ChildSoundServer() as server, Display() as display:
        env = dict(server.env, DISPLAY=display.name, QT_QPA_PLATFORM='xcb', HOME=home, XDG_RUNTIME_DIR=runtime,
                   ASAN_OPTIONS='detect_leaks=0')
        env.pop('WAYLAND_DISPLAY', None)
        process = subprocess.Popen([program], cwd=root, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            if not wait_until_handled(process, signal.SIGTERM):
                return [f'never ready (exit {process.poll()})']
            found = xdotool(display, 'search', '--sync', '--onlyvisible', '--pid', str(process.pid))
            windows = found.stdout.split()
            if found.returncode != 0 or not windows:
                return [f'no window found: {found.stderr!r}']
            focus = xdotool(display, 'windowfocus', '--sync', windows[-1])
            press = xdotool(display, 'key', '--clearmodifiers', 'alt+s')  # the Start button's key
            if focus.returncode != 0 or press.returncode != 0:
                return [f'xdotool: {focus.stderr!r} {press.stderr!r}']
            if not sounds(server, 10):
                return ['Start did not sound']
            server.hang()
            time.sleep(0.5)  # the program plays on into a server that takes nothing
            if process.poll() is not None:
                return [f'ended by itself with status {process.returncode}']
            signalled = time.monotonic()
            process.send_signal(signal.SIGTERM)
            try:
                out = process.communicate(timeout=30)[0]
            except subprocess.TimeoutExpired:
                return ['still running 30 s after SIGTERM']
            took = time.monotonic() - signalled
            print(f'measured: SIGTERM to the end of the program on a hung server {took * 1000:.0f} ms')
            if took > CLOSE_LIMIT_S:
                problems.append(f'ended {took:.2f} s after SIGTERM, more than {CLOSE_LIMIT_S} s')
            if process.returncode != 0:
                problems.append(f'exit status {process.returncode}: {out!r}')
        finally:
            end(process)
    try:
        with open(ini, 'rb') as f:
            written = f.read()
    except OSError as e:
        return problems + [f'no settings file: {e}']
    if not written.startswith(HEADER) or b'\r\nLTONE=0\r\n' not in written:
        problems.append(f'the settings file was not written: {written!r}')
    return problems


def send_gives_up_on_hung_server():
    problems = []
    with ChildSoundServer() as server:
        server.hang()
        started = time.monotonic()
        process = subprocess.Popen([SEND, '--burst', '--length', '500'], env=server.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        try:
            out, err = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            return ['still running after 60 s']
        finally:
            end(process)
        took = time.monotonic() - started
        print(f'measured: pelmora-send on a hung server ended after {took * 1000:.0f} ms')
        if process.returncode != 1:
            problems.append(f'exit status {process.returncode}, expected 1')
        lines = err.splitlines()
        if len(lines) != 1 or not lines[0].startswith('pelmora-send: '):
            problems.append(f'stderr {err!r}, expected one line')
        else:
            print(f'told: {lines[0]}')
        if out:
            problems.append(f'stdout {out!r}')
        if took > SEND_LIMIT_S:
            problems.append(f'took {took:.1f} s, more than {SEND_LIMIT_S} s')
    return problems


def main():
    with tempfile.TemporaryDirectory() as root:
        check('the program ends within 2 s of SIGTERM on a server hung mid-tone, its settings written',
              program_closes_on_hung_server(root))
    check('pelmora-send on a hung server: one line, status 1, within the answer time',
          send_gives_up_on_hung_server())
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
