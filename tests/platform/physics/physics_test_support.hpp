#pragma once
// A scene with a physics world, built in code, and the pieces the physics tests share: bodies and
// colliders made in one line, fixed steps run in frame order, and a component that records the
// contact-begin and trigger-enter callbacks it receives.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_body.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/game_time.hpp"
#include "platform/services/log.hpp"

namespace gb::test::physics {

inline constexpr float kStep = 0.02f;

// Records what the physics callbacks tell the components of its object.
class ContactProbe : public Component {
public:
    void OnCollisionEnter(const Collision& c) override { collisions.push_back(c); }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(Ref<Collider>(other)); }
    std::vector<Collision> collisions;
    std::vector<Ref<Collider>> triggers;
};

class PhysicsScene {
public:
    PhysicsScene() {
        log.SetCapture(true);
        services.log = &log;
        services.time = &time;
        scene = std::make_unique<Scene>("physics", services);
        scene->AddSystem(std::make_unique<PhysicsWorld>(*scene));
        world = PhysicsWorld::Of(*scene);
    }

    // One fixed step with the frame phases around it, as the engine runs a frame with one step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            time.deltaTime = kStep;
            scene->RunFixedStep(kStep);
            scene->RunStartAndUpdate();
            scene->RunLateUpdate();
            scene->RunEndOfFrame();
            time.time += kStep;
            ++time.frameCount;
        }
    }

    SceneObject& Object(const std::string& name, Vec3 position = {0, 0, 0}, SceneObject* parent = nullptr) {
        SceneObject& o = scene->CreateObject(name, parent);
        o.SetPosition(position);
        return o;
    }

    BoxCollider& Box(SceneObject& o, Vec3 size = {1, 1, 1}, Vec3 center = {0, 0, 0}) {
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        box.center = center;
        return box;
    }

    PhysicsBody& Body(SceneObject& o, float mass = 1, bool gravity = true) {
        auto& body = o.AddComponent<PhysicsBody>();
        body.mass = mass;
        body.useGravity = gravity;
        return body;
    }

    // A dynamic unit box with its own body.
    SceneObject& DynamicBox(const std::string& name, Vec3 position, float mass = 1, bool gravity = true) {
        SceneObject& o = Object(name, position);
        Box(o);
        Body(o, mass, gravity);
        return o;
    }

    // A static slab whose top face is at y = 0.
    SceneObject& Ground(Vec3 size = {40, 1, 40}) {
        SceneObject& o = Object("Ground", {0, -size.y / 2, 0});
        Box(o, size);
        return o;
    }

    Log log;
    GameTime time;
    Services services;
    std::unique_ptr<Scene> scene;
    PhysicsWorld* world = nullptr;
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

// Quaternions q and -q are one rotation.
inline void ExpectSameRotation(Quat actual, Quat expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(std::fabs(glm::dot(actual, expected)), 1.0f, tolerance) << what;
}

// Every Bullet object of two worlds, in Bullet's order: the same pose (the interpolation pose
// too) and motion, bit for bit.
inline void ExpectSameBullet(PhysicsWorld& a, PhysicsWorld& b, const std::string& when) {
    const btCollisionObjectArray& x = a.BulletWorld().getCollisionObjectArray();
    const btCollisionObjectArray& y = b.BulletWorld().getCollisionObjectArray();
    ASSERT_EQ(x.size(), y.size()) << when;
    for (int i = 0; i < x.size(); ++i) {
        EXPECT_TRUE(x[i]->getWorldTransform() == y[i]->getWorldTransform()) << when << ": object " << i;
        EXPECT_TRUE(x[i]->getInterpolationWorldTransform() == y[i]->getInterpolationWorldTransform())
            << when << ": object " << i;
        const btRigidBody* rx = btRigidBody::upcast(x[i]);
        const btRigidBody* ry = btRigidBody::upcast(y[i]);
        ASSERT_EQ(rx != nullptr, ry != nullptr) << when << ": object " << i;
        if (rx) {
            EXPECT_TRUE(rx->getLinearVelocity() == ry->getLinearVelocity()) << when << ": object " << i;
            EXPECT_TRUE(rx->getAngularVelocity() == ry->getAngularVelocity()) << when << ": object " << i;
        }
    }
}

}  // namespace gb::test::physics
