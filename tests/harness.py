"""What the tests of the built vendrel share: where the binary is and what
runs it, the texts it writes, and helpers to run it and read what it writes."""

import contextlib
import faulthandler
import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest

VENDREL = os.environ.get("VENDREL", os.path.join(os.path.dirname(__file__), "..", "build", "vendrel"))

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

PROMPT = b" DIGITE DIA MES ANO: "
VALID = b" DATA VALIDA: "
INVALID = b" DATA INVALIDA: "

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


class TestCase(unittest.TestCase):
    """A test case whose every test method is bounded by TEST_BOUND."""

    def run(self, result=None):
        faulthandler.dump_traceback_later(TEST_BOUND, exit=True)
        try:
            return super().run(result)
        finally:
            faulthandler.cancel_dump_traceback_later()


def run(stdin_bytes, args=(), env=None, **options):
    """One whole run with the given input; stdout and stderr captured."""
    return subprocess.run([*COMMAND, *args], input=stdin_bytes, capture_output=True,
                          timeout=DEADLINE, env=env if env is not None else {}, **options)


@contextlib.contextmanager
def preloadable(library):
    """The library's path as LD_PRELOAD can take it. The loader splits that
    variable at spaces and colons, with no way to quote them, so the library
    is preloaded from a copy in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder:
        yield shutil.copy(library, folder)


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


def read_until(fd, wanted, deadline=DEADLINE):
    """Reads from fd until `wanted` has been seen, the end, or the deadline."""
    seen = b""
    end = time.monotonic() + deadline
    while wanted not in seen:
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # a pseudo-terminal whose other side has closed
            break
        if not chunk:
            break
        seen += chunk
    return seen


def start_piped(test, command=None):
    """Starts vendrel with its standard streams on pipes the test holds, and
    has the test end it and close them afterwards."""
    process = subprocess.Popen(command or COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env={}, bufsize=0)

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


def state(pid):
    """The process's scheduling state: S while it sleeps, R while it runs."""
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rpartition(")")[2].split()[0]


def wait_until(condition, deadline=DEADLINE):
    """Asks `condition` every hundredth of a second until it holds or the
    deadline has passed; gives whether it held."""
    end = time.monotonic() + deadline
    while not condition():
        if time.monotonic() >= end:
            return False
        time.sleep(0.01)
    return True


def settle(test, pid):
    """Waits until the process has settled into a wait: asleep, and making no
    calls, over two looks (an emulator or valgrind may take a while to get
    there)."""
    end = time.monotonic() + DEADLINE
    seen = None
    while time.monotonic() < end:
        now = (state(pid), calls(pid))
        if now[0] == "S" and now == seen:
            return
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
