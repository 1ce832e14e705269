#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz for SECONDS each (several at once, up to the number
# of processors), each inside a private network namespace and a sandbox of its own, and
# prints one line per target: executions, crashes (timeouts and memory limits included)
# and slow inputs. Builds the fuzz tree (clang, libFuzzer, ASan, UBSan) first if needed.
# Inputs are at most 4 KiB, but the rich-text target's for the second half of its time:
# up to 512 KiB, from seeds of long texts as well (runs of text, long lists, many images or
# changes of format in one paragraph).
#
#   tools/fuzz.sh SECONDS [TARGET...]     targets: rpac, screen_text, ... (default: all)
#
# SORVANE_FUZZ_BUILD_DIR: the fuzz build tree (build-fuzz). SORVANE_FUZZ_OUT: where the
# working corpora, logs and artifacts go (a new folder under /tmp). SORVANE_FUZZ_JOBS:
# targets run at once. Found inputs are left in <out>/<target>/artifacts; copy each into
# tests/data/fuzz/<target>/ under a name that says what it found.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds="$1"; shift
build="${SORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
out="${SORVANE_FUZZ_OUT:-$(mktemp -d /tmp/sorvane-fuzz-run.XXXXXX)}"
jobs="${SORVANE_FUZZ_JOBS:-$(nproc)}"

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSORVANE_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_all -j "$(nproc)" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in "$root"/tests/fuzz/fuzz_*.cpp; do
    n="$(basename "$f" .cpp)"; targets+=("${n#fuzz_}")
  done
fi
for t in "${targets[@]}"; do
  [ -x "$build/tests/fuzz/fuzz_$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
done

# Documents of tests/data that a target reads, besides its own seeds.
extra_seeds() {
  case "$1" in
    screen_json|project_file) echo "$root"/tests/data/screenjson/*.json ;;
    configure_json) echo "$root"/tests/data/catalogue/{small,empty_tables,partial_cardF,broken,not_object}.json ;;
    model_json) echo "$root"/tests/data/catalogue/model_*.json ;;
  esac
}

# Targets whose inputs may grow far past 4 KiB, and how far: they fuzz the first half of
# their time with short inputs and the second half with inputs up to that length, from
# seeds of long texts as well. A run of text without a place to break a line is laid out
# with the square of its length, the items of a list, the images of a paragraph and the
# changes of format in a run are read or laid out with the square of their count, which no
# short input shows.
long_inputs() {
  case "$1" in
    rich_text) echo 524288 ;;
  esac
}

# $1 copies of the text $2, without a line break.
repeated() { printf -- "$2%.0s" $(seq "$1"); }

# Writes a target's seeds of long texts into folder $2.
long_seeds() {
  case "$1" in
    rich_text)
      repeated 65536 x >"$2/long-word-64k"
      repeated 409600 x >"$2/long-word-400k"
      { printf '<table><tr><td>'; repeated 100000 x; } >"$2/long-word-in-a-cell"
      { printf '<table><tr><td><table><tr><td>'; repeated 30000 0; } >"$2/long-number-two-tables-deep"
      repeated 80000 'word ' >"$2/long-words"
      repeated 40000 '中文' >"$2/long-chinese"
      { printf '<p>'; repeated 200000 -; printf '</p><p>'; repeated 100000 /; } >"$2/long-punctuation"
      # Parts whose reading or layout grows with the square of their count.
      { printf '<ul>'; repeated 20000 '<li>x'; } >"$2/long-list"
      { printf '<p>'; repeated 12000 '<img width=1 height=1>'; } >"$2/images-in-a-paragraph"
      repeated 10000 '<p><img width=1 height=1></p>' >"$2/images-in-paragraphs"
      { printf '<p>'; repeated 5000 '<span style="font-size:10px">x</span><span style="font-size:11px">x</span>'; } \
        >"$2/format-changes-in-a-run"
      { printf '<p>'; repeated 8000 '<sup>x</sup>y'; } >"$2/raised-in-a-run"
      repeated 8000 '<p id=a>x</p>' >"$2/named-paragraphs"
      { printf '<style>'; repeated 4000 'p{color:red}'; printf '</style>'; repeated 4000 '<p>x</p>'; } >"$2/style-rules"
      repeated 4000 '<style>p{color:red}</style><p>x</p>' >"$2/style-sheets"
      repeated 400 '<p style="line-height:1000000px">x</p>' >"$2/tall-lines"
      ;;
  esac
}

# libFuzzer on the working corpus for $2 seconds with inputs up to $3 bytes, logging to $4;
# an input is slow past $5 seconds and hangs past $6; further arguments go to libFuzzer.
# Fork mode keeps fuzzing after a crash, so one run reports every fault it meets. The
# functions each job newly reaches are not named: naming them reads the program's debug
# information between jobs, a large share of a short run on a busy machine.
fuzz_for() {
  local t="$1" time="$2" len="$3" log="$4" slow="$5" hang="$6" dir="$out/$1"
  shift 6
  TMPDIR="$dir/tmp" ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:malloc_context_size=10" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp:print_suppressions=0" \
    "$root/tools/in-netns.sh" "$root/tools/test-sandbox.sh" "$build/tests/fuzz/fuzz_$t" \
      -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$time" -timeout="$hang" -rss_limit_mb=2048 -malloc_limit_mb=2048 \
      -report_slow_units="$slow" -max_len="$len" -print_funcs=0 -dict="$root/tests/fuzz/sorvane.dict" \
      -artifact_prefix="$dir/artifacts/" "$@" \
      "$dir/corpus" </dev/null >"$log" 2>&1 || true
}

run_one() {
  local t="$1" dir="$out/$1" long
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp"
  # The saved inputs seed the corpus, but those saved for being slow or hanging: the replay
  # test (model_fuzzinputs) runs them, and as seeds every fork-mode job would run them again.
  for f in "$root/tests/data/fuzz/$t"/*; do
    case "$(basename "$f")" in slow-*|hang-*|timeout-*) ;; *) [ -f "$f" ] && cp "$f" "$dir/corpus/" ;; esac
  done
  for f in $(extra_seeds "$t"); do cp "$f" "$dir/corpus/"; done
  long="$(long_inputs "$t")"
  if [ -z "$long" ] || [ "$seconds" -lt 2 ]; then
    fuzz_for "$t" "$seconds" 4096 "$dir/log" 2 10
    return
  fi
  fuzz_for "$t" "$((seconds / 2))" 4096 "$dir/log" 2 10
  long_seeds "$t" "$dir/corpus"
  # Long inputs from the start, not grown a few bytes at a time. Under the sanitizers an
  # input of 400 KiB takes a few seconds even when its work grows only with its length
  # (more on a busy machine), so slow and hanging start later: an input of the square's
  # kind takes minutes.
  fuzz_for "$t" "$((seconds - seconds / 2))" "$long" "$dir/log-long" 10 60 -len_control=0
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

status=0
printf '%-18s %12s %8s %6s  %s\n' target executions crashes slow artifacts
for t in "${targets[@]}"; do
  dir="$out/$t"
  # The fork-mode progress lines: "#<executions>: cov: ... oom/timeout/crash: a/b/c ...".
  execs=0
  for log in "$dir"/log "$dir"/log-long; do
    [ -f "$log" ] || continue
    n="$(grep -oE '^#[0-9]+:' "$log" | tail -1 | tr -d '#:' || true)"
    execs=$((execs + ${n:-0}))
  done
  crashes="$(find "$dir/artifacts" -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
             -o -name 'leak-*' | wc -l)"
  slow="$(find "$dir/artifacts" -name 'slow-unit-*' | wc -l)"
  printf '%-18s %12s %8s %6s  %s\n' "$t" "$execs" "$crashes" "$slow" "$dir/artifacts"
  if [ "$crashes" -gt 0 ]; then status=1; fi
done
exit $status
