#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""Measures vendrel against the floor of a process doing the same I/O and
against the usual ways of writing the same program, per run and per byte of
long input, dynamically and statically linked. Prints the tables; exits 1 if
a bar is missed. Run from anywhere: python3 bench/run.py"""

import os
import platform
import random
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
LONG_RUNS = int(os.environ.get("BENCH_LONG_RUNS", "11"))
MIB = 1 << 20
ENV = {"PATH": "/usr/bin:/bin"}

# The long inputs: a name, and the bytes before, within and after the run.
LONG_INPUTS = [
    ("spaces, then a date", b"", b" ", b"31 12 1999\n"),
    ("zeros, in a day of `0...01`", b"0", b"0", b"1 1 2000\n"),
    ("digits past the 32-bit range", b"1", b"9", b" 1 2000\n"),
    ("whitespace with a carriage return every fourth byte", b"", b"  \t\r", b"31 12 1999\n"),
]
PER_BYTE_BARS = [1.0, 1.0, 1.0, 3.0]
# 32-bit x86 spends some 85 to 100 instructions more on each 512-byte chunk: its
# SSE2 scan, chosen at run time, is a call of its own, with half the vector
# registers, and its read costs more.
PER_BYTE_BARS_32_BIT_X86 = [1.2, 1.2, 1.2, 3.0]
# How the tables name each contender of a whole run.
DESCRIPTIONS = {
    "vendrel": "vendrel",
    "vendrel static": "vendrel, static (`static` preset)",
    "floor": "floor: raw `write`, `read`, `write`, unconfined",
    "floor static": "the same floor, static",
    "floor strict": "the same floor in strict mode, as a run in pipes and files is",
    "freestanding": "the same three calls with no C library",
    "iostream": "`std::cin >> dia >> mes >> ano`",
    "stdio": "`scanf(\"%i%i%i\", ...)`",
}


def sh(*command, **options):
    return subprocess.run(command, check=True, **options)


def missing_tools():
    """The tools this machine lacks, each with the Debian package that brings
    it; installing them is the caller's choice, never this script's."""
    return [f"{tool} ({package})" for tool, package in
            (("valgrind", "valgrind"), ("g++", "g++"), ("cmake", "cmake"))
            if not shutil.which(tool)]


def build(work):
    """vendrel and the floor by the README's command and by the static preset
    (each floor built and linked as that build's program is); the other
    contenders with the same compiler and optimisation, dynamically linked;
    on x86-64 the freestanding limit."""
    programs = {}
    for preset, folder, kind in (("default", "build", ""), ("static", "build-static", " static")):
        sh("cmake", "--preset", preset, cwd=ROOT, stdout=subprocess.DEVNULL)
        sh("cmake", "--build", "--preset", preset, "--target", "vendrel", "bench_floor", cwd=ROOT,
           stdout=subprocess.DEVNULL)
        programs["vendrel" + kind] = os.path.join(ROOT, folder, "vendrel")
        programs["floor" + kind] = os.path.join(ROOT, folder, "bench_floor")
    flags = ["-std=c++20", "-O3", "-DNDEBUG"]
    lean = ["-fno-exceptions", "-fno-rtti"]
    contenders = [("iostream", "iostream", ["-Wl,--as-needed"]),
                  ("stdio", "stdio", lean + ["-Wl,--as-needed"]),
                  ("read loop", "read_loop", lean + ["-Wl,--as-needed"]),
                  ("read loop strict", "read_loop", lean + ["-DSTRICT_MODE", "-Wl,--as-needed"]),
                  ("floor strict", "floor", lean + ["-DSTRICT_MODE", "-Wl,--as-needed"])]
    if platform.machine() == "x86_64":
        contenders.append(("freestanding", "freestanding",
                           ["-static-pie", "-nostdlib", "-fPIE", "-ffreestanding",
                            "-fno-stack-protector"]))
    for name, source, extra in contenders:
        binary = os.path.join(work, name.replace(" ", "_"))
        sh("g++", *flags, *extra, os.path.join(CONTENDERS, source + ".cpp"), "-o", binary)
        programs[name] = binary
    return programs


def valgrind(tool_args, program, input_path):
    with open(input_path, "rb") as given:
        result = subprocess.run(["valgrind", "--vgdb=no", *tool_args, program], stdin=given,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=ENV,
                                check=True)
    return result.stderr.decode()


def instructions(program, input_path):
    report = valgrind(["--tool=callgrind", "--callgrind-out-file=/dev/null"], program, input_path)
    return int(re.search(r"Collected : (\d+)", report).group(1))


def heap_allocations(program, input_path):
    report = valgrind([], program, input_path)
    return int(re.search(r"total heap usage: ([\d,]+) allocs", report).group(1).replace(",", ""))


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
    """Wall time in seconds of one run with its input from a file."""
    with open(input_path, "rb") as given:
        started = time.perf_counter()
        pid = os.posix_spawn(program, [program], ENV,
                             file_actions=[(os.POSIX_SPAWN_DUP2, given.fileno(), 0),
                                           (os.POSIX_SPAWN_DUP2, devnull, 1)])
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


def piped_run(program, data_path, devnull):
    """cat DATA | program > /dev/null: wall time, and the program's peak KiB
    sampled while it runs."""
    reader, writer = os.pipe()
    with open(data_path, "rb") as data:
        started = time.perf_counter()
        producer = os.posix_spawn("/bin/cat", ["cat"], ENV,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, data.fileno(), 0),
                                                (os.POSIX_SPAWN_DUP2, writer, 1)])
        consumer = os.posix_spawn(program, [program], ENV,
                                  file_actions=[(os.POSIX_SPAWN_DUP2, reader, 0),
                                                (os.POSIX_SPAWN_DUP2, devnull, 1)])
        os.close(reader)
        os.close(writer)
        peak = 0
        while os.waitpid(consumer, os.WNOHANG) == (0, 0):
            peak = max(peak, peak_kib(consumer))
            time.sleep(0.005)
        elapsed = time.perf_counter() - started
        os.waitpid(producer, 0)
    return elapsed, peak


def alternated(names, runs, measure):
    """Medians of `runs` measurements of each name, one of each a round, so
    that a slow moment of the machine falls on all of them alike. The order
    is shuffled each round (the same way every time the script runs): in a
    fixed rotation each program always follows the same one, and pays for
    what the kernel still does after a heavier one has ended (a static run
    after a dynamic one measured 1.26x the freestanding limit that way, and
    1.18x shuffled)."""
    order = random.Random(1999)
    samples = {name: [] for name in names}
    for _ in range(runs):
        for name in order.sample(names, len(names)):
            samples[name].append(measure(name))
    return {name: statistics.median(values) for name, values in samples.items()}


def is_32_bit_x86(path):
    """Whether the ELF program at `path` is for 32-bit x86 (EM_386)."""
    with open(path, "rb") as program:
        header = program.read(20)
    return header[:6] == b"\x7fELF\x01\x01" and header[18:20] == b"\x03\x00"


def write_long_input(path, head, unit, tail, mib):
    with open(path, "wb") as data:
        data.write(head)
        block = unit * (MIB // len(unit))
        for _ in range(mib):
            data.write(block)
        data.write(tail)


def main():
    missing = missing_tools()
    if missing:
        print(f"bench/run.py needs what this machine lacks: {', '.join(missing)}", file=sys.stderr)
        return 2
    bars = []
    with tempfile.TemporaryDirectory() as work:
        programs = build(work)
        date_path = os.path.join(work, "date")
        with open(date_path, "wb") as date:
            date.write(DATE)
        devnull = os.open(os.devnull, os.O_WRONLY)

        # One whole run.
        per_run = ["vendrel", "vendrel static", "floor", "floor static", "floor strict",
                   "freestanding", "iostream", "stdio"]
        per_run = [name for name in per_run if name in programs]
        # valgrind cannot run a program without a C library nor one in
        # strict mode (its own calls would kill it), nor see the heap of a
        # statically linked one.
        counted = [name for name in per_run if name not in ("freestanding", "floor strict")]
        counts = {name: instructions(programs[name], date_path) for name in counted}
        heaps = {name: heap_allocations(programs[name], date_path) for name in counted
                 if "static" not in name}
        peaks = {name: max(peak_of_a_run(programs[name]) for _ in range(5)) for name in per_run}
        walls = alternated(per_run, RUNS, lambda name: timed_run(programs[name], date_path, devnull))

        def floor_of(name):
            return "floor static" if "static" in name else "floor"

        print(f"One run of '31 12 1999\\n' from a file, output to /dev/null ({RUNS} runs each, "
              f"alternated); each against the floor of its own kind (dynamic or static), and "
              f"the wall time against the dynamic floor too:\n")
        print("| one run | instructions | × its floor | median wall | × its floor "
              "| × dynamic floor | peak RSS | heap allocs | binary |")
        print("|---|--:|--:|--:|--:|--:|--:|--:|--:|")
        for name in per_run:
            floor = floor_of(name)
            count = f"{counts[name]:,}" if name in counts else "n/a"
            count_ratio = f"{counts[name] / counts[floor]:.2f}" if name in counts else "n/a"
            wall_ratio = f"{walls[name] / walls[floor]:.2f}" if name != "freestanding" else "n/a"
            heap = f"{heaps[name]:,}" if name in heaps else "n/a"
            print(f"| {DESCRIPTIONS[name]} | {count} | {count_ratio} | {walls[name] * 1e6:.0f} µs "
                  f"| {wall_ratio} | {walls[name] / walls['floor']:.2f} | {peaks[name]:,} KiB | {heap} "
                  f"| {os.path.getsize(programs[name]):,} |")
        bars += [
            # The floors are unconfined: confinement must cost a run next to
            # nothing, in either kind of build.
            ("instructions per run <= 1.05x the floor", counts["vendrel"] <= 1.05 * counts["floor"]),
            ("wall time per run <= 1.03x the floor", walls["vendrel"] <= 1.03 * walls["floor"]),
            # musl's static floor runs in under 2,000 instructions, fewer than
            # vendrel's own work (its checks of the streams, its confinement,
            # the parse): there a ratio would measure that work, not the
            # build. So that work is held to what it is in the dynamic build,
            # and the run's wall time to a little above the floor: the ten
            # calls that check the streams, protect the relocated data and
            # confine cost about 20 µs of musl's 190, where they are lost in
            # the dynamic floor's 580.
            ("static: instructions beyond the static floor <= those beyond the dynamic floor",
             counts["vendrel static"] - counts["floor static"]
             <= counts["vendrel"] - counts["floor"]),
            ("static: wall time per run <= 1.15x the static floor",
             walls["vendrel static"] <= 1.15 * walls["floor static"]),
            ("zero heap allocations", heaps["vendrel"] == 0),
        ]
        if "freestanding" in walls:
            # A static run skips the loader and a C library's start-up: it
            # costs about what a process with no C library costs, and so a
            # fraction of a dynamic one. That fraction shows only where
            # start-up is what a run costs; on a machine whose scheduler
            # makes each run wait (two cores kept busy: every run took 4 ms,
            # and the limit itself 0.85x the dynamic floor) it is not judged.
            bars.append(("static: wall time per run <= 1.25x the freestanding limit",
                         walls["vendrel static"] <= 1.25 * walls["freestanding"]))
            limit = walls["freestanding"] / walls["floor"]
            if limit <= 0.35:
                bars.append(("static: wall time per run <= 0.40x the dynamic floor",
                             walls["vendrel static"] <= 0.40 * walls["floor"]))
            else:
                print(f"\nnot judged: static <= 0.40x the dynamic floor, since the limit "
                      f"itself takes {limit:.2f}x the dynamic floor here")

        # What each byte of a long run costs the reader.
        short = counts["vendrel"]
        x86_32 = is_32_bit_x86(programs["vendrel"])
        per_byte = []
        for (label, head, unit, tail), bar in zip(
                LONG_INPUTS, PER_BYTE_BARS_32_BIT_X86 if x86_32 else PER_BYTE_BARS):
            path = os.path.join(work, "long")
            write_long_input(path, head, unit, tail, 8)
            body = 8 * MIB
            per_byte.append((label, (instructions(programs["vendrel"], path) - short) / body, bar))
        print("\nInstructions per byte of 8 MiB of input (callgrind, minus a run on one short "
              "line):\n")
        print(f"| 8 MiB of | instructions per byte | bar{' on 32-bit x86' if x86_32 else ''} |")
        print("|---|--:|--:|")
        for label, cost, bar in per_byte:
            print(f"| {label} | {cost:.2f} | {bar:.1f} |")
            bars.append((f"{label}: <= {bar:g} instruction(s) per byte", cost <= bar))

        # 128 MiB against the least any program bound to 512-byte requests can do.
        long_rows = []
        for label, head, unit, tail in LONG_INPUTS[:2]:
            path = os.path.join(work, "long")
            write_long_input(path, head, unit, tail, 128)
            check = subprocess.run(f"cat {path} | {programs['vendrel']}", shell=True,
                                   capture_output=True, check=True)
            assert check.stdout.endswith(b" DATA VALIDA: "), check.stdout
            names = ["read loop", "read loop strict", "vendrel"]
            from_file = alternated(names, LONG_RUNS,
                                   lambda name: timed_run(programs[name], path, devnull))
            piped_peaks = {name: 0 for name in names}

            def piped(name):
                elapsed, peak = piped_run(programs[name], path, devnull)
                piped_peaks[name] = max(piped_peaks[name], peak)
                return elapsed

            through_pipe = alternated(names, LONG_RUNS, piped)
            long_rows.append((label, from_file, through_pipe, piped_peaks["vendrel"]))
        print(f"\n128 MiB of input, from a file and through cat ({LONG_RUNS} runs each, "
              f"alternated), against a bare loop of read(0, buf, 512), unconfined and in "
              f"strict mode as vendrel is (the toll of a confined process's calls):\n")
        print("| 128 MiB of | from | bare loop | loop in strict mode | toll | vendrel "
              "| × strict loop | vendrel peak RSS |")
        print("|---|---|--:|--:|--:|--:|--:|--:|")
        for label, from_file, through_pipe, peak in long_rows:
            for how, times in (("a file", from_file), ("a pipe", through_pipe)):
                sampled = f"{peak:,} KiB" if how == "a pipe" else ""
                loop, strict = times["read loop"], times["read loop strict"]
                print(f"| {label if how == 'a file' else ''} | {how} | {loop:.3f} s "
                      f"| {strict:.3f} s | {strict / loop:.2f} | {times['vendrel']:.3f} s "
                      f"| {times['vendrel'] / strict:.2f} | {sampled} |")
            bars += [
                # From the page cache a read of 512 bytes costs the kernel
                # about 0.4 µs here, and the reader's 0.83 instructions a byte
                # (held exactly by the bars above) about a tenth of that; a
                # loaded machine's slower calls hide it (1.03x). This bar
                # catches what the instruction counts cannot: more or smaller
                # reads, or a slower wait.
                (f"{label}, 128 MiB from a file: <= 1.15x the strict-mode read loop",
                 from_file["vendrel"] <= 1.15 * from_file["read loop strict"]),
                (f"{label}, 128 MiB through a pipe: <= 1.3x the strict-mode read loop",
                 through_pipe["vendrel"] <= 1.3 * through_pipe["read loop strict"]),
                (f"{label}: flat memory", peak <= peaks["vendrel"] + 64),
            ]

    print()
    missed = [bar for bar, met in bars if not met]
    for bar, met in bars:
        print(f"{'met   ' if met else 'MISSED'} {bar}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
