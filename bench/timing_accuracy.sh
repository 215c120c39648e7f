#!/usr/bin/env bash
# Timed tones and spacings as the sound card plays them: plays DTMF sequences through the window
# (the sound engine pulled by a PulseStream) into a private PulseAudio null sink and prints the length
# and gap errors and, as late edges, the lengths and gaps not exact to the frame, first on a quiet
# machine, then with every core kept busy by processes at normal priority.
# Usage: bench/timing_accuracy.sh [keys per run, default 21]
# (needs a build with PELMORA_TESTS and PELMORA_BENCH in build/, or in the folder PELMORA_BUILD names)
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${PELMORA_BUILD:-build}/bench/pelmora_timing_accuracy"
echo "== quiet"
"$bench" "${1:-21}"
echo "== loaded: $(nproc) busy processes"
busy=()
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
"$bench" "${1:-21}"
