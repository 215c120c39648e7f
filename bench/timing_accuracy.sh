#!/usr/bin/env bash
# Timed tones and spacings as the sound card plays them: plays DTMF sequences through the window
# into a private PulseAudio null sink and prints the length and gap errors and the edges that came
# late, first on a quiet machine, then with every core kept busy by processes at normal priority.
# Usage: bench/timing_accuracy.sh [keys per run, default 21]   (needs a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== quiet"
build/bench/pelmora_timing_accuracy "${1:-21}"
echo "== loaded: $(nproc) busy processes"
busy=()
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null || true' EXIT
build/bench/pelmora_timing_accuracy "${1:-21}"
