# SPDX-FileCopyrightText: 2026 the vendrel developers
# SPDX-License-Identifier: MIT

"""The watch every wait of the end-to-end tests asks whether a run is
asleep, spinning or ended: its verdicts on scripted looks, and its waits on
a scripted task under a clock of the test's, so that no process runs."""

import unittest

from harness import ASLEEP, ENDED, GAP, SPIN, SPINNING, VERDICTS, Look, Watch, judge


def looks(*given):
    """Looks a GAP apart, each (state, cpu, calls, moved) or a state alone."""
    return [Look(number * GAP, *((seen,) if isinstance(seen, str) else seen))
            for number, seen in enumerate(given)]


class Judge(unittest.TestCase):
    CASES = [
        # (what, looks, verdict)
        ("a look alone", looks(("S", 1, 5, 9)), None),
        ("two looks asleep", looks(("S", 1, 5, 9), ("S", 1, 5, 9)), None),
        ("three looks asleep", looks(("S", 1, 5, 9), ("S", 1, 5, 9), ("S", 1, 5, 9)), ASLEEP),
        ("asleep over the last three", looks(("R", 0, 2, 3), ("S", 1, 5, 9), ("S", 1, 5, 9),
                                             ("S", 1, 5, 9)), ASLEEP),
        ("a call between", looks(("S", 1, 5, 9), ("S", 1, 6, 9), ("S", 1, 6, 9)), None),
        ("CPU time between", looks(("S", 1, 5, 9), ("S", 2, 5, 9), ("S", 2, 5, 9)), None),
        ("a byte moved between", looks(("S", 1, 5, 9), ("S", 1, 5, 10), ("S", 1, 5, 10)), None),
        ("running between", looks(("S", 1, 5, 9), ("R", 1, 5, 9), ("S", 1, 5, 9)), None),
        ("running still", looks(("R", 1, 5, 9), ("R", 1, 5, 9), ("R", 1, 5, 9)), None),
        ("stopped", looks(("T", 1, 5, 9), ("T", 1, 5, 9), ("T", 1, 5, 9)), None),
        ("held by a tracer", looks(("t", 1, 5, 9), ("t", 1, 5, 9), ("t", 1, 5, 9)), None),
        ("asleep in the disk's wait", looks(("D", 1, 5, 9), ("D", 1, 5, 9), ("D", 1, 5, 9)), None),
        ("a zombie", looks(("S", 1, 5, 9), "Z"), ENDED),
        ("a zombie at the first look", looks("Z"), ENDED),
        ("dead", looks("X"), ENDED),
        ("gone from /proc", looks(("R", 1, 5, 9), "gone"), ENDED),
        ("reaped", looks(("S", 1, 5, 9), ("S", 1, 5, 9), "reaped"), ENDED),
        ("still the program that starts the run", looks("starting", "starting", "starting"), None),
        ("unseen as it ends", looks(("S", 1, 5, 9), ("S", 1, 5, 9), "unseen"), None),
        ("asleep only since the starter ran it", looks("starting", ("S", 1, 5, 9),
                                                       ("S", 1, 5, 9)), None),
        ("calls by the thousand, moving nothing", looks(("R", 1, 5, 9), ("R", 9, 6 + SPIN, 9)),
         SPINNING),
        ("the same, asleep at times", looks(("S", 1, 5, 9), ("S", 9, 6 + SPIN, 9)), SPINNING),
        ("no more than SPIN calls", looks(("R", 1, 5, 9), ("R", 9, 5 + SPIN, 9)), None),
        ("calls that move bytes", looks(("R", 1, 5, 9), ("R", 9, 6 + SPIN, 10)), None),
        ("counted from the last byte moved", looks(("R", 1, 0, 9), ("R", 2, 9, 10),
                                                   ("R", 9, 9 + SPIN, 10)), None),
        ("past SPIN from the last byte moved", looks(("R", 1, 0, 9), ("R", 2, 9, 10),
                                                     ("R", 9, 10 + SPIN, 10)), SPINNING),
        ("counted from the program's start", looks(("R", 1, 0, 9), "starting",
                                                   ("R", 9, 1 + SPIN, 9)), None),
    ]

    def test_each_verdict(self):
        for what, seen, verdict in self.CASES:
            with self.subTest(what):
                self.assertEqual(judge(seen), verdict)


class ScriptedTask:
    """A task whose looks follow a script (each entry as `looks` takes it,
    the last repeated), its reaper (the status it gives from the given look
    on, or None), and a clock that only the watch's sleeps move."""

    def __init__(self, script, reaped_from=None, status=0):
        self.script, self.reaped_from, self.status = list(script), reaped_from, status
        self.now = 0.0
        self.taken = []

    def look(self, pid, now):
        seen = self.script[min(len(self.taken), len(self.script) - 1)]
        look = Look(now, *((seen,) if isinstance(seen, str) else seen))
        self.taken.append(look)
        return look

    def reap(self):
        if self.reaped_from is None or len(self.taken) < self.reaped_from:
            return None
        return self.status

    def sleep(self, seconds):
        self.now += seconds

    def watch(self, reaped=False):
        return Watch(1, self.reap if reaped else None, look=self.look, clock=lambda: self.now,
                     sleep=self.sleep)


ASLEEP_LOOK = ("S", 1, 5, 9)


class Waits(unittest.TestCase):
    CASES = [
        # (what, the script, reaped from the look, wanted, heeded, the verdict, looks taken)
        ("asleep once three looks show it", [("R", 0, 2, 3), ASLEEP_LOOK], None, ASLEEP, None,
         ASLEEP, 4),
        ("no longer asleep once it ended", [("R", 0, 2, 3), "Z"], None, ASLEEP, None, ENDED, 2),
        ("asleep, not ending", [ASLEEP_LOOK], None, ENDED, None, ASLEEP, 3),
        ("spinning, not ending", [("R", 0, 2, 3), ("R", 1, 3 + SPIN, 3)], None, ENDED, None,
         SPINNING, 2),
        ("spinning, not asleep", [("R", 0, 2, 3), ("R", 1, 3 + SPIN, 3)], None, ASLEEP, None,
         SPINNING, 2),
        ("ended once reaped", [("R", 0, 2, 3)], 3, ENDED, None, ENDED, 3),
        # The reaper is asked first: no look after the reap, when the pid
        # may be another's.
        ("a zombie waited for until reaped", [("R", 0, 2, 3), "Z"], 3, ENDED, None, ENDED, 3),
        ("where only the end tells, asleep is no verdict", [ASLEEP_LOOK], 5, ENDED, {ENDED},
         ENDED, 5),
    ]

    def test_each_wait_ends_at_the_first_look_that_decides_it(self):
        for what, script, reaped_from, wanted, heeded, verdict, taken in self.CASES:
            with self.subTest(what):
                task = ScriptedTask(script, reaped_from, status=3)
                watch = task.watch(reaped=reaped_from is not None)
                # Every verdict heeded unless the case says otherwise, as
                # where the program's own state shows, whatever the runner
                # of the build these tests are registered in.
                heeded = VERDICTS if heeded is None else heeded
                self.assertEqual(watch.until(wanted, heeded=heeded), verdict)
                self.assertEqual(len(task.taken), taken)
                self.assertEqual(watch.status, 3 if reaped_from else None)

    def test_looks_are_a_gap_apart(self):
        task = ScriptedTask([("R", 0, 2, 3), ASLEEP_LOOK])
        task.watch().until(ASLEEP)
        times = [look.time for look in task.taken]
        self.assertEqual(len(times), 4)
        for earlier, later in zip(times, times[1:]):
            self.assertGreaterEqual(later - earlier, GAP - 1e-9)
            self.assertLess(later - earlier, GAP + 0.02)

    def test_a_task_that_never_decides_meets_the_deadline(self):
        for what, script, heeded in [("running", [("R", 0, 2, 3)], None),
                                     ("asleep where only the end tells", [ASLEEP_LOOK], {ENDED})]:
            with self.subTest(what):
                task = ScriptedTask(script)
                self.assertIsNone(task.watch().until(ENDED, deadline=5, heeded=heeded))
                self.assertGreaterEqual(task.now, 5)
                self.assertLess(task.now, 5 + GAP)

    def test_a_reaped_task_stays_ended(self):
        task = ScriptedTask([("R", 0, 2, 3)], reaped_from=1, status=-9)
        watch = task.watch(reaped=True)
        self.assertEqual(watch.until(ENDED), ENDED)
        self.assertEqual([watch.verdict(), watch.status, len(task.taken)], [ENDED, -9, 1])


if __name__ == "__main__":
    unittest.main()
