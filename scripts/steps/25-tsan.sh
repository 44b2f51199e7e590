# The threaded code under ThreadSanitizer: the pool's and the ensembles'
# tests (label "threads") in a build of the tests alone.
set -euo pipefail
source scripts/lib.sh
need_build_packages
build_preset tsan
ctest --preset tsan -j "$(nproc)"
