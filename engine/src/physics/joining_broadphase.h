// The broadphase of a BulletScene: Bullet's dynamic tree, with a join that puts a new body's
// leaf where the bounds update that follows it would move it, so that update costs nothing.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

struct btDispatcherInfo;

namespace engine {

class JoiningBroadphase final : public btDbvtBroadphase {
 public:
  /// With the world's `info`, makes proxies created from now on settled ones (see createProxy):
  /// for a body whose bounds the caller refreshes (updateSingleAabb) right after adding it.
  /// None ends that.
  void ExpectBoundsUpdate(const btDispatcherInfo* info) { _settling = info; }

  /// Armed by ExpectBoundsUpdate, creates the proxy in the state Bullet's first bounds update
  /// would leave it in: bounds widened by the contact threshold (and the predicted pose of a
  /// free body), the leaf by the tree's margin, and the same pairs found in the same order.
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                 int shapeType, void* userPtr, int collisionFilterGroup,
                                 int collisionFilterMask, btDispatcher* dispatcher) override;

 private:
  const btDispatcherInfo* _settling = nullptr;
};

}  // namespace engine
