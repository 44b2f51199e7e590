# The Python package: Debian's packages, a virtual environment under
# build/python-venv that sees them, the package installed there from
# python/ without any download, its pytest suite (which holds the rows
# against the host commands of the release build and runs the batch
# script on a local Dask cluster), and the example drawn with Agg (its IMFs
# and its Hilbert spectrum).
set -euo pipefail
source scripts/lib.sh
need_build_packages
need_packages python3 python3-venv python3-dev python3-numpy python3-pytest python3-setuptools \
  python3-pybind11 pybind11-dev libeigen3-dev librandom123-dev python3-matplotlib python3-distributed python3-pandas \
  python3-sphinx python3-tqdm
# The oracle: the host commands of the release build.
build_preset release >/dev/null

venv=build/python-venv
# Debian's interpreter, whatever python3 comes first on PATH.
[ -x "$venv/bin/python" ] || /usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install -q --no-build-isolation --no-index --force-reinstall --no-deps ./python

# From outside the source folder, so that the installed package is the one imported.
( cd build && ../"$venv"/bin/python -m pytest -q -p no:cacheprovider ../python/tests )
MPLBACKEND=Agg "$venv/bin/python" examples/python_emd.py build/python-emd.png
# The pictures of the site are drawn as it is built.
MPLBACKEND=Agg "$venv/bin/python" -m sphinx -E -W -q -b html docs/python build/docs-python
