#!/usr/bin/env bash
# Timed tones and spacings as the sound card plays them: starts a private PulseAudio server with a
# null sink, plays DTMF sequences through the window and prints the length and gap errors.
# Usage: bench/timing_accuracy.sh [keys per run, default 21]   (needs a build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sound-server
start_sound_server
trap stop_sound_server EXIT
build/bench/pelmora_timing_accuracy "${1:-21}"
