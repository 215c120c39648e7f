#!/usr/bin/env bash
# Writing 600 s of a 1000 Hz tone (105 MB of WAV): pelmora-render against sox making the same file and
# dd writing as many bytes. Reports the best wall time of three runs and the peak resident memory.
# Usage: bench/render_throughput.sh [path/to/pelmora-render]   (default build/tools/pelmora-render)
set -euo pipefail
cd "$(dirname "$0")/.."
render="$(realpath "${1:-build/tools/pelmora-render}")"
[ -x /usr/bin/time ] || scripts/setup
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

declare -A best_wall
measure() { # name, command...
  local name="$1" wall rss best="" peak=0 bytes
  shift
  for _ in 1 2 3; do
    rm -f "$dir/out.wav"
    if ! /usr/bin/time -f '%e %M' -o "$dir/time.txt" "$@" >/dev/null 2>"$dir/stderr.txt"; then
      echo "$name failed:" >&2
      cat "$dir/stderr.txt" >&2
      exit 1
    fi
    read -r wall rss <"$dir/time.txt"
    best="$(awk -v a="$wall" -v b="${best:-$wall}" 'BEGIN { print (a < b ? a : b) }')"
    peak="$(( rss > peak ? rss : peak ))"
  done
  bytes="$(stat -c %s "$dir/out.wav")"
  best_wall[$name]="$best"
  printf '%-14s wall %5.2f s   peak RSS %5.1f MB   %s bytes\n' "$name" "$best" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$bytes"
}

measure pelmora-render "$render" -o "$dir/out.wav" --tone 1000 --length 600000
measure sox sox -n -r 44100 -b 16 -c 2 "$dir/out.wav" synth 600 sine 1000
measure dd dd if=/dev/zero of="$dir/out.wav" bs=44100 count=2400 status=none
awk -v r="${best_wall[pelmora-render]}" -v d="${best_wall[dd]}" \
  'BEGIN { printf "pelmora-render / dd: %.2fx (goal <= 2x)\n", (d > 0 ? r / d : 0) }'
