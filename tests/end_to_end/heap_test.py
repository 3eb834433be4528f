# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""The built vendrel, run under valgrind (its path in the VALGRIND variable),
allocates nothing on the heap, whatever its input."""

import os
import subprocess
import unittest

from harness import VENDREL, TestCase, environment

VALGRIND = os.environ.get("VALGRIND", "valgrind")


class HeapUse(TestCase):
    valgrind = VALGRIND

    def test_a_run_allocates_nothing_on_the_heap(self):
        for given in (b"31 12 1999\n", b"x", b""):
            with self.subTest(given=given):
                result = subprocess.run([VALGRIND, "--vgdb=no", VENDREL], input=given,
                                        capture_output=True, timeout=60,
                                        env=environment(under_valgrind=True))
                self.assertIn(b"total heap usage: 0 allocs, 0 frees, 0 bytes allocated",
                              result.stderr)


if __name__ == "__main__":
    unittest.main()
