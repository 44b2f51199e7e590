# The installed tree: cmake --install of the release build into a temporary
# prefix, then a small C program of include/emd.h built against it twice,
# through find_package(emd_c) and through pkg-config, and run.
set -euo pipefail
source scripts/lib.sh
need_build_packages
build_preset release >/dev/null

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build/release --prefix "$prefix" >/dev/null
for f in include/emd.h include/emd_c.h include/emd_core.h; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
# Both libraries under their versioned names, with the SONAME link beside them.
version=$(project_version)
for lib in libemd libemd_c; do
  file=$(find "$prefix" -name "$lib.so.$version")
  [ -n "$file" ] || { echo "not installed: $lib.so.$version" >&2; exit 1; }
  tests/check_sonames.sh "${version%%.*}" "$file"
done

consumer=build/install-consumer
rm -rf "$consumer"
cmake -S tests/install/consumer -B "$consumer/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$consumer/cmake" >/dev/null
"$consumer/cmake/consumer"

pcdir=$(dirname "$(find "$prefix" -name emd.pc)")
[ -f "$pcdir/emd_c.pc" ] || { echo "not installed: emd_c.pc" >&2; exit 1; }
read -r -a flags <<<"$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs emd)"
libdir=$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=libdir emd)
cc -std=c11 -o "$consumer/pkg-config-consumer" tests/install/consumer/consumer.c "${flags[@]}" -lm \
  -Wl,-rpath,"$libdir"
"$consumer/pkg-config-consumer"
echo "installed package: find_package and pkg-config consumers ran"
