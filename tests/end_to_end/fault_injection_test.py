# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""Every read and write of a run made to go wrong in turn, in the real
program: a library preloaded into it (its path in VENDREL_FAULT_INJECTION)
makes the chosen call give an error or a short transfer. Each case is checked
for its bytes and status against what the rules give, with standard input
blocking (strict mode) and non-blocking (the filter)."""

import os
import struct
import subprocess
import tempfile
import unittest

from harness import COMMAND, DEADLINE, INVALID, PROMPT, VALID, TestCase, preloadable

FAULT_INJECTION = os.environ.get("VENDREL_FAULT_INJECTION", "")
WRAPPED = bool(os.environ.get("VENDREL_WRAPPER"))

CHUNK = 512  # the most a read asks for

# Inputs whose every field reads: one read; reads across the chunk's brim; a
# number the end of the input cuts, which takes one more read to see the end.
INPUTS = [
    b"31 12 1999\n",
    b" " * (CHUNK + 88) + b"29 2 2000\n",
    b"\n" * (2 * CHUNK + 10) + b"31 4 2021\n",
    b"12 5 20",
]

TRANSIENT = ["EINTR", "EAGAIN", "short"]  # waited out, or continued
READ_ERRORS = ["EIO", "ENOSPC"]
WRITE_ERRORS = ["EIO", "ENOSPC", "zero"]


def fields_of(given):
    """The three fields the reader makes of decimal input, 0 where the input
    ends first (the inputs here hold no other form)."""
    numbers = [int(word) for word in given.split()[:3]]
    return numbers + [0] * (3 - len(numbers))


def is_valid(dia, mes, ano):
    if not (1 <= dia <= 31 and 1 <= mes <= 12 and ano >= 1):
        return False
    if mes in (4, 6, 9, 11):
        return dia <= 30
    if mes == 2:
        leap = ano % 4 == 0 and ano % 100 != 0 or ano % 400 == 0
        return dia <= (29 if leap else 28)
    return True


def verdict_of(given):
    return VALID if is_valid(*fields_of(given)) else INVALID


def after_a_write_error(verdict, failing):
    """What reaches standard output when write number `failing` fails: the
    prompt is offered before each of the three reads and the verdict at the
    end; once a write has failed, later texts are dropped, while what was
    pending is offered again at every later flush."""
    pending, written, failed, calls = b"", b"", False, 0

    def flush():
        nonlocal pending, written, failed, calls
        while pending:
            calls += 1
            if calls == failing:
                failed = True
                return
            written, pending = written + pending, b""

    def text(bytes_):
        nonlocal pending
        if not failed:
            pending += bytes_

    text(PROMPT)
    for _ in range(3):
        flush()
    text(verdict)
    flush()
    return written


@unittest.skipUnless(FAULT_INJECTION and not WRAPPED,
                     "a library is preloaded into a dynamically linked program run directly")
class EveryCallFails(TestCase):
    MODES = ("blocking", "non-blocking")

    def run_with(self, given, mode, env):
        with tempfile.TemporaryDirectory() as folder, preloadable(FAULT_INJECTION) as library:
            path = os.path.join(folder, "input")
            with open(path, "wb") as file:
                file.write(given)
            flags = os.O_RDONLY | (os.O_NONBLOCK if mode == "non-blocking" else 0)
            stdin = os.open(path, flags)
            try:
                with tempfile.TemporaryFile() as out:
                    result = subprocess.run(COMMAND, stdin=stdin, stdout=out,
                                            stderr=subprocess.PIPE, timeout=DEADLINE,
                                            env={"LD_PRELOAD": library, **env})
                    out.seek(0)
                    return result.returncode, out.read(), result.stderr
            finally:
                os.close(stdin)

    def calls_of(self, given, mode):
        """How many reads and writes a fault-free run makes."""
        with tempfile.TemporaryDirectory() as folder:
            counts = os.path.join(folder, "counts")
            status, out, _ = self.run_with(given, mode, {"VENDREL_FAULT_COUNTS": counts})
            self.assertEqual((status, out), (0, PROMPT + verdict_of(given)))
            with open(counts, "rb") as file:
                return struct.unpack("=QQ", file.read(16))

    def test_each_read_and_write_in_turn(self):
        for mode in self.MODES:
            for given in INPUTS:
                reads, writes = self.calls_of(given, mode)
                # The chunks the fault-free run reads, and the end after a cut number.
                self.assertEqual(reads, len(given) // CHUNK + 1 + (given[-1:] != b"\n"))
                self.assertEqual(writes, 2)
                whole = (0, PROMPT + verdict_of(given), b"")
                cases = []
                for call in range(1, reads + 1):
                    cut = given[:CHUNK * (call - 1)]
                    cases += [(f"read {call} {outcome}", whole) for outcome in TRANSIENT]
                    cases += [(f"read {call} {outcome}", (1, PROMPT + verdict_of(cut), b""))
                              for outcome in READ_ERRORS]
                for call in range(1, writes + 1):
                    cases += [(f"write {call} {outcome}", whole) for outcome in TRANSIENT]
                    lost = after_a_write_error(verdict_of(given), call)
                    cases += [(f"write {call} {outcome}", (1, lost, b"")) for outcome in WRITE_ERRORS]
                for fault, expected in cases:
                    with self.subTest(mode=mode, given=given[-12:], fault=fault):
                        ending = self.run_with(given, mode, {"VENDREL_FAULT": fault})
                        self.assertGreaterEqual(ending[0], 0, "ended by a signal")
                        self.assertEqual(ending, expected)


if __name__ == "__main__":
    unittest.main()
