"""pelmora-send on a private PulseAudio server: what the null sinks' monitors record is what was asked for, to the
frame; outputs are listed and chosen by name; a failed device, a missing server and a termination signal each
end the run with status 1 and one line on stderr, and nothing hangs. A DCS code played is what pelmora-render
writes for it, sample for sample."""
import array
import os
import signal
import subprocess
import sys
import tempfile
import time
import wave

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
from sound_server import RATE, SoundServer, tone_runs

SEND = sys.argv[1]
RENDER = sys.argv[2]  # what pelmora-render writes is what pelmora-send plays
# A run that takes longer than this has hung: every run below plays for a few seconds at most.
HANG_S = 60
FAILURES = []


def check(name, problems):
    print(('FAIL ' if problems else 'ok   ') + name + (': ' + '; '.join(problems) if problems else ''))
    if problems:
        FAILURES.append(name)


def send(server_env, *args):
    return subprocess.run([SEND, *args], env=server_env, capture_output=True, text=True, timeout=HANG_S)


def one_line_problem(run, status=1):
    """Problems with a run that must end with `status` and one line on stderr."""
    lines = run.stderr.splitlines()
    problems = [] if run.returncode == status else [f'exit {run.returncode}']
    if len(lines) != 1 or not lines[0].startswith('pelmora-send: '):
        problems.append(f'stderr {run.stderr!r}')
    return problems


def recorded(server, sink, tmp, *args):
    """Runs pelmora-send while the sink's monitor records; the run and the recording."""
    recording = server.record(sink, os.path.join(tmp, sink + '.raw'))
    run = send(server.env, *args)
    time.sleep(0.3)  # what was played reaches the monitor
    recording.stop()
    return run, recording.samples()


def lengths_problems(runs, tones, frames):
    """The tones last `frames` frames each and the gaps between them `frames` too, to within one frame."""
    problems = []
    if len(runs) != tones:
        return [f'{len(runs)} tones recorded, expected {tones}: {runs}']
    for on, off in runs:
        if abs(off - on - frames) > 1:
            problems.append(f'a tone of {off - on} frames, expected {frames}')
    for (_, off), (on, _) in zip(runs, runs[1:]):
        if abs(on - off - frames) > 1:
            problems.append(f'a gap of {on - off} frames, expected {frames}')
    return problems


def decoded(samples, tmp, decoder):
    """What multimon-ng's `decoder` prints of the recording, its prefix taken off each line."""
    raw = os.path.join(tmp, 'recorded.raw')
    with open(raw, 'wb') as f:
        f.write(samples.tobytes())
    sox = subprocess.run(['sox', '-t', 'raw', '-r', str(RATE), '-e', 'signed-integer', '-b', '16', '-c', '2', raw,
                          '-t', 'raw', '-r', '22050', '-e', 'signed-integer', '-b', '16', '-c', '1', '-'],
                         capture_output=True, check=True)
    multimon = subprocess.run(['multimon-ng', '-q', '-a', decoder, '-t', 'raw', '-'], input=sox.stdout,
                              capture_output=True, check=True)
    prefix = decoder + ': '
    return [line[len(prefix):] for line in multimon.stdout.decode().splitlines() if line.startswith(prefix)]


def frequency(samples, on, off):
    """The left channel's frequency over a tone, from its first to its last rising zero crossing."""
    left = samples[2 * on:2 * off:2]
    crossings = [i - 1 + left[i - 1] / (left[i - 1] - left[i]) for i in range(1, len(left))
                 if left[i - 1] < 0 <= left[i]]
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0])


def test_dtmf_row(tmp):
    with SoundServer() as server:
        run, samples = recorded(server, 'pelmora_null', tmp, '--dtmf', '123', '--length', '100', '--spacing', '100')
        problems = [] if run.returncode == 0 and not run.stderr else [f'exit {run.returncode}: {run.stderr!r}']
        keys = ''.join(decoded(samples, tmp, 'DTMF'))
        if keys != '123':
            problems.append(f'decoded {keys!r}')
        problems += lengths_problems(tone_runs(samples), 3, 4410)
        check('--dtmf 123 --length 100 --spacing 100', problems)


def test_ctcss_frequency(tmp):
    with SoundServer() as server:
        run, samples = recorded(server, 'pelmora_null', tmp, '--ctcss', '88.5', '--length', '300')
        problems = [] if run.returncode == 0 and not run.stderr else [f'exit {run.returncode}: {run.stderr!r}']
        runs = tone_runs(samples)
        problems += lengths_problems(runs, 1, 13230)
        if runs:
            heard = frequency(samples, *runs[0])
            if abs(heard - 88.5) > 0.05:
                problems.append(f'{heard:.3f} Hz')
        check('--ctcss 88.5 --length 300', problems)


def test_selcall(tmp):
    """A five-tone call goes as one gapless run of its tones' total length, and multimon-ng prints the call."""
    for call, decoder, shown, frames in (('ZVEI1:12345', 'ZVEI1', '12345', 15435), ('EIA:12223', 'EIA', '12E23', 7276)):
        with SoundServer() as server:
            run, samples = recorded(server, 'pelmora_null', tmp, '--selcall', call)
            problems = [] if run.returncode == 0 and not run.stderr else [f'exit {run.returncode}: {run.stderr!r}']
            got = decoded(samples, tmp, decoder)
            if got != [shown]:
                problems.append(f'multimon-ng shows {got}')
            runs = tone_runs(samples)
            if len(runs) != 1 or abs(runs[0][1] - runs[0][0] - frames) > 1:
                problems.append(f'runs {runs}, expected one of {frames} frames')
            check(f'--selcall {call}', problems)


def first_sound(samples):
    """The first frame of a stereo recording that is not silent on both channels; None when all is."""
    return next((k // 2 for k, v in enumerate(samples) if v != 0), None)


def test_dcs(tmp):
    """A DCS code played is, sample for sample, what pelmora-render writes for the same options."""
    options = ['--dcs', '754I', '--length', '1000', '--level', '3', '--correction', '4']
    with SoundServer() as server:
        run, samples = recorded(server, 'pelmora_null', tmp, *options)
        problems = [] if run.returncode == 0 and not run.stderr else [f'exit {run.returncode}: {run.stderr!r}']
        wav = os.path.join(tmp, 'dcs.wav')
        subprocess.run([RENDER, '-o', wav, *options], check=True)
        with wave.open(wav) as f:
            rendered = array.array('h', f.readframes(f.getnframes()))
        played, written = first_sound(samples), first_sound(rendered)
        if played is None or written is None:
            problems.append('nothing played' if played is None else 'nothing written')
        else:
            length = len(rendered) - 2 * written
            if samples[2 * played:2 * played + length] != rendered[2 * written:]:
                problems.append('the samples played differ from those written')
            if any(samples[2 * played + length:]):
                problems.append('sound after the tone length')
        check('--dcs 754I --length 1000', problems)


def test_two_outputs(tmp):
    with SoundServer() as server:
        server.add_null_sink('pelmora_second', 'Second Output')
        run = send(server.env, '--list-devices')
        lines = run.stdout.splitlines()
        problems = [] if run.returncode == 0 and not run.stderr else [f'exit {run.returncode}: {run.stderr!r}']
        names = [line.split('\t')[0] for line in lines]
        marked = [line for line in lines if line.endswith('\t(default)')]
        if len(lines) != 2 or 'Second Output' not in names or len(marked) != 1 or marked[0] != lines[0] \
                or lines[0].startswith('Second Output'):
            problems.append(f'listed {run.stdout!r}')
        check('--list-devices lists both null sinks, the default first and marked', problems)

        default_recording = server.record('pelmora_null', os.path.join(tmp, 'default.raw'))
        run, second = recorded(server, 'pelmora_second', tmp, '--device', 'Second Output', '--burst', '--length',
                               '200')
        default_recording.stop()
        problems = [] if run.returncode == 0 and not run.stderr else [f'exit {run.returncode}: {run.stderr!r}']
        problems += lengths_problems(tone_runs(second), 1, 8820)
        if any(default_recording.samples()):
            problems.append('the default output played too')
        check('--device "Second Output" plays into that sink only', problems)

        run = send(server.env, '--device', 'No Such Output', '--burst')
        check('--device of an unknown name', one_line_problem(run))


def test_interrupted(tmp):
    with SoundServer() as server:
        recording = server.record('pelmora_null', os.path.join(tmp, 'interrupted.raw'))
        process = subprocess.Popen([SEND, '--tone', '1000', '--length', '60000'], env=server.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        problems = []
        try:
            start = recording.size()
            deadline = time.monotonic() + HANG_S
            heard = False
            while not heard and process.poll() is None and time.monotonic() < deadline:
                time.sleep(0.05)
                with open(recording.path, 'rb') as f:
                    f.seek(start)
                    heard = any(f.read())
            if not heard:
                problems.append('the tone never sounded')
            process.send_signal(signal.SIGTERM)
            out, err = process.communicate(timeout=HANG_S)
            problems += one_line_problem(subprocess.CompletedProcess(process.args, process.returncode, out, err))
            if err.strip() != 'pelmora-send: interrupted':
                problems.append(f'said {err!r}')
            if out:
                problems.append(f'printed {out!r}')
            time.sleep(0.5)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            recording.stop()
        samples = recording.samples()
        runs = tone_runs(samples)
        if len(runs) != 1 or runs[0][1] > len(samples) // 2 - RATE // 4:
            problems.append(f'the sink did not go silent: tones {runs} in {len(samples) // 2} frames')
        check('SIGTERM during a long tone', problems)


def test_failed_devices(tmp):
    # No server at all: nothing answers at the address.
    env = dict(os.environ, PULSE_SERVER='unix:' + os.path.join(tmp, 'no-server', 'native'))
    check('no sound server', one_line_problem(send(env, '--burst', '--length', '100')))

    # The server dies while a tone plays: the device is lost, the run ends.
    with SoundServer() as server:
        process = subprocess.Popen([SEND, '--dtmf', '1234', '--length', '3000'], env=server.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            time.sleep(1.5)
            server.kill()
            out, err = process.communicate(timeout=HANG_S)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        check('the sound server dies mid-tone',
              one_line_problem(subprocess.CompletedProcess(process.args, process.returncode, out, err)))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for test in (test_dtmf_row, test_ctcss_frequency, test_selcall, test_dcs, test_two_outputs, test_interrupted,
                     test_failed_devices):
            try:
                test(tmp)
            except (RuntimeError, subprocess.SubprocessError, OSError) as error:
                check(test.__name__, [repr(error)])
    return 1 if FAILURES else 0


if __name__ == '__main__':
    sys.exit(main())
