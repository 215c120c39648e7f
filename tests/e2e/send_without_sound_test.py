"""pelmora-send keying a real rigctld (Hamlib's dummy rig) when there is nothing to play on: no sound server and
no ALSA device, and a PulseAudio server without any sink. Each ends with one line on stderr and status 1 (not
a signal), and the rig's key, watched over its own connection all through the run, never goes on."""
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
from child_sound_server import ChildSoundServer, no_server_env
from keying_on_air_test import KeyWatcher, Rigctld

SEND = sys.argv[1]
FAILURES = []


def check(name, problems):
    print(('FAIL ' if problems else 'ok   ') + name + (': ' + '; '.join(problems) if problems else ''))
    if problems:
        FAILURES.append(name)


def rig_key(port):
    run = subprocess.run(['rigctl', '-m', '2', '-r', f'127.0.0.1:{port}', 't'], capture_output=True, text=True,
                         timeout=30)
    return run.stdout.strip() if run.returncode == 0 else f'rigctl failed: {run.stderr!r}'


def send_keyed(env):
    """pelmora-send --burst keyed through a rigctld of its own: the problems found."""
    rig = Rigctld()
    watcher = KeyWatcher(rig.port)
    watcher.start()
    process = None
    try:
        deadline = time.monotonic() + 10  # the key is watched before pelmora-send starts
        while not watcher.changes and time.monotonic() < deadline:
            time.sleep(0.005)
        if not watcher.changes:
            return [f'rigctld does not answer the key watcher (errors: {watcher.errors[:5]})']
        process = subprocess.Popen([SEND, '--ptt', rig.method(), '--burst', '--length', '500'], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            out, err = process.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            return ['still running after 60 s']
        time.sleep(0.3)  # a late key would still be seen
        problems = []
        if process.returncode < 0:
            problems.append(f'ended by signal {-process.returncode}')
        elif process.returncode != 1:
            problems.append(f'exit status {process.returncode}, expected 1')
        lines = err.splitlines()
        if len(lines) != 1 or not lines[0].startswith('pelmora-send: '):
            problems.append(f'stderr {err!r}, expected one line')
        else:
            print(f'told: {lines[0]}')
        if out:
            problems.append(f'stdout {out!r}')
        states = [state for _, state in watcher.changes]
        if states != ['0']:
            problems.append(f'the key went {states}, expected off all along')
        after = rig_key(rig.port)
        if after != '0':
            problems.append(f'the key is {after!r} after the run')
        return problems
    finally:
        if process is not None and process.poll() is None:
            process.kill()
            process.wait()
        watcher.stopped = True
        rig.kill()


def main():
    with tempfile.TemporaryDirectory() as root:
        if os.path.isdir('/dev/snd') and os.listdir('/dev/snd'):
            print('skip no sound server and no ALSA device: this machine has sound cards')
        else:
            # An empty ALSA configuration: not even a default device.
            alsa_config = os.path.join(root, 'alsa.conf')
            open(alsa_config, 'w').close()
            env = dict(no_server_env(root), ALSA_CONFIG_PATH=alsa_config)
            check('no sound server and no ALSA device: one line, status 1, never keyed', send_keyed(env))
    with ChildSoundServer(null_sink=False) as server:
        check('a sound server without any sink: one line, status 1, never keyed', send_keyed(server.env))
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
