# Shared by the project's scripts: installing what is missing, building presets.
# shellcheck shell=bash

# need_packages PKG...: install the Debian packages that are not installed yet
# (as root; otherwise say what is missing and fail).
need_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: ${missing[*]} (run as root, or install them)" >&2
    return 1
  fi
  if [ -z "${EMD_APT_UPDATED:-}" ]; then
    apt-get update -qq
    export EMD_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The project's version: the one of project() in CMakeLists.txt, which the
# libraries, the Python package and the toolbox take theirs from.
project_version() {
  sed -n 's/^project(emd_c VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt
}

# The packages every build needs.
need_build_packages() {
  need_packages cmake g++ make libgtest-dev googletest libbenchmark-dev pkg-config \
    libcairo2-dev libsndfile1-dev libeigen3-dev librandom123-dev
}

# build_preset NAME: configure and build one CMake preset, with EMD_JOBS
# parallel jobs (default: every processor).
build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "${EMD_JOBS:-$(nproc)}"
}
