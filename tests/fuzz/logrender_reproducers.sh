#!/usr/bin/env bash
# Runs corvane_logrender on the fault reproducers of the corpora (the files
# named F<n>-...): data files with the design holding every body column kind,
# designs with a small data file, compiled logs on their own. Each run must
# end by itself within the time limit with exit code 0 (drawn) or 1 (refused
# with a message), never with a signal, an abort or a hang.
#
#   logrender_reproducers.sh CORVANE_LOGRENDER SOURCE_DIR
set -u
render="$1"
src="$2"
limit="${FUZZ_REPLAY_SECONDS:-60}"
corpus="$src/tests/fuzz/corpus"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_DATA_HOME="$out/home/.local/share"
mkdir -p "$HOME"
# The data files name their pictures relative to the folder they run from.
cp "$src"/tests/fuzz/data/pictures/* "$out/"
cd "$out"
failed=0
check() { # description, command...
  local what="$1"; shift
  local start=$SECONDS
  timeout "$limit" "$@" >"$out/log" 2>&1
  local rc=$?
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ]; then
    echo "FAILED ($rc after $((SECONDS - start)) s): $what"
    tail -5 "$out/log"
    failed=1
  else
    echo "ok ($rc, $((SECONDS - start)) s): $what"
  fi
}
for f in "$corpus"/data_file/F*.dat; do
  check "$f" "$render" "$f" "$out/pages" "$src/tests/design/data/body_columns.ldfx" 48
done
# The corpus keeps its designs as .xml (the design tests load every .ldfx of
# the tests); the program takes a design by its extension.
for f in "$corpus"/xml_design/F*.xml; do
  design="$out/$(basename "${f%.xml}").ldfx"
  cp "$f" "$design"
  check "$f" "$render" "$src/tests/fuzz/data/design_probe.dat" "$out/pages" "$design" 48
done
for f in "$corpus"/compiled_log/F*.qnt; do
  check "$f" "$render" "$f" "$out/pages" 48
done
# A compiled log given in place of a data file is drawn on its own.
"$render" "$src/tests/fuzz/data/design_probe.dat" "$out/probe" >/dev/null 2>&1
if ! "$render" "$out/probe/design_probe.qnt" "$out/again" 48 >"$out/log" 2>&1 ||
   [ ! -s "$out/again/design_probe page 1.png" ]; then
  echo "FAILED: a compiled log is not drawn on its own"
  tail -5 "$out/log"
  failed=1
else
  echo "ok: a compiled log is drawn on its own"
fi
exit "$failed"
