# The library, its host and its tools: GoogleTest in the release build, then
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source scripts/lib.sh
need_build_packages
for preset in release sanitize; do
  build_preset "$preset"
  ctest --preset "$preset" -j "${EMD_JOBS:-$(nproc)}"
done
