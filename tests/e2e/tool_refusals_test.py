"""Every refused command line of both tools: exit status 2, one line on stderr naming the tool, and nothing
done: pelmora-render leaves no file behind, pelmora-send plays nothing (the null sink of a private sound server
stays silent throughout). --help and --version answer on stdout."""
import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
from sound_server import SoundServer

RENDER, SEND, VERSION = sys.argv[1], sys.argv[2], sys.argv[3]

# The tone options: refused alike by both tools (pelmora-render is given an output, -o OUT, before them).
TONE_REFUSALS = [
    [],                                                  # no tone
    ['--frequency', '1000'],                             # unknown option
    ['--burst', '-x'],
    ['--tone'],                                          # missing value
    ['--burst', '--length'],
    ['--burst', 'extra'],                                # extra value
    ['--burst=1'],
    ['--burst', '--level', '3', '--level', '4'],
    ['--tone', '12,5'],                                  # not a frequency
    ['--tone', ''],
    ['--tone', '1e999'],
    ['--tone', '0'],                                     # not above 0 Hz and below half the rate, corrected
    ['--tone', '-100'],
    ['--tone', '22050'],
    ['--tone', '30000'],
    ['--tone', '21001', '--correction', '50'],
    ['--burst', '--left', 'off', '--right', 'off'],      # nothing to hear
    ['--burst', '--tone', '1000', '--tone', '0'],        # any signal out of range refuses the transmission
    ['--cw', ''],                                        # CW: no text, a character without a code
    ['--cw', 'DE F4XYZ!'],
    ['--cw', 'E', '--wpm', '4'],                         # speed out of 5..50, pitch out of 300..3000
    ['--cw', 'E', '--wpm', '51'],
    ['--cw', 'E', '--cw-pitch', '299'],
    ['--cw', 'E', '--cw-pitch', '3001'],
    ['--burst', '--wpm', '20'],                          # CW options without --cw
    ['--burst', '--cw-pitch', '800'],
    ['--subtone', '88.5'],                               # a sub-tone alone is no signal
    ['--burst', '--subtone', '88.6'],                    # neither a CTCSS tone nor a DCS code
    ['--burst', '--subtone', '024N'],
    ['--burst', '--subtone', ''],
    ['--ctcss', '3', '--subtone', '88.5'],               # a squelch tone is not put under another
    ['--dcs', '023', '--subtone', '88.5'],
    ['--burst', '--subtone', '88.5', '--subtone-level', '31'],
    ['--burst', '--subtone', '88.5', '--subtone-level', '-1'],
    ['--burst', '--subtone-level', '12'],                # a level without a sub-tone
    ['--burst', '--turn-off', '--turn-off'],
    ['--two-tone', '700'],                               # two frequencies
    ['--two-tone', '700,1900,2500'],
    ['--two-tone', '700,x'],
    ['--two-tone', '700,30000'],                         # above half the sample rate
    ['--paging', '0,1000'],
    ['--paging', ''],
    ['--ctcss', '0'],                                    # neither a CTCSS number nor a CTCSS frequency
    ['--ctcss', '51'],
    ['--ctcss', '88.6'],
    ['--ctcss', '88.55'],
    ['--ctcss', '1.0'],
    ['--ctcss', '-88.5'],
    ['--ctcss', ''],
    ['--burst', '--length', '0'],                        # out of range
    ['--burst', '--length', '3600001'],
    ['--burst', '--spacing', '-1'],
    ['--burst', '--level', '27'],
    ['--burst', '--correction', '51'],
    ['--burst', '--correction', '-51'],
    ['--burst', '--soft-edges', '0'],                     # an edge outside 1..10 ms
    ['--burst', '--soft-edges', '11'],
    ['--burst', '--soft-edges', '2.5'],
    ['--burst', '--length', '99999999999999999999999'],
    ['--burst', '--length', '1.5'],                      # not an integer
    ['--burst', '--length', ' 100'],
    ['--burst', '--level', 'six'],
    ['--burst', '--left', 'yes'],                        # not on/off
    ['--burst', '--right', 'OFF'],
    ['--dtmf', '12E4'],                                  # not a key
    ['--dtmf', '1\n2'],
    ['--dtmf', ''],
    ['--selcall', 'ZVEI4:12345'],                        # not a selcall standard
    ['--selcall', ':12345'],
    ['--selcall', '12345'],                              # no standard at all
    ['--selcall', 'ZVEI1:12a45'],                        # not a digit 0-9
    ['--selcall', 'CCIR1:1 2'],
    ['--selcall', 'EEA:12\n3'],
    ['--selcall', 'ZVEI1:'],                             # an empty call
    ['--selcall', ''],
    ['--selcall', 'EIA:01234567890123456'],              # 17 digits
    ['--selcall', 'ZVEI1:12345', '--length', '100'],     # the standard sets the length
    ['--selcall', 'ZVEI1:12345', '--preamble', '5001'],  # a preamble out of 0..5000 ms
    ['--selcall', 'ZVEI1:12345', '--preamble', '-1'],
    ['--burst', '--preamble', '100'],                    # a preamble is a call's
    ['--dcs', '024'],                                    # not one of the 104 standard codes
    ['--dcs', '999'],                                    # not octal
    ['--dcs', 'abc'],
    ['--dcs', '023X'],                                   # not a polarity
    ['--dcs', '0230'],                                   # four digits
    ['--dcs', ''],
]

# The output is OUT (a file in an empty directory) unless the case names its own.
RENDER_REFUSALS = [
    [],                                                  # no output, no tone
    ['--burst'],                                         # no output
    ['-o', 'OUT', '--burst', '--device', 'x'],           # pelmora-send's options
    # More than a WAV file's 4 GB.
    ['-o', 'OUT', '--dtmf', '1234', '--length', '3600000', '--spacing', '3600000'],
    # Unwritable: no such directory, a directory, a path through a file.
    ['-o', 'DIR/missing/out.wav', '--burst'],
    ['-o', 'DIR', '--burst'],
    ['-o', 'DIR/file/out.wav', '--burst'],
    ['-o', 'OUT', '--burst', '--rate', '7999'],          # a sample rate out of 8000..192000
    ['-o', 'OUT', '--burst', '--rate', '192001'],
    ['-o', 'OUT', '--burst', '--rate', '8k'],
    ['-o', 'OUT', '--burst', '--rate', '8000', '--rate', '8000'],
    ['-o', 'OUT', '--tone', '4000', '--rate', '8000'],   # half the file's rate
    ['-o', 'OUT', '--tone', '3900', '--rate', '8000', '--correction', '26'],
] + [['-o', 'OUT'] + case for case in TONE_REFUSALS]

SEND_REFUSALS = [
    ['-o', 'OUT', '--burst'],                            # pelmora-render's option
    ['--burst', '--lead-in', '2001'],                    # keying out of range
    ['--burst', '--lead-in', '-1'],
    ['--burst', '--tail', '2001'],
    ['--burst', '--timeout', '86401'],
    ['--burst', '--timeout', '1h'],
    ['--burst', '--ptt', ''],
    ['--burst', '--ptt', 'a', '--ptt', 'b'],
    ['--burst', '--device', ''],
    ['--burst', '--rate', '8000'],                       # pelmora-render's option
    ['--list-devices', '--burst'],                       # listing takes nothing else
    ['--list-devices', '--device', 'x'],
    ['--list-devices', 'extra'],
] + TONE_REFUSALS


def refusal_problems(tool, run):
    lines = run.stderr.splitlines()
    problems = [] if run.returncode == 2 else [f'exit {run.returncode}']
    if len(lines) != 1 or not lines[0].startswith(os.path.basename(tool) + ': '):
        problems.append(f'stderr {run.stderr!r}')
    if run.stdout:
        problems.append(f'stdout {run.stdout!r}')
    return problems


def report(tool, case, problems, run):
    name = os.path.basename(tool) + ' ' + repr(case)
    print(('FAIL ' if problems else 'ok   ') + name + ': ' + (', '.join(problems) or run.stderr.strip()))
    return bool(problems)


def render_refusals():
    failures = 0
    for case in RENDER_REFUSALS:
        with tempfile.TemporaryDirectory() as tmp:
            args = [a.replace('OUT', os.path.join(tmp, 'out.wav')).replace('DIR', tmp) for a in case]
            if 'DIR/file/' in ''.join(case):
                open(os.path.join(tmp, 'file'), 'w').close()
            before = sorted(os.listdir(tmp))
            run = subprocess.run([RENDER] + args, capture_output=True, text=True)
            after = sorted(os.listdir(tmp))
            problems = refusal_problems(RENDER, run) + ([f'left {after}'] if after != before else [])
            failures += report(RENDER, case, problems, run)
    return failures


def send_refusals():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp, SoundServer() as server:
        recording = server.record('pelmora_null', os.path.join(tmp, 'null.raw'))
        for case in SEND_REFUSALS:
            run = subprocess.run([SEND] + case, env=server.env, capture_output=True, text=True, timeout=60)
            failures += report(SEND, case, refusal_problems(SEND, run), run)
        recording.stop()
        played = any(recording.samples())
        print(('FAIL ' if played else 'ok   ') + 'pelmora-send played nothing while refusing')
        failures += played
    return failures


def answers():
    """--help and --version: status 0, the text on stdout, nothing on stderr."""
    failures = 0
    for tool, usage in ((RENDER, 'Usage: pelmora-render -o FILE.wav SIGNAL...'),
                        (SEND, 'Usage: pelmora-send SIGNAL...')):
        name = os.path.basename(tool)
        run = subprocess.run([tool, '--help'], capture_output=True, text=True)
        ok = run.returncode == 0 and run.stdout.startswith(usage) and not run.stderr
        ok = ok and '--dcs <CODE[N|I]>' in run.stdout
        if tool == SEND:
            ok = ok and all(f'--{o}' in run.stdout for o in ('device', 'list-devices', 'ptt', 'lead-in', 'tail',
                                                             'timeout')) \
                 and 'transmitter keying (push-to-talk)' in run.stdout
        print(('ok   ' if ok else 'FAIL ') + name + ' --help' + ('' if ok else f': {run.stdout!r} {run.stderr!r}'))
        failures += not ok
        run = subprocess.run([tool, '--version'], capture_output=True, text=True)
        ok = run.returncode == 0 and run.stdout == f'{name} {VERSION}\n' and not run.stderr
        print(('ok   ' if ok else 'FAIL ') + name + ' --version' + ('' if ok else f': {run.stdout!r}'))
        failures += not ok
    return failures


def main():
    failures = render_refusals() + send_refusals() + answers()
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
