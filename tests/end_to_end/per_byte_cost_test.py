# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""What the built vendrel spends on each byte of a long input that its
reader passes over in bulk, in instructions counted by callgrind (its path in
the VALGRIND variable). A count of instructions is the same on any machine
and under any load, so the bars hold on a busy machine as on an idle one."""

import json
import os
import re
import shlex
import subprocess
import tempfile
import unittest

from harness import DEADLINE, INVALID, PROMPT, VALID, VENDREL, TestCase, environment

VALGRIND = os.environ.get("VALGRIND", "valgrind")
MIB = 1 << 20

# Each input: the bytes before a long run, the byte pattern that repeats in
# it, the bytes after, and the bar in instructions a byte, then 32-bit x86's.
# Today's builds spend 0.87, 0.71, 0.88 and 0.87, at -O3 and at the
# distributions' -O2 alike (the scan's block is unrolled by the code, not the
# optimiser); each bar is some 15% above, room for another compiler's code
# generation, far below what a byte at a time through the slow path costs
# (10 to 20 instructions). On 32-bit x86 they spend 1.03, 0.90, 1.04 and 1.03:
# the same SSE2 scan, chosen at run time (the distributions' baseline has no
# SSE2), is a call of its own there, with half the vector registers, and each
# 512-byte chunk's read costs more, some 85 to 100 instructions a chunk in all.
CASES = [
    ("spaces", b"", b" ", b"31 12 1999\n", 1.0, 1.2),
    ("leading zeros in a number", b"0", b"0", b"31 12 1999\n", 0.8, 1.05),
    ("digits past the 32-bit range", b"1", b"9", b" 12 1999\n", 1.0, 1.2),
    ("whitespace with carriage returns", b"", b"  \t\r", b"31 12 1999\n", 1.0, 1.2),
]


def optimisation_level():
    """The optimiser's level the program's main source was compiled at, as
    the build's compile command (VENDREL_COMPILE_COMMANDS) gives it: the
    last -O option, as the compilers take it; none at all is -O0. None where
    the build wrote no such command."""
    try:
        with open(os.environ["VENDREL_COMPILE_COMMANDS"], encoding="utf-8") as commands:
            entries = json.load(commands)
    except (KeyError, OSError):
        return None
    for entry in entries:
        if entry["file"].endswith("src/vendrel.cpp"):
            words = entry.get("arguments") or shlex.split(entry["command"])
            levels = [word for word in words if word.startswith("-O")]
            return {"-O": "-O1"}.get(levels[-1], levels[-1]) if levels else "-O0"
    return None


def is_32_bit_x86(path):
    """Whether the ELF program at `path` is for 32-bit x86 (EM_386)."""
    with open(path, "rb") as program:
        header = program.read(20)
    return header[:6] == b"\x7fELF\x01\x01" and header[18:20] == b"\x03\x00"


def instructions(given, counted=()):
    """The instructions a whole run on `given`, from a file, executes (or,
    with callgrind's options in `counted`, the part they select), what it
    wrote, and what valgrind said, for a failure's message."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "input")
        with open(path, "wb") as file:
            file.write(given)
        with open(path, "rb") as stdin:
            result = subprocess.run(
                [VALGRIND, "--vgdb=no", "--tool=callgrind",
                 f"--callgrind-out-file={folder}/out", *counted, VENDREL],
                stdin=stdin, capture_output=True, timeout=DEADLINE * 6,
                env=environment(under_valgrind=True))
    said = f"valgrind's status {result.returncode}, its standard error:\n" + result.stderr.decode(
        errors="replace")
    collected = re.search(rb"Collected : (\d+)", result.stderr)
    assert collected, said
    return int(collected.group(1)), result.stdout, said


class PerByteCost(TestCase):
    valgrind = VALGRIND

    # The bars were measured on the program as it ships, optimised: at
    # another level (Debian's noopt, Alpine's -Os) the compiler's code is
    # not what they measure.
    def setUp(self):
        level = optimisation_level()
        if level not in ("-O2", "-O3"):
            self.skipTest(f"the bars hold for a program compiled at -O2 or -O3; this one is "
                          f"compiled at {level or 'a level no compile command gives'}")

    def test_a_long_run_costs_at_most_its_bar_a_byte(self):
        # The same run at two lengths, so that both reach the same verdict
        # the same way and differ only in the bytes passed over.
        x86_32 = is_32_bit_x86(VENDREL)
        for name, before, pattern, after, bar, bar_on_x86_32 in CASES:
            with self.subTest(input=name):
                short_run = pattern * (64 // len(pattern))
                long_run = pattern * (2 * MIB // len(pattern))
                short, short_output, short_said = instructions(before + short_run + after)
                long, long_output, long_said = instructions(before + long_run + after)
                verdict = INVALID if pattern == b"9" else VALID
                self.assertEqual(short_output, PROMPT + verdict, short_said)
                self.assertEqual(long_output, PROMPT + verdict, long_said)
                per_byte = (long - short) / (len(long_run) - len(short_run))
                if x86_32:
                    bar = bar_on_x86_32
                print(f"\n{name}: {per_byte:.3f} instructions a byte "
                      f"(bar {bar}{' on 32-bit x86' if x86_32 else ''})")
                self.assertLessEqual(per_byte, bar)

    def test_a_typical_date_costs_at_most_its_bar(self):
        # The dialogue itself, from main on, start-up left out: today's
        # builds spend 1,570 to 1,760 instructions on it (-O2, -O3, and the
        # C++ library's checks on), and the bar is above them all. A short run of spaces or digits is looked at a byte
        # at a time; scanned in blocks as a long one is, it costs some 2,060.
        # On 32-bit x86 (arguments on the stack, position-independent code
        # through a register it must first load) the date takes 2,190, and
        # 2,980 with short runs scanned in blocks.
        bar, where = (2400, " on 32-bit x86") if is_32_bit_x86(VENDREL) else (1950, "")
        cost, output, said = instructions(b"31 12 1999\n", counted=["--toggle-collect=main"])
        self.assertEqual(output, PROMPT + VALID, said)
        print(f"\na typical date: {cost} instructions in main (bar {bar}{where})")
        self.assertLessEqual(cost, bar)


if __name__ == "__main__":
    unittest.main()
