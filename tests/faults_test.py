"""Fault runs of the built vendrel binary: huge and trickling input, a
process stopped while it waits, and what a run costs in memory and heap."""

import os
import shutil
import signal
import subprocess
import threading
import time
import unittest

from vendrel_test import (DEADLINE, INVALID, PROMPT, SETTLE, VALID, VENDREL, read_until,
                          start_piped, still_running)

MIB = 1 << 20


def peak_kib(pid):
    """The process's resident high-water mark so far, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        pass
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
    """Streams whitespace through a pipe, sampling peak memory as it goes.
    Returns (output, seconds, peak KiB)."""
    process = subprocess.Popen([VENDREL], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, bufsize=0)
    assert len(block) == MIB
    started = time.monotonic()
    writer = threading.Thread(target=feed, args=(process, mib_of_whitespace, block, tail))
    writer.start()
    peak = 0
    while process.poll() is None:
        peak = max(peak, peak_kib(process.pid) or 0)
        time.sleep(0.02)
    elapsed = time.monotonic() - started
    writer.join()
    output = process.stdout.read()
    process.stdout.close()
    process.stderr.close()
    return output, elapsed, peak


class HugeInput(unittest.TestCase):
    def test_a_gibibyte_of_whitespace_in_flat_memory_and_linear_time(self):
        small_output, small_seconds, small_peak = run_streamed(128)
        output, seconds, peak = run_streamed(1024)
        print(f"\n128 MiB: {small_seconds:.2f} s, peak {small_peak} KiB;"
              f" 1 GiB: {seconds:.2f} s, peak {peak} KiB")
        self.assertEqual(small_output, PROMPT + VALID)
        self.assertEqual(output, PROMPT + VALID)
        self.assertGreater(peak, 0)
        self.assertLess(peak, 4096)
        self.assertLessEqual(peak, small_peak + 64, "memory grew with the input")
        # Eight times the input; allow for noise but not for anything worse than linear.
        self.assertLess(seconds, 8 * small_seconds * 2 + 1)

    def test_a_number_of_a_gibibyte_of_zeros(self):
        output, _, peak = run_streamed(1024, tail=b"1 1 1\n", block=b"0" * MIB)
        self.assertEqual(output, PROMPT + VALID)
        self.assertLess(peak, 4096)


class SlowAndStoppedInput(unittest.TestCase):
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
        self.assertEqual(read_until(process.stdout.fileno(), PROMPT), PROMPT)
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


@unittest.skipUnless(shutil.which("valgrind"), "valgrind is not installed")
@unittest.skipIf(os.environ.get("VENDREL_STATIC") == "ON",
                 "valgrind cannot see the heap of a statically linked program")
class HeapUse(unittest.TestCase):
    def test_a_run_allocates_nothing_on_the_heap(self):
        for given in (b"31 12 1999\n", b"x", b""):
            with self.subTest(given=given):
                result = subprocess.run(["valgrind", VENDREL], input=given, capture_output=True,
                                        timeout=60)
                self.assertIn(b"total heap usage: 0 allocs, 0 frees, 0 bytes allocated",
                              result.stderr)


if __name__ == "__main__":
    unittest.main()
