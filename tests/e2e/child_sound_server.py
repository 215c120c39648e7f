"""A PulseAudio server run as a child of the test, in a folder of its own, so that the test can hang it
(SIGSTOP), resume it and kill it, or start it without any sink. `env` points the programs the test starts at
it (PULSE_SERVER, PULSE_COOKIE into its folder); `no_server_env` at a socket nobody listens on."""
import os
import shutil
import signal
import subprocess
import tempfile
import time


class ChildSoundServer:
    def __init__(self, null_sink=True):
        self.dir = tempfile.mkdtemp(prefix='pelmora-pulse.')
        socket = os.path.join(self.dir, 'native')
        args = ['pulseaudio', '--daemonize=no', '-n', '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no',
                f'--load=module-native-protocol-unix auth-anonymous=1 socket={socket}']
        if null_sink:
            args.append('--load=module-null-sink sink_name=pelmora_null norewinds=1 rate=44100 channels=2')
        # Only what PulseAudio needs, all in its folder, so that it writes nothing elsewhere.
        server_env = {'XDG_RUNTIME_DIR': self.dir, 'HOME': self.dir, 'XDG_CONFIG_HOME': os.path.join(self.dir, 'config'),
                      'XDG_STATE_HOME': os.path.join(self.dir, 'state'), 'PATH': os.environ.get('PATH', '')}
        self.env = dict(os.environ, PULSE_SERVER='unix:' + socket, PULSE_COOKIE=os.path.join(self.dir, 'cookie'))
        self.process = subprocess.Popen(args, env=server_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.stopped = False
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.process.poll() is None:
            if subprocess.run(['pactl', 'info'], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.05)
        self.close()
        raise RuntimeError('no private PulseAudio server')

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def hang(self):
        """SIGSTOP: the server keeps its socket but answers nothing."""
        self.process.send_signal(signal.SIGSTOP)
        self.stopped = True

    def resume(self):
        self.process.send_signal(signal.SIGCONT)
        self.stopped = False

    def close(self):
        """Resumed if stopped, killed, its folder removed."""
        if self.process.poll() is None:
            if self.stopped:
                self.resume()
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def no_server_env(folder):
    """The environment of a program that finds no sound server: PULSE_SERVER names a socket in `folder` that
    nobody listens on."""
    return dict(os.environ, PULSE_SERVER='unix:' + os.path.join(folder, 'native'),
                PULSE_COOKIE=os.path.join(folder, 'cookie'))
