// Trigger volumes: enter, stay and leave on both sides, in order, whatever ends the overlap.
#include "tests/physics/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sw;
using sw::test::PhysicsScene;

namespace {

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

/// Writes "object:phase:other collider's object(its tag)" for each trigger hook.
class TriggerLog : public Component {
    SW_COMPONENT(TriggerLog)
  public:
    /// When set, the enter hook deactivates the named object (a handler ending the overlap).
    std::string deactivateOnEnter;

    void onTriggerEnter(Collider& other) override {
        add("enter", other);
        if (!deactivateOnEnter.empty())
            if (SceneObject* o = object().scene()->find(deactivateOnEnter)) o->setActive(false);
    }
    void onTriggerStay(Collider& other) override { add("stay", other); }
    void onTriggerLeave(Collider& other) override { add("leave", other); }

  private:
    void add(const char* phase, Collider& other) {
        events().push_back(object().name() + ":" + phase + ":" + other.object().name() + "(" + other.object().tag() +
                           ")");
    }
};
void TriggerLog::describe(TypeBuilder<TriggerLog>& t) {
    t.field("deactivateOnEnter", &TriggerLog::deactivateOnEnter);
}
SW_REGISTER_COMPONENT(TriggerLog)

/// A static trigger box `size` centred at `at`, logging.
SceneObject* zone(PhysicsScene& s, const std::string& name, Vector3 at, Vector3 size) {
    SceneObject* z = s.scene().createObject(name);
    z->transform().setPosition(at);
    auto* c = z->addComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = true;
    z->addComponent<TriggerLog>();
    return z;
}

/// A kinematic probe box (moved by the test), logging.
SceneObject* probe(PhysicsScene& s, const std::string& name, Vector3 at, const std::string& tag = "Untagged") {
    SceneObject* p = s.scene().createObject(name);
    p->setTag(tag);
    p->transform().setPosition(at);
    p->addComponent<RigidBody>()->isKinematic = true;
    p->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    p->addComponent<TriggerLog>();
    return p;
}

} // namespace

TEST(Triggers, EnterStayLeaveReachBothSidesInOrder) {
    events().clear();
    PhysicsScene s;
    zone(s, "Zone", {0, 0, 0}, {2, 2, 2});
    SceneObject* a = probe(s, "A", {-5, 0, 0}, "Hook");
    s.steps(2);
    a->transform().setPosition({0, 0, 0}); // in
    s.steps(4);
    a->transform().setPosition({5, 0, 0}); // out
    s.steps(2);
    const std::vector<std::string> want = {
        "Zone:enter:A(Hook)", "A:enter:Zone(Untagged)", "Zone:stay:A(Hook)", "A:stay:Zone(Untagged)",
        "Zone:stay:A(Hook)",  "A:stay:Zone(Untagged)",  "Zone:stay:A(Hook)", "A:stay:Zone(Untagged)",
        "Zone:leave:A(Hook)", "A:leave:Zone(Untagged)",
    };
    EXPECT_EQ(events(), want);
}

TEST(Triggers, DestroyMidOverlapSendsOneLeaveAtRemoval) {
    events().clear();
    PhysicsScene s;
    zone(s, "Zone", {0, 0, 0}, {4, 2, 2});
    SceneObject* a = probe(s, "A", {-1, 0, 0});
    probe(s, "B", {1, 0, 0});
    s.steps(2);
    events().clear();
    s.scene().destroy(a); // at the end of this frame, inside the overlap
    s.steps(1);
    // The step of that frame still saw A; then its removal ended its overlap at once (the
    // object going away hears nothing more).
    const std::vector<std::string> want = {
        "Zone:stay:A(Untagged)", "A:stay:Zone(Untagged)",  "Zone:stay:B(Untagged)",
        "B:stay:Zone(Untagged)", "Zone:leave:A(Untagged)",
    };
    EXPECT_EQ(events(), want);
    events().clear();
    s.steps(2);
    EXPECT_EQ(events(), (std::vector<std::string>{"Zone:stay:B(Untagged)", "B:stay:Zone(Untagged)",
                                                  "Zone:stay:B(Untagged)", "B:stay:Zone(Untagged)"}));
    // Destroying the zone itself ends B's overlap the same way.
    events().clear();
    s.scene().destroy(s.scene().find("Zone"));
    s.steps(3);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"Zone:stay:B(Untagged)", "B:stay:Zone(Untagged)", "B:leave:Zone(Untagged)"}));
}

TEST(Triggers, DisablingOrDeactivatingEitherSideEndsTheOverlapAtOnce) {
    struct Case {
        const char* what;
        void (*end)(SceneObject& zone, SceneObject& probe);
        std::vector<std::string> leaves;
    };
    const Case cases[] = {
        {"zone collider disabled",
         [](SceneObject& z, SceneObject&) { z.getComponent<BoxCollider>()->setEnabled(false); },
         {"Zone:leave:A(Untagged)", "A:leave:Zone(Untagged)"}},
        {"probe deactivated",
         [](SceneObject&, SceneObject& p) { p.setActive(false); },
         {"Zone:leave:A(Untagged)"}}, // an inactive object hears nothing
        {"probe collider disabled",
         [](SceneObject&, SceneObject& p) { p.getComponent<BoxCollider>()->setEnabled(false); },
         {"Zone:leave:A(Untagged)", "A:leave:Zone(Untagged)"}},
    };
    for (const Case& c : cases) {
        events().clear();
        PhysicsScene s;
        SceneObject* z = zone(s, "Zone", {0, 0, 0}, {2, 2, 2});
        SceneObject* a = probe(s, "A", {0, 0, 0});
        s.steps(2);
        events().clear();
        c.end(*z, *a);
        EXPECT_EQ(events(), c.leaves) << c.what;
        events().clear();
        s.steps(3);
        EXPECT_TRUE(events().empty()) << c.what << ": " << (events().empty() ? "" : events().front());
    }
}

TEST(Triggers, HandlerEndingTheOverlapDuringEnterLeavesNoStrayEvents) {
    events().clear();
    PhysicsScene s;
    SceneObject* z = zone(s, "Zone", {0, 0, 0}, {2, 2, 2});
    z->getComponent<TriggerLog>()->deactivateOnEnter = "A";
    probe(s, "A", {0, 0, 0});
    s.steps(3);
    // The zone heard the enter and then the leave its own handler caused; A went inactive
    // before its enter, so it hears nothing.
    EXPECT_EQ(events(), (std::vector<std::string>{"Zone:enter:A(Untagged)", "Zone:leave:A(Untagged)"}));
}

TEST(Triggers, CompoundPartReportsToItsBodyObjectWithThePartsTag) {
    events().clear();
    PhysicsScene s;
    zone(s, "Load", {0, 0, 0}, {2, 2, 2});
    SceneObject* block = s.scene().createObject("HookBlock");
    block->transform().setPosition({-5, 0, 0});
    block->addComponent<RigidBody>()->isKinematic = true;
    block->addComponent<TriggerLog>();
    SceneObject* hook = s.scene().createObject("Hook", block);
    hook->setTag("Hook");
    hook->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    s.steps(1);
    block->transform().setPosition({0, 0, 0});
    s.steps(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"Load:enter:Hook(Hook)", "HookBlock:enter:Load(Untagged)"}));
}

TEST(Triggers, NeedABodyOnOneSideAndPushNothing) {
    events().clear();
    PhysicsScene s;
    s.ground();
    zone(s, "Zone", {0, 0, 0}, {4, 4, 4});            // overlaps the static ground: no events
    SceneObject* falling = s.box("Crate", {0, 3, 0}); // a dynamic box dropped through it
    s.run(2);
    ASSERT_FALSE(events().empty());
    EXPECT_EQ(events().front(), "Zone:enter:Crate(Untagged)");
    for (const std::string& e : events())
        EXPECT_EQ(e.find("Ground"), std::string::npos) << e;
    // The zone did not hold the crate up: it rests on the ground inside the zone.
    EXPECT_NEAR(falling->transform().position().y, 0.5f, 0.01f);
    EXPECT_EQ(events().back().rfind("Zone:stay:Crate(Untagged)", 0), 0u);
}

TEST(Triggers, TriggerOnABodyMovesWithIt) {
    events().clear();
    PhysicsScene s;
    probe(s, "Target", {0, 0, 0});
    // A falling body carries a trigger below it that sweeps over the target.
    SceneObject* body = s.box("Faller", {0, 4, 0}, 0.2f);
    SceneObject* sensor = s.scene().createObject("Sensor", body);
    sensor->transform().setLocalPosition({0, -0.5f, 0});
    auto* c = sensor->addComponent<SphereCollider>();
    c->radius = 0.3f;
    c->isTrigger = true;
    s.steps(20);
    EXPECT_TRUE(events().empty());
    s.steps(40);
    bool entered = false;
    for (const std::string& e : events())
        entered |= e == "Target:enter:Sensor(Untagged)";
    EXPECT_TRUE(entered);
}

TEST(Triggers, TriggerOfASleepingBodyKeepsItsOverlapsAndStillHearsWhatComesIn) {
    events().clear();
    PhysicsScene s;
    s.ground();
    // A crate with a tall trigger over it (a load's hook zone), its foot on the ground and a
    // static post standing in it; a kinematic probe and a static block wait outside.
    SceneObject* crate = s.box("Crate", {0, 0.5f, 0});
    auto* zoneCollider = crate->addComponent<BoxCollider>();
    zoneCollider->isTrigger = true;
    zoneCollider->center = {0, 1, 0};
    zoneCollider->size = {2, 3, 2};
    crate->addComponent<TriggerLog>();
    SceneObject* post = s.scene().createObject("Post");
    post->transform().setPosition({0.8f, 1.5f, 0.8f});
    post->addComponent<BoxCollider>()->size = {0.2f, 3, 0.2f};
    SceneObject* probeBox = probe(s, "Probe", {6, 1, 0});
    SceneObject* block = s.scene().createObject("Block");
    block->transform().setPosition({-6, 1, 0});
    block->addComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    s.run(4);
    auto* body = crate->getComponent<RigidBody>();
    ASSERT_TRUE(body->isSleeping());

    auto heard = [](const std::string& e) {
        for (const std::string& x : events())
            if (x == e) return true;
        return false;
    };
    auto crateEvents = [] {
        std::vector<std::string> out;
        for (const std::string& e : events())
            if (e.rfind("Crate:", 0) == 0) out.push_back(e);
        return out;
    };
    // Asleep, it still reports what lies in it, every step.
    events().clear();
    s.steps(3);
    const std::vector<std::string> resting = {"Crate:stay:Ground(Untagged)", "Crate:stay:Post(Untagged)"};
    std::vector<std::string> want;
    for (int i = 0; i < 3; ++i)
        want.insert(want.end(), resting.begin(), resting.end());
    EXPECT_EQ(crateEvents(), want);

    struct Case {
        const char* what;
        SceneObject* mover;
        Vector3 in, out;
        const char* name;
    };
    const Case cases[] = {
        {"a kinematic body moved in and out", probeBox, {0, 1.5f, 0}, {6, 1, 0}, "Probe"},
        {"a static collider moved in and out by code", block, {0, 1.5f, 0}, {-6, 1, 0}, "Block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(body->isSleeping());
        events().clear();
        c.mover->transform().setPosition(c.in);
        s.steps(2);
        EXPECT_TRUE(heard(std::string("Crate:enter:") + c.name + "(Untagged)"));
        c.mover->transform().setPosition(c.out);
        s.steps(2);
        EXPECT_TRUE(heard(std::string("Crate:leave:") + c.name + "(Untagged)"));
        s.run(1);
    }

    // Grown by code over the static block, it hears it come in; shrunk back, leave.
    ASSERT_TRUE(body->isSleeping());
    events().clear();
    zoneCollider->size = {14, 3, 2};
    s.steps(2);
    EXPECT_TRUE(heard("Crate:enter:Block(Untagged)"));
    zoneCollider->size = {2, 3, 2};
    s.steps(2);
    EXPECT_TRUE(heard("Crate:leave:Block(Untagged)"));

    // Moved away by code, it leaves what it lay in.
    events().clear();
    crate->transform().setPosition({0, 8, 0});
    s.steps(2);
    EXPECT_TRUE(heard("Crate:leave:Ground(Untagged)"));
    EXPECT_TRUE(heard("Crate:leave:Post(Untagged)"));
}
