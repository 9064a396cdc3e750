"""A player for the headless game: starts `varnel --headless --script -`,
sends driver commands one at a time and reads their one-line answers.
Shared by scripts/soak.py and scripts/crash_test.py."""

import json
import os
import random
import subprocess

MODES = ["classic", "hexa", "boom", "time"]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer")


class GameExited(Exception):
    pass


class Game:
    def __init__(self, binary, data_dir, seed, args=(), stderr_path=os.devnull):
        self.stderr_path = stderr_path
        self._err = open(stderr_path, "ab")
        cmd = [binary, "--headless", "--script", "-", "--data-dir", data_dir, "--seed", str(seed), *args]
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "abort_on_error=0:detect_leaks=1")
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._err,
                                     text=True, bufsize=1, env=env)

    def send(self, line):
        """The answer line of one command; `error: ...` answers are returned too."""
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise GameExited(line)
        answer = self.proc.stdout.readline()
        if not answer:
            raise GameExited(line)
        return answer.rstrip("\n")

    def dump(self):
        return json.loads(self.send("dump"))

    def close(self, timeout=60):
        """Quits in order; the exit code."""
        try:
            self.send("quit")
        except GameExited:
            pass
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = self.proc.wait()
        self._err.close()
        return code

    def kill(self):
        self.proc.kill()
        self.proc.wait()
        self._err.close()


def sanitizer_report(path):
    try:
        with open(path, "r", errors="replace") as f:
            text = f.read()
    except OSError:
        return None
    for mark in SANITIZER_MARKS:
        at = text.find(mark)
        if at >= 0:
            return text[max(0, at - 200):at + 3000]
    return None


def cells_of(state):
    """(row, col) of every cell of the board, and the filled ones."""
    cells, filled = set(), set()
    for r, line in enumerate(state["grid"] or []):
        for c, ch in enumerate(line):
            if ch != " ":
                cells.add((r, c))
            if ch not in " .":
                filled.add((r, c))
    return cells, filled


def fitting_moves(state):
    """Every (slot, row, col) where a tray piece fits the board."""
    cells, filled = cells_of(state)
    free = cells - filled
    moves = []
    for slot, piece in enumerate(state.get("tray") or []):
        if not piece or not piece.get("drag", True):
            continue
        offsets = piece["cells"]
        for (r, c) in free:
            if all((r + dr, c + dc) in free for dr, dc in offsets):
                moves.append((slot, r, c))
    moves.sort()
    return moves


def check_state(state, problems):
    """Invariants the dump shows for any game screen."""
    if state.get("score") is None:
        return
    where = "%s t=%s" % (state.get("mode"), state.get("t"))
    if not isinstance(state["score"], int) or state["score"] < 0:
        problems.append("%s: score %r" % (where, state["score"]))
    if not isinstance(state.get("best"), int) or state["best"] < 0:
        problems.append("%s: best %r" % (where, state.get("best")))
    grid = state.get("grid") or []
    board = state.get("board")
    rows = {8: 8, 10: 10, "hex": 9}.get(board)
    if rows is None or len(grid) != rows or any(len(line) != rows for line in grid):
        problems.append("%s: a %r board with a grid of %r" % (where, board, [len(l) for l in grid]))
    if any(ch not in " .123456" for line in grid for ch in line):
        problems.append("%s: unknown cells in %r" % (where, grid))
    if board == "hex" and [line.count(" ") for line in grid] != [4, 3, 2, 1, 0, 1, 2, 3, 4]:
        problems.append("%s: the hexagon lost its shape: %r" % (where, grid))
    cells, filled = cells_of(state)
    seen = set()
    for b in state.get("bombs") or []:
        at = (b["row"], b["col"])
        if at not in filled:
            problems.append("%s: a bomb on %r, which is not a filled cell" % (where, at))
        if at in seen:
            problems.append("%s: two bombs on %r" % (where, at))
        seen.add(at)
        if not 0 <= b["count"] <= 9:
            problems.append("%s: bomb counter %r" % (where, b["count"]))
    timer = state.get("timer")
    if timer is not None and not 0 <= timer["fill"] <= 1:
        problems.append("%s: time fill %r" % (where, timer["fill"]))
    boosters = state.get("boosters") or {}
    for name in ("bomb", "row", "column", "undo"):
        if name in boosters and (not isinstance(boosters[name], int) or boosters[name] < 0):
            problems.append("%s: booster %s stock %r" % (where, name, boosters[name]))
    for piece in state.get("tray") or []:
        if piece and [0, 0] not in piece["cells"]:
            problems.append("%s: a tray piece without its anchor: %r" % (where, piece))


def random_free_cell(state, rng):
    cells, filled = cells_of(state)
    pool = sorted(filled) or sorted(cells)
    return rng.choice(pool) if pool else (0, 0)
