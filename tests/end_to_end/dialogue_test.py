# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""End-to-end tests of the built vendrel binary's dialogue, through real
files, pipes and a pseudo-terminal, and of the faults of its streams. The
binary's path comes in the VENDREL variable."""

import fcntl
import os
import resource
import signal
import struct
import subprocess
import tempfile
import termios
import tty
import unittest

from harness import (COMMAND, DEADLINE, INPUT_MODES, INVALID, PROMPT, SETTLE, STRACE,
                     UNDER_VALGRIND, VALID, WASI, WINDOWS, WRAPPER, TestCase, assert_sleeps,
                     environment, fill, open_terminal, opened_file, read_exactly, read_to_end, read_until, run,
                     settle, start_piped, state, status_once_ended, still_running, strace_refusal,
                     wait_until)


class ExactBytes(TestCase):
    CASES = [
        (b"31 12 1999\n", VALID),
        (b"29 2 2000", VALID),
        (b"31 4 2021", INVALID),
        (b"29 2 1900 7 7", INVALID),
        (b"08 09 2020", INVALID),
        (b"0x1F 12 2000\n", VALID),
        (b"010 010 010", VALID),
        (b"00 1 2000", INVALID),
        (b"007 01 02000", VALID),
        (b"0x0000001F 0x0c 0X7D0", VALID),
        (b"0/5 1 2000", INVALID),
        (b"0xA 1 2000", VALID),
        (b"1: 1 2000", INVALID),
        (b"1` 1 2000", INVALID),
        (b"12\r\n5\r\n2020\r\n", VALID),
        (b"1\r5 2 2000\n", VALID),
        (b"3\r1 4 2000\n", INVALID),
        (b"\t\n\n  12 5 2020", VALID),
        (b"12 5 \x1a 2020\n", INVALID),
        (b"31 12 2147483647", VALID),
        (b"31 12 0x7fffffff", VALID),
        (b"4294967297 1 1", INVALID),
        (b"1 1 4294969296", INVALID),
        (b"0x100000001 1 1", INVALID),
        (b"-4294967295 1 1", INVALID),
        (b"12/05/2020", INVALID),
        (b"", INVALID),
        (b"\xa012 5 2020", INVALID),
    ]

    def test_output_into_a_file_is_the_prompt_and_the_verdict(self):
        for given, verdict in self.CASES:
            with self.subTest(given=given), tempfile.TemporaryFile() as out:
                result = subprocess.run(COMMAND, input=given, stdout=out, stderr=subprocess.PIPE,
                                        timeout=DEADLINE, env=environment())
                out.seek(0)
                self.assertEqual(out.read(), PROMPT + verdict,
                                 f"status {result.returncode}, stderr {result.stderr!r}")
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)

    def test_a_whole_run_is_35_or_37_bytes_with_no_line_break(self):
        self.assertEqual(len(run(b"31 12 1999\n").stdout), 35)
        self.assertEqual(len(run(b"31 4 2021\n").stdout), 37)

    def test_input_from_a_file(self):
        with tempfile.TemporaryFile() as given:
            given.write(b"29\n2\n2004\n")
            given.seek(0)
            result = subprocess.run(COMMAND, stdin=given, capture_output=True, timeout=DEADLINE,
                                    env=environment())
        self.assertEqual(result.stdout, PROMPT + VALID)

    def test_arguments_and_environment_change_nothing(self):
        noisy = {"LANG": "pt_BR.UTF-8", "LC_ALL": "C", "POSIXLY_CORRECT": "1", "VENDREL": "x"}
        # A Windows command line holds at most 32767 characters.
        long_arguments = ("x" * (1000 if WINDOWS else 10000),) * 20
        for args in [("--help",), ("-v", "31", "4", "2021"), long_arguments]:
            with self.subTest(args=args[:2]):
                self.assertEqual(run(b"31 12 1999\n", args, noisy).stdout, PROMPT + VALID)
                self.assertEqual(run(b"31 4 2021\n", args, noisy).stdout, PROMPT + INVALID)



class InputFaults(TestCase):
    """Standard input cannot be read: the input ends there, the verdict is
    the rule's for the fields as they stand, and the status is 1, so that a
    script can tell a date that does not exist from one it never gave."""

    def assert_cut(self, result, verdict=INVALID):
        self.assertEqual(result.stdout, PROMPT + verdict)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 1)

    @unittest.skipIf(WASI, "Node opens a closed descriptor 0 as /dev/null before the module starts")
    def test_standard_input_closed(self):
        self.assert_cut(run(None, stdin=None, preexec_fn=lambda: os.close(0)))

    @unittest.skipIf(WINDOWS or WASI, "a directory is no stream there")
    def test_standard_input_a_directory(self):
        folder = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
        try:
            self.assert_cut(run(None, stdin=folder))
        finally:
            os.close(folder)

    @unittest.skipIf(WASI, "Node hands the module no descriptor it cannot read")
    def test_standard_input_open_for_writing_only(self):
        with tempfile.NamedTemporaryFile("wb") as file, open(file.name, "wb") as only_written:
            self.assert_cut(run(None, stdin=only_written))

    @unittest.skipIf(WINDOWS, "a pseudo-terminal is no console")
    @unittest.skipIf(WASI, "Node itself aborts as it ends when its terminal has hung up "
                     "(an assertion in node::ResetStdio), whatever the module did")
    def test_a_terminal_that_hangs_up_while_it_waits(self):
        # A terminal whose other side has closed fails a read (EIO), and a
        # poll reports it as an error: either is no end of input. A line
        # typed before stays read.
        # The terminal hangs up only once the run has taken the line and gone
        # back to its wait: a read made after the hang-up has ended would see
        # the end of the input instead (the kernel's hung-up terminal), as a
        # slow emulator's could.
        for mode, flags in INPUT_MODES.items():
            with self.subTest(mode=mode):
                controller, terminal = open_terminal(self)
                os.set_blocking(terminal, not flags)
                process = subprocess.Popen(COMMAND, stdin=terminal, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, start_new_session=True,
                                           env=environment())
                try:
                    self.assertEqual(
                        read_exactly(process.stdout.fileno(), PROMPT, writer=process.pid), PROMPT)
                    os.write(controller, b"29 2\n")
                    wait_until(lambda: not struct.unpack(
                        "i", fcntl.ioctl(terminal, termios.FIONREAD, b"\0" * 4))[0])
                    settle(self, process.pid)
                    self.assertTrue(still_running(process))
                finally:
                    os.close(terminal)
                    os.close(controller)
                out, errors = process.communicate(timeout=DEADLINE)
                self.assertEqual((out, errors, process.returncode), (INVALID, b"", 1))


@unittest.skipUnless(STRACE and not WRAPPER, "run by the delayed_wake test, which has strace "
                     "hold the run itself")
class DelayedWake(TestCase):
    """strace holds the run for a second each time a wait of its ends, so
    that what happens meanwhile comes between the wake and the read that
    follows it."""

    def setUp(self):
        refusal = strace_refusal()
        if refusal:
            self.skipTest(refusal)

    def test_a_terminal_that_hangs_up_after_it_woke_the_run(self):
        # A raw terminal made non-blocking, so that the run waits in poll
        # for each byte; one byte wakes it, and the terminal hangs up before
        # the read, which then reads as the end of a hung-up terminal: an
        # error all the same.
        controller, terminal = open_terminal(self)
        tty.setraw(terminal)
        os.set_blocking(terminal, False)
        strace = [STRACE, "-D", "-qq", "-o", "/dev/null", "-e", "trace=/^p?poll$",
                  "-e", "inject=/^p?poll$:delay_exit=1000000"]
        process = subprocess.Popen([*strace, *COMMAND], stdin=terminal, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True,
                                   env=environment())
        try:
            self.assertEqual(read_exactly(process.stdout.fileno(), PROMPT, writer=process.pid),
                             PROMPT)
            os.write(controller, b"29 2 2000")
            settle(self, process.pid)
            os.write(controller, b" ")
            self.assertTrue(wait_until(lambda: state(process.pid) == "t",
                                       hopeless=lambda: process.poll() is not None),
                            "the run was not held as its wait ended")
        finally:
            os.close(terminal)
            os.close(controller)
        out, errors = process.communicate(timeout=DEADLINE)
        self.assertEqual((out, errors, process.returncode), (VALID, b"", 1))


class HeldOpenPipe(TestCase):
    """Standard input and output are pipes the test keeps open."""

    def start(self):
        return start_piped(self)

    def send(self, process, data):
        process.stdin.write(data)
        process.stdin.flush()

    def test_the_prompt_arrives_before_any_input(self):
        process = self.start()
        self.assertEqual(read_exactly(process.stdout.fileno(), PROMPT, writer=process.pid), PROMPT)
        self.assertTrue(still_running(process))

    def test_a_line_feed_after_the_third_number_ends_the_run(self):
        process = self.start()
        self.send(process, b"12 5 2020\n")
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), PROMPT + VALID)
        self.assertEqual(process.stderr.read(), b"")

    def test_a_number_at_the_very_end_waits_for_the_next_byte(self):
        process = self.start()
        self.send(process, b"12 5 2020")
        self.assertTrue(still_running(process))
        process.stdin.close()
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), PROMPT + VALID)

    def test_each_line_is_awaited_in_turn(self):
        process = self.start()
        self.assertEqual(read_exactly(process.stdout.fileno(), PROMPT, writer=process.pid), PROMPT)
        for line in (b"12\n", b"\n", b"5\n"):
            self.send(process, line)
            self.assertTrue(still_running(process), line)
        self.send(process, b"2020\n")
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), VALID)

    def test_byte_26_ends_the_input_while_the_pipe_stays_open(self):
        process = self.start()
        self.send(process, b"12 5 \x1a 2020\n")
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), PROMPT + INVALID)

    def test_a_failed_field_ends_the_run_without_waiting(self):
        process = self.start()
        self.send(process, b"12/")
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), PROMPT + INVALID)


@unittest.skipIf(WINDOWS, "Windows has no non-blocking flag that another process could leave "
                 "set on a shared pipe")
class NonBlockingDescriptors(TestCase):
    """Another process left a shared pipe non-blocking: the program must still
    wait for its input and for room for its output, sleeping, not spinning."""

    def start(self, stdin, stdout):
        errors = tempfile.TemporaryFile()
        self.addCleanup(errors.close)
        process = subprocess.Popen(COMMAND, stdin=stdin, stdout=stdout, stderr=errors,
                                   env=environment())
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process, errors

    def finish(self, process, errors):
        """Waits for the end of the run; gives its status."""
        process.wait(DEADLINE)
        errors.seek(0)
        self.assertEqual(errors.read(), b"")
        return process.returncode

    def test_a_date_that_arrives_late_and_in_two_pieces(self):
        reader, writer = os.pipe()
        self.addCleanup(os.close, writer)
        os.set_blocking(reader, False)
        out_reader, out_writer = os.pipe()
        self.addCleanup(os.close, out_reader)
        process, errors = self.start(reader, out_writer)
        os.close(reader)
        os.close(out_writer)
        self.assertEqual(read_exactly(out_reader, PROMPT, writer=process.pid), PROMPT)
        assert_sleeps(self, process.pid)
        os.write(writer, b"29 2")
        assert_sleeps(self, process.pid)
        os.write(writer, b" 2000\n")
        self.assertEqual(self.finish(process, errors), 0)
        self.assertEqual(read_to_end(out_reader), VALID)

    def test_a_verdict_for_a_full_pipe_waits_until_the_pipe_drains(self):
        reader, writer = os.pipe()
        self.addCleanup(os.close, reader)
        filled = fill(writer)
        date, _ = opened_file(self, b"29 2 2000\n", os.O_RDONLY)
        process, errors = self.start(date, writer)
        os.close(writer)
        assert_sleeps(self, process.pid)
        drained = 0
        while drained < filled:
            drained += len(os.read(reader, filled - drained))
        self.assertEqual(self.finish(process, errors), 0)
        self.assertEqual(read_to_end(reader), PROMPT + VALID)


class OutputFaults(TestCase):
    """The verdict cannot reach its destination: no message, no signal, status 1."""

    def assert_lost_quietly(self, result):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"")

    def test_a_pipe_whose_reader_has_gone(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = subprocess.run(COMMAND, input=b"1 1 2000\n", stdout=writer,
                                    stderr=subprocess.PIPE, timeout=DEADLINE, env=environment())
        finally:
            os.close(writer)
        self.assert_lost_quietly(result)

    def test_a_reader_that_leaves_after_the_prompt(self):
        reader, writer = os.pipe()
        process = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=writer,
                                   stderr=subprocess.PIPE, env=environment())
        os.close(writer)
        self.assertEqual(read_exactly(reader, PROMPT, writer=process.pid), PROMPT)
        os.close(reader)
        _, errors = process.communicate(b"1 1 2000\n", timeout=DEADLINE)
        self.assertEqual(process.returncode, 1)
        self.assertEqual(errors, b"")

    def test_a_full_device(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run(COMMAND, input=b"1 1 2000\n", stdout=full,
                                    stderr=subprocess.PIPE, timeout=DEADLINE, env=environment())
        self.assert_lost_quietly(result)

    @unittest.skipIf(WINDOWS, "Windows has no file-size limit")
    @unittest.skipIf(WASI, "the limit would stop Node itself, which does not ignore the signal")
    @unittest.skipIf(UNDER_VALGRIND, "the limit stops valgrind's own files")
    def test_a_file_size_limit(self):
        # A write past the limit fails as on a full disk: whatever fits under
        # it stays written, the rest is lost, and no signal ends the run.
        for mode, flags in INPUT_MODES.items():
            for limit in (0, len(PROMPT) + 5):
                with self.subTest(mode=mode, limit=limit):
                    stdin, _ = opened_file(self, b"29 2 2000\n", os.O_RDONLY | flags)
                    stdout, written = opened_file(self, b"", os.O_WRONLY)
                    result = subprocess.run(
                        COMMAND, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                        timeout=DEADLINE, env=environment(), preexec_fn=lambda limit=limit:
                        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
                    self.assert_lost_quietly(result)
                    self.assertEqual(written(), (PROMPT + VALID)[:limit])

    @unittest.skipIf(WASI, "Node opens a closed descriptor 1 as /dev/null before the module starts, "
                     "so the module never sees it closed")
    def test_standard_output_closed(self):
        result = subprocess.run(COMMAND, input=b"1 1 2000\n", stdout=None,
                                stderr=subprocess.PIPE, timeout=DEADLINE, env=environment(),
                                preexec_fn=lambda: os.close(1))
        self.assert_lost_quietly(result)


@unittest.skipIf(WINDOWS, "under Wine the console is drawn onto the pseudo-terminal with escape "
                 "sequences of its own, so the bytes on it are not the program's")
class Terminal(TestCase):
    """vendrel on a pseudo-terminal, as its controlling terminal."""

    def start(self, keep_terminal=False):
        """Gives the process and the terminal's controlling side; with
        keep_terminal, the test's own descriptor of the terminal too, which
        shares its flags with the run's, as another job's would."""
        controller, terminal = open_terminal(self)
        self.addCleanup(os.close, controller)

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        process = subprocess.Popen(COMMAND, stdin=terminal, stdout=terminal,
                                   stderr=subprocess.PIPE, start_new_session=True,
                                   preexec_fn=take_terminal, env=environment())
        self.addCleanup(self.stop, process)
        if keep_terminal:
            self.addCleanup(os.close, terminal)
            return process, controller, terminal
        os.close(terminal)
        return process, controller

    @staticmethod
    def screen_once_ended(controller):
        """What the ended run left on the terminal: all there already, so
        read until nothing more comes (the test may hold the terminal open,
        so that no end of it does)."""
        return read_to_end(controller, deadline=SETTLE)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.kill()
        process.wait()
        process.stderr.close()

    def test_the_prompt_shows_before_the_first_line_and_each_line_is_awaited(self):
        process, controller = self.start()
        self.assertEqual(read_exactly(controller, PROMPT, writer=process.pid), PROMPT)
        screen = b""
        for line in (b"12\n", b"5\n"):
            os.write(controller, line)
            screen += read_until(controller, line.rstrip(), deadline=SETTLE)
            self.assertTrue(still_running(process), line)
        os.write(controller, b"2020\n")
        screen += read_until(controller, VALID)
        self.assertEqual(status_once_ended(self, process), 0)
        self.assertTrue(screen.endswith(b"2020\r\n" + VALID), screen)
        self.assertNotIn(INVALID, screen)
        self.assertEqual(process.stderr.read(), b"")

    def test_end_of_file_typed_after_the_last_number_ends_it(self):
        process, controller = self.start()
        self.assertEqual(read_exactly(controller, PROMPT, writer=process.pid), PROMPT)
        end_of_file = termios.tcgetattr(controller)[6][termios.VEOF]
        os.write(controller, b"29 2 2000" + end_of_file)
        self.assertTrue(still_running(process), "the year may go on on the next line")
        os.write(controller, end_of_file)
        self.assertEqual(status_once_ended(self, process), 0)
        self.assertTrue(self.screen_once_ended(controller).endswith(VALID))

    @unittest.skipIf(WASI, "Node reads the terminal through its own event loop")
    def test_a_terminal_another_job_makes_non_blocking_is_waited_on_asleep(self):
        # The year ends with its line, or with end of file typed after it
        # and, once the run waits again, on the empty line: an end met after
        # a sleep, on a terminal that has not hung up.
        for ending in ("line", "end of file"):
            with self.subTest(ending=ending):
                process, controller, terminal = self.start(keep_terminal=True)
                self.assertEqual(read_exactly(controller, PROMPT, writer=process.pid), PROMPT)
                os.set_blocking(terminal, False)
                # A whole line, so that the run's read returns and the next
                # one meets the flag.
                os.write(controller, b"29 2\n")
                assert_sleeps(self, process.pid)
                if ending == "line":
                    os.write(controller, b"2000\n")
                else:
                    end_of_file = termios.tcgetattr(controller)[6][termios.VEOF]
                    os.write(controller, b"2000" + end_of_file)
                    assert_sleeps(self, process.pid)
                    os.write(controller, end_of_file)
                self.assertEqual(status_once_ended(self, process), 0)
                self.assertTrue(self.screen_once_ended(controller).endswith(VALID))

    def test_an_interrupt_ends_the_run_at_once_with_no_further_output(self):
        process, controller = self.start()
        self.assertEqual(read_exactly(controller, PROMPT, writer=process.pid), PROMPT)
        os.write(controller, b"12 5")
        os.write(controller, termios.tcgetattr(controller)[6][termios.VINTR])
        self.assertEqual(process.wait(DEADLINE), -signal.SIGINT)
        screen = read_to_end(controller, deadline=SETTLE)
        self.assertNotIn(b"DATA", screen)
        self.assertEqual(process.stderr.read(), b"")


if __name__ == "__main__":
    unittest.main()
