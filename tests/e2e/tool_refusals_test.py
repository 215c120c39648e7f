"""Every refused command line: exit status 2, one line on stderr, and no file left behind."""
import os
import subprocess
import sys
import tempfile

RENDER = sys.argv[1]

# The output is OUT (a file in an empty directory) unless the case names its own.
REFUSED = [
    [],                                                  # no output, no tone
    ['-o', 'OUT'],                                       # no tone
    ['--burst'],                                         # no output
    ['-o', 'OUT', '--burst', '--tone', '1000'],          # two tones
    ['-o', 'OUT', '--dtmf', '1', '--ctcss', '3'],
    ['-o', 'OUT', '--frequency', '1000'],                # unknown option
    ['-o', 'OUT', '--burst', '-x'],
    ['-o', 'OUT', '--tone'],                             # missing value
    ['-o', 'OUT', '--burst', '--length'],
    ['-o', 'OUT', '--burst', 'extra'],                   # extra value
    ['-o', 'OUT', '--burst=1'],
    ['-o', 'OUT', '--burst', '--level', '3', '--level', '4'],
    ['-o', 'OUT', '--tone', '12,5'],                     # not a frequency
    ['-o', 'OUT', '--tone', ''],
    ['-o', 'OUT', '--tone', '1e999'],
    ['-o', 'OUT', '--ctcss', '0'],                       # out of range
    ['-o', 'OUT', '--ctcss', '51'],
    ['-o', 'OUT', '--burst', '--length', '0'],
    ['-o', 'OUT', '--burst', '--length', '3600001'],
    ['-o', 'OUT', '--burst', '--spacing', '-1'],
    ['-o', 'OUT', '--burst', '--level', '27'],
    ['-o', 'OUT', '--burst', '--correction', '51'],
    ['-o', 'OUT', '--burst', '--correction', '-51'],
    ['-o', 'OUT', '--burst', '--length', '99999999999999999999999'],
    ['-o', 'OUT', '--burst', '--length', '1.5'],         # not an integer
    ['-o', 'OUT', '--burst', '--length', ' 100'],
    ['-o', 'OUT', '--burst', '--level', 'six'],
    ['-o', 'OUT', '--burst', '--left', 'yes'],           # not on/off
    ['-o', 'OUT', '--burst', '--right', 'OFF'],
    ['-o', 'OUT', '--dtmf', '12E4'],                     # not a key
    ['-o', 'OUT', '--dtmf', '1\n2'],
    ['-o', 'OUT', '--dtmf', ''],
    # More than a WAV file's 4 GB.
    ['-o', 'OUT', '--dtmf', '1234', '--length', '3600000', '--spacing', '3600000'],
    # Unwritable: no such directory, a directory, a path through a file.
    ['-o', 'DIR/missing/out.wav', '--burst'],
    ['-o', 'DIR', '--burst'],
    ['-o', 'DIR/file/out.wav', '--burst'],
]


def main():
    failures = 0
    for case in REFUSED:
        with tempfile.TemporaryDirectory() as tmp:
            args = [a.replace('OUT', os.path.join(tmp, 'out.wav')).replace('DIR', tmp) for a in case]
            if 'DIR/file/' in ''.join(case):
                open(os.path.join(tmp, 'file'), 'w').close()
            before = sorted(os.listdir(tmp))
            run = subprocess.run([RENDER] + args, capture_output=True, text=True)
            lines = run.stderr.splitlines()
            after = sorted(os.listdir(tmp))
            problems = []
            if run.returncode != 2:
                problems.append(f'exit {run.returncode}')
            if len(lines) != 1 or not lines[0].startswith('pelmora-render: '):
                problems.append(f'stderr {run.stderr!r}')
            if after != before:
                problems.append(f'left {after}')
            print(('FAIL ' if problems else 'ok   ') + repr(case) + ': ' + (', '.join(problems) or lines[0]))
            failures += bool(problems)

    run = subprocess.run([RENDER, '--help'], capture_output=True, text=True)
    help_ok = run.returncode == 0 and run.stdout.startswith(
        'Usage: pelmora-render -o FILE.wav (--tone TEXT | --burst | --ctcss N | --dtmf KEYS)')
    print(('ok   ' if help_ok else 'FAIL ') + '--help')
    failures += not help_ok
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
