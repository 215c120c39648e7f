#!/usr/bin/env python3
"""Reliability of the settings file against a hard kill while the program saves it.

Each trial starts the program (offscreen, no sound device) beside a complete settings file, asks it to
close with SIGTERM (the close path writes the file) and sends SIGKILL after a random delay. Afterwards a
complete settings file must be there: the old one or the new one, with the header and all 13 keys.

Usage: bench/settings_kill_during_save.py [path/to/pelmora] [trials] [max delay ms]
       (defaults: build/app/pelmora, 100, 50)
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build/app/pelmora'))
TRIALS = int(sys.argv[2]) if len(sys.argv) > 2 else 100
MAX_DELAY_MS = float(sys.argv[3]) if len(sys.argv) > 3 else 50.0

KEYS = ['POSL', 'POST', 'POSH', 'POSW', 'FTONE', 'LTONE', 'LSPACING', 'LEFT', 'RIGHT', 'LLEVEL', 'RLEVEL',
        'CORFAC', 'CBDTMF', 'DEVICE', 'PTT', 'PTTLEAD', 'PTTTAIL', 'TXTIMEOUT']
# The old file, as the program writes it. Reading and writing it back gives the same bytes: a new file is
# told from the old one by its inode (the save puts a new file in place by a rename).
OLD = ('[Pelmora V1.1.2 DX]\r\nPOSL=197\r\nPOST=122\r\nPOSH=360\r\nPOSW=668\r\nFTONE=1234\r\nLTONE=500\r\n'
       'LSPACING=0\r\nLEFT=1\r\nRIGHT=1\r\nLLEVEL=6\r\nRLEVEL=6\r\nCORFAC=0\r\nCBDTMF=2\r\n'
       'EDDTMF1=123A\r\nEDDTMF2=*#0\r\nDEVICE=\r\nPTT=none\r\nPTTLEAD=200\r\nPTTTAIL=100\r\nTXTIMEOUT=180\r\n').encode()


def classify(data, replaced):
    """'old', 'new' or a description of what is wrong."""
    if not data.endswith(b'\r\n'):
        return f'cut short ({len(data)} bytes)'
    lines = data.decode('utf-8', 'replace').split('\r\n')[:-1]
    if not lines or lines[0] != '[Pelmora V1.1.2 DX]':
        return 'no header'
    keys = [line.split('=', 1)[0] for line in lines[1:] if '=' in line]
    missing = [k for k in KEYS if k not in keys]
    if missing:
        return f'missing {",".join(missing)}'
    return 'new' if replaced else 'old'


def ready(pid):
    """The program handles SIGTERM: its window exists and a signal closes it."""
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('SigCgt:'):
                    return bool(int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)))
    except OSError:
        pass
    return False


def trial(bindir, env, delay_s):
    ini = os.path.join(bindir, 'Pelmora.ini')
    if os.path.exists(ini):
        os.chmod(ini, 0o644)
    with open(ini, 'wb') as f:
        f.write(OLD)
    os.chmod(ini, 0o444)
    old_inode = os.stat(ini).st_ino
    process = subprocess.Popen([os.path.join(bindir, 'pelmora')], cwd='/', env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while not ready(process.pid):
        if process.poll() is not None or time.monotonic() > deadline:
            process.kill()
            process.wait()
            return 'never ready', False
        time.sleep(0.005)
    process.send_signal(signal.SIGTERM)
    time.sleep(delay_s)
    killed = process.poll() is None
    process.kill()
    process.wait()
    try:
        with open(ini, 'rb') as f:
            return classify(f.read(), os.fstat(f.fileno()).st_ino != old_inode), killed
    except OSError:
        return 'no settings file', killed


def main():
    if not os.access(PROGRAM, os.X_OK):
        sys.exit(f'no program at {PROGRAM}: build it first')
    with tempfile.TemporaryDirectory() as root:
        bindir = os.path.join(root, 'bin')
        runtime = os.path.join(root, 'runtime')
        os.makedirs(bindir)
        os.makedirs(runtime, mode=0o700)
        shutil.copy2(PROGRAM, os.path.join(bindir, 'pelmora'))
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime)
        rng = random.Random(20240521)
        counts = {}
        killed_alive = 0
        bad = []
        for n in range(TRIALS):
            delay = rng.uniform(0, MAX_DELAY_MS) / 1000
            result, killed = trial(bindir, env, delay)
            counts[result] = counts.get(result, 0) + 1
            killed_alive += killed
            if result not in ('old', 'new'):
                bad.append(f'trial {n + 1} (kill after {delay * 1000:.1f} ms): {result}')
    complete = counts.get('old', 0) + counts.get('new', 0)
    print(f'complete settings file after the kill: {complete}/{TRIALS}')
    print(f'  old file kept: {counts.get("old", 0)}   new file in place: {counts.get("new", 0)}')
    print(f'  program still running when killed: {killed_alive}/{TRIALS}'
          f'   (kill 0..{MAX_DELAY_MS:g} ms after SIGTERM)')
    for line in bad:
        print('  ' + line)
    sys.exit(0 if complete == TRIALS else 1)


main()
