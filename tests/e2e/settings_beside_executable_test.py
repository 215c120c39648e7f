"""The program started from another directory keeps its settings file beside the executable: it reads
it at start, and a termination signal closes the window through its close path, which writes the file
back there (complete, read-only) and nothing into the working directory. No sound device is used."""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

from program_signals import wait_until_handled

PROGRAM = sys.argv[1]
HEADER = b'[Pelmora V1.1.2 DX]\r\n'


def run_case(root, signum, old_file):
    bindir = os.path.join(root, 'bin')
    workdir = os.path.join(root, 'work')
    os.makedirs(bindir)
    os.makedirs(workdir)
    program = os.path.join(bindir, 'pelmora')
    shutil.copy2(PROGRAM, program)
    ini = os.path.join(bindir, 'Pelmora.ini')
    if old_file is not None:
        with open(ini, 'wb') as f:
            f.write(old_file)
        os.chmod(ini, 0o444)  # as the program leaves it

    runtime = os.path.join(root, 'runtime')
    os.makedirs(runtime, mode=0o700)
    # A sanitizer build must not fail the run over leaks inside the libraries at exit.
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime, ASAN_OPTIONS='detect_leaks=0')
    process = subprocess.Popen([program], cwd=workdir, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
    try:
        if not wait_until_handled(process, signum):
            out = process.communicate(timeout=30)[0] if process.poll() is not None else b''
            return [f'never ready (exit {process.poll()}): {out!r}']
        process.send_signal(signum)
        out = process.communicate(timeout=60)[0]
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    problems = []
    if process.returncode != 0:
        problems.append(f'exit status {process.returncode}: {out!r}')
    try:
        with open(ini, 'rb') as f:
            written = f.read()
    except OSError as e:
        return problems + [f'no settings file beside the executable: {e}']
    if not written.startswith(HEADER) or not written.endswith(b'\r\n'):
        problems.append(f'not a file the program wrote: {written!r}')
    expected = [b'FTONE=1234', b'LTONE=80', b'EDDTMF2=*0'] if old_file else [b'FTONE=1000', b'LTONE=500']
    for line in expected:
        if b'\r\n' + line + b'\r\n' not in written:
            problems.append(f'{line!r} missing from {written!r}')
    if os.stat(ini).st_mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH):
        problems.append('settings file left writable')
    if os.path.exists(os.path.join(bindir, 'Pelmora.in_')):
        problems.append('temporary file left beside the executable')
    if os.listdir(workdir):
        problems.append(f'written into the working directory: {os.listdir(workdir)}')
    return problems


CASES = [
    ('SIGTERM, settings file present', signal.SIGTERM, b'FTONE=1234\nLTONE=80\nEDDTMF2=*0\n'),
    ('SIGINT, no settings file yet', signal.SIGINT, None),
]

failures = 0
for name, signum, old_file in CASES:
    with tempfile.TemporaryDirectory() as root:
        problems = run_case(root, signum, old_file)
    for p in problems:
        print(f'FAIL {name}: {p}')
    if not problems:
        print(f'ok   {name}')
    failures += bool(problems)
sys.exit(1 if failures else 0)
