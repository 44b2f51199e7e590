# The threaded code under ThreadSanitizer: the tests labelled "threads"
# (the pool, the ensembles, the decompositions on many threads).
set -euo pipefail
source scripts/lib.sh
need_build_packages
build_preset tsan
ctest --preset tsan -j "$(nproc)"
