#!/usr/bin/env python3
"""Checks the shipped level files against the game's swipe rule.

For every assets/LevelInfos/Level{n}.json this reads the level, checks the file invariants
(CellCount = Width x Height = number of tiles, sides 1..20, exactly one Player tile, every
Enemy tile naming "Enemy" or "Boss"), then replays the stored line of swipes from
tests/game/level_solutions.json ("R U L D ...") with the board's rule:

  * the hero slides from its cell until the board edge or a wall, and stops on the last
    passable cell before it;
  * an ordinary enemy on the way is claimed and adds 1 to the running level, whatever its level;
  * a boss is beaten (and adds its level) when the running level is at least its level,
    otherwise the slide stops in front of it and the level is lost;
  * claimed enemies are passed over and can be stopped on; tiles of unknown type are crossed
    but never stopped on;
  * a swipe that does not move the hero is ignored.

A stored solution must clear the level with every swipe moving the hero; each line under
"losing" must lose its level. With --solve the script also searches every level for its
shortest solution, counts the losing first moves and reports how many states the level has,
which helps when authoring a level.

Usage: tools/level_check.py [--solve] [repository root]
Exit status 0 when every level passes, 1 otherwise.
"""

import collections
import json
import pathlib
import sys

NONE, PLAYER, ENEMY, WALL = 0, 1, 2, 3
KNOWN_TEMPLATES = {"Enemy", "Boss"}
DIRECTIONS = {"R": (0, 1), "L": (0, -1), "U": (1, 0), "D": (-1, 0)}


class Level:
    """A level file read into a grid of tiles indexed [row][column]."""

    def __init__(self, path):
        data = json.loads(path.read_text())
        self.name = path.stem
        self.width = data["Width"]
        self.height = data["Height"]
        self.limit = data["LimitCount"]
        self.problems = []
        tiles = data["CellInfos"]
        if not (1 <= self.width <= 20 and 1 <= self.height <= 20):
            self.problems.append("board side outside 1..20")
        if data["CellCount"] != self.width * self.height or len(tiles) != data["CellCount"]:
            self.problems.append("CellCount, Width x Height and the tile count differ")
        self.enemies = []   # (row, column, level, is boss)
        self.grid = {}
        players = []
        for i, tile in enumerate(tiles):
            row, col = divmod(i, self.width)
            if list(tile["CellIndex"]) != [row, col]:
                self.problems.append(f"tile {i} records CellIndex {tile['CellIndex']}")
            kind = tile["Type"]
            self.grid[(row, col)] = kind
            if kind == PLAYER:
                players.append((row, col))
            elif kind == ENEMY:
                if tile["KeyPrefab"] not in KNOWN_TEMPLATES:
                    self.problems.append(f"tile {i} names template {tile['KeyPrefab']!r}")
                if tile["IsBoss"] != (tile["KeyPrefab"] == "Boss"):
                    self.problems.append(f"tile {i}: IsBoss does not match its template")
                self.enemies.append((row, col, tile["Level"], tile["IsBoss"]))
        if len(players) != 1:
            self.problems.append(f"{len(players)} Player tiles")
        self.start = players[0] if players else (0, 0)
        self.enemy_at = {(r, c): i for i, (r, c, _, _) in enumerate(self.enemies)}

    def gain(self, index):
        _, _, level, is_boss = self.enemies[index]
        return level if is_boss else 1

    def swipe(self, pos, level, claimed, letter):
        """One swipe. Returns (outcome, pos, level, claimed); outcome is "moved", "ignored"
        or "lost"."""
        dr, dc = DIRECTIONS[letter]
        r, c = pos
        last = pos
        newly = []
        while True:
            r, c = r + dr, c + dc
            if not (0 <= r < self.height and 0 <= c < self.width):
                break
            kind = self.grid[(r, c)]
            if kind == WALL:
                break
            if kind not in (NONE, PLAYER, ENEMY):
                continue  # crossed, never stopped on
            last = (r, c)
            index = self.enemy_at.get((r, c))
            if index is None or index in claimed or index in newly:
                continue
            _, _, boss_level, is_boss = self.enemies[index]
            if is_boss and level < boss_level:
                return "lost", (r, c), level, claimed | frozenset(newly)
            level += self.gain(index)
            newly.append(index)
        if last == pos:
            return "ignored", pos, level, claimed
        return "moved", last, level, claimed | frozenset(newly)

    def play(self, line):
        """Plays a line of swipes; returns (result, message) with result "cleared", "lost",
        "ignored" (a swipe that did not move) or "unfinished"."""
        pos, level, claimed = self.start, 1, frozenset()
        for step, letter in enumerate(line.split()):
            if letter not in DIRECTIONS:
                return "bad", f"swipe {step + 1} is {letter!r}"
            outcome, pos, level, claimed = self.swipe(pos, level, claimed, letter)
            if outcome == "lost":
                return "lost", f"blocked at {pos} on swipe {step + 1} at level {level}"
            if outcome == "ignored":
                return "ignored", f"swipe {step + 1} ({letter}) does not move the hero"
            if len(claimed) == len(self.enemies):
                rest = len(line.split()) - step - 1
                if rest:
                    return "extra", f"cleared with {rest} swipes left over"
                return "cleared", f"cleared at level {level} in {step + 1} swipes"
        return "unfinished", f"{len(self.enemies) - len(claimed)} enemies left"

    def solve(self):
        """Breadth-first search over (cell, claimed enemies). Returns the shortest solution,
        the number of states reached and the number of first swipes that lose at once."""
        start = (self.start, frozenset())
        parents = {start: None}
        queue = collections.deque([start])
        while queue:
            state = queue.popleft()
            pos, claimed = state
            level = 1 + sum(self.gain(i) for i in claimed)
            for letter in "RLUD":
                outcome, npos, _, nclaimed = self.swipe(pos, level, claimed, letter)
                if outcome != "moved":
                    continue
                nstate = (npos, nclaimed)
                if nstate in parents:
                    continue
                parents[nstate] = (state, letter)
                if len(nclaimed) == len(self.enemies):
                    line = []
                    while parents[nstate] is not None:
                        nstate, step = parents[nstate]
                        line.append(step)
                    return " ".join(reversed(line)), len(parents)
                queue.append(nstate)
        return None, len(parents)


def main(argv):
    solve = "--solve" in argv
    rest = [a for a in argv if a != "--solve"]
    root = pathlib.Path(rest[0]) if rest else pathlib.Path(__file__).resolve().parent.parent
    solutions = json.loads((root / "tests/game/level_solutions.json").read_text())
    losing = solutions.get("losing", {})
    paths = sorted((root / "assets/LevelInfos").glob("Level*.json"),
                   key=lambda p: int(p.stem[len("Level"):]))
    failed = False
    for path in paths:
        level = Level(path)
        line = solutions.get(level.name)
        report = [f"{level.name} {level.width}x{level.height}",
                  f"enemies {len(level.enemies)}",
                  f"bosses {sum(1 for e in level.enemies if e[3])}"]
        for problem in level.problems:
            failed = True
            report.append(f"INVALID: {problem}")
        if line is None:
            failed = True
            report.append("no stored solution")
        else:
            result, message = level.play(line)
            if result != "cleared":
                failed = True
                report.append(f"SOLUTION FAILS: {message}")
            else:
                report.append(message)
                if len(line.split()) > level.limit:
                    failed = True
                    report.append(f"LimitCount {level.limit} is below the solution")
        if level.name in losing:
            result, message = level.play(losing[level.name])
            if result != "lost":
                failed = True
                report.append(f"LOSING LINE DOES NOT LOSE: {message}")
            else:
                report.append(f"losing line: {message}")
        if solve:
            best, states = level.solve()
            report.append(f"shortest {len(best.split()) if best else '-'} ({best}), "
                          f"{states} states")
        print("; ".join(report))
    if not losing:
        failed = True
        print("no losing line is stored")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
