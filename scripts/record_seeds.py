#!/usr/bin/env python3
"""Plays a headless game of every mode and board through the driver, as a
player plays it (`place`, boosters tapped, undo), and writes what the game
stores of it while it goes on as fuzz seeds: its `record` for the record reader's target
(fuzz/corpus/record/driver_MODE_BOARD.json) and the record with the stored
document beside it for the resume target (fuzz/corpus/resume/driver_MODE_BOARD.txt).

  python3 scripts/record_seeds.py [--binary build/dev/varnel] [--moves 40] [--out fuzz/corpus]
"""

import argparse
import json
import os
import random
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from varnel_bot import Game, fitting_moves, random_free_cell  # noqa: E402

GAMES = [("classic", "8"), ("classic", "10"), ("hexa", None), ("boom", "8"), ("boom", "10"), ("time", "8"),
         ("time", "10")]


def play(binary, data, mode, board, moves, seed):
    rng = random.Random(seed)
    args = ["--play", mode] + (["--board", board] if board else [])
    game = Game(binary, data, seed, args)
    kept = None
    try:
        game.send("wait 1")
        for _ in range(moves):
            state = game.dump()
            if state["over"] or state["paused"]:
                break
            # What is stored of the game before this move: a game in
            # progress, should the move end it.
            if state["score"]:
                kept = (game.send("record"), json.loads(game.send("prefs get GameData" + mode)))
            stocks = state.get("boosters") or {}
            roll = rng.random()
            if roll < 0.06 and stocks.get("undo", 0) > 0:
                game.send("tap btnVideo")
                game.send("wait 0.6")
                continue
            if roll < 0.14:
                button, stock = rng.choice([("btnBoom", "bomb"), ("btnClearRow", "row"), ("btnClearColumn", "column")])
                if stocks.get(stock, 0) > 0:
                    r, c = random_free_cell(state, rng)
                    for line in ("tap " + button, "wait 0.6", "tap Block_%d_%d" % (r, c), "wait 0.6"):
                        game.send(line)
                    continue
            options = fitting_moves(state)
            if not options:
                break
            game.send("place %d %d %d" % rng.choice(options))
            game.send("wait %.1f" % rng.uniform(0.2, 1.6))
        state = game.dump()
        if state["over"] or state["paused"] or not state["score"]:
            return kept or (game.send("record"), None)
        return game.send("record"), json.loads(game.send("prefs get GameData" + mode))
    finally:
        game.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/dev/varnel")
    parser.add_argument("--moves", type=int, default=40)
    parser.add_argument("--out", default="fuzz/corpus")
    o = parser.parse_args()
    root = tempfile.mkdtemp(prefix="varnel-seeds-")
    try:
        for n, (mode, board) in enumerate(GAMES):
            data = os.path.join(root, "data-%d" % n)
            os.makedirs(data)
            record, document = play(o.binary, data, mode, board, o.moves, 100 + n)
            name = "driver_%s_%s" % (mode, board or "hex")
            with open(os.path.join(o.out, "record", name + ".json"), "w") as f:
                f.write(record + "\n")
            with open(os.path.join(o.out, "resume", name + ".txt"), "w") as f:
                f.write("mode %s\n--- GameRecord%s\n%s\n" % (mode, mode, record))
                if document:
                    f.write("--- GameData%s\n%s\n" % (mode, document))
            print("%s: %d bytes of record" % (name, len(record)))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
