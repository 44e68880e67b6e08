// The joining broadphase leaves a body it adds exactly as Bullet's own add and first bounds
// update do: same bounds, same leaf, same pairs in the same order, same simulation after.
#include "physics/joining_broadphase.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

// One Bullet world over either broadphase, with bodies added the way the scene adds them.
struct Rig {
  // The two kinds of rig differ in the broadphase alone, so any difference found between them
  // comes from it.
  explicit Rig(bool joining)
      : dispatcher(&configuration),
        broadphase(joining ? new JoiningBroadphase() : new btDbvtBroadphase()),
        world(&dispatcher, broadphase.get(), &solver, &configuration) {
    // By default Bullet refreshes the bounds of every object in each step. Switched off, static
    // and sleeping bodies keep the bounds they got when added, so an error there would not be
    // papered over.
    world.setForceUpdateAllAabbs(false);
  }
  // The bodies are destroyed before the world, being declared after it, so they must leave it
  // first or its destructor would follow dangling pointers.
  ~Rig() {
    for (auto& body : bodies) world.removeRigidBody(body.get());
  }

  // A mass of 0 makes a static body. Both rigs go through the same calls, apart from the arming
  // round the add.
  btRigidBody* Add(const btCollisionShape& shape, btVector3 at, float mass,
                   btVector3 interpolated) {
    btVector3 inertia(0, 0, 0);
    auto* mutableShape = const_cast<btCollisionShape*>(&shape);
    if (mass > 0) mutableShape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, mutableShape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* body = bodies.back().get();
    // Bullet's bounds update covers a moving body at both its current and its interpolation pose,
    // while the add looks at the current one. Setting them apart makes the two bounds differ.
    body->setInterpolationWorldTransform(btTransform(btQuaternion::getIdentity(), interpolated));
    auto* joining = dynamic_cast<JoiningBroadphase*>(broadphase.get());
    // Armed just for this add and disarmed right after, so that no other proxy is created with the
    // bounds of an update.
    if (joining != nullptr) joining->ExpectBoundsUpdate(&world.getDispatchInfo());
    world.addRigidBody(body);
    if (joining != nullptr) joining->ExpectBoundsUpdate(nullptr);
    world.updateSingleAabb(body);
    return body;
  }

  // Order matters: the world holds pointers to the members above it, and destruction runs from the
  // bottom up.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void ExpectSameBroadphase(Rig& plain, Rig& joining) {
  ASSERT_EQ(plain.bodies.size(), joining.bodies.size());
  for (std::size_t i = 0; i < plain.bodies.size(); ++i) {
    SCOPED_TRACE(i);
    auto* a = static_cast<btDbvtProxy*>(plain.bodies[i]->getBroadphaseHandle());
    auto* b = static_cast<btDbvtProxy*>(joining.bodies[i]->getBroadphaseHandle());
    EXPECT_EQ(a->m_aabbMin, b->m_aabbMin);
    EXPECT_EQ(a->m_aabbMax, b->m_aabbMax);
    // The tree may hold a leaf larger than the proxy's own bounds, to save updates for moving
    // bodies, so both are compared.
    EXPECT_EQ(a->leaf->volume.Mins(), b->leaf->volume.Mins());
    EXPECT_EQ(a->leaf->volume.Maxs(), b->leaf->volume.Maxs());
    EXPECT_EQ(a->stage, b->stage);
  }
  const btBroadphasePairArray& pairsA =
      plain.broadphase->getOverlappingPairCache()->getOverlappingPairArray();
  const btBroadphasePairArray& pairsB =
      joining.broadphase->getOverlappingPairCache()->getOverlappingPairArray();
  // Stops here on a mismatch, as the loop would read past the shorter array.
  ASSERT_EQ(pairsA.size(), pairsB.size());
  for (int i = 0; i < pairsA.size(); ++i) {
    // Ids are handed out in order of creation, so equal ids mean the same body in both rigs. The
    // order of pairs counts too, since it can change the solver's result.
    EXPECT_EQ(pairsA[i].m_pProxy0->m_uniqueId, pairsB[i].m_pProxy0->m_uniqueId) << i;
    EXPECT_EQ(pairsA[i].m_pProxy1->m_uniqueId, pairsB[i].m_pProxy1->m_uniqueId) << i;
  }
  // These counters steer how much upkeep the broadphase does later, so a difference here could
  // surface some steps on.
  EXPECT_EQ(plain.broadphase->m_newpairs, joining.broadphase->m_newpairs);
  EXPECT_EQ(plain.broadphase->m_updates_done, joining.broadphase->m_updates_done);
  EXPECT_EQ(plain.broadphase->m_updates_call, joining.broadphase->m_updates_call);
}

// A floor, a stack of boxes touching and some only within the contact margin, a static wall,
// a free ball whose predicted pose lies elsewhere, and a body added after stepping.
void Populate(Rig& rig, const btBoxShape& floor, const btBoxShape& box, const btSphereShape& ball) {
  rig.Add(floor, btVector3(0, -1, 0), 0, btVector3(0, -1, 0));
  for (int i = 0; i < 6; ++i) {
    // Boxes 1 wide at a spacing of 1.01 leave gaps of 0.01, and each sits 0.001 higher than the
    // last: box 5 floats 0.005 above the floor.
    const btVector3 at(static_cast<float>(i) * 1.01f, 0.5f + 0.001f * static_cast<float>(i), 0);
    rig.Add(box, at, 1, at);
  }
  // The wall starts at z 0.53 and the boxes end at 0.5. Bullet's default margin of 0.02 on both
  // sides closes that gap of 0.03; on one side it would not.
  rig.Add(box, btVector3(3, 0.5f, 1.03f), 0, btVector3(3, 0.5f, 1.03f));
  // The bounds must span both poses: in x from 2 − 0.4 = 1.6 to 2.3 + 0.4 = 2.7, before the
  // margin.
  rig.Add(ball, btVector3(2, 2, 0), 1, btVector3(2.3f, 2.4f, 0.1f));
}

TEST(JoiningBroadphaseTest, JoinsAsBulletsAddAndFirstUpdateDo) {
  const btBoxShape floor(btVector3(20, 1, 20));
  const btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  const btSphereShape ball(0.4f);
  Rig plain(false);
  Rig joining(true);
  Populate(plain, floor, box, ball);
  Populate(joining, floor, box, ball);
  ExpectSameBroadphase(plain, joining);

  for (int step = 0; step < 30; ++step) {
    // With 0 substeps Bullet takes one step of exactly the time given, without interpolating.
    plain.world.stepSimulation(1.0f / 60.0f, 0);
    joining.world.stepSimulation(1.0f / 60.0f, 0);
    // Joins a tree that stepping has already changed, and is compared before the next step can
    // hide a difference.
    if (step == 10) {
      plain.Add(box, btVector3(1.5f, 1.6f, 0), 1, btVector3(1.5f, 1.6f, 0));
      joining.Add(box, btVector3(1.5f, 1.6f, 0), 1, btVector3(1.5f, 1.6f, 0));
      ExpectSameBroadphase(plain, joining);
    }
  }
  ExpectSameBroadphase(plain, joining);
  for (std::size_t i = 0; i < plain.bodies.size(); ++i) {
    const btTransform& a = plain.bodies[i]->getWorldTransform();
    const btTransform& b = joining.bodies[i]->getWorldTransform();
    // Exact equality, as equal pairs in equal order leave no source of rounding differences.
    EXPECT_EQ(a.getOrigin(), b.getOrigin()) << i;
    EXPECT_EQ(a.getRotation(), b.getRotation()) << i;
  }
}

// Without a call to ExpectBoundsUpdate the proxy and its leaf must keep the bounds passed in, with
// no margin added.
TEST(JoiningBroadphaseTest, UnarmedCreatesLikeBullet) {
  const btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
  JoiningBroadphase broadphase;
  const btVector3 low(-0.5f, -0.5f, -0.5f);
  const btVector3 high(0.5f, 0.5f, 0.5f);
  btCollisionObject object;
  object.setCollisionShape(const_cast<btBoxShape*>(&box));
  btBroadphaseProxy* proxy =
      broadphase.createProxy(low, high, BOX_SHAPE_PROXYTYPE, &object, 1, -1, nullptr);
  EXPECT_EQ(proxy->m_aabbMin, low);
  EXPECT_EQ(proxy->m_aabbMax, high);
  EXPECT_EQ(static_cast<btDbvtProxy*>(proxy)->leaf->volume.Mins(), low);
  // No world owns this proxy, so it is given back by hand.
  broadphase.destroyProxy(proxy, nullptr);
}

}  // namespace
}  // namespace engine
