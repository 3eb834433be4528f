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
# The program built again to need libraries of its own, which lie beside it
# (libvendrel_edge_NN.so), filling the run's tables of loaded objects.
EDGES = os.environ.get("VENDREL_EDGES", "")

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

# Long enough that a run that should have ended has ended, where /proc
# cannot show the program (PROGRAM_SEEN) and no watch can tell; and a
# bound for reading what is there already.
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
    pid), watched, has settled into a wait, spins or has ended, after which
    nothing more comes than fd holds already; gives what it read."""
    seen = b""
    end = time.monotonic() + deadline
    watch = None if writer is None else Watch(writer)
    while goes_on(seen):
        left = end - time.monotonic()
        if left <= 0:
            break
        if not select.select([fd], [], [], left if watch is None else min(left, GAP))[0]:
            # Nothing more comes once the writer is past writing, but what
            # it wrote before the verdict is read first.
            if watch is None or watch.verdict() not in HEEDED:
                continue
            if not select.select([fd], [], [], 0)[0]:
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


def read_to_end(fd, deadline=DEADLINE):
    """Reads from fd until its end, or the deadline."""
    return read_while(fd, lambda seen: True, lambda seen: 4096, deadline)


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


# What a watch of a task tells of it: it has settled into a wait (asleep,
# using no CPU and making no call over its last looks), it spins (makes call
# after call, moving no byte), or it has ended (reaped, a zombie, or gone).
ASLEEP, SPINNING, ENDED = "asleep", "spinning", "ended"
VERDICTS = {ASLEEP, SPINNING, ENDED}

# Whether what /proc shows of the process is the program's own state: not
# for Node or Wine, whose own threads may keep a process waiting while the
# program goes on; there only its end tells.
PROGRAM_SEEN = not (WINDOWS or WASI)
HEEDED = VERDICTS if PROGRAM_SEEN else {ENDED}

# The read and write calls, moving no byte, that prove a task spins: a run
# makes a few where it waits, and one that tries a call again and again
# makes thousands a second, however busy its core.
SPIN = 10_000

# The least time between two looks at a task.
GAP = 0.1

# The programs that start a run in their own process, by exec.
STARTERS = {os.path.basename(path) for path in (STRACE, REFUSING_PARENT) if path}


class Look(collections.namedtuple("Look", "time state cpu calls moved")):
    """One look at a task: when (the watch's clock), its scheduling state
    (/proc's letter: S asleep, R running, Z a zombie...; "reaped" or "gone"
    once it has no entry there, "starting" while it is still the program
    that starts the run, "unseen" where /proc refused a part), the CPU time
    it has used (clock ticks), and the read and write calls it has made
    (failed ones included: the kernel counts each) and the bytes they
    moved."""

    def __new__(cls, time_, state, cpu=0, calls=0, moved=0):
        return super().__new__(cls, time_, state, cpu, calls, moved)


ENDED_STATES = {"reaped", "gone", "Z", "X"}
UNDECIDED_STATES = {"starting", "unseen"}


def stat_fields(pid):
    """The fields of /proc/PID/stat past the command's name (which may hold
    spaces and parentheses): the state first."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        return stat.read().rpartition(")")[2].split()


def state(pid):
    """The process's scheduling state: S while it sleeps, R while it runs,
    t while a tracer holds it."""
    return stat_fields(pid)[0]


def look_at(pid, now=0.0):
    """A look at the process from /proc, at the watch's time `now`."""
    try:
        fields = stat_fields(pid)
    except (FileNotFoundError, ProcessLookupError):
        return Look(now, "gone")
    if fields[0] in ENDED_STATES:
        return Look(now, fields[0])
    try:
        # The strace or refusing parent that starts the run may wait before
        # it does.
        if STARTERS and os.path.basename(os.readlink(f"/proc/{pid}/exe")) in STARTERS:
            return Look(now, "starting")
        with open(f"/proc/{pid}/io", encoding="ascii") as io:
            counts = dict(line.split(": ") for line in io.read().splitlines())
    # Ending: its memory or, to an ordinary user, its accounting already
    # gone; the next look tells.
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        return Look(now, "unseen")
    return Look(now, fields[0], int(fields[11]) + int(fields[12]),
                int(counts["syscr"]) + int(counts["syscw"]),
                int(counts["rchar"]) + int(counts["wchar"]))


def judge(looks):
    """What the looks at a task, a tenth of a second apart at the least,
    show for sure: ENDED where the last is of an ended task, ASLEEP where the
    last three are of one asleep in the same wait (no CPU time used, no
    call made between them), SPINNING where it has made more than SPIN
    calls since the last byte it moved; None while they show none of these
    (it runs, or starts)."""
    last = looks[-1]
    if last.state in ENDED_STATES:
        return ENDED
    if last.state in UNDECIDED_STATES:
        return None
    quiet = looks[-3:]
    if len(quiet) == 3 and all(look.state == "S" and look[2:] == last[2:] for look in quiet):
        return ASLEEP
    first = last
    for look in reversed(looks):
        if look.state in UNDECIDED_STATES or look.moved != last.moved:
            break
        first = look
    return SPINNING if last.calls - first.calls > SPIN else None


def reaper(pid):
    """What reaps the child pid: its status (minus the signal that ended
    it) where it has ended, None while it has not."""
    def reap():
        done, status = os.waitpid(pid, os.WNOHANG)
        return os.waitstatus_to_exitcode(status) if done else None
    return reap


class Watch:
    """Looks at a task, one look a GAP at the most, and tells what the looks
    show (judge). Given what reaps it (a Popen's poll, reaper(pid)), it asks
    that before it looks, since a reaped pid may be another task's next."""

    GAP = GAP

    def __init__(self, pid, reap=None, look=look_at, clock=time.monotonic, sleep=time.sleep):
        self.pid, self.reap, self.look, self.clock, self.sleep = pid, reap, look, clock, sleep
        self.looks = []
        self.status = None

    def verdict(self):
        """What the looks show now, with a new one where the last is a GAP
        old."""
        now = self.clock()
        if self.looks and self.looks[-1].state == "reaped":
            return ENDED
        if self.reap is not None:
            self.status = self.reap()
            if self.status is not None:
                self.looks.append(Look(now, "reaped"))
                return ENDED
        if not self.looks or now - self.looks[-1].time >= self.GAP:
            self.looks.append(self.look(self.pid, now))
        return judge(self.looks)

    def until(self, wanted, deadline=DEADLINE, heeded=None):
        """Watches until the looks show `wanted`, or another verdict of
        `heeded` (every one where PROGRAM_SEEN), which no watch goes past:
        a task ended stays so, and one asleep or spinning was seen to stay
        so while nothing changed for it. Gives the verdict, or None at the
        deadline. A task given a reaper has ended once it is reaped."""
        heeded = (HEEDED if heeded is None else heeded) | {wanted}
        end = self.clock() + deadline
        while True:
            seen = self.verdict()
            if seen in heeded and not (seen == ENDED and self.reap is not None
                                       and self.status is None):
                return seen
            if self.clock() >= end:
                return None
            self.sleep(0.01)

    def last(self):
        """The last look, for a message."""
        return self.looks[-1] if self.looks else None


def once_ended(test, pid, reap):
    """The status `reap` gives once the process has ended. Given all its
    input, a run that settles into a wait or spins instead will not end:
    the test fails then, not at the deadline."""
    watch = Watch(pid, reap)
    seen = watch.until(ENDED)
    if seen != ENDED:
        test.fail(f"it did not end, and will not ({seen}): {watch.last()}" if seen else
                  f"it did not end: {watch.last()}")
    return watch.status


def status_once_ended(test, process):
    """The Popen's status once it ends (once_ended)."""
    return once_ended(test, process.pid, process.poll)


def still_running(process):
    """Whether the run, given what it has been given so far, goes on
    waiting for more: it has settled into a wait rather than end (or spin).
    Where /proc cannot show the program (PROGRAM_SEEN), whether it has not
    ended after SETTLE."""
    if not PROGRAM_SEEN:
        time.sleep(SETTLE)
        return process.poll() is None
    return Watch(process.pid, process.poll).until(ASLEEP) == ASLEEP


def settle(test, pid):
    """Waits until the process has settled into a wait (an emulator or
    valgrind may take a while to get there); fails the test where it spins
    or ends instead."""
    watch = Watch(pid)
    seen = watch.until(ASLEEP, heeded=VERDICTS)
    if seen != ASLEEP:
        test.fail(f"it never settled into its wait ({seen}): {watch.last()}")


def assert_sleeps(test, pid, wait=0.5):
    """Once the process has settled into a wait, it makes no further call for
    a good stretch. One that spun would make thousands, however busy the
    machine it runs on; it never sleeps, and so never settles."""
    settle(test, pid)
    before = look_at(pid).calls
    time.sleep(wait)
    test.assertLessEqual(look_at(pid).calls - before, 10, "it spun while it waited")
