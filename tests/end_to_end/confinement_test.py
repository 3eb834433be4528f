# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""End-to-end tests of the built vendrel binary's confinement: what a run
holds and may do while it waits, under the kernel's and a parent's policies
and with foreign code loaded into it. The binary's path comes in the VENDREL
variable."""

import contextlib
import functools
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from elf import (dynamic_names, forge_dynamic_section, forge_object_form, name_library,
                 program_interpreter, relro_segment)
from harness import (ASLEEP, AUDIT_MODULE, COMMAND, CONFINED, CYCLE, DEADLINE, EDGES, EMULATED,
                     ENDED, FORBIDDEN_CALL, FORGED_DYNAMIC, HEEDED, INPUT_MODES, INSTRUMENTED,
                     INVALID, NAMED_AS_GIVEN, PROMPT, REFUSING_PARENT, SELF_NEEDED, SPINNING,
                     STATIC, STRACE, VALID, VENDREL, WASI, WINDOWS, WRAPPER, TestCase, Watch,
                     code_folder, confinement_here, environment, fill, once_ended, opened_file,
                     preloadable, read_exactly, read_to_end, read_until, reaper, run,
                     skip_beyond_descriptor_limit, start_piped, status_fields, strace_refusal,
                     surroundings, wait_until, youngest_descendant)


def no_library_to_preload(purpose):
    """Why a test that preloads a library into the run is skipped: a static
    program loads none, and a dynamic one run by these tests without this
    build's (an installed vendrel) was given none."""
    if STATIC:
        return f"a static program loads no library {purpose}"
    return (f"no library was given to preload {purpose} (VENDREL_FORBIDDEN_CALL), as when the "
            "tests run against a program this build did not make")


def read_text(path):
    with open(path, encoding="ascii") as file:
        return file.read()


class ConfinedRuns:
    """Runs of vendrel on chosen descriptors, under a chosen parent, and
    what /proc tells of them while they wait."""

    # Each mode as /proc shows it (Seccomp, Seccomp_filters) under no
    # inherited filter.
    MODES = {"strict": ("1", 0), "filter": ("2", 1)}

    def date_input(self, mode, given=b"29 2 2000\n"):
        """A file holding the date, open for reading; left non-blocking for
        the filter (a file reads the same either way)."""
        return opened_file(self, given, os.O_RDONLY | INPUT_MODES[mode])[0]

    def spawn(self, stdin, stdout, stderr, env=None, descriptor_3=None, parent=(), inherited=None,
              through=(), program=None):
        """Starts vendrel on the given descriptors (None: closed), and on
        descriptor 3 if one is given, or on each target of `inherited`,
        inherited as a careless parent would leave them; every other
        descriptor of the test's is close-on-exec. With a parent's policy
        (refusing_parent's words), it starts under it; `through` is a
        command that execs what follows it in the same process, as
        strace -D does; `program`, another build of vendrel, or a copy of
        it, to start in its place. Gives the pid."""
        given = {0: stdin, 1: stdout, 2: stderr, 3: descriptor_3, **(inherited or {})}
        skip_beyond_descriptor_limit(self, given)
        actions = [(os.POSIX_SPAWN_CLOSE, target) if fd is None else
                   (os.POSIX_SPAWN_DUP2, fd, target)
                   for target, fd in given.items() if fd is not None or target < 3]
        command = [*through, *([REFUSING_PARENT, *parent, "--"] if parent else []),
                   *(COMMAND if program is None else [program])]
        pid = os.posix_spawn(command[0], command, environment(env), file_actions=actions)
        self.addCleanup(self.reap, pid)
        return pid

    @staticmethod
    def reap(pid):
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass

    def ending(self, pid):
        """The run's status, or minus the signal that ended it (once_ended)."""
        return once_ended(self, pid, reaper(pid))

    def setUp(self):
        # A run confines itself only where a process started here may take
        # a filter of its own.
        refusal = CONFINED and surroundings().filter_refusal()
        if refusal:
            self.skipTest(refusal)
        self.held = set()
        self.addCleanup(lambda: [os.close(fd) for fd in self.held])

    def pipe(self):
        """A pipe whose ends the test holds until it lets them go."""
        ends = os.pipe()
        self.held.update(ends)
        return ends

    def let_go(self, fd):
        self.held.discard(fd)
        os.close(fd)

    def written_file(self):
        """A new file, open for writing only, as a shell's `>` opens it. Gives
        its descriptor and a function that reads what it holds."""
        return opened_file(self, b"", os.O_WRONLY)

    def whole_run(self, mode, env, descriptor_3=None, stdin=None, stdout=None):
        """A run on the date from a file (or on the given descriptors): its
        status, output and error."""
        out, written = self.written_file()
        errors, errors_written = self.written_file()
        pid = self.spawn(self.date_input(mode) if stdin is None else stdin,
                         out if stdout is None else stdout, errors, env, descriptor_3)
        return self.ending(pid), written(), errors_written()

    def start_waiting(self, mode, descriptor_3=None, parent=(), env=None, inherited=None,
                      through=(), program=None):
        """vendrel on pipes, waiting for its input after the prompt. Gives
        its pid, the input's writing end and the output's reading end."""
        reader, writer = self.pipe()
        if mode == "filter":
            os.set_blocking(reader, False)
        out_reader, out_writer = self.pipe()
        pid = self.spawn(reader, out_writer, out_writer, env, descriptor_3, parent, inherited,
                         through, program)
        self.let_go(reader)
        self.let_go(out_writer)
        self.assertEqual(read_exactly(out_reader, PROMPT, writer=pid), PROMPT)
        return pid, writer, out_reader

    def answers_the_date(self, pid, writer, out_reader, run=None):
        """Gives the waiting run its date: it must answer, and end with 0.
        `run` is the run's pid, where it is not pid's."""
        os.write(writer, b"29 2 2000\n")
        self.assertEqual(read_exactly(out_reader, VALID, writer=run or pid), VALID)
        self.assertEqual(self.ending(pid), 0)

    status_of = staticmethod(status_fields)

    def confinement_of(self, pid):
        fields = self.status_of(pid)
        return fields["Seccomp"], fields.get("Seccomp_filters", "")

    def once_confined(self, pid, seccomp, filters):
        """Waits until the run shows here what one showing (seccomp,
        filters) under no inherited filter does (its parent's filters and
        its own counted), giving up once it is past that (strict mode where
        a filter was due, or more filters), and gives what it shows by then
        with its other status fields. A run asleep (waiting for its input,
        or for room for its output) has confined itself already: what it
        shows then is final, as it is once it spins or has ended."""
        expected = confinement_here(seccomp, filters)
        watch = Watch(pid)

        def past():
            now = self.confinement_of(pid)
            return (watch.verdict() in HEEDED or (now[0] != expected[0] and now[0] != "0")
                    or int(now[1] or 0) > int(expected[1] or 0))
        wait_until(lambda: self.confinement_of(pid) == expected, hopeless=past)
        return self.status_of(pid)

    def assert_confinement(self, fields, seccomp, filters, takes_a_filter=True):
        """The status fields show here what (seccomp, filters) is under no
        inherited filter (see confinement_here)."""
        self.assertEqual((fields["Seccomp"], fields.get("Seccomp_filters", "")),
                         confinement_here(seccomp, filters, takes_a_filter))

    def task_once_opened(self, pid):
        """The task a preloaded library started (VENDREL_FORBIDDEN=clone_vm),
        the run's child that runs its program (not a tracer's passing
        child), once it has opened its descriptor: /dev/null for reading,
        at a number past the standard streams that none of the test's own
        descriptors the run inherited holds (those the test's own parent
        left it)."""
        program = os.readlink(f"/proc/{pid}/exe")
        inherited = set()
        for fd in os.listdir("/proc/self/fd"):
            with contextlib.suppress(OSError):
                if int(fd) > 2 and os.get_inheritable(int(fd)):
                    inherited.add(fd)

        def reads_null(child, fd):
            with open(f"/proc/{child}/fdinfo/{fd}", encoding="ascii") as info:
                flags = next(line for line in info if line.startswith("flags:")).split()[1]
            return (fd not in inherited and os.readlink(f"/proc/{child}/fd/{fd}") == "/dev/null"
                    and int(flags, 8) & os.O_ACCMODE == os.O_RDONLY)

        def opened():
            for child in read_text(f"/proc/{pid}/task/{pid}/children").split():
                with contextlib.suppress(FileNotFoundError):
                    if os.readlink(f"/proc/{child}/exe") == program and any(
                            reads_null(child, fd) for fd in os.listdir(f"/proc/{child}/fd")):
                        return child
            return None
        self.assertTrue(wait_until(opened), "no task was started, or it opened nothing")
        return opened()

    def assert_task_ends(self, child):
        """Killed as the run ends, the task ends a moment after it; the
        folder of the code it maps goes only then, since on FUSE
        (disorderfs) a file still open is kept in its folder (.fuse_hidden*)
        and the folder stays."""
        self.assertEqual(Watch(int(child)).until(ENDED), ENDED, "the task outlived the run")

    def assert_every_thread_filtered(self, pid):
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/status", encoding="ascii") as status:
                self.assertIn("Seccomp:\t2\n", status.read(), f"thread {task}")


@unittest.skipUnless(CONFINED, "a run is confined on Linux only, and neither under qemu, which "
                     "refuses seccomp, nor under valgrind, nor in a build with VENDREL_CONFINE off")
class Confinement(ConfinedRuns, TestCase):
    """Once started, the process can only read its input, write its output,
    wait and end: in strict mode where both streams are blocking, under the
    filter where one was left non-blocking."""

    def test_a_waiting_run_holds_only_its_standard_streams_in_its_mode(self):
        for mode, confinement in self.MODES.items():
            with self.subTest(mode=mode):
                # The test holds the pipe's other end, so that 3 stays a live pipe.
                _, inherited = self.pipe()
                pid, writer, out_reader = self.start_waiting(mode, descriptor_3=inherited)
                fields = self.status_of(pid)
                self.assert_confinement(fields, *confinement)
                if mode == "filter":
                    self.assertEqual(fields["NoNewPrivs"], "1")
                self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
                self.answers_the_date(pid, writer, out_reader)

    def test_a_waiting_runs_relocated_data_is_read_only(self):
        # Whoever relocated the program (the loader, or a static program's
        # own start-up) has made that data read-only before the first read.
        # Each run is loaded at an address of its own, so that a page
        # reckoned wrong in one bit of the address shows in some of them.
        relro = relro_segment(VENDREL)
        self.assertIsNotNone(relro, "the program has no read-only-after-relocation segment")
        address, size, position_independent = relro
        program = os.path.realpath(VENDREL)
        page = os.sysconf("SC_PAGE_SIZE")
        for attempt in range(20):
            pid, writer, out_reader = self.start_waiting("strict")
            ours = []
            with open(f"/proc/{pid}/maps", encoding="ascii") as maps:
                # The path, last, may hold spaces.
                for fields in (line.rstrip("\n").split(maxsplit=5) for line in maps):
                    if len(fields) == 6 and fields[5] == program:
                        low, high = (int(end, 16) for end in fields[0].split("-"))
                        ours.append((low, high, fields[1]))
            base = min(low for low, _, _ in ours) if position_independent else 0
            first = (base + address) // page * page
            end = (base + address + size) // page * page
            for low, high, permissions in ours:
                if low < end and high > first:
                    self.assertNotIn("w", permissions,
                                     f"run {attempt}: {low:x}-{high:x} is writable")
            self.answers_the_date(pid, writer, out_reader)

    def test_a_stopped_and_continued_run_goes_on(self):
        for mode in self.MODES:
            with self.subTest(mode=mode):
                pid, writer, out_reader = self.start_waiting(mode)
                os.kill(pid, signal.SIGSTOP)
                os.kill(pid, signal.SIGCONT)
                self.answers_the_date(pid, writer, out_reader)

    def test_the_loaders_exit_tracing_is_never_reached(self):
        for mode in self.MODES:
            with self.subTest(mode=mode):
                status, out, _ = self.whole_run(mode, {"LD_DEBUG": "all"})
                self.assertEqual((status, out), (0, PROMPT + VALID))

    # A preloaded library is code the program does not name, whose thread
    # strict mode could not bind: whatever the streams, the filter takes the
    # run, and kills it with SIGSYS at the try, made at the first read, once
    # the prompt has been passed on.
    @unittest.skipUnless(FORBIDDEN_CALL, no_library_to_preload("to make the call from"))
    def test_a_forbidden_call_kills_the_run(self):
        for mode in self.MODES:
            with self.subTest(mode=mode), preloadable(FORBIDDEN_CALL) as library:
                env = {"LD_PRELOAD": library, "VENDREL_FORBIDDEN": "open"}
                self.assertEqual(self.whole_run(mode, env), (-signal.SIGSYS, PROMPT, b""))

    @unittest.skipUnless(FORBIDDEN_CALL, no_library_to_preload("to write from"))
    def test_nothing_written_to_another_descriptor_arrives(self):
        expected = {mode: (-signal.SIGSYS, PROMPT, b"") for mode in self.MODES}
        for mode in self.MODES:
            for target in ("fd2", "fd3"):
                with self.subTest(mode=mode, target=target), preloadable(FORBIDDEN_CALL) as library:
                    reader, writer = self.pipe()
                    env = {"LD_PRELOAD": library, "VENDREL_FORBIDDEN": target}
                    self.assertEqual(self.whole_run(mode, env, descriptor_3=writer), expected[mode])
                    self.let_go(writer)
                    self.assertEqual(read_to_end(reader), b"")


    def test_a_closed_stream_leaves_the_mode_to_the_other(self):
        # Either a closed input, with the run held in its prompt by a full
        # output, or a closed output, with the run waiting for its input.
        # Nothing can be read or written through a closed stream, so it
        # keeps strict mode where the other stream is blocking.
        for closed in ("input", "output"):
            for mode, confinement in self.MODES.items():
                with self.subTest(closed=closed, mode=mode):
                    reader, writer = self.pipe()
                    if closed == "input":
                        filled = fill(writer)
                        os.set_blocking(writer, mode == "strict")
                        pid = self.spawn(None, writer, writer)
                        open_fds = ["1"]
                    else:
                        os.set_blocking(reader, mode == "strict")
                        pid = self.spawn(reader, None, None)
                        open_fds = ["0"]
                    self.assert_confinement(self.once_confined(pid, *confinement), *confinement)
                    self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), open_fds)
                    if closed == "input":
                        self.let_go(writer)
                        self.assertEqual(read_to_end(reader)[filled:], PROMPT + INVALID)
                    else:
                        os.write(writer, b"29 2 2000\n")
                    self.assertEqual(self.ending(pid), 1)

    @unittest.skipUnless(FORBIDDEN_CALL, no_library_to_preload("to make the call from"))
    def test_a_stream_open_both_ways_is_used_one_way_only(self):
        # A standard output opened read-write (1<>file) is not read back, nor
        # a standard input opened so (0<>file) written: the filter takes the
        # run and kills it at the try, and the files are as they were.
        for mode, flags in INPUT_MODES.items():
            for target, probe in (("stdin", "write0"), ("stdout", "read1")):
                with self.subTest(mode=mode, target=target), preloadable(FORBIDDEN_CALL) as library:
                    held = b"29 2 2000\n" if target == "stdin" else b""
                    both_ways, contents = opened_file(self, held, os.O_RDWR | flags)
                    env = {"LD_PRELOAD": library, "VENDREL_FORBIDDEN": probe}
                    status, _, errors = self.whole_run(mode, env, **{target: both_ways})
                    self.assertEqual((status, errors), (-signal.SIGSYS, b""))
                    self.assertEqual(contents(), held if target == "stdin" else PROMPT)

    @unittest.skipUnless(FORBIDDEN_CALL, no_library_to_preload("to start a thread from"))
    def test_a_thread_a_parents_library_started_ends_with_the_run(self):
        # The thread sleeps for a minute, far past the test's deadline.
        for mode in self.MODES:
            with self.subTest(mode=mode), preloadable(FORBIDDEN_CALL) as library:
                env = {"LD_PRELOAD": library, "VENDREL_FORBIDDEN": "thread"}
                self.assertEqual(self.whole_run(mode, env), (0, PROMPT + VALID, b""))

    @unittest.skipUnless(FORBIDDEN_CALL, no_library_to_preload("to start a thread from"))
    def test_a_thread_that_only_starts_and_waits_never_ends_the_run(self):
        # The thread starts as the run confines itself: its own start-up
        # (rseq, set_robust_list, rt_sigprocmask, and with libc++ gettid for
        # a static's guard) and its waits (a yield, a private futex, a
        # sleep) come before the filter or after it, as it
        # happens, and the date comes a while after the prompt. In every run
        # the filter lets them be, and the run answers.
        for attempt in range(20):
            with self.subTest(attempt=attempt), preloadable(FORBIDDEN_CALL) as library:
                env = {"LD_PRELOAD": library, "VENDREL_FORBIDDEN": "waiting"}
                pid, writer, out_reader = self.start_waiting("strict", env=env)
                self.assert_confinement(self.status_of(pid), "2", 1)
                time.sleep(0.2)
                self.assert_every_thread_filtered(pid)
                self.answers_the_date(pid, writer, out_reader)

    @unittest.skipUnless(REFUSING_PARENT, "no helper to refuse calls in this build")
    def test_where_close_range_is_refused_the_rest_is_closed_all_the_same(self):
        # A parent's own filter rules out strict mode, so the run takes its
        # filter on top.
        for mode in self.MODES:
            with self.subTest(mode=mode):
                _, inherited = self.pipe()
                pid, writer, out_reader = self.start_waiting(mode, descriptor_3=inherited,
                                                             parent=("close_range:ENOSYS",))
                self.assertEqual(self.status_of(pid)["Seccomp"], "2")
                self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
                self.answers_the_date(pid, writer, out_reader)

    @unittest.skipUnless(REFUSING_PARENT, "no helper to refuse calls in this build")
    def test_a_refused_poll_fails_the_call_it_waited_for(self):
        # Input: the run waits on an empty non-blocking pipe. Output: the
        # prompt meets a full non-blocking pipe. Either way the run ends at
        # once with status 1 instead of spinning.
        for waiting in ("input", "output"):
            with self.subTest(waiting=waiting):
                reader, writer = self.pipe()
                if waiting == "input":
                    os.set_blocking(reader, False)
                    out, written = self.written_file()
                    pid = self.spawn(reader, out, out, parent=("poll:EPERM",))
                    self.assertEqual(self.ending(pid), 1)
                    self.assertEqual(written(), PROMPT + INVALID)
                else:
                    filled = fill(writer)
                    pid = self.spawn(self.date_input("filter"), writer, writer, parent=("poll:EPERM",))
                    self.assertEqual(self.ending(pid), 1)
                    self.let_go(writer)
                    self.assertEqual(len(read_to_end(reader)), filled)


    # What an old kernel or a container gives the run, as a parent refusing
    # a call shows it: (what, the parent's policy, the build it applies to,
    # the descriptors the run inherits besides its streams). In each the run
    # takes a filter of its own on top of the parent's, binding every thread,
    # and keeps only its standard streams; where the parent answers as a
    # kernel without seccomp (WITHOUT_SECCOMP), it takes none, the parent's
    # filter alone binding it, and keeps only its standard streams all the
    # same.
    SURROUNDINGS = [
        # No answer tells these from a kernel without seccomp.
        ("a parent answers seccomp() and prctl's seccomp calls with EINVAL",
         ("seccomp:EINVAL", "prctl=22:EINVAL", "prctl=21:EINVAL"), None, (2, 5, 9)),
        ("a parent answers seccomp() with ENOSYS and prctl's seccomp calls with EINVAL",
         ("seccomp:ENOSYS", "prctl=22:EINVAL", "prctl=21:EINVAL"), None, (2, 5, 9)),
        ("the same in a static program, with every descriptor the limit allows open",
         ("seccomp:ENOSYS", "prctl=22:EINVAL", "prctl=21:EINVAL", "--nofile=16"), "static",
         tuple(range(2, 16))),
        ("Linux 3.17 to 4.13: no SECCOMP_GET_ACTION_AVAIL", ("seccomp=2:EINVAL",), None,
         (2, 5, 1000)),
        ("Linux 3.5 to 3.16: no seccomp call", ("seccomp:ENOSYS",), None, (2, 5, 1000)),
        ("no_new_privs set already, and setting it refused", ("prctl=38:EPERM",), None,
         (2, 5, 1000)),
        # A refusal by policy is no kernel without filters: seccomp() still
        # takes one, whatever prctl answers.
        *((f"a parent refuses prctl's filter mode with {error}", (f"prctl=22:{error}",), None,
           (2, 5, 1000)) for error in ("EPERM", "EACCES", "EINVAL")),
        ("neither of the cheap questions answered, and prctl's filter mode refused",
         ("seccomp=2:EINVAL", "prctl=22:EPERM"), None, (2, 5, 1000)),
        # The null programs' faults prove the filters there, whatever the
        # question of the mode (PR_GET_SECCOMP) answers.
        ("neither of the cheap questions answered, and the mode's question refused",
         ("seccomp=2:EINVAL", "prctl=21:EPERM"), None, (2, 5, 1000)),
        ("the same, and prctl's filter mode refused too",
         ("seccomp=2:EINVAL", "prctl=21:EPERM", "prctl=22:EPERM"), None, (2, 5, 1000)),
        # Closed by number up to the limit, 1000 the last below it.
        ("no close_range and no /proc", ("close_range:ENOSYS", "--without-proc", "--nofile=1001"),
         None, (2, 5, 1000)),
        # The limit read the older way, and where no way is left, every
        # number below the kernel's default ceiling closed.
        ("no close_range, no /proc, and prlimit64 refused",
         ("close_range:ENOSYS", "--without-proc", "--nofile=1001", "prlimit64:EPERM"), None,
         (2, 5, 1000)),
        # Lowered below 1000 by the parent, which the ceiling is not.
        ("no close_range, no /proc, and the limit unreadable",
         ("close_range:ENOSYS", "--without-proc", "--nofile=101", "prlimit64:EPERM",
          "getrlimit:ENOSYS"), None, (2, 5, 1000)),
        # The limit is the run's own, not its PID namespace's init's.
        ("no close_range, no /proc, and an init with a lower limit",
         ("close_range:ENOSYS", "--without-proc", "--nofile=1001", "--init-nofile=100"), None,
         (2, 5, 1000)),
        # A program started by a loader (its own, or the one a runner names)
        # could not be opened by it.
        ("no close_range, every descriptor the limit allows open",
         ("close_range:ENOSYS", "--nofile=8"), "static", (2, 3, 4, 5, 6, 7)),
        # The kernel takes a filter without no_new_privs from a process that
        # holds CAP_SYS_ADMIN (root, or root of a user namespace).
        ("a privileged parent refuses no_new_privs and leaves it unset",
         ("--keep-privileges", "prctl=38:EPERM"), None, (2, 5, 1000)),
        # A library preloaded (its word is what it tries) rules strict mode
        # out on streams that would suit it, thread or not.
        ("a thread of a preloaded library's, asleep", (), "thread", (2, 5, 1000)),
        ("a preloaded library that does nothing", (), "nothing", (2, 5, 1000)),
    ]
    # Policies that give the run namespaces of its own.
    NAMESPACED = ("--without-proc", "--lying-proc", "--keep-privileges", "--init-nofile=")
    # Words of a parent answering every question of seccomp as a kernel
    # without it does.
    WITHOUT_SECCOMP = ({"seccomp:EINVAL", "seccomp:ENOSYS"}, {"prctl=22:EINVAL"},
                       {"prctl=21:EINVAL"})

    @unittest.skipUnless(REFUSING_PARENT, "no helper to refuse calls in this build")
    def test_every_kernel_and_parents_policy_leave_the_run_filtered_with_its_streams_alone(self):
        for what, policy, build, inherited in self.SURROUNDINGS:
            preloaded = build not in (None, "static")
            if (build == "static" and (WRAPPER or not STATIC)) or (preloaded and not FORBIDDEN_CALL):
                continue
            with self.subTest(surroundings=what), contextlib.ExitStack() as stack:
                if (any(word.startswith(self.NAMESPACED) for word in policy)
                        and not gives_a_mount_namespace()):
                    self.skipTest(NO_NAMESPACE)
                env = None
                if preloaded:
                    library = stack.enter_context(preloadable(FORBIDDEN_CALL))
                    env = {"LD_PRELOAD": library, "VENDREL_FORBIDDEN": build}
                _, held = self.pipe()
                pid, writer, out_reader = self.start_waiting(
                    "strict", parent=policy, env=env,
                    inherited={target: held for target in inherited})
                # Beside an init, the run is the parent's grandchild.
                run = youngest_descendant(pid)
                # Its own filter, on top of the parent's where there is one;
                # the parent's alone where it answers as no seccomp.
                refused = any(":" in word for word in policy)
                without_seccomp = all(words & set(policy) for words in self.WITHOUT_SECCOMP)
                filters = 1 + refused - without_seccomp
                self.assert_confinement(self.once_confined(run, "2", filters), "2", filters)
                self.assert_every_thread_filtered(run)
                self.assertEqual(sorted(os.listdir(f"/proc/{run}/fd")), ["0", "1"])
                self.answers_the_date(pid, writer, out_reader, run)

    # Code a parent put in the process that looks like the program's own:
    # (what, how the run is started: its environment, a library to place
    # and the name to give it, the parent's policy). Each is code that may
    # start a thread, or is in a task of its own, at any moment: the run
    # takes the filter (its own, on top of the parent's where there is one;
    # where the parent refuses it, none), and holds only its standard
    # streams.
    FOREIGN_CODE = [
        ("an audit library, which the loader does not list",
         {"LD_AUDIT": "{library}"}, AUDIT_MODULE, "libvendrel_audit.so", ()),
        ("a preload named without a slash (an empty folder in the search path)",
         {"LD_LIBRARY_PATH": ":", "LD_PRELOAD": "libvendrel_here.so"}, FORBIDDEN_CALL,
         "libvendrel_here.so", ()),
        ("a preload named as the C library", {"LD_PRELOAD": "{library}"}, FORBIDDEN_CALL,
         "libc.so.6", ()),
        ("a preload named as the loader", {"LD_PRELOAD": "{library}"}, FORBIDDEN_CALL,
         program_interpreter(VENDREL) if CONFINED and not STATIC else None, ()),
        ("a preload that needs its own name", {"LD_PRELOAD": "{library}"}, SELF_NEEDED,
         "libvendrel_self_needed.so", ()),
        # The loader's name is needed (by the C library), and the loader is
        # loaded already: two objects give it.
        ("a preload that gives itself the loader's name (DT_SONAME)", {"LD_PRELOAD": "{library}"},
         NAMED_AS_GIVEN, program_interpreter(VENDREL) if CONFINED and not STATIC else None, ()),
        # Each needed by another, neither reached from the program.
        ("two preloads that need each other", {"LD_PRELOAD": "{library}"}, CYCLE,
         ("libvendrel_cycle_a.so", "libvendrel_cycle_b.so"), ()),
        ("a preload that needs a library that needs it back",
         {"LD_LIBRARY_PATH": ".", "LD_PRELOAD": "./libvendrel_cycle_a.so"}, CYCLE,
         ("libvendrel_cycle_a.so", "libvendrel_cycle_b.so"), ()),
        ("a preload with a dynamic section before its own, naming it needed",
         {"LD_PRELOAD": "{library}"}, FORGED_DYNAMIC, "libvendrel_forged.so", ()),
        ("the same with that dynamic section in no memory at all",
         {"LD_PRELOAD": "{library}"}, FORGED_DYNAMIC, "unmapped", ()),
        # Sixteen libraries, each needing three: more than the run has room
        # to note, which proves nothing.
        ("more preloads than the run notes", {"LD_PRELOAD": "{library}"}, FORBIDDEN_CALL,
         "libvendrel_copy{}.so", ()),
        ("a task that shares the run's memory and descriptors, and opens one of its own",
         {"LD_PRELOAD": "{library}", "VENDREL_FORBIDDEN": "clone_vm"}, FORBIDDEN_CALL,
         "libvendrel_task.so", ()),
        # A refusal is no absence of seccomp: the descriptors are closed all
        # the same. In either build.
        ("a parent that refuses seccomp() and prctl with EPERM", {}, None, None,
         ("seccomp:EPERM", "prctl:EPERM")),
    ]

    def start_with_foreign_code(self, stack, environment_, library, name, policy):
        """A waiting run among the foreign code given, in a folder of its
        own, which is the run's working folder."""
        folder = stack.enter_context(code_folder())
        env = {"VENDREL_FORBIDDEN": "nothing"}
        if library:
            # A name with a number's place in it is that many copies' names;
            # libraries given together, each its own name.
            if isinstance(library, tuple):
                placed = list(zip(library, name))
            else:
                names = [name.format(number) for number in range(16)] if "{}" in name else [name]
                placed = [(library, name) for name in names]
            copies = ["./" + ("libvendrel_forged.so" if name == "unmapped" else name)
                      for _, name in placed]
            for (source, name), copy in zip(placed, copies):
                if source == FORGED_DYNAMIC:
                    forge_dynamic_section(source, os.path.join(folder, copy),
                                          unmapped=name == "unmapped")
                elif source == NAMED_AS_GIVEN:
                    name_library(source, os.path.join(folder, copy), name)
                else:
                    shutil.copy(source, os.path.join(folder, copy))
            env.update({key: value.format(library=":".join(copies))
                        for key, value in environment_.items()})
        _, held = self.pipe()
        # Started from there (through no other program, into which the
        # foreign code would go as well).
        return self.start_waiting("strict", parent=policy, env=env, inherited={2: held, 5: held})

    @unittest.skipUnless(CONFINED and not WRAPPER, "the run under a runner is the runner's")
    def test_foreign_code_takes_the_filter(self):
        for what, environment_, library, name, policy in self.FOREIGN_CODE:
            with self.subTest(foreign_code=what), contextlib.ExitStack() as stack:
                if library is not None and (STATIC or not library):
                    self.skipTest(no_library_to_preload("as foreign code"))
                if policy and not REFUSING_PARENT:
                    self.skipTest("no helper to refuse calls in this build")
                if library is not None and name is None:
                    self.skipTest("the program names no loader")
                pid, writer, out_reader = self.start_with_foreign_code(
                    stack, environment_, library, name, policy)
                if environment_.get("VENDREL_FORBIDDEN") == "clone_vm":
                    child = self.task_once_opened(pid)
                # One filter: the run's own, or the parent's alone where it
                # refuses one.
                self.assert_confinement(self.once_confined(pid, "2", 1), "2", 1)
                self.assert_every_thread_filtered(pid)
                self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
                self.answers_the_date(pid, writer, out_reader)
                if environment_.get("VENDREL_FORBIDDEN") == "clone_vm":
                    self.assert_task_ends(child)

    # The program's own code in forms the loader takes and this machine's
    # linker never writes: (what, the object forged, its form). The run
    # reads each object's names all the same, and takes strict mode.
    OBJECT_FORMS = [
        ("the program's dynamic section read-only, its addresses left relative (MIPS, RISC-V)",
         "program", "read-only dynamic section"),
        ("the C library's dynamic section read-only", "C library", "read-only dynamic section"),
        ("the C library's dynamic header first", "C library", "dynamic header first"),
    ]

    def loaded_files(self, pid):
        """The files a waiting run has mapped, each once: the objects the
        loader loaded."""
        with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
            # The path, last, may hold spaces.
            return {fields[5] for fields in (line.rstrip("\n").split(maxsplit=5) for line in maps)
                    if len(fields) == 6 and fields[5].startswith("/")}

    @unittest.skipUnless(CONFINED and not STATIC and not WRAPPER,
                         "only a dynamic program, run as it is, loads objects of its own")
    def test_the_programs_own_code_in_any_form_the_loader_takes_keeps_strict_mode(self):
        # The C library, as the program needs it (libc.so.6, or alpha's
        # libc.so.6.1), where a waiting run has it.
        pid, writer, out_reader = self.start_waiting("strict")
        needed, library = next(((name, path) for path in self.loaded_files(pid)
                                for name in [dynamic_names(path)[1]]
                                if name in dynamic_names(VENDREL)[0]
                                and name.startswith("libc.so")), (None, None))
        self.answers_the_date(pid, writer, out_reader)
        self.assertIsNotNone(library, "the run loaded no C library that the program needs")
        for what, forged, form in self.OBJECT_FORMS:
            with self.subTest(form=what), code_folder() as folder:
                copy = os.path.join(folder, "vendrel" if forged == "program" else needed)
                forge_object_form(VENDREL if forged == "program" else library, copy, form)
                pid, writer, out_reader = self.start_waiting(
                    "strict", env={"LD_LIBRARY_PATH": "."},
                    program=copy if forged == "program" else None)
                self.assertIn(os.path.realpath(copy), self.loaded_files(pid))
                self.assert_confinement(self.once_confined(pid, "1", 0), "1", 0)
                self.answers_the_date(pid, writer, out_reader)

    # The run's tables of loaded objects at their edges, by the program's
    # own code alone (vendrel_edges and the libraries it needs, see
    # tests/CMakeLists.txt): (what, the build of its thirteenth library, the
    # objects loaded and the names they need, the mode). Filled exactly, the
    # run takes strict mode; one more than the run notes proves nothing, and
    # it takes the filter. The thirteenth library, listed last, gives its
    # name before its needs, so that the run has read it when one of those
    # is one too many.
    LOADED_OBJECT_EDGES = [
        ("16 objects needing 32 names, the last of them on the last object listed", "", 16, 32,
         "strict"),
        ("17 objects, the last one listed one too many", "_one_more_object", 17, 32, "filter"),
        ("33 names, the last on the last object listed", "_one_more_name", 16, 33, "filter"),
    ]

    @unittest.skipUnless(EDGES and CONFINED and not WRAPPER,
                         "no program needing libraries of its own was built (a dynamic program "
                         "only), or it would run under a runner")
    def test_the_tables_of_loaded_objects_hold_them_to_their_edges(self):
        built = os.path.dirname(EDGES)
        for what, build, objects, names, mode in self.LOADED_OBJECT_EDGES:
            with self.subTest(edges=what), code_folder() as folder:
                for number in range(1, 15):
                    name = f"libvendrel_edge_{number:02}.so"
                    if number == 13:
                        forge_object_form(os.path.join(built, f"libvendrel_edge_13{build}.so"),
                                          os.path.join(folder, name), "name first")
                    else:
                        shutil.copy(os.path.join(built, name), os.path.join(folder, name))
                pid, writer, out_reader = self.start_waiting(
                    "strict", env={"LD_LIBRARY_PATH": "."}, program=EDGES)
                loaded = self.loaded_files(pid)
                self.assertEqual((len(loaded), sum(len(dynamic_names(path)[0]) for path in loaded)),
                                 (objects, names))
                self.assert_confinement(self.once_confined(pid, *self.MODES[mode]),
                                        *self.MODES[mode])
                self.answers_the_date(pid, writer, out_reader)

    # Descriptors a careless parent leaves open where the kernel has no
    # close_range, so that the run lists them in /proc: numbers of one to
    # three digits, and more than one listing's read holds.
    INHERITED_SETS = [
        ("3", (3,)),
        ("9, 10, 19 and 100", (9, 10, 19, 100)),
        ("3 to 63", tuple(range(3, 64))),
    ]

    @unittest.skipUnless(REFUSING_PARENT, "no helper to refuse calls in this build")
    def test_without_close_range_each_listed_descriptor_is_closed(self):
        # Either the run waits for its input, or, with its input closed
        # (the listing then takes descriptor 0), in its prompt on a full pipe.
        for what, inherited in self.INHERITED_SETS:
            for input_closed in (False, True):
                with self.subTest(inherited=what, input_closed=input_closed):
                    _, held = self.pipe()
                    descriptors = {target: held for target in inherited}
                    if not input_closed:
                        pid, writer, out_reader = self.start_waiting(
                            "strict", parent=("close_range:ENOSYS",), inherited=descriptors)
                        self.assert_confinement(self.once_confined(pid, "2", 2), "2", 2)
                        self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
                        self.answers_the_date(pid, writer, out_reader)
                        continue
                    reader, writer = self.pipe()
                    filled = fill(writer)
                    os.set_blocking(writer, True)
                    pid = self.spawn(None, writer, None, parent=("close_range:ENOSYS",),
                                     inherited=descriptors)
                    self.assert_confinement(self.once_confined(pid, "2", 2), "2", 2)
                    self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["1"])
                    self.let_go(writer)
                    self.assertEqual(read_until(reader, INVALID)[filled:], PROMPT + INVALID)
                    self.assertEqual(self.ending(pid), 1)

    @unittest.skipUnless(FORBIDDEN_CALL, no_library_to_preload("to make the call from"))
    def test_the_stream_given_a_pipes_other_end_is_never_used_that_way(self):
        # Output the reading end of a pipe that holds bytes, input the
        # writing end of one: neither suits strict mode, which checks no
        # descriptor, so the filter takes the run and kills it at the try.
        for target, probe in (("stdout", "read1"), ("stdin", "write0")):
            with self.subTest(target=target), preloadable(FORBIDDEN_CALL) as library:
                reader, writer = self.pipe()
                os.write(writer, b"secret\n")
                given = {"stdout": reader} if target == "stdout" else {"stdin": writer}
                env = {"LD_PRELOAD": library, "VENDREL_FORBIDDEN": probe}
                status, _, errors = self.whole_run("strict", env, **given)
                self.assertEqual((status, errors), (-signal.SIGSYS, b""))
                self.let_go(writer)
                self.assertEqual(read_to_end(reader), b"secret\n")

    def test_strict_modes_input_made_non_blocking_midway_spins_until_the_input_comes(self):
        # Another holder of the pipe makes it non-blocking while the run
        # waits for the rest of the date: strict mode has no poll, so each
        # read fails at once (EAGAIN) and the run tries it again, spinning
        # on its core until the bytes come, strict mode's known limit
        # (doc/security.md). The watch sees it spin, not sleep, and the
        # answer is exact all the same. Where strict mode is refused here (a
        # parent's filter), the run's filter keeps poll, and it sleeps.
        wanted = SPINNING if surroundings().strict_refused is None else ASLEEP
        reader, writer = self.pipe()
        out_reader, out_writer = self.pipe()
        pid = self.spawn(reader, out_writer, out_writer)
        self.let_go(out_writer)
        self.assertEqual(read_exactly(out_reader, PROMPT, writer=pid), PROMPT)
        self.assert_confinement(self.status_of(pid), *self.MODES["strict"])
        os.set_blocking(reader, False)
        os.write(writer, b"29 2 ")
        watch = Watch(pid)
        self.assertEqual(watch.until(wanted), wanted, watch.last())
        os.write(writer, b"2000\n")
        self.assertEqual(read_exactly(out_reader, VALID, writer=pid), VALID)
        self.assertEqual(self.ending(pid), 0)


# Why a case that needs namespaces of its own is skipped: the kernel's
# setting for ordinary users, or a chroot, in which the kernel gives none.
NO_NAMESPACE = ("no user namespace can be had here (the kernel refuses one to an ordinary "
                "user, or the tests run in a chroot)")


@functools.cache
def gives_a_mount_namespace():
    """Whether the refusing parent can give a run a mount namespace of its
    own here (as an ordinary user, through a user namespace)."""
    return subprocess.run([REFUSING_PARENT, "--without-proc", "--", "/bin/sh", "-c", ":"],
                          stderr=subprocess.DEVNULL, timeout=DEADLINE).returncode == 0


@unittest.skipUnless(CONFINED and STRACE, "run by the without_close_range test, which has "
                     "strace make the kernel refuse calls")
class WithoutCloseRange(ConfinedRuns, TestCase):
    """strace stands in for a kernel that lacks a call, where no parent's
    filter stands in the way of strict mode. Without close_range, a listing
    of /proc that the kernel itself made proves the run has only its
    streams, and it takes strict mode where they suit it; where /proc cannot
    be listed, or is no procfs, the descriptors are closed by number, which
    proves nothing about those above the limit, and the run takes the
    filter, which checks them. A kernel with strict mode alone closes them
    all the same, and takes strict mode where it can."""

    NO_CLOSE_RANGE = ("close_range:error=ENOSYS",)
    EITHER_FILTERED = {"strict": ("2", 1), "filter": ("2", 1)}
    # (what, calls strace refuses, refusing_parent's words, mode: (Seccomp,
    # Seccomp_filters) as each suits, whether the kernel stood in for gives
    # the run a filter)
    CASES = [
        ("/proc listed", NO_CLOSE_RANGE, (), {"strict": ("1", 0), "filter": ("2", 1)}, True),
        ("no /proc", NO_CLOSE_RANGE, ("--without-proc",), EITHER_FILTERED, True),
        ("a /proc that is no procfs, listing 0 and 1", NO_CLOSE_RANGE, ("--lying-proc",),
         EITHER_FILTERED, True),
        ("a listing of /proc that fails", (*NO_CLOSE_RANGE, "getdents64:error=EIO"), (),
         EITHER_FILTERED, True),
        # Before Linux 4.14, with no filters (sparc's kernel): both questions
        # of filters and prctl's that ask for one refused as such a kernel
        # refuses them. Where the kernel here refuses strict mode too (under
        # a parent's filter), the run goes on under the inherited filters.
        ("strict mode alone", ("seccomp:error=EINVAL", "prctl:error=EINVAL:when={filter_asks}"),
         (), {"strict": ("1", 0), "filter": ("0", 0)}, False),
    ]

    @staticmethod
    def filter_asks(mode):
        """strace's numbers of the run's prctl calls that ask for a filter:
        its first (a null program's, a question of seccomp), and the one
        after the mode's question and no_new_privs, which follow a refused
        strict mode where the run asks for that and the kernel here refuses
        it."""
        last = 5 if mode == "strict" and surroundings().strict_refused else 4
        return f"1..{last}+{last - 1}"

    def setUp(self):
        super().setUp()
        refusal = strace_refusal()
        if refusal:
            self.skipTest(refusal)

    def test_the_mode_follows_what_the_kernel_and_the_listing_prove(self):
        for what, refusals, policy, modes, takes_a_filter in self.CASES:
            for mode, (seccomp, filters) in modes.items():
                with self.subTest(what=what, mode=mode):
                    if policy and not gives_a_mount_namespace():
                        self.skipTest(NO_NAMESPACE)
                    _, held = self.pipe()
                    refused = [words.format(filter_asks=self.filter_asks(mode))
                               for words in refusals]
                    calls = ",".join(sorted({words.split(":")[0] for words in refused}))
                    # -D: strace traces from a process of its own, and the
                    # pid spawned is the run's.
                    strace = [STRACE, "-D", "-f", "-qq", "-o", "/dev/null", "-e", f"trace={calls}",
                              *(word for words in refused for word in ("-e", f"inject={words}"))]
                    pid, writer, out_reader = self.start_waiting(
                        mode, inherited={2: held, 3: held, 100: held},
                        through=[*strace, *([REFUSING_PARENT, *policy, "--"] if policy else [])])
                    # The prompt comes once the run has confined itself.
                    self.assert_confinement(self.status_of(pid), seccomp, filters,
                                            takes_a_filter)
                    self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
                    self.answers_the_date(pid, writer, out_reader)

    def test_a_stream_whose_flags_cannot_be_read_is_left_to_the_filter(self):
        # A tracer fails the question of the flags (EPERM) on an input open
        # for reading and writing (a FIFO, so that the run waits on it): only
        # a descriptor that is not open is taken as closed, so the run does
        # not trust strict mode with it, and takes the filter.
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "input")
            os.mkfifo(fifo)
            both_ways = os.open(fifo, os.O_RDWR)
            self.held.add(both_ways)
            out_reader, out_writer = self.pipe()
            strace = [STRACE, "-D", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fcntl",
                      "-e", "inject=fcntl:error=EPERM"]
            pid = self.spawn(both_ways, out_writer, out_writer, through=strace)
            self.let_go(out_writer)
            self.assertEqual(read_exactly(out_reader, PROMPT, writer=pid), PROMPT)
            self.assert_confinement(self.once_confined(pid, "2", 1), "2", 1)
            self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
            writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            self.held.add(writer)
            self.answers_the_date(pid, writer, out_reader)

    @unittest.skipUnless(FORBIDDEN_CALL, no_library_to_preload("to start a task from"))
    def test_a_task_sharing_the_table_keeps_its_descriptor_out_of_the_runs(self):
        # The table is made the run's own before the listing: the task that
        # shares it and the run's memory (a parent's library's) opens a
        # descriptor once the run waits, into its own copy alone. The
        # library is foreign code, so the run takes the filter.
        strace = [STRACE, "-D", "-f", "-qq", "-o", "/dev/null", "-e", "trace=close_range",
                  "-e", "inject=close_range:error=ENOSYS"]
        with preloadable(FORBIDDEN_CALL) as library:
            _, held = self.pipe()
            pid, writer, out_reader = self.start_waiting(
                "strict", env={"LD_PRELOAD": library, "VENDREL_FORBIDDEN": "clone_vm"},
                inherited={2: held, 5: held}, through=strace)
            child = self.task_once_opened(pid)
            self.assert_confinement(self.once_confined(pid, "2", 1), "2", 1)
            self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
            self.answers_the_date(pid, writer, out_reader)
            self.assert_task_ends(child)

    def test_a_listing_of_a_table_still_shared_proves_nothing(self):
        # Without close_range, and with the run's first unshare, its
        # table's, refused (its second, of its memory, is left to succeed):
        # another task may still share the table and open a descriptor
        # behind the listing, so the run closes every number as well and
        # takes the filter, whichever mode its streams suit.
        strace = [STRACE, "-D", "-f", "-qq", "-o", "/dev/null", "-e", "trace=close_range,unshare",
                  "-e", "inject=close_range:error=ENOSYS", "-e", "inject=unshare:error=EPERM:when=1"]
        for mode in INPUT_MODES:
            with self.subTest(mode=mode):
                _, held = self.pipe()
                pid, writer, out_reader = self.start_waiting(
                    mode, inherited={2: held, 3: held, 100: held}, through=strace)
                self.assert_confinement(self.status_of(pid), "2", 1)
                self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
                self.answers_the_date(pid, writer, out_reader)


@unittest.skipUnless(EMULATED, "only qemu's user mode refuses the program every seccomp call")
class Emulated(ConfinedRuns, TestCase):
    """qemu's user mode keeps seccomp from the programs it runs, answering
    as a kernel without it: a run under it takes no mode, and closes every
    descriptor but its standard streams all the same."""

    def test_a_waiting_run_holds_only_its_standard_streams(self):
        _, held = self.pipe()
        pid, writer, out_reader = self.start_waiting("strict",
                                                     inherited={2: held, 5: held, 9: held})
        self.assertEqual(self.status_of(pid)["Seccomp"], confinement_here("0", 0)[0])
        self.assertEqual(sorted(os.listdir(f"/proc/{pid}/fd")), ["0", "1"])
        self.answers_the_date(pid, writer, out_reader)


@unittest.skipUnless(not CONFINED and not WRAPPER and not WINDOWS and not WASI and
                     os.path.isdir("/proc/self/fd"),
                     "only a build configured unconfined, run as it is on Linux, is unconfined "
                     "by its own choice")
class Unconfined(TestCase):
    """A build configured with VENDREL_CONFINE off (the sanitizers' builds)
    leaves the process as it found it: a sanitizer's report must still reach
    standard error at the end."""

    def test_a_waiting_run_keeps_its_powers_and_descriptor_2(self):
        process = start_piped(self)
        self.assertEqual(read_exactly(process.stdout.fileno(), PROMPT, writer=process.pid), PROMPT)
        with open(f"/proc/{process.pid}/status", encoding="ascii") as status:
            self.assertIn(f"Seccomp:\t{confinement_here('0', 0)[0]}\n", status.read())
        self.assertIn("2", os.listdir(f"/proc/{process.pid}/fd"))
        process.stdin.write(b"29 2 2000\n")
        self.assertEqual(process.wait(DEADLINE), 0)
        self.assertEqual(process.stdout.read(), VALID)

    @unittest.skipUnless(INSTRUMENTED, "only a sanitizer's build has a report to give")
    def test_the_sanitizers_report_at_exit_reaches_standard_error(self):
        result = run(b"29 2 2000\n", env={"ASAN_OPTIONS": "atexit=1"})
        self.assertEqual((result.returncode, result.stdout), (0, PROMPT + VALID))
        self.assertIn(b"AddressSanitizer exit stats", result.stderr)


if __name__ == "__main__":
    unittest.main()
