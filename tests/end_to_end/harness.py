# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""What the tests of the built vendrel share: where the binary is and what
runs it, the texts it writes, and helpers to run it and read what it writes."""

import collections
import contextlib
import faulthandler
import functools
import json
import os
import resource
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

VENDREL = os.environ.get("VENDREL", os.path.join(os.path.dirname(__file__), "..", "..", "build", "vendrel"))

# A command to run the binary under, such as valgrind or the emulator of a
# cross build, its words joined by "|" (a path may hold a space); its findings
# go to standard error, which every test expects to stay empty.
WRAPPER = [word for word in os.environ.get("VENDREL_WRAPPER", "").split("|") if word]
if WRAPPER:
    WRAPPER[0] = shutil.which(WRAPPER[0]) or WRAPPER[0]
COMMAND = [*WRAPPER, VENDREL]
UNDER_VALGRIND = bool(WRAPPER) and "valgrind" in os.path.basename(WRAPPER[0])

# The system the binary was built for, as CMake names it.
WINDOWS = os.environ.get("VENDREL_SYSTEM") == "Windows"
WASI = os.environ.get("VENDREL_SYSTEM") == "WASI"

# Whether a run confines itself here, and a library that, preloaded into it,
# tries a call the confined program may not make.
CONFINED = os.environ.get("VENDREL_CONFINED") == "ON"
STATIC = os.environ.get("VENDREL_STATIC") == "ON"
FORBIDDEN_CALL = os.environ.get("VENDREL_FORBIDDEN_CALL", "")

# Foreign code that looks like the program's own, where the build has it: an
# audit library, a preload that needs its own name, and one with room for a
# dynamic section of the tests' forging.
AUDIT_MODULE = os.environ.get("VENDREL_AUDIT_MODULE", "")
SELF_NEEDED = os.environ.get("VENDREL_SELF_NEEDED", "")
FORGED_DYNAMIC = os.environ.get("VENDREL_FORGED_DYNAMIC", "")
NAMED_AS_GIVEN = os.environ.get("VENDREL_NAMED_AS_GIVEN", "")
# Two libraries that need each other, the first and the second.
CYCLE = tuple(filter(None, os.environ.get("VENDREL_CYCLE", "").split("|")))

# A program that starts another under a seccomp policy of its own refusing
# the calls it is given (close_range:ENOSYS, say), as an old kernel or a
# container would, with a lower limit on descriptors or no /proc if asked;
# where the build has one.
REFUSING_PARENT = os.environ.get("VENDREL_REFUSING_PARENT", "")

# strace, which makes the kernel refuse a call where no parent's filter may
# (a filter rules out strict mode); given to the tests that need it alone.
STRACE = os.environ.get("VENDREL_STRACE", "")

# Whether the program runs under qemu's user mode.
EMULATED = os.environ.get("VENDREL_RUNNER") == "qemu"

# Whether the build carries a sanitizer's or coverage's runtime.
INSTRUMENTED = os.environ.get("VENDREL_INSTRUMENTED") == "ON"


def status_fields(pid="self"):
    """A process's status fields, as /proc/PID/status gives them."""
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        return {key: value.strip() for key, value in
                (line.split(":", 1) for line in status.read().splitlines())}


# What a child started here may be given of seccomp, asked once of a Python
# child of the tests' own, started as a run is: whether the kernel takes
# strict mode from it (PR_SET_SECCOMP), which it ends with the one call it
# may not make there, exit_group, killed; whether it takes a filter of its
# own, after no_new_privs; and the filters it inherits from the tests'
# parents (a container's default profile, systemd-nspawn's, a build box's),
# as /proc counts them (Linux 5.9 on) before and after its own. The kernel
# takes no strict mode from a process under a filter.
_PROBE = r"""
import ctypes, json, os, signal, struct
libc = ctypes.CDLL(None, use_errno=True)
word = ctypes.c_ulong

def prctl(*words):
    return None if libc.prctl(*map(word, words)) == 0 else os.strerror(ctypes.get_errno())

def status():
    try:
        with open("/proc/self/status", encoding="ascii") as status:
            return {key: value.strip() for key, value in
                    (line.split(":", 1) for line in status.read().splitlines())}
    except OSError:
        return {}

before = status()
reader, writer = os.pipe()
child = os.fork()
if child == 0:
    refused = prctl(22, 1, 0, 0, 0)  # PR_SET_SECCOMP, SECCOMP_MODE_STRICT
    os.write(writer, b"taken" if refused is None else refused.encode())
    os._exit(0)
os.close(writer)
said = os.read(reader, 256).decode()
ending = os.waitpid(child, 0)[1]
killed = os.WIFSIGNALED(ending) and os.WTERMSIG(ending) == signal.SIGKILL
strict = None if said == "taken" or (not said and killed) else said or f"status {ending}"
# One instruction, BPF_RET | BPF_K: SECCOMP_RET_ALLOW.
code = ctypes.create_string_buffer(struct.pack("=HBBI", 0x06, 0, 0, 0x7FFF0000))

class Program(ctypes.Structure):
    _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.c_void_p)]

program = Program(1, ctypes.addressof(code))
prctl(38, 1, 0, 0, 0)  # PR_SET_NO_NEW_PRIVS
refused = libc.prctl(word(22), word(2), ctypes.byref(program), word(0), word(0))
own = None if refused == 0 else os.strerror(ctypes.get_errno())
after = status()
print(json.dumps({"strict": strict, "filter": own, "before": before, "after": after}))
"""


class Surroundings(collections.namedtuple(
        "Surroundings", "strict_refused filter_refused inherited counted")):
    """What a child started here may be given: why the kernel refuses it
    strict mode and a filter of its own (None where it takes either), how
    many filters it inherits, and whether /proc counts them."""

    def filter_refusal(self):
        """Why no run here can show its own filter, or None where it can."""
        if self.filter_refused is None:
            return None
        return (f"a process started here may take no seccomp filter of its own "
                f"({self.filter_refused}), so no run here can show its confinement")


@functools.cache
def surroundings():
    """What a child started here may be given, probed once."""
    probe = subprocess.run([sys.executable, "-I", "-S", "-c", _PROBE], capture_output=True,
                           timeout=DEADLINE, env={})
    if probe.returncode != 0:
        raise RuntimeError(f"the probe of seccomp here failed: {probe.stderr.decode()}")
    learnt = json.loads(probe.stdout)
    before, after = learnt["before"], learnt["after"]
    counted = "Seccomp_filters" in before
    # Uncounted, the filters only show as the mode: at least one.
    inherited = (int(before["Seccomp_filters"]) if counted
                 else int(before.get("Seccomp", "0") != "0"))
    if learnt["filter"] is None and counted and int(after["Seccomp_filters"]) != inherited + 1:
        raise RuntimeError(f"the probe's own filter was not counted: {before} {after}")
    return Surroundings(learnt["strict"], learnt["filter"], inherited, counted)


def confinement_here(seccomp, filters, takes_a_filter=True):
    """What /proc shows of a run here (its Seccomp and Seccomp_filters),
    given what it shows under no inherited filter on a kernel that gives
    strict mode: the inherited filters counted too, and where the kernel
    here refuses strict mode, the run's filter in its place (none where the
    run is refused a filter as well); no count where /proc shows none."""
    here = surroundings()
    own = int(filters)
    if seccomp == "1" and here.strict_refused is not None:
        seccomp, own = ("2", 1) if takes_a_filter else ("0", 0)
    count = own + here.inherited
    if seccomp == "0" and count:
        seccomp = "2"
    return seccomp, str(count) if here.counted else ""


def environment(env=None, under_valgrind=UNDER_VALGRIND):
    """The environment a run is given: `env` alone (empty unless a test
    chooses it), and under valgrind the tests' TMPDIR, where valgrind makes
    its own files (a build box's /tmp may be read-only)."""
    given = dict(env or {})
    if under_valgrind and "TMPDIR" in os.environ:
        given.setdefault("TMPDIR", os.environ["TMPDIR"])
    return given


def _descriptor_limit(wanted=1024):
    """The soft limit on this process's descriptors, which every run
    inherits, raised towards `wanted` (past the highest a test places) as
    far as the hard limit allows: a build box may start the tests with a
    soft limit of 64. Never raised further, since a run may close every
    number up to it."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        raised = wanted if hard == resource.RLIM_INFINITY else min(hard, wanted)
        with contextlib.suppress(OSError, ValueError):
            resource.setrlimit(resource.RLIMIT_NOFILE, (raised, hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


DESCRIPTOR_LIMIT = _descriptor_limit()


def skip_beyond_descriptor_limit(test, descriptors):
    """Skips the test, naming the limit, where it would place a descriptor
    at a number this process may not have."""
    highest = max(descriptors, default=0)
    if highest >= DESCRIPTOR_LIMIT:
        test.skipTest(f"descriptor {highest} is past this process's limit of "
                      f"{DESCRIPTOR_LIMIT} descriptors (ulimit -n)")


PROMPT = b" DIGITE DIA MES ANO: "
VALID = b" DATA VALIDA: "
INVALID = b" DATA INVALIDA: "

# A run whose standard input is blocking and one whose input another process
# left non-blocking: on Linux the kernel's strict mode and the filter.
INPUT_MODES = {"strict": 0, "filter": os.O_NONBLOCK}

# Long enough that a run that should have ended has ended.
SETTLE = 0.3
# How long a run, or a state it should reach, is waited for before the test
# fails naming it: a bound for a hang, not a measure of speed, so far past
# what any run takes under valgrind on two cores loaded by a parallel build
# (where single runs took over 10 s).
DEADLINE = 120.0


# Each test method's own bound in seconds, far past what the slowest takes
# on two loaded cores (under valgrind, a gibibyte streamed): one that spins or
# blocks ends the module there, with every thread's stack written to
# standard error, the test's name among them, long before the module's own
# limit would end it unnamed.
TEST_BOUND = 300.0


# What valgrind says where it cannot run a program here: its DWARF reader
# gives up on the debugging information (Debian 12's valgrind 3.19 does on
# clang 14's DWARF 5 under -g), or it cannot decode an instruction the
# compiler chose (AVX-512 under -march=native), which the run takes as
# SIGILL.
VALGRIND_REFUSALS = {
    "debuginfo reader": "valgrind cannot read this program's debugging information",
    "unhandled instruction": "valgrind cannot run this program's instructions",
    "(SIGILL)": "valgrind cannot run this program's instructions",
}


@functools.cache
def valgrind_refusal(valgrind):
    """Why valgrind cannot run the program here, in its own words; None
    where it can. The probe is a whole run of the build's own program on
    input long enough to take every path of its scan."""
    probe = subprocess.run([valgrind, "--tool=none", "-q", VENDREL],
                           input=b" \t\n" * 4096 + b"29 2 2000\n", capture_output=True,
                           timeout=DEADLINE, env=environment(under_valgrind=True))
    said = probe.stderr.decode(errors="replace").splitlines()
    for words, refusal in VALGRIND_REFUSALS.items():
        lines = [line for line in said if words in line]
        if lines:
            return f"{refusal}: {lines[-1]}"
    return None


class TestCase(unittest.TestCase):
    """A test case whose every test method is bounded by TEST_BOUND, and
    skipped where the program is to run under a valgrind that cannot run
    it."""

    # The valgrind the case's runs go through: the wrapper's, or one a case
    # runs itself.
    valgrind = WRAPPER[0] if UNDER_VALGRIND else None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        refusal = cls.valgrind and valgrind_refusal(cls.valgrind)
        if refusal:
            raise unittest.SkipTest(refusal)

    def run(self, result=None):
        faulthandler.dump_traceback_later(TEST_BOUND, exit=True)
        try:
            return super().run(result)
        finally:
            faulthandler.cancel_dump_traceback_later()


def run(stdin_bytes, args=(), env=None, **options):
    """One whole run with the given input; stdout and stderr captured."""
    return subprocess.run([*COMMAND, *args], input=stdin_bytes, capture_output=True,
                          timeout=DEADLINE, env=environment(env), **options)


# Where the tests put code a run is to load (copies of the build's
# libraries, forged ones): in the build folder, since TMPDIR may be mounted
# noexec and is for data alone.
SCRATCH = os.environ.get("VENDREL_SCRATCH") or os.path.join(os.path.dirname(VENDREL), "scratch")


@contextlib.contextmanager
def code_folder():
    """A new folder for code a run loads, made the working folder meanwhile
    (every run started then starts there), and gone afterwards. The loader
    splits LD_PRELOAD at spaces and colons, with no way to quote them, and a
    build folder's path may hold them: a run is given the code by a path
    relative to the folder, ./NAME."""
    os.makedirs(SCRATCH, exist_ok=True)
    previous = os.getcwd()
    with tempfile.TemporaryDirectory(dir=SCRATCH) as folder:
        os.chdir(folder)
        try:
            yield folder
        finally:
            os.chdir(previous)


@contextlib.contextmanager
def preloadable(library):
    """The library's path as LD_PRELOAD can take it, relative to the working
    folder the runs started meanwhile start in (a copy in a code_folder)."""
    with code_folder() as folder:
        yield "./" + os.path.basename(shutil.copy(library, folder))


def opened_file(test, contents, flags):
    """A file holding `contents`, in a folder of its own, opened with `flags`
    (os.O_WRONLY, say, as a shell's `>` opens it); both go when the test
    ends. Gives the descriptor and a function that reads what the file holds
    by then."""
    folder = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, folder)
    path = os.path.join(folder, "file")
    with open(path, "wb") as file:
        file.write(contents)
    fd = os.open(path, flags)
    test.addCleanup(os.close, fd)

    def held():
        with open(path, "rb") as file:
            return file.read()
    return fd, held


def fill(writer):
    """Fills a pipe until a write would block, and leaves its end
    non-blocking. Gives how many bytes it holds."""
    os.set_blocking(writer, False)
    filled = 0
    for size in (65536, 1):
        try:
            while True:
                filled += os.write(writer, b"\0" * size)
        except BlockingIOError:
            pass
    return filled


def read_while(fd, goes_on, most, deadline=DEADLINE, writer=None):
    """Reads from fd while `goes_on(seen)` holds, at most `most(seen)`
    bytes a read, until the end or the deadline, or until the writer (a
    pid) has settled into a wait, after which nothing more comes; gives
    what it read."""
    seen = b""
    end = time.monotonic() + deadline
    looks = []
    while goes_on(seen):
        left = end - time.monotonic()
        if left <= 0:
            break
        if not select.select([fd], [], [], left if writer is None else min(left, 0.1))[0]:
            if writer is not None and not settled_into_a_wait(writer, looks):
                continue
            break
        try:
            chunk = os.read(fd, most(seen))
        except OSError:  # a pseudo-terminal whose other side has closed
            break
        if not chunk:
            break
        seen += chunk
    return seen


def read_until(fd, wanted, deadline=DEADLINE):
    """Reads from fd until `wanted` has been seen, the end, or the deadline."""
    return read_while(fd, lambda seen: wanted not in seen, lambda seen: 4096, deadline)


def read_exactly(fd, expected, deadline=DEADLINE, writer=None):
    """Reads from fd until it has read `expected`, and no byte past it; gives
    what it read. It gives up at once where what it read can no longer
    become `expected` (a wrong byte, or the end), or, given the writer's
    pid, once the writer waits without having written it, so that a wrong
    or missing prompt or verdict fails the test when it is due, not at the
    deadline."""
    return read_while(fd, lambda seen: seen != expected and expected.startswith(seen),
                      lambda seen: len(expected) - len(seen), deadline, writer)


def open_terminal(test):
    """A pseudo-terminal's two sides (controller, terminal), or the test
    skipped, naming why, where none can be had (a build chroot without
    /dev/pts)."""
    try:
        return os.openpty()
    except OSError as error:
        test.skipTest(f"no pseudo-terminal can be had here ({error.strerror}): "
                      "is /dev/pts mounted?")


@functools.cache
def strace_refusal():
    """Why strace cannot trace a program here (a container's policy or Yama
    refusing ptrace), in its own words; None where it can."""
    try:
        probe = subprocess.run([STRACE, "-o", "/dev/null", "true"], capture_output=True,
                               timeout=DEADLINE)
    except OSError as error:
        return f"strace cannot run: {error}"
    if probe.returncode == 0:
        return None
    said = probe.stderr.decode(errors="replace").strip().splitlines()
    return f"strace cannot trace here (is ptrace refused?): {said[0] if said else probe.returncode}"


def start_piped(test, command=None):
    """Starts vendrel with its standard streams on pipes the test holds, and
    has the test end it and close them afterwards."""
    process = subprocess.Popen(command or COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=environment(), bufsize=0)

    def stop():
        if process.poll() is None:
            process.kill()
        process.wait()
        for stream in (process.stdin, process.stdout, process.stderr):
            stream.close()

    test.addCleanup(stop)
    return process


def still_running(process):
    time.sleep(SETTLE)
    return process.poll() is None


def calls(pid):
    """How many read and write calls the process has made so far, failed
    ones included (the kernel counts each)."""
    with open(f"/proc/{pid}/io") as io:
        counts = dict(line.split(": ") for line in io.read().splitlines())
    return int(counts["syscr"]) + int(counts["syscw"])


def youngest_descendant(pid):
    """The process at the end of pid's line of descendants (pid itself
    where it has no child), as this process's /proc shows them."""
    while True:
        children = []
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rpartition(")")[2].split()[1])
            except (FileNotFoundError, ProcessLookupError):
                continue
            if parent == pid:
                children.append(int(entry))
        if not children:
            return pid
        pid = min(children)


def state(pid):
    """The process's scheduling state: S while it sleeps, R while it runs."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rpartition(")")[2].split()[0]


def wait_until(condition, deadline=DEADLINE, hopeless=lambda: False):
    """Asks `condition` every hundredth of a second until it holds, the
    deadline has passed, or `hopeless` says it can no longer come to hold;
    gives whether it held."""
    end = time.monotonic() + deadline
    while not condition():
        if time.monotonic() >= end or hopeless():
            return False
        time.sleep(0.01)
    return True


SPIN = 10_000

# The programs that start a run in their own process, by exec.
STARTERS = {os.path.basename(path) for path in (STRACE, REFUSING_PARENT) if path}


def settled_into_a_wait(pid, looks):
    """Whether the process, looked at now and in `looks` before, is asleep
    and has made no call over its last three looks, or spins: it has made
    more than SPIN calls since the first look, trying a read or a write
    again and again, where a run makes a few. Never for Node or
    Wine, whose own threads may keep a process waiting while the program
    goes on, nor while it is still the tracer or parent that starts the
    run (strace -D, refusing_parent), which may wait before it does."""
    if WINDOWS or WASI:
        return False
    # A look a tenth of a second at the most.
    now = time.monotonic()
    if looks and now - looks[-1][0] < 0.1:
        return False
    try:
        if os.path.basename(os.readlink(f"/proc/{pid}/exe")) in STARTERS:
            return False
        looks.append((now, state(pid), calls(pid)))
    # It has just ended: gone, or, to an ordinary user, its accounting
    # already closed as it ends.
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return False
    last = [look[1:] for look in looks[-3:]]
    return last == [last[-1]] * 3 and last[-1][0] == "S" or looks[-1][2] - looks[0][2] > SPIN


def status_once_ended(test, process):
    """The process's status once it ends. Given all its input, a run that
    settles into a wait instead will not end: the test fails then, not at
    the deadline."""
    end = time.monotonic() + DEADLINE
    looks = []
    while process.poll() is None:
        if settled_into_a_wait(process.pid, looks):
            test.fail(f"it went back to waiting where it should have ended: {looks[-1][1:]}")
        if time.monotonic() >= end:
            test.fail("it did not end")
        time.sleep(0.02)
    return process.returncode


def settle(test, pid):
    """Waits until the process has settled into a wait: asleep, and making no
    calls, over two looks (an emulator or valgrind may take a while to get
    there). One that spins (more than SPIN calls meanwhile) never will."""
    end = time.monotonic() + DEADLINE
    first = seen = None
    while time.monotonic() < end:
        now = (state(pid), calls(pid))
        if now[0] == "S" and now == seen:
            return
        first = first or now
        if now[1] - first[1] > SPIN:
            break
        seen = now
        time.sleep(0.1)
    test.fail(f"it never settled into its wait: {seen}")


def assert_sleeps(test, pid, wait=0.5):
    """Once the process has settled into a wait, it makes no further call for
    a good stretch. One that spun would make thousands, however busy the
    machine it runs on; it never sleeps, and so never settles."""
    settle(test, pid)
    before = calls(pid)
    time.sleep(wait)
    test.assertLessEqual(calls(pid) - before, 10, "it spun while it waited")
