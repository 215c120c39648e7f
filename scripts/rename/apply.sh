#!/usr/bin/env bash
# Renames Pelmora's code to the project's naming rules in <checkout>, in place (commit afterwards).
#   apply.sh <checkout>          configure, collect, rename symbols (clang-rename-14), move files, text pass
#   apply.sh --check <checkout>  grep the tree for the map's old names (outside string literals)
# JOBS=n sets the parallel runs (default 2). Needs clang-rename-14 and python3-clang-14 (installed if
# missing, as root). The work files stay in <checkout>/build-rename/ (git-ignored) for review:
# uncovered.tsv lists names the map does not cover (renamed by the rules: add them to map.tsv).
set -euo pipefail
tool="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" = --check ]; then
  exec /usr/bin/python3 "$tool/textpass.py" --check "$(cd "$2" && pwd)" "$tool/map.tsv" "$tool/overrides.tsv"
fi
checkout="$(cd "$1" && pwd)"
build="$checkout/build-rename"
work="$build/rename-work"
export JOBS="${JOBS:-2}"

if ! /usr/bin/python3 -c 'import clang.cindex, yaml' 2>/dev/null; then
  apt-get install -y python3-clang-14 python3-yaml >/dev/null
fi
command -v clang-rename-14 >/dev/null || apt-get install -y clang-tools-14 >/dev/null

cd "$checkout"
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "apply.sh: $checkout has uncommitted changes" >&2; exit 1
fi
echo "== configure (all targets) and generate the moc files"
cmake -S . -B "$build" -G Ninja -DPELMORA_TESTS=ON -DPELMORA_BENCH=ON -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON >/dev/null
cmake --build "$build" --target autogen >/dev/null
rm -rf "$work"; mkdir -p "$work"
echo "== collect declarations"
if [ -n "${DECLS:-}" ]; then cp "$DECLS" "$work/decls.json"  # a collection of this same commit
else /usr/bin/python3 "$tool/collect.py" "$checkout" "$build" "$work/decls.json"; fi
echo "== rename symbols"
status=0
/usr/bin/python3 "$tool/rename_symbols.py" "$checkout" "$build" "$work/decls.json" "$tool/map.tsv" \
  "$tool/overrides.tsv" "$work" | tee "$work/rename.log" || status=$?
echo "== files, includes, CMake, comments, macro text, scripts"
/usr/bin/python3 "$tool/textpass.py" "$checkout" "$work/applied.json"
echo "== leftovers"
/usr/bin/python3 "$tool/textpass.py" --check "$checkout" "$tool/map.tsv" "$tool/overrides.tsv" | tail -n 40
if [ -s "$work/uncovered.tsv" ]; then
  echo "== $(wc -l <"$work/uncovered.tsv") names not in the map (renamed by the rules): $work/uncovered.tsv"
fi
# The configured build describes the old file names.
find "$build" -mindepth 1 -maxdepth 1 ! -name rename-work -exec rm -rf {} +
exit $status
