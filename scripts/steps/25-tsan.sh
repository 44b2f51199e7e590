# The threaded code under ThreadSanitizer: the tests labelled "threads"
# (the pool, the ensembles, the decompositions on many threads), each
# determinism test on one count of several threads against one
# (tests/support/thread_table.h) rather than its whole table.
set -euo pipefail
source scripts/lib.sh
need_build_packages
build_preset tsan
ctest --preset tsan -j "${EMD_JOBS:-$(nproc)}"
