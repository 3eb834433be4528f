# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""Fault runs of the built vendrel binary: huge and trickling input, a
process stopped while it waits, and what a run costs in memory and heap."""

import os
import signal
import subprocess
import threading
import time
import unittest

from harness import (DEADLINE, INVALID, PROMPT, SETTLE, VALID, VENDREL, TestCase, environment,
                     read_exactly, start_piped, still_running)

MIB = 1 << 20


def memory_kib(pid):
    """The process's memory figures from /proc (VmHWM, VmData, VmStk, RssAnon,
    ...) in KiB, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            return {key: int(value.split()[0]) for key, value in
                    (line.split(":", 1) for line in status) if value.strip().endswith("kB")}
    except (FileNotFoundError, ProcessLookupError):
        return None


def feed(process, blocks, block, tail):
    """Writes `blocks` copies of `block`, then `tail`, and closes the input."""
    try:
        for _ in range(blocks):
            process.stdin.write(block)
        process.stdin.write(tail)
        process.stdin.close()
    except BrokenPipeError:
        pass


def run_streamed(mib_of_whitespace, tail=b"31 12 1999\n", block=b" \t\n" * (MIB // 3) + b"\n"):
    """Streams whitespace through a pipe, sampling memory as it goes. Returns
    the output, the CPU seconds the run took, and the largest of each memory
    figure seen."""
    process = subprocess.Popen([VENDREL], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, bufsize=0, env=environment())
    assert len(block) == MIB
    writer = threading.Thread(target=feed, args=(process, mib_of_whitespace, block, tail))
    writer.start()
    peaks = {}
    while True:
        for key, kib in (memory_kib(process.pid) or {}).items():
            peaks[key] = max(peaks.get(key, 0), kib)
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            break
        time.sleep(0.02)
    process.returncode = os.waitstatus_to_exitcode(status)
    writer.join()
    output = process.stdout.read()
    process.stdout.close()
    process.stderr.close()
    return output, usage.ru_utime + usage.ru_stime, peaks


def allocated_kib(peaks):
    """What the program itself has asked the kernel for: its data segment and
    heap, anonymous mappings included, and its stack. Unlike the resident
    size, this does not depend on how much of the C library the page cache
    happens to map in around each page fault."""
    return peaks["VmData"] + peaks["VmStk"]


class HugeInput(TestCase):
    def test_a_gibibyte_of_whitespace_in_flat_memory_and_linear_time(self):
        small_output, small_cpu, small_peaks = run_streamed(128)
        output, cpu, peaks = run_streamed(1024)
        print(f"\n128 MiB: {small_cpu:.2f} s of CPU, {small_peaks};"
              f"\n1 GiB: {cpu:.2f} s of CPU, {peaks}")
        self.assertEqual(small_output, PROMPT + VALID)
        self.assertEqual(output, PROMPT + VALID)
        self.assertLess(peaks["VmHWM"], 4096)
        # A leak of a single byte per 512-byte read would add 1.75 MiB here;
        # the stack's own rounding moves this by a page or two at most.
        self.assertLessEqual(allocated_kib(peaks), allocated_kib(small_peaks) + 64,
                             "memory grew with the input")
        self.assertLessEqual(peaks["RssAnon"], small_peaks["RssAnon"] + 64,
                             "memory grew with the input")
        # Eight times the input; CPU time, not the wall clock, so that a
        # busy machine does not count, and room for noise but not for
        # anything worse than linear.
        self.assertLess(cpu, 8 * small_cpu * 2 + 0.5)

    def test_a_number_of_a_gibibyte_of_zeros(self):
        output, _, peaks = run_streamed(1024, tail=b"1 1 1\n", block=b"0" * MIB)
        self.assertEqual(output, PROMPT + VALID)
        self.assertLess(peaks["VmHWM"], 4096)


class SlowAndStoppedInput(TestCase):
    def start(self):
        return start_piped(self, [VENDREL])

    def test_one_byte_at_a_time_with_pauses(self):
        for given, verdict in [(b"29\r\n2\r\n2000\r\n", VALID), (b" 0x1f 012 +1999 ", VALID),
                               (b"31 4 2021\n", INVALID)]:
            with self.subTest(given=given):
                process = self.start()
                for byte in given:
                    process.stdin.write(bytes([byte]))
                    time.sleep(0.01)
                self.assertEqual(process.wait(DEADLINE), 0)
                self.assertEqual(process.stdout.read(), PROMPT + verdict)

    def test_stopped_and_continued_while_waiting(self):
        process = self.start()
        self.assertEqual(read_exactly(process.stdout.fileno(), PROMPT, writer=process.pid), PROMPT)
        process.send_signal(signal.SIGSTOP)
        process.stdin.write(b"29 2 2004\n")
        time.sleep(SETTLE)
        self.assertIsNone(process.poll(), "a stopped process cannot have finished")
        process.send_signal(signal.SIGCONT)
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), VALID)
        self.assertEqual(process.stderr.read(), b"")

    def test_stopped_and_continued_in_the_middle_of_a_number(self):
        process = self.start()
        process.stdin.write(b"29 2 20")
        self.assertTrue(still_running(process))
        process.send_signal(signal.SIGSTOP)
        time.sleep(SETTLE)
        process.send_signal(signal.SIGCONT)
        process.stdin.write(b"04\n")
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), PROMPT + VALID)


if __name__ == "__main__":
    unittest.main()
