#!/usr/bin/env python3
"""Checks a release's SPDX document against the release itself:
    check_spdx.py DIST DOCUMENT
Every archive of DIST but the source is described, by its own SHA-256; each
contains one program, whose sums are those of the program the archive
really holds; each program links the C library of its target; every element
a relationship names exists, and every linked component says its version,
licence and the Debian package it came from."""

import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import zipfile

dist, name = sys.argv[1:]
with open(os.path.join(dist, name), encoding="utf-8") as document_file:
    document = json.load(document_file)
faults = []


def expect(condition, message):
    if not condition:
        faults.append(message)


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

expect(document.get("spdxVersion") == "SPDX-2.3", "not SPDX 2.3")
expect(document.get("dataLicense") == "CC0-1.0", "the data licence is not CC0-1.0")
expect(document.get("SPDXID") == "SPDXRef-DOCUMENT", "the document's SPDXID")
expect(re.fullmatch(r"https://\S+", document.get("documentNamespace", "")), "no namespace URI")
expect(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", document.get("creationInfo", {}).get("created", "")),
       "no creation time")
elements = {e["SPDXID"]: e for e in document.get("packages", []) + document.get("files", [])}
expect(len(elements) == len(document.get("packages", [])) + len(document.get("files", [])), "an SPDXID twice")
relationships = document.get("relationships", [])
for relationship in relationships:
    for end in ("spdxElementId", "relatedSpdxElement"):
        expect(relationship[end] in elements, f"a relationship names {relationship[end]}, which is not there")

archives = sorted(f for f in os.listdir(dist) if not f.startswith("SHA256SUMS") and not f.endswith(".asc")
                  and f != name and not re.fullmatch(r"vendrel-[^-]+\.tar\.gz", f))
described = {elements[i]["packageFileName"]: elements[i] for i in document.get("documentDescribes", [])
             if i in elements}
expect(sorted(described) == archives, f"described {sorted(described)}, released {archives}")

for archive, package in described.items():
    with open(os.path.join(dist, archive), "rb") as data:
        expect(package["checksums"] == [{"algorithm": "SHA256", "checksumValue": hashlib.sha256(data.read()).hexdigest()}],
               f"{archive}: its sum")
    contained = [r["relatedSpdxElement"] for r in relationships
                 if r["spdxElementId"] == package["SPDXID"] and r["relationshipType"] == "CONTAINS"]
    expect(len(contained) == 1, f"{archive} contains {len(contained)} programs")
    if len(contained) != 1 or contained[0] not in elements:
        continue
    program = elements[contained[0]]
    real = sums(program_in(archive, program["fileName"][2:]))
    expect({c["algorithm"]: c["checksumValue"] for c in program["checksums"]} == real,
           f"{archive}: the sums of {program['fileName']}")
    links = [(r["relationshipType"], elements[r["relatedSpdxElement"]]) for r in relationships
             if r["spdxElementId"] == program["SPDXID"] and r["relatedSpdxElement"] in elements]
    for kind, component in links:
        expect(component.get("versionInfo") and component.get("licenseConcluded", "NOASSERTION") != "NOASSERTION"
               and any(ref["referenceLocator"].startswith("pkg:deb/debian/")
                       for ref in component.get("externalRefs", [])),
               f"{archive}: {component['name']} lacks a version, licence or Debian package")
    for pattern, kind, library in C_LIBRARIES:
        if re.fullmatch(pattern, archive):
            expect((kind, library) in [(k, c["name"]) for k, c in links], f"{archive}: no {kind} to {library}")

for fault in faults:
    print(f"{name}: {fault}")
sys.exit(1 if faults else 0)
