# Running Scilab for the toolbox's steps: headless scilab-cli, or the full
# Scilab under Xvfb for what needs graphics or Java (plots, the help).
# shellcheck shell=bash

need_scilab_packages() {
  need_packages scilab-cli scilab scilab-doc xvfb xauth zip unzip
}

# Xvfb's software OpenGL offers no compatibility profile of OpenGL 4, which
# the renderer of Scilab 6.1 asks for and then fails on; pinning Mesa to 2.1
# gives it a profile it accepts.
# Each session ends within 15 minutes, whatever happens in it.
scilab_cli() { timeout 900 scilab-cli -nb -quit "$@"; }
scilab_graphical() {
  MESA_GL_VERSION_OVERRIDE=2.1 timeout 900 xvfb-run -a -s "-screen 0 1600x1200x24" scilab -nw -nb -quit "$@" 2>&1 |
    grep -v '^Picked up _JAVA_OPTIONS'
  return "${PIPESTATUS[0]}"
}

# run_toolbox_tests ROOT LOAD WORK: each ROOT/tests/unit_tests/*.tst in a
# fresh session that first runs the Scilab statement LOAD; scilab-cli for the
# tests marked CLI SHELL MODE, the full Scilab for the others. Logs go to
# WORK. The tests find the toolbox through the environment.
run_toolbox_tests() {
  local root=$1 load=$2 work=$3 label=${4:-toolbox} failed=0 test name runner
  export EMD_TOOLBOX_ROOT="$root" EMD_TOOLBOX_LOADER="$root/loader.sce"
  export EMDC_REFERENCE="$root/lib/emdc_reference" EMD_TOOLBOX_LOAD="$load"
  for test in "$root"/tests/unit_tests/*.tst; do
    name=$(basename "$test" .tst)
    runner=scilab_graphical
    grep -q -- '<-- CLI SHELL MODE -->' "$test" && runner=scilab_cli
    if (cd "$work" && EMD_TOOLBOX_TEST="$test" "$runner" \
          -e 'execstr(getenv("EMD_TOOLBOX_LOAD")); exec(getenv("EMD_TOOLBOX_TEST"), -1);') >"$work/$name.log" 2>&1; then
      echo "   passed  $label/$name"
    else
      echo "   FAILED  $label/$name"
      tail -n 40 "$work/$name.log"
      failed=1
    fi
  done
  return "$failed"
}
