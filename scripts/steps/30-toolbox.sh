# The Scilab toolbox: built by its own builder.sce (the project's CMake
# underneath), then each tests/unit_tests/*.tst in a fresh headless
# scilab-cli session with the toolbox loaded, as a Scilab user loads it.
set -euo pipefail
source scripts/lib.sh
need_build_packages
need_packages scilab-cli

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Paths reach Scilab through the environment, never inside its code.
export EMD_TOOLBOX_BUILDER="$root/toolbox/builder.sce"
export EMD_TOOLBOX_LOADER="$root/toolbox/loader.sce"
export EMDC_REFERENCE="$root/toolbox/lib/emdc_reference"

(cd "$work" && scilab-cli -nb -quit -e 'exec(getenv("EMD_TOOLBOX_BUILDER"), -1);')

failed=0
for test in toolbox/tests/unit_tests/*.tst; do
  name=$(basename "$test" .tst)
  log="$work/$name.log"
  if (cd "$work" && EMD_TOOLBOX_TEST="$root/$test" timeout 900 scilab-cli -nb -quit \
        -e 'exec(getenv("EMD_TOOLBOX_LOADER"), -1); exec(getenv("EMD_TOOLBOX_TEST"), -1);') >"$log" 2>&1; then
    echo "   passed  toolbox/$name"
  else
    echo "   FAILED  toolbox/$name"
    tail -n 40 "$log"
    failed=1
  fi
done
# The demo runs to its end and reports every command.
export EMD_TOOLBOX_DEMO="$root/toolbox/demos/emd_c_example.dem.sce"
if (cd "$work" && scilab-cli -nb -quit -e 'exec(getenv("EMD_TOOLBOX_LOADER"), -1); exec(getenv("EMD_TOOLBOX_DEMO"), -1);') \
      >"$work/demo.log" 2>&1 && [ "$(grep -c 'reconstruction error' "$work/demo.log")" -eq 6 ]; then
  echo "   passed  toolbox/demo"
else
  echo "   FAILED  toolbox/demo"
  tail -n 40 "$work/demo.log"
  failed=1
fi
exit "$failed"
