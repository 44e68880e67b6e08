// Breadth-first search with dominance: at the same cell, a state whose defeated enemies are a
// superset of another's (and so whose level is at least as high, as every enemy grants at
// least nothing) does everything the other does: each slide stops at the same cell, meets no
// boss the other could pass, and clears no later. A state dominated by one reached in fewer
// swipes lies on no optimal line and is dropped; one dominated at the same depth is kept, so
// that the optimal lines are counted exactly.
#include "game/rules/level_solver.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

namespace Tessellon::Common {

namespace {

struct Node {
  int cell = 0;
  int level = 0;
  int remaining = 0;
  int parent = -1;
  int depth = 0;
  SwipeRule::Direction move = SwipeRule::Direction::Right;
  /// Dominated by a state of the same depth found later (par search only): not expanded.
  bool dead = false;
  std::uint64_t count = 0;
};

std::uint64_t AddSaturated(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                           : a + b;
}

class Search {
 public:
  // `exact`: count every optimal line, given the par found by a first search (`par`); else
  // find the par and one line, dropping every dominated state.
  Search(const RuleBoard& board, const LevelSolver::Position& from, std::size_t maxNodes,
         bool exact, int par)
      : _board(board), _from(from), _words(static_cast<std::size_t>(board.Words())),
        _maxNodes(maxNodes), _exact(exact), _par(par),
        _atCell(static_cast<std::size_t>(board.Width() * board.Height())) {}

  LevelSolver::Solution Run() {
    LevelSolver::Solution solution;
    Node start;
    start.cell = _from.cell;
    start.level = _from.level;
    start.remaining = static_cast<int>(_board.Enemies().size());
    start.count = 1;
    std::vector<std::uint64_t> defeated(_words, 0);
    for (std::size_t w = 0; w < _words && w < _from.defeated.size(); ++w) {
      defeated[w] = _from.defeated[w];
    }
    for (std::size_t e = 0; e < _board.Enemies().size(); ++e) {
      if ((defeated[e / 64] >> (e % 64)) & 1u) --start.remaining;
    }
    Add(start, defeated);
    std::vector<int> layer{0};
    std::vector<int> next;
    std::vector<int> claimed;
    std::vector<std::uint64_t> set(_words);
    int bestParent = -1;
    SwipeRule::Direction bestMove = SwipeRule::Direction::Right;
    std::uint64_t lines = 0;

    for (int depth = 0; !layer.empty(); ++depth) {
      next.clear();
      for (const int id : layer) {
        if (_nodes[static_cast<std::size_t>(id)].dead) continue;
        for (const SwipeRule::Direction d : SwipeRule::DIRECTIONS) {
          const Node& node = _nodes[static_cast<std::size_t>(id)];
          const RuleBoard::SwipeResult r =
              _board.Play(node.cell, node.level, node.remaining, d, Words(id), claimed);
          if (r.outcome == SwipeRule::Outcome::Ignored || r.outcome == SwipeRule::Outcome::Lost) {
            continue;
          }
          if (r.outcome == SwipeRule::Outcome::Cleared) {
            if (bestParent < 0) {
              bestParent = id;
              bestMove = d;
            }
            lines = AddSaturated(lines, node.count);
            continue;
          }
          // The rest of this layer, and the last layer before the par, only count clears.
          if (bestParent >= 0 || (_exact && depth + 1 >= _par)) continue;
          const std::span<const std::uint64_t> from = Words(id);
          std::copy(from.begin(), from.end(), set.begin());
          for (const int e : claimed) {
            set[static_cast<std::size_t>(e) / 64] |= std::uint64_t{1} << (static_cast<unsigned>(e) % 64);
          }
          Node child;
          child.cell = r.cell;
          child.level = r.level;
          child.remaining = node.remaining - static_cast<int>(claimed.size());
          child.parent = id;
          child.depth = depth + 1;
          child.move = d;
          child.count = node.count;
          const int added = Offer(child, set);
          if (added >= 0) next.push_back(added);
          if (_nodes.size() > _maxNodes) {
            solution.result = LevelSolver::Result::Unknown;
            solution.nodes = _nodes.size();
            return solution;
          }
        }
        if (bestParent >= 0 && !_exact) break;  // one line is all the par search needs
      }
      if (bestParent >= 0) {
        solution.result = LevelSolver::Result::Solved;
        solution.par = depth + 1;
        solution.optimalLines = lines;
        solution.line.push_back(bestMove);
        for (int id = bestParent; _nodes[static_cast<std::size_t>(id)].parent >= 0;
             id = _nodes[static_cast<std::size_t>(id)].parent) {
          solution.line.push_back(_nodes[static_cast<std::size_t>(id)].move);
        }
        std::reverse(solution.line.begin(), solution.line.end());
        solution.nodes = _nodes.size();
        return solution;
      }
      if (_exact && depth + 1 >= _par) break;
      layer.swap(next);
    }
    solution.result = _exact ? LevelSolver::Result::Unknown : LevelSolver::Result::Unsolvable;
    solution.nodes = _nodes.size();
    return solution;
  }

 private:
  std::span<const std::uint64_t> Words(int id) const {
    return {_sets.data() + static_cast<std::size_t>(id) * _words, _words};
  }

  int Add(const Node& node, std::span<const std::uint64_t> set) {
    const int id = static_cast<int>(_nodes.size());
    _nodes.push_back(node);
    _sets.insert(_sets.end(), set.begin(), set.end());
    _atCell[static_cast<std::size_t>(node.cell)].push_back(id);
    return id;
  }

  // Adds `node` unless a state reached in fewer swipes dominates it, or the same state was
  // reached at the same depth (which then also counts this node's lines). Returns the new
  // node's id, or -1.
  int Offer(const Node& node, std::span<const std::uint64_t> set) {
    std::vector<int>& kept = _atCell[static_cast<std::size_t>(node.cell)];
    for (const int id : kept) {
      const std::span<const std::uint64_t> other = Words(id);
      bool superset = true;
      bool equal = true;
      for (std::size_t w = 0; w < _words; ++w) {
        superset = superset && (other[w] & set[w]) == set[w];
        equal = equal && other[w] == set[w];
      }
      if (!superset) continue;
      Node& held = _nodes[static_cast<std::size_t>(id)];
      if (held.depth < node.depth || !_exact) return -1;
      if (equal) {
        held.count = AddSaturated(held.count, node.count);
        return -1;
      }
    }
    // States the new one dominates need not be compared against any more; in the par search
    // those of its own depth need not be expanded either.
    std::erase_if(kept, [&](int id) {
      const std::span<const std::uint64_t> other = Words(id);
      for (std::size_t w = 0; w < _words; ++w) {
        if ((set[w] & other[w]) != other[w]) return false;
      }
      Node& held = _nodes[static_cast<std::size_t>(id)];
      if (!_exact && held.depth == node.depth) held.dead = true;
      return true;
    });
    return Add(node, set);
  }

  const RuleBoard& _board;
  const LevelSolver::Position& _from;
  std::size_t _words;
  std::size_t _maxNodes;
  bool _exact;
  int _par;
  std::vector<Node> _nodes;
  std::vector<std::uint64_t> _sets;
  std::vector<std::vector<int>> _atCell;
};

// The position's defeated set, one word per RuleBoard word.
std::vector<std::uint64_t> Defeated(const RuleBoard& board, const LevelSolver::Position& from) {
  std::vector<std::uint64_t> set(static_cast<std::size_t>(board.Words()), 0);
  for (std::size_t w = 0; w < set.size() && w < from.defeated.size(); ++w) set[w] = from.defeated[w];
  return set;
}

int Remaining(const RuleBoard& board, std::span<const std::uint64_t> set) {
  int remaining = 0;
  for (std::size_t e = 0; e < board.Enemies().size(); ++e) {
    if (((set[e / 64] >> (e % 64)) & 1u) == 0) ++remaining;
  }
  return remaining;
}

// Dead ends and boss pressure along a solved line.
void Measure(const RuleBoard& board, const LevelSolver::Position& from,
             LevelSolver::Solution& solution) {
  const std::vector<RuleBoard::Enemy>& enemies = board.Enemies();
  std::vector<std::uint64_t> set = Defeated(board, from);
  std::vector<int> claimed;
  int cell = from.cell;
  int level = from.level;
  int remaining = Remaining(board, set);
  for (const SwipeRule::Direction move : solution.line) {
    for (const SwipeRule::Direction d : SwipeRule::DIRECTIONS) {
      if (board.Play(cell, level, remaining, d, set, claimed).outcome == SwipeRule::Outcome::Lost) {
        ++solution.deadEnds;
      }
    }
    const RuleBoard::SwipeResult r = board.Play(cell, level, remaining, move, set, claimed);
    int running = level;
    for (const int e : claimed) {
      const RuleBoard::Enemy& enemy = enemies[static_cast<std::size_t>(e)];
      if (enemy.isBoss) {
        ++solution.bossesBeaten;
        if (running - enemy.level <= LevelSolver::BOSS_PRESSURE_MARGIN) ++solution.bossPressure;
      }
      running += SwipeRule::Gain(enemy.isBoss, enemy.level);
      set[static_cast<std::size_t>(e) / 64] |= std::uint64_t{1} << (static_cast<unsigned>(e) % 64);
    }
    cell = r.cell;
    level = r.level;
    remaining -= static_cast<int>(claimed.size());
  }
}

}  // namespace

LevelSolver::Position LevelSolver::StartOf(const RuleBoard& board) {
  Position start;
  start.cell = board.Start();
  start.defeated.assign(static_cast<std::size_t>(board.Words()), 0);
  return start;
}

LevelSolver::Solution LevelSolver::Solve(const RuleBoard& board, const Options& options) {
  return Solve(board, StartOf(board), options);
}

LevelSolver::Solution LevelSolver::Solve(const RuleBoard& board, const Position& from,
                                         const Options& options) {
  Solution solution = Search(board, from, options.maxNodes, false, 0).Run();
  if (solution.result != Result::Solved) return solution;
  solution.optimalLines = 0;
  Measure(board, from, solution);
  if (options.countLines) {
    const Solution counted = Search(board, from, options.maxNodes, true, solution.par).Run();
    solution.nodes += counted.nodes;
    // Past the cap the lines stay uncounted (0).
    if (counted.result == Result::Solved && counted.par == solution.par) {
      solution.optimalLines = counted.optimalLines;
    }
  }
  return solution;
}

std::string LevelSolver::LineText(const std::vector<SwipeRule::Direction>& line) {
  std::string text;
  for (const SwipeRule::Direction d : line) {
    if (!text.empty()) text += ' ';
    text += SwipeRule::Letter(d);
  }
  return text;
}

bool LevelSolver::ParseLine(const std::string& text, std::vector<SwipeRule::Direction>& line) {
  line.clear();
  for (const char c : text) {
    switch (c) {
      case ' ': break;
      case 'L': line.push_back(SwipeRule::Direction::Left); break;
      case 'R': line.push_back(SwipeRule::Direction::Right); break;
      case 'U': line.push_back(SwipeRule::Direction::Up); break;
      case 'D': line.push_back(SwipeRule::Direction::Down); break;
      default: return false;
    }
  }
  return true;
}

SwipeRule::Outcome LevelSolver::Play(const RuleBoard& board,
                                     const std::vector<SwipeRule::Direction>& line, int* played) {
  Position start = StartOf(board);
  return Play(board, start, line, played);
}

SwipeRule::Outcome LevelSolver::Play(const RuleBoard& board, Position& position,
                                     const std::vector<SwipeRule::Direction>& line, int* played) {
  std::vector<std::uint64_t> set = Defeated(board, position);
  std::vector<int> claimed;
  int cell = position.cell;
  int level = position.level;
  int remaining = Remaining(board, set);
  SwipeRule::Outcome outcome = SwipeRule::Outcome::Ignored;
  int count = 0;
  for (const SwipeRule::Direction d : line) {
    const RuleBoard::SwipeResult r = board.Play(cell, level, remaining, d, set, claimed);
    ++count;
    outcome = r.outcome;
    if (outcome == SwipeRule::Outcome::Lost || outcome == SwipeRule::Outcome::Cleared) break;
    for (const int e : claimed) {
      set[static_cast<std::size_t>(e) / 64] |= std::uint64_t{1} << (static_cast<unsigned>(e) % 64);
    }
    cell = r.cell;
    level = r.level;
    remaining -= static_cast<int>(claimed.size());
  }
  position.cell = cell;
  position.level = level;
  position.defeated = std::move(set);
  if (played != nullptr) *played = count;
  return outcome;
}

}  // namespace Tessellon::Common
