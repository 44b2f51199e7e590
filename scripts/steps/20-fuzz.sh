# The fuzz targets under libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), a few at a time, each for a bounded time
# (EMD_FUZZ_SECONDS, default 60) from its committed seeds and regressions.
# A crash, a leak, an input slower than EMD_FUZZ_INPUT_SECONDS (default 5)
# or one that takes more than 2 GB fails the step; the input that did it is
# kept under build/fuzz/findings to be added to tests/fuzz/regressions/.
# Also builds the library once with clang and runs its tests.
set -euo pipefail
source scripts/lib.sh
need_build_packages
need_packages clang libclang-rt-14-dev

build_preset clang
ctest --preset clang -j "${EMD_JOBS:-$(nproc)}"

build_preset fuzz
seconds=${EMD_FUZZ_SECONDS:-60}
input_seconds=${EMD_FUZZ_INPUT_SECONDS:-5}
root=$PWD
findings=$root/build/fuzz/findings
mkdir -p "$findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/fuzz/lsan.supp

pids=()
for target in commands engine readers; do
  corpus=$root/build/fuzz/corpus/$target   # grows across runs; the seeds stay as committed
  mkdir -p "$corpus"
  seeds=("$root/tests/fuzz/corpus/$target")
  [ -d "$root/tests/fuzz/regressions/$target" ] && seeds+=("$root/tests/fuzz/regressions/$target")
  (cd "$findings" && "$root/build/fuzz/tests/fuzz/${target}_fuzz" \
      -max_total_time="$seconds" -timeout="$input_seconds" -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$corpus" "${seeds[@]}" >"$findings/$target.log" 2>&1) &
  pids+=($!)
done
failed=0
for k in "${!pids[@]}"; do
  target=$(echo commands engine readers | cut -d' ' -f$((k + 1)))
  if wait "${pids[$k]}"; then
    echo "   passed  fuzz/$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$findings/$target.log" | grep -o '[0-9]*$') inputs"
  else
    echo "   FAILED  fuzz/$target"
    grep -E 'ERROR|SUMMARY|Test unit written' "$findings/$target.log" | head -n 20
    failed=1
  fi
done
exit "$failed"
