// A new body's broadphase proxy made directly in its settled place.
#include "physics/joining_broadphase.h"

#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace engine {
namespace {

// Adds the pair of the new proxy and each leaf met, as the broadphase's own pair finder does.
struct PairFinder final : btDbvt::ICollide {
  btDbvtBroadphase* broadphase = nullptr;
  btDbvtProxy* proxy = nullptr;

  void Process(const btDbvtNode* node) override {
    if (node == proxy->leaf) return;
    auto* a = static_cast<btDbvtProxy*>(node->data);
    btDbvtProxy* b = proxy;
    if (a->m_uniqueId > b->m_uniqueId) std::swap(a, b);
    broadphase->m_paircache->addOverlappingPair(a, b);
    ++broadphase->m_newpairs;
  }
};

}  // namespace

btBroadphaseProxy* JoiningBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int collisionFilterGroup,
                                                  int collisionFilterMask,
                                                  btDispatcher* dispatcher) {
  const btDispatcherInfo* info = _settling;
  auto* object = static_cast<btCollisionObject*>(userPtr);
  if (info == nullptr || object == nullptr || m_deferedcollide) {
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                         collisionFilterGroup, collisionFilterMask, dispatcher);
  }
  // The bounds btCollisionWorld::updateSingleAabb computes for the object.
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                            gContactBreakingThreshold);
  btVector3 low = aabbMin - threshold;
  btVector3 high = aabbMax + threshold;
  if (info->m_useContinuous && object->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
      !object->isStaticOrKinematicObject()) {
    btVector3 predictedLow;
    btVector3 predictedHigh;
    object->getCollisionShape()->getAabb(object->getInterpolationWorldTransform(), predictedLow,
                                         predictedHigh);
    low.setMin(predictedLow - threshold);
    high.setMax(predictedHigh + threshold);
  }
  if (!object->isStaticObject() && (high - low).length2() >= btScalar(1e12)) {
    // Bullet refuses bounds this large and leaves the proxy as it was made.
    return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                         collisionFilterGroup, collisionFilterMask, dispatcher);
  }
  // The update moves a leaf it does not contain to the new bounds grown by the tree's margin.
  btDbvtVolume leaf = btDbvtVolume::FromMM(low, high);
  leaf.Expand(btVector3(gDbvtMargin, gDbvtMargin, gDbvtMargin));

  m_deferedcollide = true;
  auto* proxy = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(
      leaf.Mins(), leaf.Maxs(), shapeType, userPtr, collisionFilterGroup, collisionFilterMask,
      dispatcher));
  m_deferedcollide = false;
  proxy->m_aabbMin = low;
  proxy->m_aabbMax = high;

  // Pairs in the order creation (the shape's own bounds) and then the update (the leaf) add
  // them: the pair array's order is the order contacts are dispatched in.
  PairFinder finder;
  finder.broadphase = this;
  finder.proxy = proxy;
  const btDbvtVolume own = btDbvtVolume::FromMM(aabbMin, aabbMax);
  m_sets[0].collideTV(m_sets[0].m_root, own, finder);
  m_sets[1].collideTV(m_sets[1].m_root, own, finder);
  m_sets[1].collideTV(m_sets[1].m_root, proxy->leaf->volume, finder);
  m_sets[0].collideTV(m_sets[0].m_root, proxy->leaf->volume, finder);
  ++m_updates_done;
  m_needcleanup = true;
  return proxy;
}

}  // namespace engine
