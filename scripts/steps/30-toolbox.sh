# The Scilab toolbox in the repository: built by its own builder.sce (the
# project's CMake underneath) in the full Scilab, so that the help jar is
# built too; then each tests/unit_tests/*.tst in a fresh session with the
# toolbox loaded, as a Scilab user loads it.
set -euo pipefail
source scripts/lib.sh
source scripts/scilab.sh
need_build_packages
need_scilab_packages

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Paths reach Scilab through the environment, never inside its code.
export EMD_TOOLBOX_BUILDER="$root/toolbox/builder.sce"
(cd "$work" && scilab_graphical -e 'exec(getenv("EMD_TOOLBOX_BUILDER"), -1);')

failed=0
run_toolbox_tests "$root/toolbox" 'exec(getenv("EMD_TOOLBOX_LOADER"), -1);' "$work" || failed=1

# The demo runs to its end and reports every command.
export EMD_TOOLBOX_DEMO="$root/toolbox/demos/emd_c_example.dem.sce"
if (cd "$work" && scilab_cli -e 'exec(getenv("EMD_TOOLBOX_LOADER"), -1); exec(getenv("EMD_TOOLBOX_DEMO"), -1);') \
      >"$work/demo.log" 2>&1 && [ "$(grep -c 'reconstruction error' "$work/demo.log")" -eq 6 ]; then
  echo "   passed  toolbox/demo"
else
  echo "   FAILED  toolbox/demo"
  tail -n 40 "$work/demo.log"
  failed=1
fi
# The mode-mixing demo runs to its end: plain EMD mixes, both ensembles do not.
export EMD_TOOLBOX_DEMO="$root/toolbox/demos/emd_c_mode_mixing.dem.sce"
if (cd "$work" && scilab_cli -e 'exec(getenv("EMD_TOOLBOX_LOADER"), -1); exec(getenv("EMD_TOOLBOX_DEMO"), -1);') \
      >"$work/mixing.log" 2>&1 && [ "$(grep -c 'modes apart' "$work/mixing.log")" -eq 2 ] &&
      [ "$(grep -c 'modes mixed' "$work/mixing.log")" -eq 1 ]; then
  echo "   passed  toolbox/mode mixing demo"
else
  echo "   FAILED  toolbox/mode mixing demo"
  tail -n 40 "$work/mixing.log"
  failed=1
fi
# The multivariate demo runs to its end (the figure only where there are graphics).
export EMD_TOOLBOX_DEMO="$root/toolbox/demos/emd_c_multivariate.dem.sce"
if (cd "$work" && scilab_cli -e 'exec(getenv("EMD_TOOLBOX_LOADER"), -1); exec(getenv("EMD_TOOLBOX_DEMO"), -1);') \
      >"$work/multivariate.log" 2>&1 && grep -q 'memdc_fix: 3 channels' "$work/multivariate.log"; then
  echo "   passed  toolbox/multivariate demo"
else
  echo "   FAILED  toolbox/multivariate demo"
  tail -n 40 "$work/multivariate.log"
  failed=1
fi
# The sifting options' demo runs to its end.
export EMD_TOOLBOX_DEMO="$root/toolbox/demos/emd_c_sift_options.dem.sce"
if (cd "$work" && scilab_cli -e 'exec(getenv("EMD_TOOLBOX_LOADER"), -1); exec(getenv("EMD_TOOLBOX_DEMO"), -1);') \
      >"$work/sift.log" 2>&1 && grep -q 'emd_sift pchip cauchy: ' "$work/sift.log"; then
  echo "   passed  toolbox/sifting options demo"
else
  echo "   FAILED  toolbox/sifting options demo"
  tail -n 40 "$work/sift.log"
  failed=1
fi
exit "$failed"
