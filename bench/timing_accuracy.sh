#!/usr/bin/env bash
# Timed tones and spacings as the sound card plays them: plays DTMF sequences through the window
# into a private PulseAudio null sink and prints the length and gap errors.
# Usage: bench/timing_accuracy.sh [keys per run, default 21]   (needs a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build/bench/pelmora_timing_accuracy "${1:-21}"
