# The 64-bit Windows DLLs: cross-built with MinGW-w64, their export tables
# checked, and the table of commands run under Wine and compared with the
# same table run on Linux.
set -euo pipefail
source scripts/lib.sh
need_build_packages
if ! need_packages g++-mingw-w64-x86-64-posix wine64; then
  echo "skipped: the MinGW-w64 cross compiler and wine64 are not installed"
  exit 0
fi

build_preset windows
bin=build/windows/bin
tests/windows/check_dll_exports.sh "$bin/emd_c.dll" cmake/exports.list cmake/host_exports.list cmake/engine_exports.list

# The reference: the same program and table against libemd_c.so.
cmake --preset release >/dev/null
cmake --build --preset release -j "${EMD_JOBS:-$(nproc)}" --target emd_dll_cases emd_compare_results
reference=build/release/tests/windows/linux_results.txt
build/release/tests/windows/emd_dll_cases "$reference"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver64 || command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX="$PWD/build/windows/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating the Wine prefix under build/windows (once)"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
# The DLL on one thread and on four: the same table, each held against Linux.
for threads in 1 4; do
  (cd "$bin" && EMD_THREADS=$threads "$wine" emd_dll_cases.exe "windows_results_$threads.txt")
  "$wineserver" -w
  echo "EMD_THREADS=$threads:"
  build/release/tests/windows/emd_compare_results "$reference" "$bin/windows_results_$threads.txt"
done
# Threads change no bit on Windows either.
cmp "$bin/windows_results_1.txt" "$bin/windows_results_4.txt"
echo "the DLL on 1 and 4 threads: the same bytes"
