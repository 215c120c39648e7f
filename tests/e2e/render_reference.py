"""An independent model of pelmora-render's samples, in exact rational arithmetic.

The program computes in x87 80-bit arithmetic (64-bit significand, round to nearest even). Here every
such operation is an exact Fraction rounded to 64 significant bits by ext(); conversions to integers
round half to even as Python's round() does.
"""
import math
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 60
RATE = 44100
DTMF = {
    '1': (697, 1209), '2': (697, 1336), '3': (697, 1477), 'A': (697, 1633),
    '4': (770, 1209), '5': (770, 1336), '6': (770, 1477), 'B': (770, 1633),
    '7': (852, 1209), '8': (852, 1336), '9': (852, 1477), 'C': (852, 1633),
    '*': (941, 1209), '0': (941, 1336), '#': (941, 1477), 'D': (941, 1633),
}
CTCSS = ("67.0 69.3 71.9 74.4 77.0 79.7 82.5 85.4 88.5 91.5 94.8 97.4 100.0 103.5 107.2 110.9 114.8 118.8 "
         "123.0 127.3 131.8 136.5 141.3 146.2 151.4 156.7 159.8 162.2 165.5 167.9 171.3 173.8 177.3 179.9 "
         "183.5 186.2 189.9 192.8 196.6 199.5 203.5 206.5 210.7 218.1 225.7 229.1 233.6 241.8 250.3 254.1").split()


def ext(x):
    """x rounded to the nearest value with a 64-bit significand, ties to even."""
    x = Fraction(x)
    if x == 0:
        return x
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length() - 64
    while x / Fraction(2) ** e >= 2 ** 64:
        e += 1
    while x / Fraction(2) ** e < 2 ** 63:
        e -= 1
    return sign * round(x / Fraction(2) ** e) * Fraction(2) ** e


def amplitude(level_db):
    if level_db == 0:
        return 1.0
    exponent = ext(Fraction(-level_db, 20))
    power = Decimal(10) ** (Decimal(exponent.numerator) / Decimal(exponent.denominator))
    return float(ext(Fraction(power)))


def sine_table(amp):
    """One period in 32768 entries at amplitude amp, by quarter-wave symmetry."""
    table = [0] * 32768
    peak = round(ext(Fraction(amp) * 32767))
    table[8192], table[24576] = peak, -peak
    for i in range(1, 8192):
        y = math.sin(2 * i * math.pi / 32768) * 32767 * amp
        # Double precision decides the rounding only if no value lies near a half-way point.
        assert abs(abs(y - math.floor(y)) - 0.5) > 1e-7, (amp, i, y)
        v = round(y)
        table[i] = table[16384 - i] = v
        table[16384 + i] = table[32768 - i] = -v
    return table


def correction_factor(per_mille):
    return ext(1 + ext(Fraction(per_mille, 1000)))


def step(frequency, factor):
    """The phase step per frame; the program counts at 44100 Hz and folds another rate into the factor."""
    exact = ext(ext(ext(Fraction(frequency) * 2 ** 30) * factor) / RATE)
    return round(exact) & 0x3FFFFFFF


def free_tone(text):
    """A free-tone text read as the program reads it: into 80 bits, then stored as a double."""
    return float(ext(Fraction(Decimal(text.strip()))))


def frames_of(ms, rate=RATE):
    return ms * rate // 1000


def render(tones, length_ms, spacing_ms, level_db, left_on, right_on, per_mille, call=False, rate=RATE,
           preamble_ms=0):
    """Interleaved samples for tones, each (low, high) with high None for a single tone. A call's tones follow
    each other without spacing, each from the phase where the one before ended, their frames counted from the
    call's start (the fraction carried), the first preamble_ms longer, the spacing after the last. At another
    rate than 44100 Hz the step is that many 44100 Hz steps."""
    amp = amplitude(level_db)
    left = sine_table(amp if left_on else 0.0)
    right = sine_table(amp if right_on else 0.0)
    factor = correction_factor(per_mille)
    if rate != RATE:
        factor = ext(factor * ext(Fraction(RATE, rate)))
    out = []
    for index, (low, high) in enumerate(tones):
        last = index == len(tones) - 1
        def call_end(i):  # ms from the call's start to the end of its tone i
            return (i + 1) * length_ms + preamble_ms if i >= 0 else 0
        frames = (call_end(index) * rate // 1000 - call_end(index - 1) * rate // 1000) if call \
            else frames_of(length_ms, rate)
        spacing = frames_of(spacing_ms, rate) if last or not call else 0
        s1 = step(low, factor)
        s2 = step(high, factor) if high is not None else 0
        if not call or index == 0:  # a call's tones go on from the phase the one before ended at
            p1 = p2 = 0
        for _ in range(frames):
            a, b = p1 >> 15, p2 >> 15
            if high is None:
                out += (left[a], right[a])
            else:
                out += ((left[a] >> 1) + (left[b] >> 1), (right[a] >> 1) + (right[b] >> 1))
            p1 = (p1 + s1) & 0x3FFFFFFF
            p2 = (p2 + s2) & 0x3FFFFFFF
        out += [0] * (2 * spacing)
    return out
