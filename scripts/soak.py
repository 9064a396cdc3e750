#!/usr/bin/env python3
"""Bot games in every mode through the headless driver, with boosters, undo,
second chances, focus loss, restarts and the guided game. Fails on any
sanitizer report, an unclean exit, a broken invariant of the dump, or a
game whose record (the driver's `record`, at its end and when a launch
closes) does not verify with the score the game showed.

  python3 scripts/soak.py GAMES --binary build/asan/varnel [--seed N] [--jobs N]
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from varnel_bot import MODES, Game, GameExited, check_state, fitting_moves, random_free_cell, sanitizer_report  # noqa: E402

MAX_MOVES = 60


def line_bonus_ok(extra):
    return any(extra == 5 * n * (n + 1) for n in range(0, 12))


class Launch:
    """One run of the program: one or more games, then quit."""

    def __init__(self, binary, root, rng, index, data):
        self.rng = rng
        self.index = index
        # A worker's launches come back to its data folder, one after the
        # other: the game refuses a second copy on a folder that one uses.
        self.data = data
        os.makedirs(self.data, exist_ok=True)
        self.err = os.path.join(root, "stderr-%d.txt" % index)
        self.problems = []
        self.games = 0
        self.wanted = rng.randint(1, 4)  # games before the program is closed and started again
        self.counts = {"moves": 0, "boosters": 0, "undos": 0, "second_chances": 0, "focus": 0, "restarts": 0, "guided": 0,
                       "records": 0}
        self.binary = binary
        mode = rng.choice(MODES)
        args = ["--play", mode]
        if mode != "hexa" and rng.random() < 0.4:
            args += ["--board", "10"]
        if mode in ("classic", "hexa") and rng.random() < 0.3:
            args.append("--guided")
            self.counts["guided"] += 1
        self.mode = mode
        self.game = Game(binary, self.data, rng.randrange(1 << 31), args, self.err)

    def note(self, state, what):
        check_state(state, self.problems)
        if self.problems:
            self.problems.append("(after %s in launch %d)" % (what, self.index))

    def tap(self, name, settle=0.6):
        answer = self.game.send("tap " + name)
        self.game.send("wait %s" % settle)
        return answer

    def check_record(self, state):
        """The game's record verifies with the score the game shows; a
        guided game and one an earlier version stored (a start position)
        cannot be verified and are left out."""
        answer = self.game.send("record")
        try:
            record = json.loads(answer)
        except ValueError:
            self.problems.append("launch %d: `record` answered %r" % (self.index, answer[:200]))
            return
        if not record or "start" in record or state.get("help") or state.get("score") is None:
            return
        path = self.err + ".record.json"
        with open(path, "w") as f:
            f.write(answer + "\n")
        out = subprocess.run([self.binary, "--verify", path], capture_output=True, text=True, timeout=120)
        os.remove(path)
        try:
            verdict = json.loads(out.stdout.splitlines()[0])
        except (ValueError, IndexError):
            self.problems.append("launch %d: --verify answered %r (exit %d)" % (self.index, out.stdout[:200], out.returncode))
            return
        self.counts["records"] += 1
        if not verdict.get("valid") or verdict.get("score") != state["score"]:
            self.problems.append("launch %d: the %s game's record does not verify with the score shown (%s): %s\n%s"
                                 % (self.index, state.get("mode"), state["score"], verdict, answer[:3000]))

    def guided(self, state):
        help_ = state.get("help")
        if help_ and help_.get("target"):
            r, c = help_["target"]
            self.game.send("place 1 %d %d" % (r, c))
            self.game.send("wait 1.5")
            return True
        return False

    def place(self, state):
        moves = fitting_moves(state)
        if not moves:
            slot = self.rng.randrange(3)
            r, c = random_free_cell(state, self.rng)
            self.game.send("place %d %d %d" % (slot, r, c))
            self.game.send("wait 0.8")
            return
        slot, r, c = self.rng.choice(moves)
        cells = len(state["tray"][slot]["cells"])
        before = state["score"]
        self.game.send("place %d %d %d" % (slot, r, c))
        self.counts["moves"] += 1
        boosters = state.get("boosters") or {}
        # An armed cell booster fades the undo button.
        if self.rng.random() < 0.08 and boosters.get("undo", 0) > 0 and boosters.get("armed") is None:
            self.undo_at_once(state)
            return
        self.game.send("wait 0.8")
        after = self.game.dump()
        self.note(after, "place")
        # Points: a point per cell, 5·n·(n+1) for n lines; only where no bar or bomb adds its own.
        if state["mode"] in ("classic", "hexa") and not after["over"] and not after["paused"] and after["grid"] != state["grid"]:
            extra = after["score"] - before - cells
            if after["score"] >= before and not line_bonus_ok(extra):
                self.problems.append("%s: a %d-cell piece took the score from %d to %d" % (state["mode"], cells, before, after["score"]))

    def undo_at_once(self, state):
        """Takes the drop back while it is still being shown: the board and
        the score are as they were before it."""
        answer = self.game.send("tap btnVideo")
        self.game.send("wait 0.8")
        self.counts["undos"] += 1
        after = self.game.dump()
        self.note(after, "undo")
        # A bar filled by an earlier move's spark may drop the board meanwhile;
        # a drop that ended the game is not taken back.
        ended = any(line.startswith("Game Over") for line in after.get("log") or [])
        if state["mode"] == "time" or ended or after["over"] or after["stack"] != state["stack"]:
            return
        if after["grid"] != state["grid"] or after["score"] != state["score"]:
            self.problems.append("%s: an undo right after a drop (%s) left the board or score changed:\n%s\n%s\nlog: %s"
                                 % (state["mode"], answer, "\n".join(state["grid"]), "\n".join(after["grid"]),
                                    after.get("log")))

    def booster(self, state):
        name = self.rng.choice(["btnBoom", "btnClearRow", "btnClearColumn"])
        self.tap(name)
        now = self.game.dump()
        armed = (now.get("boosters") or {}).get("armed")
        if armed and not (now["stack"] and any("Video" in s for s in now["stack"][1:])):
            r, c = random_free_cell(now, self.rng)
            self.tap("Block_%d_%d" % (r, c), 1.0)
        elif armed:
            # The video offer of an empty stock: watch it or close it.
            if self.rng.random() < 0.5 and "error" not in self.game.send("tap VideoButton"):
                self.game.send("wait 5.5")
            else:
                self.tap("CloseButton")
        self.counts["boosters"] += 1

    def play(self, deadline):
        moves = 0
        idle = 0  # dumps in a row outside a game on the same screens
        last_stack = None
        while True:
            if time.time() >= deadline:
                self.problems.append("launch %d did not finish in time; screens %s" % (self.index, last_stack))
                return
            state = self.game.dump()
            self.note(state, "dump")
            if self.problems:
                return
            # Outside a game, each step of the bot changes the screens; the
            # same ones again and again mean it waits on something it cannot
            # answer (a question left open, a button that does nothing).
            if state.get("score") is None and state.get("stack") == last_stack:
                idle += 1
                if idle >= 20:
                    self.problems.append("launch %d is stuck on the screens %s" % (self.index, state.get("stack")))
                    return
            else:
                idle = 0
            last_stack = state.get("stack")
            if state.get("help"):
                if not self.guided(state):
                    self.game.send("wait 1")
                continue
            if state.get("video"):
                self.game.send("wait 5.5")
                continue
            if state["second_chance"]["open"]:
                self.counts["second_chances"] += 1
                if self.rng.random() < 0.6:
                    self.tap("SecondChanceButton", 6)
                else:
                    self.tap("NoThanksButton", 1)
                continue
            if state["over"]:
                self.check_record(state)
                self.games += 1
                if self.games < self.wanted:
                    self.tap("RetryButton", 1.5)
                    moves = 0
                    continue
                return
            if state.get("score") is None:
                # Back on the main screen: into a game again.
                self.tap("PlayButton", 1.5)
                continue
            if state["paused"]:
                if "error" in self.game.send("tap ContinueButton"):
                    self.game.send("wait 1")
                else:
                    self.game.send("wait 0.6")
                continue
            if moves >= MAX_MOVES or self.games >= self.wanted:
                self.check_record(state)
                self.games += 1
                return
            moves += 1
            roll = self.rng.random()
            if roll < 0.75:
                self.place(state)
            elif roll < 0.85:
                self.booster(state)
            elif roll < 0.91:
                self.tap("btnVideo", 1.0)
                self.counts["undos"] += 1
            elif roll < 0.95:
                self.game.send("focus lost")
                self.game.send("wait 0.3")
                self.game.send("focus gained")
                self.game.send("wait 0.3")
                self.counts["focus"] += 1
            elif roll < 0.98:
                self.tap("PauseButton")
                self.tap("RestartButton", 1.5)
                self.counts["restarts"] += 1
                self.games += 1
                moves = 0
            else:
                self.tap("PauseButton")
                self.tap("HomeButton", 1.0)
                self.counts["restarts"] += 1
                self.games += 1
                moves = 0

    def finish(self):
        code = self.game.close()
        report = sanitizer_report(self.err)
        if report:
            self.problems.append("sanitizer report in launch %d:\n%s" % (self.index, report))
        elif code != 0:
            with open(self.err, errors="replace") as f:
                tail = f.read()[-2000:]
            self.problems.append("launch %d exited with %d:\n%s" % (self.index, code, tail))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("games", type=int)
    parser.add_argument("--binary", default="build/asan/varnel")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--max-seconds", type=float, default=0, help="start no more launches after this long")
    o = parser.parse_args()
    seed = o.seed if o.seed is not None else random.randrange(1 << 30)
    print("soak: %d games, seed %d, %d at a time, %s" % (o.games, seed, o.jobs, o.binary), flush=True)
    root = tempfile.mkdtemp(prefix="varnel-soak-")
    started = time.time()
    totals = {"games": 0}
    failures = []
    next_index = [0]
    lock = threading.Lock()

    def worker(k):
        rng = random.Random(seed * 1000 + k)
        while not failures:
            if totals["games"] >= o.games or (o.max_seconds and time.time() - started > o.max_seconds):
                return
            with lock:
                index = next_index[0]
                next_index[0] += 1
            s = Launch(o.binary, root, random.Random(rng.randrange(1 << 62)), index, os.path.join(root, "data-%d" % k))
            try:
                s.play(time.time() + 600)
            except GameExited as e:
                s.problems.append("launch %d: the game exited during %r" % (index, str(e)))
            s.finish()
            with lock:
                totals["games"] += s.games
                for k2, v in s.counts.items():
                    totals[k2] = totals.get(k2, 0) + v
            if s.problems:
                failures.append("\n".join(s.problems))
                return
            if os.path.exists(s.err):
                os.remove(s.err)

    try:
        with ThreadPoolExecutor(max_workers=o.jobs) as pool:
            list(pool.map(worker, range(o.jobs)))
    finally:
        if not failures:
            shutil.rmtree(root, ignore_errors=True)
    took = time.time() - started
    summary = ", ".join("%s %d" % (k, v) for k, v in totals.items())
    print("soak: %s in %.0f s (seed %d)" % (summary, took, seed))
    if failures:
        print("soak FAILED (files kept in %s):\n%s" % (root, failures[0]), file=sys.stderr)
        return 1
    print("soak: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
