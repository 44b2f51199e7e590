# The toolbox as Scilab users get it (scripts/make-toolbox-package):
# - its folder, copied on its own outside the repository, cleans, builds with
#   its builder.sce in scilab-cli and passes its headless tests;
# - its ATOMS archive installs with atomsInstall into a fresh Scilab home
#   (offline), loads with atomsLoad in a fresh session, passes every test
#   from the installed copy (the graphical ones in the full Scilab), and
#   atomsRemove removes it.
set -euo pipefail
source scripts/lib.sh
source scripts/scilab.sh
need_build_packages
need_scilab_packages

./scripts/make-toolbox-package >/dev/null
version=$(project_version)
package=$PWD/build/toolbox-package/emd_c
archive=$PWD/build/toolbox-package/emd_c-$version.zip

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/logs" "$work/copy" "$work/home"
failed=0

# --- The folder on its own -------------------------------------------------
cp -r "$package" "$work/copy/"
copy=$work/copy/emd_c
export EMD_COPY="$copy"
if (cd "$work/logs" && scilab_cli -e 'exec(fullfile(getenv("EMD_COPY"), "cleaner.sce"), -1);') >"$work/logs/clean.log" 2>&1 &&
   [ ! -e "$copy/lib" ] && [ ! -e "$copy/loader.sce" ] && [ ! -e "$copy/jar" ] &&
   (cd "$work/logs" && scilab_cli -e 'exec(fullfile(getenv("EMD_COPY"), "builder.sce"), -1);') >"$work/logs/build.log" 2>&1 &&
   grep -q 'help not built' "$work/logs/build.log" && [ -f "$copy/loader.sce" ]; then
  echo "   passed  package/folder cleans and builds on its own"
  for test in "$copy"/tests/unit_tests/*.tst; do
    grep -q -- '<-- CLI SHELL MODE -->' "$test" || mv "$test" "$work/"
  done
  run_toolbox_tests "$copy" 'exec(getenv("EMD_TOOLBOX_LOADER"), -1);' "$work/logs" "package copy" || failed=1
else
  echo "   FAILED  package/folder cleans and builds on its own"
  tail -n 40 "$work/logs/clean.log" "$work/logs/build.log"
  failed=1
fi

# --- ATOMS, in a Scilab home of its own -------------------------------------
export HOME=$work/home EMD_ARCHIVE="$archive"
if (cd "$work/logs" && scilab_cli -e '
      atomsSetConfig("offLine", "True");
      atomsSetConfig("autoloadAddAfterInstall", "False");
      atomsInstall(getenv("EMD_ARCHIVE"), "user");
      assert_checktrue(atomsIsInstalled("emd_c"));') >"$work/logs/install.log" 2>&1; then
  echo "   passed  package/atomsInstall"
  installed=$(find "$HOME" -path '*/atoms/emd_c/*/loader.sce' -printf '%h\n' | head -n 1)
  run_toolbox_tests "$installed" 'atomsLoad("emd_c"); assert_checktrue(atomsIsLoaded("emd_c"));' \
    "$work/logs" "package installed" || failed=1
  if (cd "$work/logs" && scilab_cli -e '
        atomsRemove("emd_c", "user");
        assert_checkfalse(atomsIsInstalled("emd_c"));') >"$work/logs/remove.log" 2>&1 &&
     [ ! -e "$installed" ]; then
    echo "   passed  package/atomsRemove"
  else
    echo "   FAILED  package/atomsRemove"
    tail -n 40 "$work/logs/remove.log"
    failed=1
  fi
else
  echo "   FAILED  package/atomsInstall"
  tail -n 40 "$work/logs/install.log"
  failed=1
fi
exit "$failed"
