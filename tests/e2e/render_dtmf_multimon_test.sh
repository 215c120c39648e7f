#!/usr/bin/env bash
# The 16 DTMF keys written by pelmora-render, decoded by multimon-ng, come back in order.
# multimon-ng reads only raw mono s16 at 22050 Hz and says nothing about other input: the digits are the proof.
set -euo pipefail
render="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
keys='123A456B789C*0#D'
"$render" -o "$dir/keys.wav" --dtmf "$keys" --length 100 --spacing 100
decoded="$(sox "$dir/keys.wav" -t raw -r 22050 -e signed-integer -b 16 -c 1 - |
  multimon-ng -q -a DTMF -t raw - | sed -n 's/^DTMF: //p' | tr -d '\n')"
if [ "$decoded" != "$keys" ]; then
  echo "decoded '$decoded', expected '$keys'" >&2
  exit 1
fi
echo "decoded $decoded"
