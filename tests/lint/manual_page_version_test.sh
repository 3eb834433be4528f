#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

# manual_page_version_test.sh PAGE VERSION: the manual page's header line
# names the version the project states.
set -euo pipefail
page=$1 version=$2
header=$(grep -m1 '^\.TH ' "$page")
[[ $header == *"\"vendrel $version\""* ]] ||
  { echo "$page: $header; expected vendrel $version, as project() states"; exit 1; }
echo "$header"
