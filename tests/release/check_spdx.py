#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""Checks a release's SPDX document, as others' tools read it:
    check_spdx.py DIST DOCUMENT [ARCHIVE PURL]...
against SPDX 2.3's own rules for a document, its packages, files and
relationships (the fields each must have, their forms and enumerations, and
what a package whose files are not analysed may not hold); against NTIA's
minimum elements (each component's supplier, name, version and unique
identifier, the relationships, the document's author and time); and against
the release itself: every archive but the source is described, by its own
SHA-256, as vendrel at the release's version with a package URL naming the
file; each archive unpacks to one program, whose sums are those of the
program it really holds; each program links the C library of its target;
every linked component says its version, licence and the Debian
package it came from; and each ARCHIVE given links the component PURL names
(a library taken from another Debian release, at its exact version)."""

import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import urllib.parse
import zipfile

dist, name, *pairs = sys.argv[1:]
expected_links = dict(zip(pairs[::2], pairs[1::2]))
version = re.fullmatch(r"vendrel-(.+)\.spdx\.json", name).group(1)
with open(os.path.join(dist, name), encoding="utf-8") as document_file:
    document = json.load(document_file)
faults = []


def expect(condition, message):
    if not condition:
        faults.append(message)


# SPDX 2.3's enumerations (its clauses 7.10, 7.21, 7.24, 8.3, 8.4 and 11.1)
# and the licence identifiers and exceptions of its list that a release may
# name, a new one added here as it is met.
CHECKSUM_LENGTHS = {"SHA1": 40, "SHA224": 56, "SHA256": 64, "SHA384": 96, "SHA512": 128,
                    "SHA3-256": 64, "SHA3-384": 96, "SHA3-512": 128, "BLAKE2b-256": 64,
                    "BLAKE2b-384": 96, "BLAKE2b-512": 128, "MD5": 32}
PURPOSES = {"APPLICATION", "FRAMEWORK", "LIBRARY", "CONTAINER", "OPERATING-SYSTEM", "DEVICE",
            "FIRMWARE", "SOURCE", "ARCHIVE", "FILE", "INSTALL", "OTHER"}
FILE_TYPES = {"SOURCE", "BINARY", "ARCHIVE", "APPLICATION", "AUDIO", "IMAGE", "TEXT", "VIDEO",
              "DOCUMENTATION", "SPDX", "OTHER"}
REFERENCE_TYPES = {"SECURITY": {"cpe22Type", "cpe23Type", "advisory", "fix", "url", "swid"},
                   "PACKAGE-MANAGER": {"maven-central", "npm", "nuget", "bower", "purl"},
                   "PERSISTENT-ID": {"swh", "gitoid"}}
RELATIONSHIPS = set("""
    DESCRIBES DESCRIBED_BY CONTAINS CONTAINED_BY DEPENDS_ON DEPENDENCY_OF DEPENDENCY_MANIFEST_OF
    BUILD_DEPENDENCY_OF DEV_DEPENDENCY_OF OPTIONAL_DEPENDENCY_OF PROVIDED_DEPENDENCY_OF
    TEST_DEPENDENCY_OF RUNTIME_DEPENDENCY_OF EXAMPLE_OF GENERATES GENERATED_FROM ANCESTOR_OF
    DESCENDANT_OF VARIANT_OF DISTRIBUTION_ARTIFACT PATCH_FOR PATCH_APPLIED COPY_OF FILE_ADDED
    FILE_DELETED FILE_MODIFIED EXPANDED_FROM_ARCHIVE DYNAMIC_LINK STATIC_LINK DATA_FILE_OF
    TEST_CASE_OF BUILD_TOOL_OF DEV_TOOL_OF TEST_OF TEST_TOOL_OF DOCUMENTATION_OF
    OPTIONAL_COMPONENT_OF METAFILE_OF PACKAGE_OF AMENDS PREREQUISITE_FOR HAS_PREREQUISITE
    REQUIREMENT_DESCRIPTION_FOR SPECIFICATION_FOR OTHER""".split())
LICENCES = {"MIT", "Apache-2.0", "BSD-2-Clause", "CC0-1.0", "GPL-3.0-or-later", "LGPL-2.1-or-later",
            "ZPL-2.1"}
EXCEPTIONS = {"GCC-exception-3.1", "LLVM-exception"}
SPDX_ID = re.compile(r"SPDXRef-[A-Za-z0-9.-]+")
PARTY = re.compile(r"(Person|Organization): [^()]*\S( \([^()\s]*\))?")
PURL = re.compile(r"pkg:[A-Za-z][A-Za-z0-9.+-]*/(?:[^/@?#]+/)*[^/@?#]+(?:@[^?#]+)?"
                  r"(?:\?[a-z0-9._-]+=[^&#]+(?:&[a-z0-9._-]+=[^&#]+)*)?(?:#\S+)?")


def is_licence_expression(text):
    """SPDX's licence expression grammar (its annex D): identifiers of the
    list, optionally "+" or WITH an exception, joined by AND and OR, in
    brackets; or NONE or NOASSERTION alone."""
    if text in ("NONE", "NOASSERTION"):
        return True
    tokens = re.findall(r"\(|\)|[^\s()]+", text)
    position = 0

    def take(expected=None):
        nonlocal position
        if position < len(tokens) and (expected is None or tokens[position] == expected):
            position += 1
            return tokens[position - 1]
        return None

    def simple():
        if take("("):
            return compound() and take(")") is not None
        token = take()
        if token is None or not (token.rstrip("+") in LICENCES or re.fullmatch(r"LicenseRef-[A-Za-z0-9.-]+", token)):
            return False
        return take("WITH") is None or take() in EXCEPTIONS

    def compound():
        if not simple():
            return False
        while take("AND") or take("OR"):
            if not simple():
                return False
        return True

    return compound() and position == len(tokens)


def check_checksums(owner, checksums, required):
    algorithms = [checksum.get("algorithm") for checksum in checksums]
    expect(required <= set(algorithms), f"{owner}: no {', '.join(sorted(required - set(algorithms)))} sum")
    for checksum in checksums:
        length = CHECKSUM_LENGTHS.get(checksum.get("algorithm"))
        expect(length and re.fullmatch(f"[0-9a-f]{{{length}}}", checksum.get("checksumValue", "")),
               f"{owner}: a {checksum.get('algorithm')} sum that is not one")


# The document (SPDX 2.3 clause 6).
expect(document.get("spdxVersion") == "SPDX-2.3", "not SPDX 2.3")
expect(document.get("dataLicense") == "CC0-1.0", "the data licence is not CC0-1.0")
expect(document.get("SPDXID") == "SPDXRef-DOCUMENT", "the document's SPDXID")
expect(document.get("name") == f"vendrel-{version}", "the document's name")
expect(re.fullmatch(r"https?://[^\s#]+", document.get("documentNamespace", "")), "no namespace URI without '#'")
creation = document.get("creationInfo", {})
expect(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", creation.get("created", "")), "no creation time")
creators = creation.get("creators", [])
expect(creators and all(PARTY.fullmatch(c) or re.fullmatch(r"Tool: \S+", c) for c in creators),
       f"creators not as SPDX words them: {creators}")
# NTIA: who made the document, with what, and which version of it.
expect(any(re.fullmatch(rf"Tool: \S+-{re.escape(version)}", c) for c in creators),
       "no creating tool with its version")
expect(any(c.startswith("Organization: ") and "@" in c for c in creators), "no author with a contact")

packages = document.get("packages", [])
files = document.get("files", [])
elements = {e.get("SPDXID"): e for e in packages + files}
expect(len(elements) == len(packages) + len(files), "an SPDXID twice")
for spdx_id in elements:
    expect(isinstance(spdx_id, str) and SPDX_ID.fullmatch(spdx_id), f"an SPDXID not of SPDX's form: {spdx_id}")
relationships = document.get("relationships", [])

# Relationships (clause 11).
for relationship in relationships:
    kind = relationship.get("relationshipType")
    expect(kind in RELATIONSHIPS, f"a relationship of no type SPDX has: {kind}")
    expect(relationship.get("spdxElementId") in elements or relationship.get("spdxElementId") == "SPDXRef-DOCUMENT",
           f"a relationship from {relationship.get('spdxElementId')}, which is not there")
    expect(relationship.get("relatedSpdxElement") in elements or
           relationship.get("relatedSpdxElement") in ("NONE", "NOASSERTION"),
           f"a relationship to {relationship.get('relatedSpdxElement')}, which is not there")

# Packages (clause 7).
for package in packages:
    owner = package.get("name", package.get("SPDXID"))
    for field in ("name", "SPDXID", "downloadLocation"):
        expect(package.get(field), f"{owner}: no {field}")
    expect(package.get("downloadLocation") in ("NONE", "NOASSERTION") or
           re.fullmatch(r"(https?|git\+https)://\S+", package.get("downloadLocation", "")),
           f"{owner}: a download location that is none of SPDX's forms")
    # NTIA: a supplier, a name, a version and an identifier beyond them.
    expect(PARTY.fullmatch(package.get("supplier", "")), f"{owner}: no supplier")
    expect(package.get("versionInfo"), f"{owner}: no version")
    references = package.get("externalRefs", [])
    for reference in references:
        category, kind = reference.get("referenceCategory"), reference.get("referenceType")
        expect(category == "OTHER" or kind in REFERENCE_TYPES.get(category, ()),
               f"{owner}: an external reference of category {category} and type {kind}")
        expect(kind != "purl" or PURL.fullmatch(reference.get("referenceLocator", "")),
               f"{owner}: a package URL not of its form: {reference.get('referenceLocator')}")
    expect(any(r.get("referenceType") == "purl" for r in references), f"{owner}: no package URL")
    expect(package.get("primaryPackagePurpose", "OTHER") in PURPOSES, f"{owner}: a purpose SPDX has not")
    for field in ("licenseConcluded", "licenseDeclared"):
        expect(is_licence_expression(package.get(field, "NOASSERTION")),
               f"{owner}: {field} is no licence expression: {package.get(field)}")
    check_checksums(owner, package.get("checksums", []), set())
    if package.get("filesAnalyzed", True):
        expect("packageVerificationCode" in package, f"{owner}: files analysed, and no verification code")
    else:
        # 7.8: a package whose files are not analysed holds none as such.
        for field in ("packageVerificationCode", "hasFiles", "licenseInfoFromFiles"):
            expect(field not in package, f"{owner}: {field}, though its files are not analysed")
        for relationship in relationships:
            expect(not (relationship["spdxElementId"] == package["SPDXID"] and
                        relationship["relationshipType"] == "CONTAINS") and
                   not (relationship["relatedSpdxElement"] == package["SPDXID"] and
                        relationship["relationshipType"] == "CONTAINED_BY"),
                   f"{owner}: contains an element, though its files are not analysed")

# Files (clause 8).
for file in files:
    owner = file.get("fileName", file.get("SPDXID"))
    expect(file.get("fileName", "").startswith("./"), f"{owner}: a file name not relative to './'")
    check_checksums(owner, file.get("checksums", []), {"SHA1"})
    expect(set(file.get("fileTypes", [])) <= FILE_TYPES, f"{owner}: a file type SPDX has not")
    for licence in [file.get("licenseConcluded", "NOASSERTION"), *file.get("licenseInfoInFiles", [])]:
        expect(is_licence_expression(licence), f"{owner}: no licence expression: {licence}")


def program_in(archive, inside):
    path = os.path.join(dist, archive)
    if archive.endswith(".zip"):
        with zipfile.ZipFile(path) as opened:
            return opened.read(inside)
    if archive.endswith(".tar.gz"):
        with tarfile.open(path) as opened:
            return opened.extractfile(inside).read()
    if archive.endswith(".deb"):
        packed = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], check=True, capture_output=True).stdout
    else:
        with open(path, "rb") as rpm:
            packed = subprocess.run(["rpm2archive", "-"], stdin=rpm, check=True, capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(packed)) as opened:
        return opened.extractfile("./" + inside).read()


def sums(data):
    return {"SHA1": hashlib.sha1(data).hexdigest(), "SHA256": hashlib.sha256(data).hexdigest()}


# The C library each kind of archive's program must be shown to link.
C_LIBRARIES = (
    (r".*-linux-musl\.tar\.gz", "STATIC_LINK", "musl"),
    (r".*-x86_64-windows\.zip", "STATIC_LINK", "mingw-w64"),
    (r".*-wasm32-wasi\.tar\.gz", "STATIC_LINK", "wasi-libc"),
    (r".*\.(deb|rpm)", "DYNAMIC_LINK", "glibc"),
)

archives = sorted(f for f in os.listdir(dist) if not f.startswith("SHA256SUMS") and not f.endswith(".asc")
                  and f != name and not re.fullmatch(r"vendrel-[^-]+\.tar\.gz", f))
described = {elements[i]["packageFileName"]: elements[i] for i in document.get("documentDescribes", [])
             if i in elements}
expect(sorted(described) == archives, f"described {sorted(described)}, released {archives}")

for archive, package in described.items():
    with open(os.path.join(dist, archive), "rb") as data:
        expect(package["checksums"] == [{"algorithm": "SHA256", "checksumValue": hashlib.sha256(data.read()).hexdigest()}],
               f"{archive}: its sum")
    expect((package.get("name"), package.get("versionInfo")) == ("vendrel", version),
           f"{archive}: not named vendrel {version}")
    locators = [r["referenceLocator"] for r in package.get("externalRefs", []) if r.get("referenceType") == "purl"]
    target = re.fullmatch(r"vendrel-[^-]+-(.+?)\.(?:tar\.gz|zip)", archive)
    qualifiers = {"file_name": archive, **({"target": target.group(1)} if target else {})}
    expect(any(locator.partition("?")[0] == f"pkg:generic/vendrel@{version}" and
               dict(urllib.parse.parse_qsl(locator.partition("?")[2])) == qualifiers for locator in locators),
           f"{archive}: no package URL pkg:generic/vendrel@{version} naming {qualifiers}")
    unpacked = [r["spdxElementId"] for r in relationships
                if r["relatedSpdxElement"] == package["SPDXID"] and r["relationshipType"] == "EXPANDED_FROM_ARCHIVE"]
    expect(len(unpacked) == 1, f"{archive} unpacks to {len(unpacked)} programs")
    if len(unpacked) != 1 or unpacked[0] not in elements:
        continue
    program = elements[unpacked[0]]
    real = sums(program_in(archive, program["fileName"][2:]))
    expect({c["algorithm"]: c["checksumValue"] for c in program["checksums"]} == real,
           f"{archive}: the sums of {program['fileName']}")
    links = [(r["relationshipType"], elements[r["relatedSpdxElement"]]) for r in relationships
             if r["spdxElementId"] == program["SPDXID"] and r["relatedSpdxElement"] in elements
             and r["relationshipType"] in ("STATIC_LINK", "DYNAMIC_LINK")]
    for kind, component in links:
        expect(component.get("versionInfo") and component.get("licenseConcluded", "NOASSERTION") != "NOASSERTION"
               and any(ref["referenceLocator"].startswith("pkg:deb/debian/")
                       for ref in component.get("externalRefs", [])),
               f"{archive}: {component['name']} lacks a version, licence or Debian package")
    if archive in expected_links:
        purls = [ref["referenceLocator"] for kind, component in links if kind == "STATIC_LINK"
                 for ref in component.get("externalRefs", [])]
        expect(expected_links[archive] in purls, f"{archive}: links no {expected_links[archive]}, but {purls}")
    for pattern, kind, library in C_LIBRARIES:
        if re.fullmatch(pattern, archive):
            expect((kind, library) in [(k, c["name"]) for k, c in links], f"{archive}: no {kind} to {library}")

expect(set(expected_links) <= set(described), f"not described: {sorted(set(expected_links) - set(described))}")

for fault in faults:
    print(f"{name}: {fault}")
sys.exit(1 if faults else 0)
