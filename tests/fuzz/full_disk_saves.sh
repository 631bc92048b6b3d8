#!/usr/bin/env bash
# Saves through the programs on a full disk: each save path, run as a user
# starts it over an existing file, must fail with a message naming the file
# and a non-zero exit status, leave the old file (and its backup) whole and
# leave no temporary file behind.
#
#   full_disk_saves.sh BIN-DIR SOURCE-DIR SAVE-PATH limit|tmpfs
#
# SAVE-PATH: data, page, design, keywords, pictures, pdf, log, logprint,
# pageprint.
# "limit" makes the disk full for the program by a file size limit of 1 KB
# (ulimit -f: every write past it fails as on a full disk; always possible).
# A save path whose run writes larger working files of its own first sets a
# higher limit, below the size of the file it saves.
# "tmpfs" runs it in a private mount namespace on a 1 MB tmpfs filled to the
# last byte; it is skipped (status 77) where no tmpfs can be mounted.
set -u
bin="$1"
src="$2"
what="$3"
mode="$4"
limit="${FUZZ_REPLAY_SECONDS:-60}"

if [ "$mode" = tmpfs ] && [ -z "${FULL_DISK_INSIDE:-}" ]; then
  # Again, inside a mount namespace of its own so the tmpfs goes with it.
  if ! unshare -m --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespace can be made here"
    exit 77
  fi
  FULL_DISK_INSIDE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

work="$(mktemp -d)"
trap 'umount "$work/disk" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1 CORVANE_NO_PRINTER=1 CORVANE_SCREEN=1920x1080@96
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$work/disk" "$work/in" "$work/keep"
if [ "$mode" = tmpfs ]; then
  if ! mount -t tmpfs -o size=1m tmpfs "$work/disk" 2>/dev/null; then
    echo "skipped: no tmpfs can be mounted here"
    exit 77
  fi
fi
disk="$work/disk"
failed=0

# Fills the disk (tmpfs) to the last byte.
fill() {
  [ "$mode" = tmpfs ] || return 0
  dd if=/dev/zero of="$disk/FILL" bs=4096 2>/dev/null
  dd if=/dev/zero of="$disk/FILL" bs=1 oflag=append conv=notrunc 2>/dev/null
  return 0
}

# Runs a command with the disk full, then checks: a failure status, a
# message naming the file, the files given unchanged, nothing else left.
# usage: run_full TARGET-NAME "KEPT FILES" command...
run_full() {
  local target="$1" kept="$2"; shift 2
  local f
  for f in $kept; do cp -p "$disk/$f" "$work/keep/$f"; done
  fill
  local start=$SECONDS
  # The messages go through a pipe: the size limit holds for files only.
  if [ "$mode" = limit ]; then
    (trap '' XFSZ; ulimit -f "${blocks:-1}"; exec timeout "$limit" "$@" 2>&1) | cat >"$work/log"
  else
    timeout "$limit" "$@" 2>&1 | cat >"$work/log"
  fi
  local rc=${PIPESTATUS[0]}
  local bad=""
  [ "$rc" -ne 0 ] || bad="$bad exit status 0;"
  [ "$rc" -ne 124 ] || bad="$bad timed out;"
  [ "$rc" -lt 128 ] || bad="$bad ended by signal $((rc - 128));"
  grep -qF -- "$target" "$work/log" || bad="$bad no message names $target;"
  for f in $kept; do
    cmp -s "$disk/$f" "$work/keep/$f" || bad="$bad $f changed ($(stat -c %s "$disk/$f" 2>/dev/null || echo missing) bytes);"
  done
  local left
  left="$(cd "$disk" && ls -A | grep -vxF -e FILL $(for f in $kept; do printf -- '-e %s ' "$f"; done))"
  [ -z "$left" ] || bad="$bad left behind: $left;"
  if [ -n "$bad" ]; then
    echo "FAILED ($what, $mode, rc $rc after $((SECONDS - start)) s):$bad"
    tail -5 "$work/log"
    failed=1
  else
    echo "ok ($what, $mode, rc $rc, $((SECONDS - start)) s): $(grep -m1 -F -- "$target" "$work/log")"
  fi
  rm -f "$disk/FILL"
}

# A LAS file of 200 depths (its data file is about 6 KB).
make_las() {
  {
    printf '~VERSION INFORMATION\nVERS. 2.0 :\nWRAP. NO :\n~WELL INFORMATION\n'
    printf 'STRT.M 100.0 :\nSTOP.M 119.9 :\nSTEP.M 0.1 :\nNULL. -999.25 :\nWELL. FULL DISK 1 :\n'
    printf '~CURVE INFORMATION\nDEPT.M :\nGR.API :\nRHOB.G/C3 :\n~A\n'
    awk 'BEGIN { for (i = 0; i < 200; i++) printf "%.1f %.1f %.2f\n", 100 + i / 10, 40 + i % 50, 2.1 + (i % 80) / 100 }'
  } >"$1"
}

repro="$src/tests/fuzz/reproducers/page_print"
case "$what" in
  data)
    make_las "$work/in/well.las"
    printf 'old data file\r\n%.0s' $(seq 300) >"$disk/well.dat"
    printf 'older backup\r\n%.0s' $(seq 300) >"$disk/well.~da"
    run_full well.dat "well.dat well.~da" "$bin/corvane_las" "$work/in/well.las" --dat "$disk/well.dat"
    ;;
  page)
    cp "$repro/poly_random_2000.qw6" "$disk/page.qw6"
    run_full page.qw6 "page.qw6" "$bin/pagenfold_doc" "$disk/page.qw6" --resave "$disk/page.qw6"
    ;;
  design)
    cp "$src/resources/Samples/lithology1.ldfx" "$work/in/design.ldfx"
    printf '<old design/>\n%.0s' $(seq 300) >"$disk/out.ldfx"
    run_full out.ldfx "out.ldfx" "$bin/corvane_design" "$work/in/design.ldfx" "$disk/out.ldfx"
    ;;
  keywords)
    for i in $(seq 200); do printf 'KEYWORD%03d\t%d/3.0/16777215/0\t100\r\n' "$i" "$((i % 30 + 1))"; done >"$work/in/old.txt"
    printf '<KEY99>\r\n' >"$disk/out.key"
    printf 'OLD\t1/3.00/16777215/0/100/Y/0/1.000000\r\n%.0s' $(seq 100) >>"$disk/out.key"
    run_full out.key "out.key" "$bin/corvane_import" "$work/in/old.txt" --key "$disk/out.key" --edition 99
    ;;
  pictures)
    cp "$repro/poly_random_2000.qw6" "$work/in/page.qw6"
    for ext in png bmp jpg emf wmf; do
      head -c 3000 /dev/urandom >"$disk/out.$ext"
      run_full "out.$ext" "out.$ext" "$bin/pagenfold_doc" "$work/in/page.qw6" --export "$disk/out.$ext"
      rm -f "$disk/out.$ext"
    done
    head -c 3000 /dev/urandom >"$disk/shot.png"
    run_full shot.png "shot.png" "$bin/pagenfold_doc" "$work/in/page.qw6" --png "$disk/shot.png" --dpi 96
    ;;
  pdf)
    cp "$repro/poly_random_2000.qw6" "$work/in/page.qw6"
    head -c 3000 /dev/urandom >"$disk/out.pdf"
    run_full out.pdf "out.pdf" "$bin/pagenfold_doc" "$work/in/page.qw6" --print-pdf "$disk/out.pdf"
    ;;
  logprint)
    # The batch run's PRINT on the PDF file printer (no print queues): the
    # compiled log printed beside the data file under its name, over an
    # older PDF. A first run without a limit sets up the user's folder; the
    # printing run writes its compiled log (about 90 KB) in it, so the limit
    # is 128 KB, below the printed log's size (about 350 KB).
    cp "$bin/Samples/Borehole 1.dat" "$disk/well.dat"
    printf 'DATAFILE=%s\r\n' "$disk/well.dat" >"$work/in/setup.txt"
    printf 'DATAFILE=%s\r\nPRINT\r\n' "$disk/well.dat" >"$work/in/print.txt"
    timeout "$limit" "$bin/Corvane7" "BATCH=$work/in/setup.txt" >/dev/null 2>&1
    head -c 3000 /dev/urandom >"$disk/well.pdf"
    blocks=128 run_full well.pdf "well.dat well.pdf" "$bin/Corvane7" "BATCH=$work/in/print.txt"
    ;;
  pageprint)
    # A page printed as the page program's window prints it, on the PDF file
    # printer, over an older PDF.
    cp "$repro/poly_random_2000.qw6" "$work/in/page.qw6"
    head -c 3000 /dev/urandom >"$disk/page.pdf"
    run_full page.pdf "page.pdf" "$bin/pagenfold_doc" "$work/in/page.qw6" --print "$disk/page.pdf"
    ;;
  *)
    echo "unknown save path: $what" >&2
    exit 2
    ;;
esac
exit "$failed"
