"""Build of the compiled half of emd_c.

The module is the project's own CMake target (python/CMakeLists.txt): the
build configures the project with that target alone, builds it with the
library's flags and objects, and copies the module into the package, so
that its rows are the library's bits. The project's sources are the
repository around this folder, or _sources/ inside a source distribution,
which carries them.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.sdist import sdist

HERE = Path(__file__).resolve().parent
# What the CMake project needs to configure and build the module: its
# CMake files, the headers, the engine's folders, the simulated host the
# project always configures, and the shell tool's reader of signal files.
PROJECT_FILES = ["CMakeLists.txt", "LICENSE"]
PROJECT_DIRS = ["cmake", "include", "core", "driver", "parallel", "ensemble", "spectrum", "options", "host/sim"]
TOOL_FILES = ["input.cpp", "input.h", "text.cpp", "text.h", "signal.h"]


def source_root() -> Path:
    for root in (HERE / "_sources", HERE.parent):
        if (root / "include" / "emd.h").is_file() and (root / "CMakeLists.txt").is_file():
            return root
    raise SystemExit("emd_c: the project's sources (CMakeLists.txt, include/, core/) are not beside python/")


def project_version(root: Path) -> str:
    # The package's version is the project's: the one of project() in CMake.
    found = re.search(r"project\(\s*emd_c\s+VERSION\s+([0-9.]+)", (root / "CMakeLists.txt").read_text())
    if found is None:
        raise SystemExit("emd_c: no project(emd_c VERSION ...) in CMakeLists.txt")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds the module through the project's CMake, and copies it in."""

    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("EMD_BUILD_JOBS", os.environ.get("EMD_JOBS", str(os.cpu_count() or 1)))
        configure = ["cmake", "-S", str(source_root()), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DEMD_BUILD_PYTHON=ON", f"-DEMD_PYTHON_DIR={HERE}", "-DEMD_BUILD_TESTS=OFF",
                     "-DEMD_BUILD_BENCH=OFF", "-DEMD_BUILD_TOOLS=OFF", "-DEMD_BUILD_DLL_CASES=OFF",
                     "-DEMD_BUILD_TOOLBOX=OFF", "--no-warn-unused-cli", f"-DPython_EXECUTABLE={sys.executable}",
                     f"-DPYTHON_EXECUTABLE={sys.executable}"]
        subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(build), "--target", "emd_python_native", "-j", jobs], check=True)
        built = next(build.glob("python/_native*.so"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


class SelfContainedSdist(sdist):
    """A source distribution that carries the project's sources it builds."""

    def make_release_tree(self, base_dir, files):
        super().make_release_tree(base_dir, files)
        root = source_root()
        into = Path(base_dir) / "_sources"
        (into / "tools" / "emd").mkdir(parents=True)
        for name in PROJECT_FILES:
            shutil.copy2(root / name, into / name)
        for folder in PROJECT_DIRS:
            shutil.copytree(root / folder, into / folder, ignore=shutil.ignore_patterns("tests", "__pycache__"))
        for name in TOOL_FILES:
            shutil.copy2(root / "tools" / "emd" / name, into / "tools" / "emd" / name)

setup(version=project_version(source_root()), ext_modules=[Extension("emd_c._native", sources=[])],
      cmdclass={"build_ext": CMakeBuild, "sdist": SelfContainedSdist})
