"""Build of the compiled half of emd_c.

The engine's C++ sources are compiled into the extension itself, with the
flags of the CMake build that matter for the results (-ffp-contract=off),
so that the module gives the same bits as the library and needs nothing
installed beside numpy. The sources are taken from the repository around
this folder, or from python/_sources/ when a wheel-building script has
copied them there.
"""
import os
import re
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from pybind11.setup_helpers import Pybind11Extension
from setuptools import setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
# Folders of the host-free engine (every .cpp below them, core/spline/ and
# the other cores included), and the shell tool's reader of signal files.
ENGINE_DIRS = ["core", "driver", "parallel", "ensemble", "spectrum", "options"]
# Header-only libraries of the engine, from Debian's packages: Eigen's FFT
# module (libeigen3-dev) for the spectrum, Random123 (librandom123-dev) for
# the ensembles' noise.
HEADER_LIBRARIES = [
    ("unsupported/Eigen/FFT", ["/usr/include/eigen3", "/usr/local/include/eigen3"], "libeigen3-dev"),
    ("Random123/philox.h", ["/usr/include", "/usr/local/include"], "librandom123-dev"),
]
TOOL_SOURCES = ["tools/emd/input.cpp", "tools/emd/text.cpp"]


def source_root() -> Path:
    for root in (HERE / "_sources", HERE.parent):
        if (root / "include" / "emd.h").is_file():
            return root
    raise SystemExit("emd_c: the engine's sources (include/emd.h, core/, driver/) are not beside python/")


def project_version(root: Path) -> str:
    # The package's version is the project's: the one of project() in CMake.
    found = re.search(r"project\(\s*emd_c\s+VERSION\s+([0-9.]+)", (root / "CMakeLists.txt").read_text())
    if found is None:
        raise SystemExit("emd_c: no project(emd_c VERSION ...) in CMakeLists.txt")
    return found.group(1)


def relative(path: Path) -> str:
    # setuptools wants paths relative to this folder.
    return os.path.relpath(path, HERE)


def engine_sources(root: Path) -> list:
    files = []
    for folder in ENGINE_DIRS:
        files += sorted((root / folder).rglob("*.cpp"))
    return [relative(f) for f in files]


def headers(root: Path) -> list:
    # Listed as dependencies, so that a changed header rebuilds the module.
    files = list((root / "include").glob("*.h")) + list((HERE / "src").glob("*.h"))
    for folder in ENGINE_DIRS + ["tools/emd"]:
        files += (root / folder).rglob("*.h")
    return sorted(relative(f) for f in files)


def header_library_dirs() -> list:
    dirs = []
    for header, candidates, package in HEADER_LIBRARIES:
        found = next((d for d in candidates if (Path(d) / header).is_file()), None)
        if found is None:
            raise SystemExit(f"emd_c: {header} not found: install {package}")
        # The compiler's own folders stay out of -isystem, which would reorder them.
        if found not in ("/usr/include", "/usr/local/include"):
            dirs.append(found)
    return dirs


def pkg_config(flag: str, package: str) -> list:
    if shutil.which("pkg-config") is None:
        return []
    done = subprocess.run(["pkg-config", flag, package], capture_output=True, text=True)
    return done.stdout.split() if done.returncode == 0 else []


class ParallelBuildExt(build_ext):
    """Compiles the sources of the one extension side by side."""

    def build_extensions(self):
        jobs = int(os.environ.get("EMD_BUILD_JOBS", "6"))
        compiler = self.compiler
        serial = compiler.compile
        names = compiler.object_filenames

        # Objects of sources outside this folder ("../core/x.cpp") stay
        # inside the build folder.
        def object_filenames(sources, strip_dir=0, output_dir=""):
            inside = [os.path.join(*["_parent" if p == ".." else p for p in Path(s).parts]) for s in sources]
            return names(inside, strip_dir, output_dir)

        def compile_all(sources, output_dir=None, macros=None, include_dirs=None, debug=0,
                        extra_preargs=None, extra_postargs=None, depends=None):
            def one(source):
                return serial([source], output_dir, macros, include_dirs, debug, extra_preargs,
                              extra_postargs, depends)[0]
            with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
                return list(pool.map(one, sources))

        compiler.object_filenames = object_filenames
        compiler.compile = compile_all

        # The module exports its entry alone: the engine's names stay inside,
        # so that a libemd or libemd_c loaded beside it keeps its own.
        script = Path(self.build_temp) / "native.map"
        script.parent.mkdir(parents=True, exist_ok=True)
        script.write_text("{\n  global:\n    PyInit__native;\n  local:\n    *;\n};\n")
        for ext in self.extensions:
            ext.extra_link_args = ext.extra_link_args + [f"-Wl,--version-script={script}"]
        super().build_extensions()


root = source_root()
sndfile_cflags = pkg_config("--cflags", "sndfile")
sndfile_libs = pkg_config("--libs", "sndfile") or ["-lsndfile"]

native = Pybind11Extension(
    "emd_c._native",
    sources=sorted(relative(f) for f in (HERE / "src").glob("*.cpp"))
    + engine_sources(root)
    + [relative(root / f) for f in TOOL_SOURCES],
    include_dirs=[str(root / "include"), str(root), str(root / "tools" / "emd"), str(HERE / "src")],
    depends=headers(root),
    cxx_std=20,
    extra_compile_args=["-O3", "-g0", "-ffp-contract=off", "-fno-fast-math", "-fno-wrapv", "-fno-stack-protector",
                        "-pthread"] + [f"-isystem{d}" for d in header_library_dirs()] + sndfile_cflags,
    extra_link_args=["-pthread"] + sndfile_libs,
    define_macros=[("NDEBUG", "1")],
)

setup(version=project_version(root), ext_modules=[native], cmdclass={"build_ext": ParallelBuildExt})
