// One square of a fixed-depth point quadtree: an inner node with four children, or a leaf that
// stores items with their positions and answers which one lies closest to a point.
//
// Items are told apart by equality (T's operator==, found through std::hash<T>), so two
// different items never share a leaf entry. A leaf keeps its items in the order they came;
// removing one moves the leaf's last item into its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/math_text.h"

namespace Corvantis::Util::Quadtree {

template <class T>
class PointNode {
 public:
  struct Data {
    T Target;
    engine::Vector2 Pos;
  };

  static constexpr int CHILD_NODE_SIZE = 4;

  /// Builds this node and, down to `depthLimit`, all of its descendants.
  PointNode(engine::Vector2 center, engine::Vector2 size, int depth, int depthLimit)
      : _center(center),
        _size(size.x, size.y, 0.0f),
        _depthSelf(depth),
        _depthLimit(depthLimit),
        _boundLeftBottom(center - size * 0.5f),
        _boundRightTop(center + size * 0.5f),
        _dataSet(std::make_unique<Leaf>()) {
    CreateChildNodes();
  }

  [[nodiscard]] engine::Vector2 Center() const { return _center; }
  /// Width and height, z = 0.
  [[nodiscard]] engine::Vector3 Size() const { return _size; }
  [[nodiscard]] bool IsLastDepth() const { return _depthSelf == _depthLimit; }
  [[nodiscard]] int Depth() const { return _depthSelf; }
  [[nodiscard]] int DepthLimit() const { return _depthLimit; }
  /// Both edges belong to the square: a point on a border shared by children is in each.
  [[nodiscard]] bool InBound(engine::Vector2 pos) const {
    return _boundLeftBottom.x <= pos.x && pos.x <= _boundRightTop.x &&
           _boundLeftBottom.y <= pos.y && pos.y <= _boundRightTop.y;
  }

  /// At a leaf, stores the item (an item already there moves to `pos`); the position is not
  /// checked against the leaf's square. Above, hands it to the first child, in order
  /// left-bottom, right-bottom, left-top, right-top, that contains `pos`; when none does, logs
  /// an error and stores nothing.
  void Add(const T& t, engine::Vector2 pos) {
    if (_childNodes == nullptr) {
      if (_dataSet != nullptr) _dataSet->Put(t, pos);
      return;
    }
    for (const std::unique_ptr<PointNode>& child : *_childNodes) {
      if (child->InBound(pos)) {
        child->Add(t, pos);
        return;
      }
    }
    engine::Debug::LogError(
        "[Corvantis.Util.Quadtree.Node.Add] 정보를 추가하지 못했습니다. pos: " +
        engine::ToString(pos));
  }

  /// Takes the item out of every leaf that holds it.
  void Remove(const T& t) {
    if (_childNodes == nullptr) {
      if (_dataSet != nullptr) _dataSet->Erase(t);
      return;
    }
    for (const std::unique_ptr<PointNode>& child : *_childNodes) child->Remove(t);
  }

  /// Empties and drops every child and this node's items; the node is unusable afterwards.
  void Clear() {
    if (_childNodes != nullptr) {
      for (const std::unique_ptr<PointNode>& child : *_childNodes) child->Clear();
      _childNodes->clear();
      _childNodes.reset();
    }
    _dataSet.reset();
  }

  /// The item closest to `pos` in the one leaf that contains `pos` (neighbouring leaves are not
  /// searched). Among items at the same distance the earliest in the leaf wins. False, and
  /// `value` none (T{}), when that leaf is empty or no child contains `pos`.
  bool TryGetNearby(engine::Vector2 pos, T& value) const {
    value = T{};
    if (_childNodes == nullptr) {
      if (_dataSet == nullptr || _dataSet->items.empty()) return false;
      const Data* nearest = &_dataSet->items.front();
      float best = engine::SqrMagnitude(nearest->Pos - pos);
      for (const Data& data : _dataSet->items) {
        const float distance = engine::SqrMagnitude(data.Pos - pos);
        if (distance < best) {
          best = distance;
          nearest = &data;
        }
      }
      value = nearest->Target;
      return true;
    }
    for (const std::unique_ptr<PointNode>& child : *_childNodes) {
      if (child->InBound(pos)) return child->TryGetNearby(pos, value);
    }
    return false;
  }

  /// Items stored in this node's leaves (for tests and read-outs).
  [[nodiscard]] std::size_t Count() const {
    if (_childNodes == nullptr) return _dataSet != nullptr ? _dataSet->items.size() : 0;
    std::size_t count = 0;
    for (const std::unique_ptr<PointNode>& child : *_childNodes) count += child->Count();
    return count;
  }

 private:
  // A leaf's items in arrival order, with an index from item to slot.
  struct Leaf {
    std::vector<Data> items;
    std::unordered_map<T, std::size_t> index;

    void Put(const T& t, engine::Vector2 pos) {
      const auto [found, added] = index.try_emplace(t, items.size());
      if (added) {
        items.push_back(Data{t, pos});
      } else {
        items[found->second].Pos = pos;
      }
    }
    void Erase(const T& t) {
      const auto found = index.find(t);
      if (found == index.end()) return;
      const std::size_t slot = found->second;
      index.erase(found);
      if (slot + 1 != items.size()) {
        items[slot] = std::move(items.back());
        index[items[slot].Target] = slot;
      }
      items.pop_back();
    }
  };

  void CreateChildNodes() {
    if (_depthSelf >= _depthLimit) return;
    const engine::Vector2 half(_size.x * 0.5f, _size.y * 0.5f);
    const engine::Vector2 quarter = half * 0.5f;
    _childNodes = std::make_unique<std::vector<std::unique_ptr<PointNode>>>();
    _childNodes->reserve(CHILD_NODE_SIZE);
    const engine::Vector2 offsets[CHILD_NODE_SIZE] = {
        {-quarter.x, -quarter.y}, {quarter.x, -quarter.y}, {-quarter.x, quarter.y},
        {quarter.x, quarter.y}};
    for (const engine::Vector2 offset : offsets) {
      _childNodes->push_back(
          std::make_unique<PointNode>(_center + offset, half, _depthSelf + 1, _depthLimit));
    }
    // Only leaves hold items.
    _dataSet.reset();
  }

  engine::Vector2 _center;
  engine::Vector3 _size;
  int _depthSelf;
  int _depthLimit;
  engine::Vector2 _boundLeftBottom;
  engine::Vector2 _boundRightTop;
  std::unique_ptr<Leaf> _dataSet;
  std::unique_ptr<std::vector<std::unique_ptr<PointNode>>> _childNodes;
};

}  // namespace Corvantis::Util::Quadtree
