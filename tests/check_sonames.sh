#!/usr/bin/env bash
# check_sonames.sh MAJOR LIBRARY...
# Each library's SONAME is its link name with the major version after it
# (libemd.so.MAJOR), and the build tree holds that name beside the file.
set -euo pipefail
major=$1
shift
status=0
for lib in "$@"; do
  base=$(basename "$lib")
  base=${base%%.so*}.so
  soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
  if [ "$soname" != "$base.$major" ]; then
    echo "$(basename "$lib"): SONAME ${soname:-none}, expected $base.$major"; status=1
  elif [ ! -e "$(dirname "$lib")/$soname" ]; then
    echo "$(basename "$lib"): no $soname beside it"; status=1
  fi
done
exit $status
