#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments and checks what comes back.

Each cycle starts the headless game on the same data folder, checks that it
resumed exactly as the last accepted move (or booster or undo) of the
previous cycle left it (board, score, tray, bombs, bar fill, stocks), plays
a few random moves, then starts one more and kills the process at a random
moment: mid-move, mid-clear, mid-save or after it settled. The last action
may or may not have been recorded when the kill came, so the game may come
back as before it or as after it; "after it" comes from a twin run of the
same commands with the same seed on a copy of the folder.

  python3 scripts/crash_test.py N [--moves-only] [--binary build/dev/varnel] [--seed S]
"""

import argparse
import os
import random
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from varnel_bot import MODES, Game, GameExited, fitting_moves, random_free_cell  # noqa: E402

BOARDS = {"classic": "8", "hexa": None, "boom": "10", "time": "8"}


def resumable(state):
    return state.get("score") is not None and not state["over"] and not state["paused"]


IGNORED = set()


def snapshot(state):
    """What a resumed game must have kept."""
    boosters = state.get("boosters") or {}
    timer = state.get("timer")
    snap = {
        "grid": state["grid"],
        "score": state["score"],
        "tray": [p and (p["name"], [tuple(c) for c in p["cells"]]) for p in state["tray"]],
        "bombs": sorted((b["row"], b["col"], b["count"]) for b in state.get("bombs") or []),
        "fill": None if timer is None else round(timer["fill"], 2),
        "stocks": {k: boosters.get(k) for k in ("bomb", "row", "column", "undo")},
    }
    for field in IGNORED:
        snap[field] = None
    return snap


def fresh(snap):
    return snap["score"] == 0 and not snap["bombs"] and all(ch in " ." for line in snap["grid"] for ch in line)


def same(a, b):
    """Equal, but for the bar's fill, which drains by the frame: a spark is a tenth, the drain far less."""
    if a is None or b is None:
        return a is b
    if differences(a, b):
        return False
    return a["fill"] is None or abs(a["fill"] - b["fill"]) < 0.1


def differences(a, b):
    return [k for k in a if k != "fill" and a[k] != b[k]] + \
        (["fill"] if (a["fill"] is None) != (b["fill"] is None) or (a["fill"] is not None and abs(a["fill"] - b["fill"]) >= 0.1) else [])


class Player:
    def __init__(self, o, root):
        self.o = o
        self.root = root
        self.rng = random.Random(o.seed)
        self.counts = {"cycles": 0, "kills": 0, "as_before": 0, "as_after": 0, "games_ended": 0, "twins": 0}
        self.mismatches = []

    def launch(self, mode, data, seed):
        args = ["--play", mode] + (["--board", BOARDS[mode]] if BOARDS[mode] else [])
        game = Game(self.o.binary, data, seed, args, os.path.join(self.root, "stderr.txt"))
        game.send("frames 2")
        return game

    def action(self, state):
        """The commands of one random action, and its kind; None when nothing can be done."""
        roll = self.rng.random()
        if not self.o.moves_only and roll < 0.12:
            name = self.rng.choice(["btnBoom", "btnClearRow", "btnClearColumn"])
            if (state.get("boosters") or {}).get({"btnBoom": "bomb", "btnClearRow": "row", "btnClearColumn": "column"}[name], 0) > 0:
                r, c = random_free_cell(state, self.rng)
                return ["tap " + name, "wait 0.6", "tap Block_%d_%d" % (r, c)], "booster"
        if not self.o.moves_only and roll < 0.2 and (state.get("boosters") or {}).get("undo", 0) > 0:
            return ["tap btnVideo"], "undo"
        moves = fitting_moves(state)
        if not moves:
            return None, None
        slot, r, c = self.rng.choice(moves)
        return ["place %d %d %d" % (slot, r, c)], "move"

    def settle(self, game, commands):
        for c in commands:
            game.send(c)
        game.send("wait 1.2")
        return game.dump()

    def twin(self, mode, snapshot_dir, seed, history, final):
        """The state the last action leads to, from a run that is not killed."""
        self.counts["twins"] += 1
        data = os.path.join(self.root, "twin")
        shutil.rmtree(data, ignore_errors=True)
        shutil.copytree(snapshot_dir, data)
        game = self.launch(mode, data, seed)
        try:
            for commands in history:
                self.settle(game, commands)
            return self.settle(game, final)
        finally:
            game.close()

    def run(self, cycles):
        data = {m: os.path.join(self.root, "data-" + m) for m in MODES}
        expected = {m: None for m in MODES}  # (before, lazily the state after, kind of the last action)
        for m in MODES:
            os.makedirs(data[m])
        cycle = 0
        while cycle < cycles:
            mode = self.rng.choice(MODES)
            seed = self.rng.randrange(1 << 31)
            snap = os.path.join(self.root, "snapshot")
            shutil.rmtree(snap, ignore_errors=True)
            shutil.copytree(data[mode], snap)
            game = self.launch(mode, data[mode], seed)
            start = game.dump()
            self.check(mode, start, expected[mode])
            expected[mode] = None
            cycle += 1
            self.counts["cycles"] += 1
            history = []
            kinds = set()
            state = start
            ended = not resumable(state)
            for _ in range(self.rng.randint(0, 4)):
                if ended:
                    break
                commands, kind_ = self.action(state)
                if commands is None:
                    ended = True
                    break
                began = time.time()
                state = self.settle(game, commands)
                self.pace = time.time() - began
                history.append(commands)
                kinds.add(kind_)
                ended = not resumable(state)
            final, kind = (None, None) if ended else self.action(state)
            if final is None:
                # The game ended: a new one starts next time.
                self.counts["games_ended"] += 1
                game.close()
                continue
            for c in final + ["wait 1.2", "dump"]:
                game.proc.stdin.write(c + "\n")
            game.proc.stdin.flush()
            time.sleep(self.rng.uniform(0, 1.3 * getattr(self, "pace", 0.3)))
            game.proc.send_signal(signal.SIGKILL)
            game.proc.wait()
            self.counts["kills"] += 1
            earlier = sorted(kinds - {"move"})
            expected[mode] = {"before": snapshot(state), "kind": kind + (" (after a %s)" % "/".join(earlier) if earlier else "")}
            # The twin needs the folder as it was: keep this cycle's copy aside.
            keep = os.path.join(self.root, "snapshot-" + mode)
            shutil.rmtree(keep, ignore_errors=True)
            shutil.move(snap, keep)
            expected[mode]["after"] = (lambda m=mode, sd=seed, h=list(history), f=final, k=keep: self.twin(m, k, sd, h, f))
        return self.mismatches

    def check(self, mode, start, exp):
        if exp is None:
            return
        got = snapshot(start) if start.get("score") is not None else None
        if got is not None and same(got, exp["before"]):
            self.counts["as_before"] += 1
            return
        if got is not None and fresh(got) and fresh(exp["before"]):
            # No move of that game was accepted yet, so none is kept: any new deal will do.
            self.counts["as_before"] += 1
            return
        after = exp["after"]()
        if not resumable(after):
            # The last move ended the game; its store is gone or going.
            self.counts["games_ended"] += 1
            return
        want = snapshot(after)
        if same(got, want):
            self.counts["as_after"] += 1
            return
        if got is not None and fresh(got) and fresh(want) and got["stocks"] == want["stocks"]:
            # An undo back to the opening: a game without a point is not
            # resumed, so a new deal comes; the boosters it spent stay spent.
            self.counts["as_after"] += 1
            return
        self.mismatches.append({"mode": mode, "kind": exp["kind"],
                                "fields": differences(want, got) if got else ["no game"],
                                "before": exp["before"], "after": want, "got": got})


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("cycles", type=int)
    parser.add_argument("--moves-only", action="store_true", help="only moves: no boosters, no undo")
    parser.add_argument("--binary", default="build/dev/varnel")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--ignore", action="append", default=[], choices=["grid", "score", "tray", "bombs", "fill", "stocks"],
                        help="a field not compared (for a loss known and left for later)")
    o = parser.parse_args()
    IGNORED.update(o.ignore)
    if o.seed is None:
        o.seed = random.randrange(1 << 30)
    root = tempfile.mkdtemp(prefix="varnel-crash-")
    print("crash test: %d cycles%s, seed %d, %s%s" % (o.cycles, ", moves only" if o.moves_only else "", o.seed, o.binary,
                                                   ", ignoring " + "/".join(o.ignore) if o.ignore else ""), flush=True)
    started = time.time()
    player = Player(o, root)
    try:
        mismatches = player.run(o.cycles)
    except GameExited as e:
        print("crash test FAILED: the game exited during %r (files in %s)" % (str(e), root), file=sys.stderr)
        return 1
    took = time.time() - started
    print("crash test: " + ", ".join("%s %d" % kv for kv in player.counts.items()) + " in %.0f s" % took)
    if mismatches:
        by = {}
        for m in mismatches:
            key = "%s after a %s: %s" % (m["mode"], m["kind"], "/".join(m["fields"]))
            by[key] = by.get(key, 0) + 1
        for key, n in sorted(by.items()):
            print("  lost %d x  %s" % (n, key), file=sys.stderr)
        for m in mismatches[:5]:
            print("  %s after a %s: before %r\n    after %r\n    got   %r" % (m["mode"], m["kind"], m["before"], m["after"], m["got"]),
                  file=sys.stderr)
        print("crash test FAILED (seed %d; files in %s)" % (o.seed, root), file=sys.stderr)
        return 1
    shutil.rmtree(root, ignore_errors=True)
    print("crash test: nothing lost")
    return 0


if __name__ == "__main__":
    sys.exit(main())
