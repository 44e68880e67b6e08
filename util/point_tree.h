// A fixed-depth point quadtree over a rectangle of the plane: items of any type stored with a
// position in the leaf whose square contains it, and the nearest item to a point within that
// point's own leaf. Every node is made when the tree is; adding and removing never reshape it.
//
//   PointTree<engine::Ref<Enemy>> tree({0, 0}, {16, 16}, 4);   // 64 leaves
//   tree.Add(enemy, {2.5f, 3.5f});
//   engine::Ref<Enemy> nearest;
//   if (tree.TryGetNearby(touch, nearest)) ...
//
// T needs equality, std::hash<T> and a default value that means none.
#pragma once

#include <cstddef>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/math.h"
#include "util/point_node.h"

namespace Corvantis::Util::Quadtree {

template <class T>
class PointTree {
 public:
  /// Depth limits are kept within [1, MAX_DEPTH_LIMIT] (logged when one is changed): a tree of
  /// depth L makes (4^L − 1) / 3 nodes up front, so a few levels more would take all memory.
  /// Depth 8 has 16384 leaves.
  static constexpr int MAX_DEPTH_LIMIT = 8;

  PointTree(engine::Vector2 center, engine::Vector2 size, int depthLimit)
      : _rootNode(center, size, 1, ClampDepth(depthLimit)) {}

  void Add(const T& t, engine::Vector2 pos) {
    if (_cleared) {
      engine::Debug::LogError(
          "[Corvantis.Util.Quadtree.Tree.Add] 정리된 트리에는 추가할 수 없습니다. 새 트리를 "
          "만드세요.");
      return;
    }
    _rootNode.Add(t, pos);
  }
  void Remove(const T& t) { _rootNode.Remove(t); }
  /// Ends the tree's life: it holds nothing and takes nothing afterwards.
  void Clear() {
    _rootNode.Clear();
    _cleared = true;
  }
  bool TryGetNearby(engine::Vector2 pos, T& value) const {
    return _rootNode.TryGetNearby(pos, value);
  }

  [[nodiscard]] const PointNode<T>& Root() const { return _rootNode; }
  [[nodiscard]] std::size_t Count() const { return _rootNode.Count(); }

 private:
  static int ClampDepth(int depthLimit) {
    const int clamped = engine::Clamp(depthLimit, 1, MAX_DEPTH_LIMIT);
    if (clamped != depthLimit) {
      engine::Debug::LogWarning(fmt::format(
          "[Corvantis.Util.Quadtree.Tree] 깊이 제한은 1 이상 {} 이하여야 합니다. depthLimit: {}, "
          "적용: {}",
          MAX_DEPTH_LIMIT, depthLimit, clamped));
    }
    return clamped;
  }

  PointNode<T> _rootNode;
  bool _cleared = false;
};

}  // namespace Corvantis::Util::Quadtree
