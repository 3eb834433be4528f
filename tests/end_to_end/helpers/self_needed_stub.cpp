// SPDX-FileCopyrightText: 2026 the vendrel developers
// SPDX-License-Identifier: MIT

// Gives its name to a preloaded library linked against it, which so lists
// its own name among the libraries it needs.
