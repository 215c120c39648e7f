"""Waiting until the program is ready for a termination signal: it handles the signal once its window exists."""
import time


def caught_signals(pid):
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            if line.startswith('SigCgt:'):
                return int(line.split()[1], 16)
    return 0


def wait_until_handled(process, signum, limit_s=30):
    """Until the program handles `signum` (its window exists by then), or it has ended."""
    deadline = time.monotonic() + limit_s
    while process.poll() is None and time.monotonic() < deadline:
        if caught_signals(process.pid) & (1 << (signum - 1)):
            return True
        time.sleep(0.01)
    return False
