#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""What the linker put into a program, read from its map, for the release.

    components.py notices MAP FOLDER
        copies into FOLDER the notices that what the map shows linked asks
        for, and prints the files it wrote, a line each;
    components.py spdx VERSION MAINTAINER LIST OUTPUT
        writes the release's SPDX 2.3 document, its archives supplied by
        MAINTAINER ("Name <address>"): LIST has a line per archive,
        ARCHIVE<TAB>PROGRAM'S PATH IN IT<TAB>PROGRAM<TAB>MAP.

A component is a Debian package that some object or archive member of the
link came from, with the licence of the code taken from it. Which licence
that is comes from the table below, by package, never from words in the
package's copyright file, which speaks of every file of its source: a
package the table does not know stops the release, since nobody has yet
decided what linking it asks for.
"""

import datetime
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse
from dataclasses import dataclass
from functools import cache


@dataclass(frozen=True)
class Licence:
    project: str  # the upstream project the package's code comes from
    source: str  # the Debian source package of that project (Built-Using)
    spdx: str  # the licence of the code that is linked; None: read from the link
    notice: bool  # a binary must carry the copyright notice
    texts: tuple  # licence texts to ship from /usr/share/common-licenses
    needs_source: bool  # a static binary must carry the library's source


# Binary package (a pattern), and what linking from it means.
LICENCES = (
    (r"musl-dev", Licence("musl", "musl", "MIT", True, (), False)),
    (r"libc6-dev(-.*-cross)?", Licence("glibc", "glibc", "LGPL-2.1-or-later", True, ("LGPL-2.1",), True)),
    (r"mingw-w64-.*-dev", Licence("mingw-w64", "mingw-w64", "ZPL-2.1", True, (), False)),
    # Its files are under several licences (cloudlibc's, musl's, its own),
    # so the licence of a link is that of the files it took.
    (r"wasi-libc", Licence("wasi-libc", "wasi-libc", None, True, (), False)),
    # The GCC Runtime Library Exception asks nothing of a program that the
    # compiler linked its runtime into.
    (r"lib(gcc|stdc\+\+)-[0-9]+-dev(-.*-cross)?|gcc-mingw-w64-.*",
     Licence("gcc", r"gcc-[0-9]+", "GPL-3.0-or-later WITH GCC-exception-3.1", False, (), False)),
    (r"libclang-rt-.*|libc\+\+.*|libunwind-.*",
     Licence("llvm", r"llvm-toolchain-.*", "Apache-2.0 WITH LLVM-exception", True, ("Apache-2.0",), False)),
    # The C library the dynamic program loads, as its package names it.
    (r"libc6(-.*-cross)?", Licence("glibc", "glibc", "LGPL-2.1-or-later", False, (), False)),
)

# Debian's short names for licences (its copyright files' License fields),
# as SPDX's list names them; a file under any other stops the release.
DEBIAN_LICENCES = {"Apache-2.0": "Apache-2.0", "BSD-2-clause": "BSD-2-Clause",
                   "BSD-3-clause": "BSD-3-Clause", "CC0-1.0": "CC0-1.0", "ISC": "ISC", "MIT": "MIT"}

# Every archive member, in either linker's map: GNU ld's "libc.a(printf.o)",
# wasm-ld's "libc.a(printf.o):(printf)". A path may hold spaces (a library
# the release unpacked into its own build folder), which the maps print
# as they are: it runs from a "/" that starts a word to the archive's name.
MEMBER = re.compile(r"(?<!\S)(/[^()\n]+?\.a)\(([^()\s]+)\)")
# Objects named on the command line: GNU ld's LOAD lines, wasm-ld's "x.o:(f)".
OBJECT = re.compile(r"^LOAD (/.+\.o(?:bj)?)$|(?<!\S)(/[^()\n]+?\.o(?:bj)?):\(", re.M)
# Shared objects GNU ld loaded, of which the program needs some.
SHARED = re.compile(r"^LOAD (/.+\.so(?:\.[0-9]+)*)$", re.M)


def fail(message):
    sys.exit(f"components: {message}")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def unpacked_root(path):
    """The folder of the Debian package unpacked outside dpkg's database
    (dpkg-deb --raw-extract: its control fields in DEBIAN/control) that
    holds the file, or None: the musl the release fetched for a target whose
    musl this Debian lacks."""
    folder = os.path.dirname(os.path.abspath(path))
    while folder != os.path.dirname(folder):
        if os.path.isfile(os.path.join(folder, "DEBIAN", "control")):
            return folder
        folder = os.path.dirname(folder)
    return None


@cache
def owner(path):
    """The Debian package that holds the file, by any of its names: as dpkg
    names it (an unpacked package's root, where it is one)."""
    root = unpacked_root(path)
    if root:
        return root
    tried = [path, os.path.realpath(path)]
    tried += [p[len("/usr"):] for p in tried if p.startswith("/usr/lib/")]
    for name in tried:
        found = subprocess.run(["dpkg-query", "--search", name], capture_output=True, text=True)
        lines = [line for line in found.stdout.splitlines() if not line.startswith("diversion ")]
        if found.returncode == 0 and lines:
            return lines[0].rsplit(": ", 1)[0].split(", ")[0]
    fail(f"no Debian package holds {path}, which the program links")


@dataclass(frozen=True)
class Component:
    package: str  # as dpkg names it, with its architecture
    version: str
    source: str
    source_version: str
    licence: Licence
    root: str = "/"  # where the package's files are: / where dpkg installed it

    @property
    def name(self):
        return self.package.split(":")[0]

    @property
    def copyright(self):
        return os.path.join(self.root, "usr/share/doc", self.name, "copyright")


def control_fields(root):
    """An unpacked package's control fields, as dpkg-query --show gives an
    installed one's: package with its architecture, version, source, source
    version, Built-Using."""
    fields = {}
    with open(os.path.join(root, "DEBIAN", "control"), encoding="utf-8") as control:
        for line in control:
            key, colon, value = line.partition(":")
            if colon and not line[0].isspace():
                fields[key] = value.strip()
    source, _, source_version = fields.get("Source", fields["Package"]).partition(" ")
    return (f"{fields['Package']}:{fields['Architecture']}", fields["Version"], source,
            source_version.strip("()") or fields["Version"], fields.get("Built-Using", ""))


@cache
def component(package):
    if os.path.isabs(package):
        root = package
        package, version, source, source_version, built_using = control_fields(root)
    else:
        root = "/"
        _, version, source, source_version, built_using = run(
            "dpkg-query", "--show", "--showformat=${Package}\t${Version}\t${source:Package}\t"
            "${source:Version}\t${Built-Using}", package).split("\t")
    name = package.split(":")[0]
    licence = next((l for pattern, l in LICENCES if re.fullmatch(pattern, name)), None)
    if licence is None:
        fail(f"the program links code of {package}, whose licence this table does not know yet")
    # A cross toolchain's package is built from the project's source, which
    # Built-Using names with its exact version.
    for used, used_version in re.findall(r"([^\s,(]+) \(= ([^)]+)\)", built_using):
        if re.fullmatch(licence.source, used):
            source, source_version = used, used_version
    return Component(package, version, source, source_version, licence, root)


def taken(text):
    """Each object file and archive the map shows linked, with the members
    taken from it: {path: {member, ...}} (none for an object file)."""
    files = {}
    for archive, member in MEMBER.findall(text):
        files.setdefault(os.path.normpath(archive), set()).add(member)
    for found in OBJECT.findall(text):
        files.setdefault(os.path.normpath(found[0] or found[1]), set())
    return files


def taken_from(map_path):
    """What the map shows taken from each component: {component: [(path, members), ...]}."""
    with open(map_path, encoding="utf-8", errors="replace") as map_file:
        text = map_file.read()
    parts = {}
    for path, members in sorted(taken(text).items()):
        parts.setdefault(component(owner(path)), []).append((path, members))
    return parts


def linked(map_path):
    """Each component the map shows linked, with the files taken from it:
    ({component: [file or archive(member), ...]}, {shared object's name: component})."""
    statically = {}
    for part, files in taken_from(map_path).items():
        for path, members in files:
            name = os.path.basename(path)
            statically.setdefault(part, []).extend([f"{name}({m})" for m in sorted(members)] or [name])
    with open(map_path, encoding="utf-8", errors="replace") as map_file:
        text = map_file.read()
    dynamically = {os.path.basename(path): component(owner(os.path.normpath(path)))
                   for path in SHARED.findall(text) if re.search(r"\.so\.[0-9]", path)}
    return statically, dynamically


def compiled_from(path, member):
    """The source file an object (an archive's member, or a file of its own)
    was compiled from, as its debugging information names it, relative to
    its project's top."""
    if member:
        data = subprocess.run(["llvm-ar", "p", path, member], check=True, capture_output=True).stdout
    else:
        with open(path, "rb") as object_file:
            data = object_file.read()
    with tempfile.NamedTemporaryFile(suffix=".o") as copy:
        copy.write(data)
        copy.flush()
        described = run("llvm-dwarfdump", "--debug-info", copy.name)
    unit = re.search(r"DW_TAG_compile_unit.*?DW_AT_name\s+\(\"([^\"]+)\"\)", described, re.S)
    if not unit:
        fail(f"{os.path.basename(path)}({member}) names no source file, so its licence is unknown")
    return os.path.normpath(unit.group(1))


def paragraphs(copyright_path):
    """A machine-readable copyright file's Files paragraphs, in order:
    [(a pattern of the paths it covers, as a regular expression, its licence)]."""
    with open(copyright_path, encoding="utf-8") as copyright_file:
        text = copyright_file.read()
    found = []
    for paragraph in re.split(r"\n\s*\n", text):
        files = re.search(r"^Files:((?:.*)(?:\n[ \t].*)*)", paragraph, re.M)
        licence = re.search(r"^License: *(\S+)", paragraph, re.M)
        if files and licence:
            for pattern in files.group(1).split():
                # "*" matches any characters, "/" too; "?" one.
                found.append(("".join(".*" if c == "*" else "." if c == "?" else re.escape(c)
                                      for c in pattern), licence.group(1)))
    return found


def file_licences(part, files):
    """The licences, as SPDX names them, of the source files of what was taken
    from the part's package: for each, its copyright file's last paragraph
    that covers it."""
    covering = paragraphs(part.copyright)
    found = set()
    for path, members in files:
        for member in sorted(members) or [None]:
            source = compiled_from(path, member)
            licences = [licence for pattern, licence in covering if re.fullmatch(pattern, source)]
            if not licences or licences[-1] not in DEBIAN_LICENCES:
                fail(f"{source}, linked from {part.package}, is under {licences[-1:] or 'no licence'}, "
                     f"which this table does not know yet")
            found.add(DEBIAN_LICENCES[licences[-1]])
    return found


def licence_of(part, files):
    """The licence of what a link took from the part (its files, as taken()
    gives them): the table's, or the files' own joined, and the texts of
    them to ship."""
    if part.licence.spdx is not None:
        return part.licence.spdx, part.licence.texts
    licences = sorted(file_licences(part, files))
    texts = tuple(l for l in licences if os.path.exists(f"/usr/share/common-licenses/{l}"))
    return " AND ".join(licences), texts


def needed(program):
    """The shared objects a program asks its loader for."""
    try:
        dynamic = run("readelf", "--dynamic", "--wide", program)
    except (subprocess.CalledProcessError, FileNotFoundError):
        return set()
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic))


def notices(map_path, folder):
    parts = taken_from(map_path)
    os.makedirs(folder, exist_ok=True)
    written = set()
    for part in sorted(parts, key=lambda c: c.name):
        licence = part.licence
        if licence.needs_source:
            fail(f"the program links {part.name} statically, under {licence.spdx}, and the release "
                 f"carries no source of {part.source} {part.source_version}")
        if not licence.notice:
            continue
        written.add(shutil.copyfile(part.copyright,
                                    os.path.join(folder, f"COPYRIGHT.{part.name}")))
        for text in licence_of(part, parts[part])[1]:
            written.add(shutil.copyfile(f"/usr/share/common-licenses/{text}", os.path.join(folder, text)))
    for path in sorted(written):
        print(path)


def digest(path, kind):
    with open(path, "rb") as data:
        return hashlib.new(kind, data.read()).hexdigest()


def identifier(*words):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", "-".join(words))


# The target an archive's program is built for, from the archive's name:
# vendrel-V-x86_64-linux-musl.tar.gz, vendrel-V-x86_64-windows.zip.
TARGET = re.compile(r"vendrel-[^-]+-(.+?)\.(?:tar\.gz|zip)")


def purl(version, archive):
    """vendrel's own package URL for one archive: the file it is and, for a
    program of the release's own archives, the target it runs on."""
    qualifiers = {"file_name": archive}
    target = TARGET.fullmatch(archive)
    if target:
        qualifiers["target"] = target.group(1)
    return f"pkg:generic/vendrel@{urllib.parse.quote(version, safe='')}?" + "&".join(
        f"{key}={urllib.parse.quote(value, safe='')}" for key, value in sorted(qualifiers.items()))


def supplier(maintainer):
    """SPDX's words for who supplies the release: "Name <address>" made
    "Organization: Name (address)"."""
    name, _, address = maintainer.partition("<")
    return f"Organization: {name.strip()} ({address.rstrip('>').strip()})"


def spdx(version, maintainer, list_path, output):
    with open(list_path, encoding="utf-8") as listing:
        rows = [line.rstrip("\n").split("\t") for line in listing if line.strip()]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    created = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    archives, files, relationships, components, sources = [], [], [], {}, {}
    for archive, inside, program, map_path in rows:
        name = os.path.basename(archive)
        archive_id, program_id = identifier("Archive", name), identifier("Program", name)
        archives.append({
            "SPDXID": archive_id, "name": "vendrel", "versionInfo": version, "packageFileName": name,
            "supplier": supplier(maintainer), "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False, "checksums": [{"algorithm": "SHA256", "checksumValue": digest(archive, "sha256")}],
            "licenseConcluded": "NOASSERTION", "licenseDeclared": "MIT", "copyrightText": "NOASSERTION",
            "primaryPackagePurpose": "APPLICATION",
            "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                              "referenceLocator": purl(version, name)}]})
        files.append({
            "SPDXID": program_id, "fileName": "./" + inside, "fileTypes": ["BINARY"],
            "checksums": [{"algorithm": kind.upper(), "checksumValue": digest(program, kind)}
                          for kind in ("sha1", "sha256")],
            "licenseConcluded": "NOASSERTION", "licenseInfoInFiles": ["MIT"], "copyrightText": "NOASSERTION"})
        # A package whose files are not analysed may CONTAIN none (SPDX 2.3,
        # 7.8): the program is the file the archive unpacks to.
        relationships.append({"spdxElementId": program_id, "relationshipType": "EXPANDED_FROM_ARCHIVE",
                              "relatedSpdxElement": archive_id})
        statically, dynamically = linked(map_path)
        for part, taken_files in taken_from(map_path).items():
            sources.setdefault(part, []).extend(taken_files)
        # Only what the program's loader is asked for: --as-needed drops the rest.
        asked = needed(program)
        loaded = [(part, [soname], "DYNAMIC_LINK") for soname, part in sorted(dynamically.items())
                  if soname in asked]
        for part, entries, kind in [(p, e, "STATIC_LINK") for p, e in statically.items()] + loaded:
            components[part] = identifier("Component", part.package, part.version)
            relationships.append({"spdxElementId": program_id, "relationshipType": kind,
                                  "relatedSpdxElement": components[part],
                                  "comment": ("linked: " if kind == "STATIC_LINK" else "loads: ") + ", ".join(entries)})
    licences = {part: licence_of(part, sources.get(part, []))[0] for part in components}
    packages = archives + [{
        "SPDXID": spdx_id, "name": part.licence.project, "versionInfo": part.source_version,
        "supplier": "Organization: Debian", "downloadLocation":
            f"https://snapshot.debian.org/package/{part.source}/{part.source_version}/",
        "sourceInfo": f"built from the Debian source package {part.source} {part.source_version}; "
                      f"linked from the Debian package {part.package} {part.version}"
                      + ("" if part.root == "/" else ", taken from its Debian release's archive"),
        "filesAnalyzed": False, "licenseConcluded": licences[part],
        "licenseDeclared": part.licence.spdx or "NOASSERTION",
        "copyrightText": "NOASSERTION", "primaryPackagePurpose": "LIBRARY",
        "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                          "referenceLocator": f"pkg:deb/debian/{part.name}@{part.version}"
                                              f"?arch={part.package.partition(':')[2] or 'all'}"}]}
        for part, spdx_id in sorted(components.items(), key=lambda item: item[1])]
    # The release's own sums name it, so that two releases of one commit share it.
    namespace = hashlib.sha256("".join(a["checksums"][0]["checksumValue"] for a in archives).encode()).hexdigest()
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"vendrel-{version}",
        "documentNamespace": f"https://vendrel.example.org/spdx/vendrel-{version}-{namespace}",
        "creationInfo": {"created": created, "creators": [supplier(maintainer),
                                                          f"Tool: vendrel-components.py-{version}"]},
        "documentDescribes": [a["SPDXID"] for a in archives],
        "packages": packages, "files": files, "relationships": relationships}
    with open(output, "w", encoding="utf-8") as out:
        json.dump(document, out, indent=2)
        out.write("\n")


def main(arguments):
    if arguments[:1] == ["notices"] and len(arguments) == 3:
        notices(*arguments[1:])
    elif arguments[:1] == ["spdx"] and len(arguments) == 5:
        spdx(*arguments[1:])
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
