"""The release's reading of link maps and its licence table, on small maps
in each linker's form, with Debian's package database stood in for."""

import contextlib
import importlib.util
import io
import pathlib
import tempfile
import unittest
from unittest import mock

source = pathlib.Path(__file__).resolve().parents[2] / "packaging" / "components.py"
spec = importlib.util.spec_from_file_location("components", source)
components = importlib.util.module_from_spec(spec)
spec.loader.exec_module(components)

# GNU ld's form: members in the first part, objects and libraries on LOAD lines.
GNU_LD_MAP = """\
Archive member included to satisfy reference by file (symbol)

CMakeFiles/vendrel.dir/objects.a(vendrel.cpp.obj)
                              (--whole-archive)
libvendrel_platform.a(posix.cpp.o)
                              CMakeFiles/vendrel.dir/src/vendrel.cpp.o (vendrel::platform::read)
/usr/lib/gcc/t/12/../../../t/libc.a(read.o)
                              libvendrel_platform.a(posix.cpp.o) (read)
/usr/lib/gcc/t/12/../../../t/libc.a(write.o)
                              libvendrel_platform.a(posix.cpp.o) (write)
/usr/lib/gcc/t/12/libgcc.a(_ctors.o)
                              /usr/lib/t/crt1.o (__CTOR_LIST__)

Linker script and memory map

LOAD /usr/lib/t/crt1.o
LOAD /usr/lib/gcc/t/12/crtbegin.o
LOAD CMakeFiles/vendrel.dir/src/vendrel.cpp.o
LOAD /usr/lib/gcc/t/12/libstdc++.a
LOAD /usr/lib/gcc/t/12/../../../t/libc.so
LOAD /lib/t/libc.so.6
LOAD /lib/t/libm.so.6
 .text          0x0000000000001000       0x20 /usr/lib/gcc/t/12/../../../t/libc.a(read.o)
"""

# wasm-ld's form: every input section as FILE:(SYMBOL).
WASM_LD_MAP = """\
    Addr      Off     Size Out     In      Symbol
       -      148       1c         /usr/lib/wasm32-wasi/crt1-command.o:(_start)
       -      164      20f         CMakeFiles/vendrel.dir/src/vendrel.cpp.obj:(__original_main)
       -      373       5e         /usr/lib/wasm32-wasi/libc.a(read.o):(read)
       -      3d1       5e         /usr/lib/wasm32-wasi/libc.a(__wasilibc_real.o):(__imported_wasi_snapshot_preview1_fd_read)
"""


def read(map_text):
    """What linked() makes of a map, with each file standing for its package."""
    with tempfile.NamedTemporaryFile("w", suffix=".map") as map_file:
        map_file.write(map_text)
        map_file.flush()
        with mock.patch.object(components, "owner", lambda path: path), \
                mock.patch.object(components, "component", lambda package: package):
            return components.linked(map_file.name)


def dpkg_says(line):
    return mock.patch.object(components, "run", lambda *command: line)


class LinkMaps(unittest.TestCase):
    def test_each_linkers_map_gives_the_members_and_objects_taken(self):
        cases = [
            ("GNU ld", GNU_LD_MAP,
             {"/usr/lib/t/libc.a": ["libc.a(read.o)", "libc.a(write.o)"],
              "/usr/lib/gcc/t/12/libgcc.a": ["libgcc.a(_ctors.o)"],
              "/usr/lib/t/crt1.o": ["crt1.o"], "/usr/lib/gcc/t/12/crtbegin.o": ["crtbegin.o"]},
             {"libc.so.6": "/lib/t/libc.so.6", "libm.so.6": "/lib/t/libm.so.6"}),
            ("wasm-ld", WASM_LD_MAP,
             {"/usr/lib/wasm32-wasi/libc.a": ["libc.a(__wasilibc_real.o)", "libc.a(read.o)"],
              "/usr/lib/wasm32-wasi/crt1-command.o": ["crt1-command.o"]},
             {}),
        ]
        for linker, map_text, statically, dynamically in cases:
            with self.subTest(linker):
                # The project's own objects and archives (relative paths) are
                # no component; an archive loaded with no member taken
                # (libstdc++.a) is none either, nor the linker script libc.so.
                self.assertEqual(read(map_text), (statically, dynamically))


class LicenceTable(unittest.TestCase):
    def test_a_cross_packages_source_is_the_project_it_was_built_from(self):
        with dpkg_says("libc6-dev-riscv64-cross\t2.36-8cross1\tcross-toolchain-base-ports\t62\t"
                       "binutils (= 2.40-2), gcc-12 (= 12.2.0-14), glibc (= 2.36-8)"):
            part = components.component.__wrapped__("libc6-dev-riscv64-cross")
        self.assertEqual((part.licence.project, part.source, part.source_version), ("glibc", "glibc", "2.36-8"))

    def test_the_licence_comes_from_the_package_never_from_its_copyright_file(self):
        cases = [
            ("mingw-w64-x86-64-dev\t10.0.0-3\tmingw-w64\t10.0.0-3\t", "ZPL-2.1"),
            ("musl-dev\t1.2.3-1\tmusl\t1.2.3-1\t", "MIT"),
            ("libgcc-12-dev\t12.2.0-14\tgcc-12\t12.2.0-14\t", "GPL-3.0-or-later WITH GCC-exception-3.1"),
        ]
        for line, licence in cases:
            with self.subTest(line.split("\t")[0]), dpkg_says(line):
                self.assertEqual(components.component.__wrapped__(line.split("\t")[0]).licence.spdx, licence)

    def test_a_package_the_table_does_not_know_stops_the_release(self):
        with dpkg_says("libfoo-dev\t1.0-1\tfoo\t1.0-1\t"), self.assertRaises(SystemExit) as stopped:
            components.component.__wrapped__("libfoo-dev:amd64")
        self.assertIn("libfoo-dev:amd64", str(stopped.exception))

    def test_a_static_program_on_glibc_gets_no_notices_but_a_refusal(self):
        glibc = components.Component("libc6-dev-riscv64-cross", "2.36-8cross1", "glibc", "2.36-8",
                                     next(licence for _, licence in components.LICENCES
                                          if licence.project == "glibc" and licence.needs_source))
        with tempfile.TemporaryDirectory() as folder, \
                mock.patch.object(components, "linked", lambda path: ({glibc: ["libc.a(read.o)"]}, {})), \
                contextlib.redirect_stdout(io.StringIO()) as printed, self.assertRaises(SystemExit) as stopped:
            components.notices("vendrel.map", folder)
        self.assertIn("glibc 2.36-8", str(stopped.exception))
        self.assertEqual(printed.getvalue(), "")


if __name__ == "__main__":
    unittest.main()
