"""An installed copy, as `cmake --install` puts it into a prefix: its desktop entry and AppStream file pass
their validators; the command-line tools answer --version and have their manual pages; started on a private
X server with its own HOME and XDG_CONFIG_HOME and no session bus, and closed by a termination signal, it
writes its settings file into the configuration folder and nothing into the prefix or HOME; started again,
it reads that file back. No sound device is used."""
import os
import signal
import subprocess
import sys
import tempfile

from program_signals import wait_until_handled

CMAKE, BUILD_DIR, APP_ID, VERSION = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]


def files_of(root):
    """Every file below `root` with its size and modification time."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            st = os.stat(path)
            found[os.path.relpath(path, root)] = (st.st_size, st.st_mtime_ns)
    return found


def validators(prefix):
    problems = []
    desktop = os.path.join(prefix, 'share', 'applications', APP_ID + '.desktop')
    metainfo = os.path.join(prefix, 'share', 'metainfo', APP_ID + '.metainfo.xml')
    run = subprocess.run(['desktop-file-validate', desktop], capture_output=True, text=True)
    if run.returncode != 0 or run.stdout.strip() or run.stderr.strip():
        problems.append(f'desktop-file-validate: {run.stdout}{run.stderr}')
    run = subprocess.run(['appstreamcli', 'validate', '--no-net', metainfo], capture_output=True, text=True)
    findings = [line for line in run.stdout.splitlines() if line[:2] in ('E:', 'W:', 'I:')]
    if run.returncode != 0 or findings:
        problems.append(f'appstreamcli validate: {run.stdout}{run.stderr}')
    for size in (16, 32, 48, 64, 128, 256):
        if not os.path.isfile(os.path.join(prefix, 'share', 'icons', 'hicolor', f'{size}x{size}', 'apps',
                                           APP_ID + '.png')):
            problems.append(f'no {size} px icon')
    return problems


def tools(prefix):
    problems = []
    for tool in ('pelmora-render', 'pelmora-send'):
        run = subprocess.run([os.path.join(prefix, 'bin', tool), '--version'], capture_output=True, text=True,
                             env=dict(os.environ, ASAN_OPTIONS='detect_leaks=0'))
        if run.returncode != 0 or run.stdout != f'{tool} {VERSION}\n' or run.stderr:
            problems.append(f'{tool} --version: exit {run.returncode}: {run.stdout!r} {run.stderr!r}')
        if not os.path.isfile(os.path.join(prefix, 'share', 'man', 'man1', tool + '.1.gz')):
            problems.append(f'no manual page for {tool}')
    return problems


def run_once(program, env):
    """Starts the program, closes it with SIGTERM once it is ready; its exit status and output."""
    process = subprocess.Popen([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    try:
        if not wait_until_handled(process, signal.SIGTERM):
            out = process.communicate(timeout=30)[0] if process.poll() is not None else b''
            return f'never ready (exit {process.poll()}): {out!r}'
        process.send_signal(signal.SIGTERM)
        out = process.communicate(timeout=60)[0]
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return None if process.returncode == 0 else f'exit status {process.returncode}: {out!r}'


def main():
    problems = []
    with tempfile.TemporaryDirectory() as root:
        prefix = os.path.join(root, 'prefix')
        install = subprocess.run([CMAKE, '--install', BUILD_DIR, '--prefix', prefix], capture_output=True, text=True)
        if install.returncode != 0:
            print(f'FAIL install: {install.stdout}{install.stderr}')
            return 1
        problems += validators(prefix)
        problems += tools(prefix)

        home, config, runtime = (os.path.join(root, d) for d in ('home', 'config', 'runtime'))
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        display_pipe = os.pipe()
        xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(display_pipe[1]), '-nolisten', 'tcp', '-screen', '0',
                                 '1024x768x24'], pass_fds=(display_pipe[1],), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(display_pipe[1])
        try:
            with os.fdopen(display_pipe[0]) as f:
                display = ':' + f.readline().strip()
            # No session bus: an address where nothing listens. Without one, libdbus would start a bus
            # of its own through dbus-launch where that is installed, which writes ~/.dbus; a desktop's
            # bus from the calling environment is kept out as well.
            no_bus = 'unix:path=' + os.path.join(runtime, 'no-bus')
            env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime, DISPLAY=display,
                       DBUS_SESSION_BUS_ADDRESS=no_bus, QT_QPA_PLATFORM='xcb',
                       ASAN_OPTIONS='detect_leaks=0')
            env.pop('WAYLAND_DISPLAY', None)
            program = os.path.join(prefix, 'bin', 'pelmora')
            before = files_of(prefix)
            ini = os.path.join(config, 'Pelmora', 'Pelmora.ini')

            failure = run_once(program, env)
            if failure:
                problems.append('first run: ' + failure)
            elif not os.path.isfile(ini):
                problems.append(f'no settings file in the configuration folder: {files_of(root)}')
            else:
                # A value of its own in the file: the second run must read it back (and save it again).
                with open(ini, 'rb') as f:
                    written = f.read()
                if b'\r\nFTONE=1000\r\n' not in written:
                    problems.append(f'unexpected first settings file: {written!r}')
                os.chmod(ini, 0o644)
                with open(ini, 'wb') as f:
                    f.write(written.replace(b'\r\nFTONE=1000\r\n', b'\r\nFTONE=1234\r\n'))
                failure = run_once(program, env)
                with open(ini, 'rb') as f:
                    again = f.read()
                if failure:
                    problems.append('second run: ' + failure)
                elif b'\r\nFTONE=1234\r\n' not in again:
                    problems.append(f'the saved value was not read back: {again!r}')
            after = files_of(prefix)
            if after != before:
                changed = sorted(set(after.items()) ^ set(before.items()))
                problems.append(f'written into the prefix: {changed}')
            if os.listdir(home):
                problems.append(f'written into HOME instead of XDG_CONFIG_HOME: {os.listdir(home)}')
        finally:
            xvfb.terminate()
            xvfb.wait()
    for p in problems:
        print('FAIL', p)
    if not problems:
        print('ok   installed copy')
    return 1 if problems else 0


sys.exit(main())
