#!/usr/bin/env python3
"""Measures a whole run of vendrel against the floor of a process doing the
same I/O and against the usual ways of writing the same program, and how the
reader's cost grows with its input. Prints one table; exits 1 if a bar is
missed. Run from anywhere: python3 bench/run.py"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENDERS = os.path.join(ROOT, "bench", "contenders")
DATE = b"31 12 1999\n"
RUNS = int(os.environ.get("BENCH_RUNS", "1000"))
GROWTH_RUNS = int(os.environ.get("BENCH_GROWTH_RUNS", "5"))
MIB = 1 << 20
ENV = {"PATH": "/usr/bin:/bin"}


def sh(*command, **options):
    return subprocess.run(command, check=True, **options)


def ensure_tools():
    missing = [package for tool, package in (("valgrind", "valgrind"), ("g++", "g++"),
                                            ("cmake", "cmake")) if not shutil.which(tool)]
    if missing:
        sh("apt-get", "update", "-q")
        sh("apt-get", "install", "-y", "-q", "--no-install-recommends", *missing)


def build(work):
    """vendrel by the README's command; the others with the same compiler,
    optimisation and link mode (dynamic, --as-needed)."""
    sh("cmake", "--preset", "default", cwd=ROOT, stdout=subprocess.DEVNULL)
    sh("cmake", "--build", "--preset", "default", "--target", "vendrel", cwd=ROOT,
       stdout=subprocess.DEVNULL)
    programs = {"vendrel": os.path.join(ROOT, "build", "vendrel")}
    flags = ["-std=c++20", "-O3", "-DNDEBUG", "-Wl,--as-needed"]
    for name, extra in (("floor", ["-fno-exceptions", "-fno-rtti"]), ("iostream", []),
                        ("stdio", ["-fno-exceptions", "-fno-rtti"])):
        binary = os.path.join(work, name)
        sh("g++", *flags, *extra, os.path.join(CONTENDERS, name + ".cpp"), "-o", binary)
        programs[name] = binary
    return programs


def valgrind(tool_args, program, input_path):
    with open(input_path, "rb") as given:
        result = subprocess.run(["valgrind", *tool_args, program], stdin=given,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=ENV,
                                check=True)
    return result.stderr.decode()


def instructions(program, input_path):
    report = valgrind(["--tool=callgrind", "--callgrind-out-file=/dev/null"], program, input_path)
    return int(re.search(r"Collected : (\d+)", report).group(1))


def heap_allocations(program, input_path):
    report = valgrind([], program, input_path)
    return int(re.search(r"total heap usage: ([\d,]+) allocs", report).group(1).replace(",", ""))


def spawn(program, stdin_fd, stdout_fd):
    actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, stdout_fd, 1)]
    return os.posix_spawn(program, [program], ENV, file_actions=actions)


def peak_kib(pid):
    """The process's resident high-water mark so far, or 0 once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def timed_run(program, input_path, devnull):
    """Wall time in seconds of one run."""
    with open(input_path, "rb") as given:
        started = time.perf_counter()
        pid = spawn(program, given.fileno(), devnull)
        _, status = os.waitpid(pid, 0)
        elapsed = time.perf_counter() - started
    assert os.waitstatus_to_exitcode(status) == 0, program
    return elapsed


def peak_of_a_run(program):
    """Resident high-water mark of a run, read while it waits for its input
    (after start-up and the prompt, the most it holds), then given the date."""
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=ENV)
    process.stdout.read(21)
    peak = peak_kib(process.pid)
    process.communicate(DATE)
    return peak


def piped_run(command, data_path, devnull):
    """cat DATA | command > /dev/null: wall time, and the consumer's peak KiB
    sampled while it runs."""
    reader, writer = os.pipe()
    with open(data_path, "rb") as data:
        started = time.perf_counter()
        producer = os.posix_spawn("/bin/cat", ["cat"], ENV,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, data.fileno(), 0),
                                                (os.POSIX_SPAWN_DUP2, writer, 1)])
        consumer = os.posix_spawn(command[0], command, ENV,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, reader, 0),
                                                (os.POSIX_SPAWN_DUP2, devnull, 1),
                                                (os.POSIX_SPAWN_DUP2, devnull, 2)])
        os.close(reader)
        os.close(writer)
        peak = 0
        while os.waitpid(consumer, os.WNOHANG) == (0, 0):
            peak = max(peak, peak_kib(consumer))
            time.sleep(0.005)
        elapsed = time.perf_counter() - started
        os.waitpid(producer, 0)
    return elapsed, peak


def main():
    ensure_tools()
    missed = []
    with tempfile.TemporaryDirectory() as work:
        programs = build(work)
        date_path = os.path.join(work, "date")
        with open(date_path, "wb") as date:
            date.write(DATE)
        devnull = os.open(os.devnull, os.O_WRONLY)

        counts = {name: instructions(path, date_path) for name, path in programs.items()}
        heaps = {name: heap_allocations(path, date_path) for name, path in programs.items()}
        times = {name: [] for name in programs}
        peaks = {name: max(peak_of_a_run(path) for _ in range(5)) for name, path in programs.items()}
        order = list(programs)
        for round_ in range(RUNS):
            for name in order[round_ % len(order):] + order[:round_ % len(order)]:
                times[name].append(timed_run(programs[name], date_path, devnull))
        medians = {name: statistics.median(samples) for name, samples in times.items()}

        print(f"One run on '31 12 1999\\n', output to /dev/null ({RUNS} runs each, alternated):\n")
        print(f"| {'contender':9} | {'instructions':>12} | {'x floor':>7} | {'median wall':>11} "
              f"| {'x floor':>7} | {'peak RSS':>9} | {'heap allocs':>11} | {'binary':>8} |")
        print(f"|{'-' * 11}|{'-' * 14}:|{'-' * 8}:|{'-' * 12}:|{'-' * 8}:|{'-' * 10}:|"
              f"{'-' * 12}:|{'-' * 9}:|")
        for name, path in programs.items():
            print(f"| {name:9} | {counts[name]:12,} | {counts[name] / counts['floor']:7.2f} "
                  f"| {medians[name] * 1e6:8.0f} us | {medians[name] / medians['floor']:7.2f} "
                  f"| {peaks[name]:5,} KiB | {heaps[name]:11,} | {os.path.getsize(path):8,} |")

        growth = []
        for label, head, body in (("128 MiB of whitespace, then a date", b"", b" " * MIB),
                                  ("a 128 MiB day (octal 0...01), then month and year", b"0",
                                   b"0" * MIB)):
            data_path = os.path.join(work, "growth")
            with open(data_path, "wb") as data:
                data.write(head)
                for _ in range(128):
                    data.write(body)
                data.write(b"1 1 2000\n" if head else b"31 12 1999\n")
            check = subprocess.run(f"cat {data_path} | {programs['vendrel']}", shell=True,
                                   capture_output=True, check=True)
            assert check.stdout.endswith(b" DATA VALIDA: "), check.stdout
            dd_times, ours_times, dd_peak, ours_peak = [], [], 0, 0
            for _ in range(GROWTH_RUNS):
                elapsed, peak = piped_run(["/usr/bin/dd", "of=/dev/null", "bs=512"], data_path,
                                          devnull)
                dd_times.append(elapsed)
                dd_peak = max(dd_peak, peak)
                elapsed, peak = piped_run([programs["vendrel"]], data_path, devnull)
                ours_times.append(elapsed)
                ours_peak = max(ours_peak, peak)
            growth.append((label, statistics.median(dd_times), statistics.median(ours_times),
                           dd_peak, ours_peak))

        print(f"\nGrowth with the input, piped in through cat ({GROWTH_RUNS} runs each, alternated):\n")
        print(f"| {'input':50} | {'dd bs=512':>9} | {'vendrel':>8} | {'ratio':>5} "
              f"| {'dd peak':>9} | {'vendrel peak':>12} |")
        print(f"|{'-' * 52}|{'-' * 10}:|{'-' * 9}:|{'-' * 6}:|{'-' * 10}:|{'-' * 13}:|")
        for label, dd_s, ours_s, dd_peak, ours_peak in growth:
            print(f"| {label:50} | {dd_s:7.3f} s | {ours_s:6.3f} s | {ours_s / dd_s:5.2f} "
                  f"| {dd_peak:5,} KiB | {ours_peak:8,} KiB |")

        bars = [
            ("instructions per run <= 1.25x the floor", counts["vendrel"] <= 1.25 * counts["floor"]),
            ("wall time per run <= 1.15x the floor", medians["vendrel"] <= 1.15 * medians["floor"]),
            ("both 128 MiB inputs <= 1.3x dd bs=512", all(o <= 1.3 * d for _, d, o, _, _ in growth)),
            ("flat memory on both 128 MiB inputs", all(p <= peaks["vendrel"] + 64
                                                       for *_, p in growth)),
            ("zero heap allocations", heaps["vendrel"] == 0),
        ]
        print()
        for bar, met in bars:
            print(f"{'met   ' if met else 'MISSED'} {bar}")
            if not met:
                missed.append(bar)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
