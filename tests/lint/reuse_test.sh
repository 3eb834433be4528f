#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# reuse_test.sh SOURCE REUSE: every file of the source tells its copyright
# and licence in REUSE's terms (a header where the file can hold a comment,
# .reuse/dep5 where it cannot), and the copyright file the Debian package
# ships says the same. In a git checkout reuse reads every file git does not
# ignore, a new one without a header among them; in an unpacked source
# tarball, a copy of the files its list of sums names, so that a build
# folder made inside it is not taken for source.
set -euo pipefail
source=$1 reuse=$2
root=$source
if [[ ! -e $source/.git ]]; then
  manifest=packaging/source-files.sha256
  [[ -f $source/$manifest ]] ||
    { echo "$source is neither a git checkout nor an unpacked source tarball (no $manifest)"; exit 1; }
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  (cd "$source" && { sed 's/^[0-9a-f]*  //' "$manifest"; echo "$manifest"; } |
    tar -cf - --verbatim-files-from -T -) | tar -xf - -C "$root"
fi
"$reuse" --root "$root" lint

# One holder and one licence in every file, as packaging/copyright gives
# them (Debian calls SPDX's MIT licence Expat).
spdx=$("$reuse" --root "$root" spdx)
holders=$(sed -n 's/^FileCopyrightText: <text>\(SPDX-FileCopyrightText: \)\{0,1\}\(.*\)<\/text>$/\2/p' <<<"$spdx" |
  sort -u)
licences=$(sed -n 's/^LicenseInfoInFile: //p' <<<"$spdx" | sort -u)
copyright=$(sed -n 's/^Copyright: //p' "$source/packaging/copyright")
licence=$(sed -n '/^Files: \*$/,/^$/s/^License: //p' "$source/packaging/copyright")
[[ $holders == "$copyright" ]] ||
  { echo "the files' holders ($holders) are not packaging/copyright's ($copyright)"; exit 1; }
[[ $licences == MIT && $licence == Expat ]] ||
  { echo "the files' licences ($licences) are not packaging/copyright's ($licence)"; exit 1; }
echo "every file: $copyright, MIT"
