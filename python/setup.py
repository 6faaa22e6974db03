"""Builds plotvane._plotvane through the project's CMake build (see pyproject.toml).

The CMake build directory is <repository>/build/python unless PLOTVANE_BUILD_DIR names
another; it is kept between installs, so a second install only rebuilds what changed.
PLOTVANE_CMAKE_ARGS adds arguments to its configuration.
"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(os.environ.get("PLOTVANE_BUILD_DIR", ROOT / "build" / "python"))
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja",
            # -O2, as the project's presets build and test, and a stripped module.
            "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG",
            "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG", "-DCMAKE_MODULE_LINKER_FLAGS_RELEASE=-s",
            f"-DPython_EXECUTABLE={sys.executable}",
            "-DPV_BUILD_PYTHON=ON", "-DPV_BUILD_TESTS=OFF", "-DPV_BUILD_BENCH=OFF",
            # The same build also makes the shared libplotvane for the C++ consumer test.
            "-DBUILD_SHARED_LIBS=ON",
        ]
        # Extra CMake arguments, e.g. -DPV_WERROR=ON as the project's tests build.
        configure += os.environ.get("PLOTVANE_CMAKE_ARGS", "").split()
        if shutil.which("ccache"):
            configure += ["-DCMAKE_C_COMPILER_LAUNCHER=ccache",
                          "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
        subprocess.run(configure, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "plotvane_python"],
                       check=True)

        built = build_dir / "python" / "plotvane"
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        modules = sorted(built.glob("_plotvane*.so"))
        if len(modules) != 1:
            raise RuntimeError(f"expected one _plotvane module in {built}, found {modules}")
        shutil.copyfile(modules[0], target)
        for name in ("__init__.pyi", "py.typed"):
            shutil.copyfile(built / name, target.parent / name)


setup(ext_modules=[CMakeExtension("plotvane._plotvane")], cmdclass={"build_ext": CMakeBuild})
