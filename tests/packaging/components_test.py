# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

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
        # A library unpacked into a folder whose path holds spaces, as the
        # maps print it.
        spaced = "/home/a user/release folder/musl-dev-riscv64/usr/lib/riscv64-linux-musl"
        cases.append(("GNU ld, a path with spaces",
                      GNU_LD_MAP.replace("/usr/lib/gcc/t/12/../../../t", spaced)
                      .replace("/usr/lib/t", spaced).replace("/lib/t", spaced),
                      {f"{spaced}/libc.a": ["libc.a(read.o)", "libc.a(write.o)"],
                       "/usr/lib/gcc/t/12/libgcc.a": ["libgcc.a(_ctors.o)"],
                       f"{spaced}/crt1.o": ["crt1.o"], "/usr/lib/gcc/t/12/crtbegin.o": ["crtbegin.o"]},
                      {"libc.so.6": f"{spaced}/libc.so.6", "libm.so.6": f"{spaced}/libm.so.6"}))
        cases.append(("wasm-ld, a path with spaces", WASM_LD_MAP.replace("/usr/lib/wasm32-wasi", spaced),
                      {f"{spaced}/libc.a": ["libc.a(__wasilibc_real.o)", "libc.a(read.o)"],
                       f"{spaced}/crt1-command.o": ["crt1-command.o"]},
                      {}))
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
                mock.patch.object(components, "taken_from",
                                  lambda path: {glibc: [("/usr/riscv64-linux-gnu/lib/libc.a", {"read.o"})]}), \
                contextlib.redirect_stdout(io.StringIO()) as printed, self.assertRaises(SystemExit) as stopped:
            components.notices("vendrel.map", folder)
        self.assertIn("glibc 2.36-8", str(stopped.exception))
        self.assertEqual(printed.getvalue(), "")


class UnpackedPackage(unittest.TestCase):
    """musl that this Debian lacks, taken from another release's archive and
    unpacked outside dpkg's database, is named by its own control fields and
    gives its own copyright file."""

    CONTROL = ("Package: musl-dev\nSource: musl\nVersion: 1.2.5-3.1~deb13u1\nArchitecture: riscv64\n"
               "Depends: musl (= 1.2.5-3.1~deb13u1)\nDescription: standard C library development files\n"
               " Version: not a field of its own\n")

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = pathlib.Path(folder.name) / "build-release" / "musl-dev-riscv64"
        for path, text in [("DEBIAN/control", self.CONTROL), ("usr/lib/riscv64-linux-musl/libc.a", "!<arch>\n"),
                           ("usr/share/doc/musl-dev/copyright", "musl's own notice\n")]:
            (self.root / path).parent.mkdir(parents=True, exist_ok=True)
            (self.root / path).write_text(text)
        # Nothing of the machine's database may answer for it.
        self.enterContext(mock.patch.object(components, "run", mock.Mock(side_effect=AssertionError("dpkg asked"))))
        self.enterContext(mock.patch.object(components.subprocess, "run",
                                            mock.Mock(side_effect=AssertionError("dpkg asked"))))

    def test_its_files_are_of_the_package_its_control_fields_name(self):
        library = str(self.root / "usr/lib/riscv64-linux-musl/libc.a")
        part = components.component.__wrapped__(components.owner.__wrapped__(library))
        self.assertEqual((part.package, part.version, part.source, part.source_version, part.licence.spdx),
                         ("musl-dev:riscv64", "1.2.5-3.1~deb13u1", "musl", "1.2.5-3.1~deb13u1", "MIT"))

    def test_a_source_with_a_version_of_its_own_keeps_it(self):
        control = self.root / "DEBIAN/control"
        control.write_text(self.CONTROL.replace("Source: musl", "Source: musl (1.2.5-3)"))
        part = components.component.__wrapped__(str(self.root))
        self.assertEqual((part.source, part.source_version), ("musl", "1.2.5-3"))

    def test_its_notice_is_its_own_copyright_file(self):
        part = components.component.__wrapped__(str(self.root))
        with tempfile.TemporaryDirectory() as folder, \
                mock.patch.object(components, "taken_from", lambda path: {part: []}), \
                contextlib.redirect_stdout(io.StringIO()) as printed:
            components.notices("vendrel.map", folder)
            copied = pathlib.Path(folder) / "COPYRIGHT.musl-dev"
            self.assertEqual(printed.getvalue(), f"{copied}\n")
            self.assertEqual(copied.read_text(), "musl's own notice\n")


# A copyright file as Debian's machine-readable format has it, cut down from
# wasi-libc's: a later paragraph covering a file wins over an earlier one.
COPYRIGHT = """Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: wasi-libc

Files: *
Copyright: 2018-2020 wasi-libc contributors
License: CC0-1.0

Files: libc-bottom-half/cloudlibc/*
Copyright: 2015-2017 Nuxi (https://nuxi.nl/) and contributors
License: BSD-2-clause

Files: tools/wasi-headers/*
Copyright: 2018-2020 wasi-libc contributors
License: Apache-2.0

License: Apache-2.0
 Debian systems provide the Apache 2.0 license in
 /usr/share/common-licenses/Apache-2.0

Files: libc-top-half/musl/*
Copyright: 2005-2019 Rich Felker <dalias@aerifal.cx>
License: MIT

Files: libc-top-half/musl/include/*
       libc-top-half/musl/crt/*
Copyright: 2005-2014 Rich Felker <dalias@aerifal.cx>
License: public-domain
 The following files are trivial.
"""


class LicenceOfTheLink(unittest.TestCase):
    """A package whose files are under several licences gives a link the
    licences of the files it took, each by its copyright file's last
    paragraph covering the object's source file."""

    WASI_LIBC = components.Component("wasi-libc", "0.0~git20221206.8b7148f-1", "wasi-libc",
                                     "0.0~git20221206.8b7148f-1",
                                     next(licence for pattern, licence in components.LICENCES
                                          if pattern == "wasi-libc"))

    def licence(self, sources):
        files = [("/usr/lib/wasm32-wasi/libc.a", set(sources))]
        with tempfile.NamedTemporaryFile("w", suffix="copyright") as copyright_file:
            copyright_file.write(COPYRIGHT)
            copyright_file.flush()
            real_paragraphs = components.paragraphs
            with mock.patch.object(components, "paragraphs", lambda path: real_paragraphs(copyright_file.name)), \
                    mock.patch.object(components, "compiled_from", lambda path, member: member):
                return components.licence_of(self.WASI_LIBC, files)

    def test_each_file_taken_by_the_last_paragraph_that_covers_it(self):
        cases = [
            ("only the project's own", ["libc-bottom-half/sources/isatty.c"], "CC0-1.0"),
            ("cloudlibc's and musl's beside it",
             ["libc-bottom-half/cloudlibc/src/libc/unistd/read.c", "libc-top-half/musl/src/exit/exit.c",
              "libc-bottom-half/crt/crt1-command.c"], "BSD-2-Clause AND CC0-1.0 AND MIT"),
            # tools/wasi-headers is not linked, so Apache-2.0 is not named.
            ("musl's alone", ["libc-top-half/musl/src/exit/exit.c"], "MIT"),
        ]
        for what, sources, licence in cases:
            with self.subTest(what):
                self.assertEqual(self.licence(sources)[0], licence)

    def test_a_file_under_a_licence_the_table_does_not_know_stops_the_release(self):
        with self.assertRaises(SystemExit) as stopped:
            self.licence(["libc-top-half/musl/crt/crt1.c"])
        self.assertIn("public-domain", str(stopped.exception))


if __name__ == "__main__":
    unittest.main()
