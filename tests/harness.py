"""What the tests of the built vendrel share: where the binary is and what
runs it, the texts it writes, and helpers to run it and read what it writes."""

import contextlib
import os
import select
import shlex
import shutil
import subprocess
import tempfile
import time

VENDREL = os.environ.get("VENDREL", os.path.join(os.path.dirname(__file__), "..", "build", "vendrel"))

# A command to run the binary under, such as valgrind or the emulator of a
# cross build; its findings go to standard error, which every test expects to
# stay empty.
WRAPPER = shlex.split(os.environ.get("VENDREL_WRAPPER", ""))
if WRAPPER:
    WRAPPER[0] = shutil.which(WRAPPER[0]) or WRAPPER[0]
COMMAND = [*WRAPPER, VENDREL]

# The system the binary was built for, as CMake names it.
WINDOWS = os.environ.get("VENDREL_SYSTEM") == "Windows"
WASI = os.environ.get("VENDREL_SYSTEM") == "WASI"

# Whether a run confines itself here, and a library that, preloaded into it,
# tries a call the confined program may not make.
CONFINED = os.environ.get("VENDREL_CONFINED") == "ON"
FORBIDDEN_CALL = os.environ.get("VENDREL_FORBIDDEN_CALL", "")

PROMPT = b" DIGITE DIA MES ANO: "
VALID = b" DATA VALIDA: "
INVALID = b" DATA INVALIDA: "

# Long enough that a run that should have ended has ended.
SETTLE = 0.3
DEADLINE = 10.0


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
