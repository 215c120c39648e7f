"""Selective calls written by pelmora-render, decoded by multimon-ng's own five-tone decoders, for every standard
multimon-ng knows, at levels 0, 6 and 20 dB and clock corrections -5, 0 and +5 per mille. Prints the table.

multimon-ng reads raw mono s16 at 22050 Hz (sox converts, as for DTMF) and shows the repeat tone as 'E'.
Where its tables and ours disagree:
- PZVEI: multimon-ng's decoder has no tone for the digit 0 nor for the repeat (a sweep of 100-5600 Hz finds
  neither; 1-9 are ZVEI1's). Ours sends ZVEI1's 2400 Hz and 2600 Hz for them: a code without a 0 cannot be
  meant. So the PZVEI call here avoids 0 and repeats, and one more PZVEI call with both is expected to come
  back without them: the table reports it, the test checks it stays so.
- ZVEI1's repeat tone: multimon-ng takes 2600 Hz only within about +-0.4 % (2590-2610 Hz, swept with free tones),
  though ZVEI allows +-1.5 %; a correction of +-5 per mille moves it to 2587 or 2613 Hz, so those calls come back
  cut at the repeat. Our tone is right (2600 Hz times the correction the user asked for); the rows say so.
- CCIR1, CCIR2: multimon-ng has one CCIR decoder (its timing takes both 100 and 70 ms tones).
- CCITT: multimon-ng has no decoder for it; it is not decoded here.
"""
import os
import subprocess
import sys
import tempfile

RENDER = sys.argv[1]
LEVELS = (0, 6, 20)
CORRECTIONS = (-5, 0, 5)

# (our standard, multimon-ng's decoder, call, what multimon-ng shows; None: the call is not decoded whole, see
# NOT_DECODED)
CALLS = [
    ('ZVEI1', 'ZVEI1', '1234567890', '1234567890'),
    ('ZVEI1', 'ZVEI1', '12223', '12E23'),
    ('ZVEI2', 'ZVEI2', '0987654321', '0987654321'),
    ('ZVEI2', 'ZVEI2', '22222', '2E2E2'),
    ('zvei3', 'ZVEI3', '1200334', '120E3E4'),
    ('DZVEI', 'DZVEI', '5550123', '5E50123'),
    ('PZVEI', 'PZVEI', '123456789', '123456789'),
    ('PZVEI', 'PZVEI', '120034', None),
    ('CCIR1', 'CCIR', '0123456789', '0123456789'),
    ('CCIR2', 'CCIR', '99887', '9E8E7'),
    ('EEA', 'EEA', '1234567890', '1234567890'),
    ('EEA', 'EEA', '11111', '1E1E1'),
    ('EIA', 'EIA', '1234567890', '1234567890'),
    ('EIA', 'EIA', '0000000000000000', '0E0E0E0E0E0E0E0E'),
]

# What multimon-ng shows instead, for the reasons above: (standard, call, correction) -> its lines.
NOT_DECODED = {('ZVEI1', '12223', -5): ['12', '23'], ('ZVEI1', '12223', 5): ['12', '23']}
NOT_DECODED.update({('PZVEI', '120034', c): ['12', '34'] for c in CORRECTIONS})


def decode(wav, decoder):
    raw = subprocess.run(['sox', wav, '-t', 'raw', '-r', '22050', '-e', 'signed-integer', '-b', '16', '-c', '1', '-'],
                         capture_output=True, check=True).stdout
    out = subprocess.run(['multimon-ng', '-q', '-a', decoder, '-t', 'raw', '-'], input=raw,
                         capture_output=True, check=True).stdout.decode()
    prefix = decoder + ': '
    return [line[len(prefix):] for line in out.splitlines() if line.startswith(prefix)]


def main():
    failures = 0
    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'call.wav')
        for standard, decoder, digits, shown in CALLS:
            for level in LEVELS:
                for correction in CORRECTIONS:
                    # Silence after the call lets the decoder end it.
                    run = subprocess.run([RENDER, '-o', wav, '--selcall', f'{standard}:{digits}', '--spacing', '300',
                                          '--level', str(level), '--correction', str(correction)],
                                         capture_output=True, text=True)
                    if run.returncode != 0:
                        print(f'FAIL {standard}:{digits}: exit {run.returncode}: {run.stderr.strip()}')
                        failures += 1
                        continue
                    got = decode(wav, decoder)
                    expected = NOT_DECODED.get((standard, digits, correction), [shown])
                    rows.append((standard, digits, level, correction, got == [shown], ' '.join(got) or '-'))
                    if got != expected:
                        print(f'FAIL {standard}:{digits} level {level} correction {correction}: '
                              f'multimon-ng shows {got}, expected {expected}')
                        failures += 1
    print(f'{"standard":8} {"call":17} {"level":>5} {"corr":>5}  decoded')
    for standard, digits, level, correction, decoded, got in rows:
        verdict = 'decoded' if decoded else 'NOT decoded'
        print(f'{standard:8} {digits:17} {level:>5} {correction:>+5}  {verdict} ({got})')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
