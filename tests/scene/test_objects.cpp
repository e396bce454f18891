// References, current instances, instantiate/destroy and messages.
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::HookProbe;
using sw::test::TestButton;
using sw::test::TestMover;

namespace {

/// Publishes itself as the current instance, as level singletons do.
class Singleton : public Component {
    SW_COMPONENT(Singleton)
public:
    // Static, so it outlives any one engine or scene. Holding a Ref instead of a raw pointer lets
    // it read null once the component it names has been destroyed.
    static inline Ref<Singleton> Instance;
    int level = 0;
    // The assignment is unconditional, so the most recently created Singleton takes over the slot
    // without anyone clearing it first.
    void onCreate() override { Instance = this; }
};
void Singleton::describe(TypeBuilder<Singleton>& t) { t.field("level", &Singleton::level); }
SW_REGISTER_COMPONENT(Singleton)

} // namespace

TEST(Refs, NullWhenUnsetOrDestroyedAndNeverReusedBySlot) {
    Engine engine;
    Ref<SceneObject> unset;
    EXPECT_FALSE(unset);
    EXPECT_TRUE(unset.isUnset());

    // The object and its component get a handle apiece, because destroying the object must also
    // empty handles to what it owned.
    SceneObject* a = engine.scene().createObject("A");
    Ref<SceneObject> ra(a);
    Ref<HookProbe> rp(a->addComponent<HookProbe>());
    EXPECT_EQ(ra.get(), a);
    destroy(a);
    // destroy() just marks the object; the frame does the removal, so the handles are checked
    // after it.
    engine.frame(0.01f);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rp);
    // isUnset() tells "never assigned" from "target has died": ra converts to false here, yet it
    // still remembers that it once pointed at something.
    EXPECT_FALSE(ra.isUnset());
    // A new object may take the freed slot; the old handle still reads null.
    SceneObject* b = engine.scene().createObject("B");
    EXPECT_FALSE(ra);
    EXPECT_EQ(Ref<SceneObject>(b).get(), b);
}

TEST(Refs, InstanceOfAStaleLevelReadsNullAndTheNextLevelReplacesIt) {
    Engine engine;
    engine.scene().createObject("GM")->addComponent<Singleton>()->level = 1;
    ASSERT_TRUE(Singleton::Instance);
    EXPECT_EQ(Singleton::Instance->level, 1);
    // Called between frames, setScene drops the old scene at once, so Instance is already null on
    // the next line without running a frame.
    engine.setScene(std::make_unique<Scene>("empty"));
    EXPECT_FALSE(Singleton::Instance);
    // addComponent runs onCreate before it returns, which is why Instance can be read straight
    // away and already leads to the component with level 2.
    engine.scene().createObject("GM")->addComponent<Singleton>()->level = 2;
    EXPECT_EQ(Singleton::Instance->level, 2);
}

// Builds Truck with a child Lamp plus an unrelated Outside object, then points movers both into
// and out of that tree. After the copy, a reference into the tree must lead to the matching part
// of the copy, and a reference out of it must still lead to the original target.
TEST(Instantiate, DeepCopyRemapsInternalReferencesAndKeepsOutsideOnes) {
    Engine engine;
    Scene& s = engine.scene();
    SceneObject* outside = s.createObject("Outside");
    auto* outsideProbe = outside->addComponent<HookProbe>();
    SceneObject* root = s.createObject("Truck");
    SceneObject* lamp = s.createObject("Lamp", root);
    auto* innerProbe = lamp->addComponent<HookProbe>();
    root->transform().setLocalPosition({1, 2, 3});
    auto* m = root->addComponent<TestMover>();
    // The next lines cover the different shapes of inside reference: a child object, a component
    // on that child, the root itself, and a list that mixes an inside target with an outside one.
    m->lamp = lamp;
    m->probe = innerProbe;
    m->self = root;
    m->waypoints = {Ref<SceneObject>(lamp), Ref<SceneObject>(outside)};
    m->speed = 7;
    // Sets state that is reachable through the type's "go" field, so the test can see below that
    // it was copied.
    m->goPress();
    // A second component of the same type shows that components are copied one by one.
    // getComponent finds the first mover, so this one is fetched through getComponents later.
    auto* m2 = root->addComponent<TestMover>();
    m2->probe = outsideProbe;

    SceneObject* copy = instantiate(*root);
    ASSERT_NE(copy, root);
    EXPECT_EQ(copy->transform().localPosition(), Vector3(1, 2, 3));
    ASSERT_EQ(copy->children().size(), 1u);
    // The copy's own lamp is what remapped references are compared with; comparing with the
    // original lamp would accept a shallow copy.
    SceneObject* copyLamp = copy->children()[0].get();
    auto* cm = copy->getComponent<TestMover>();
    ASSERT_NE(cm, m);
    EXPECT_EQ(cm->speed, 7);
    EXPECT_EQ(cm->lamp.get(), copyLamp);
    EXPECT_EQ(cm->self.get(), copy);
    EXPECT_EQ(cm->probe.get(), copyLamp->getComponent<HookProbe>());
    EXPECT_EQ(cm->waypoints[0].get(), copyLamp);
    EXPECT_EQ(cm->waypoints[1].get(), outside);
    // Private state comes along too.
    EXPECT_EQ(getField(*cm->typeInfo().field("go"), *cm), Value(true));
    // The second mover's reference pointed outside the copied tree: unchanged.
    std::vector<TestMover*> movers;
    // Collected in the order they were added, so movers[1] is the counterpart of m2.
    copy->getComponents(movers);
    ASSERT_EQ(movers.size(), 2u);
    EXPECT_EQ(movers[1]->probe.get(), outsideProbe);
    // The copy is live: created and enabled at once, frame hooks from the next frame.
    auto* cp = copyLamp->getComponent<HookProbe>();
    // The copy starts from the source's counter and then runs its own onCreate: a source at 1
    // gives a copy at 2.
    EXPECT_EQ(cp->creates, innerProbe->creates + 1); // counters are copied state
    EXPECT_EQ(cp->frames, 0);
    engine.frame(0.01f);
    EXPECT_EQ(cp->frames, 1);
}

// Spawns from a detached prototype instead of a live object, with the pose given in world space
// even though a parent is passed.
TEST(Instantiate, FromATemplateAtAPoseAndUnderAParent) {
    Engine engine;
    Scene& s = engine.scene();
    auto proto = Scene::makeDetached("Crate");
    proto->setTag("Cargo");
    proto->attachComponent(std::make_unique<HookProbe>());
    // Ownership moves into the scene here, so proto is empty afterwards and the returned pointer
    // is the one to use.
    SceneObject* t = s.addTemplate("Crate", std::move(proto));
    EXPECT_EQ(s.find("Crate"), nullptr); // templates are not part of the level
    EXPECT_EQ(s.findTemplate("Crate"), t);

    SceneObject* parent = s.createObject("Yard");
    parent->transform().setLocalPosition({10, 0, 0});
    // The parent is both moved and turned so that local and world space differ. If the pose were
    // taken as local, neither the position nor the rotation check below would hold.
    parent->transform().setLocalEulerAngles({0, 90, 0});
    SceneObject* c = instantiate(*t, Vector3(10, 0, 5), Quaternion::identity(), parent);
    EXPECT_EQ(c->parent(), parent);
    EXPECT_TRUE(approxEqual(c->transform().position(), Vector3(10, 0, 5), 1e-5f));
    EXPECT_TRUE(approxEqual(c->transform().rotation(), Quaternion::identity()));
    // The template carries the same tag, so getting c back also shows that tag lookup passes over
    // templates.
    EXPECT_EQ(s.findWithTag("Cargo"), c);
    EXPECT_EQ(c->getComponent<HookProbe>()->creates, 1);
    EXPECT_EQ(t->getComponent<HookProbe>()->creates, 0); // the template itself never runs
}

TEST(Destroy, DelayUsesScaledTimeAndComponentsGoAlone) {
    Engine engine;
    SceneObject* o = engine.scene().createObject("O");
    Ref<HookProbe> probe(o->addComponent<HookProbe>());
    Ref<TestMover> mover(o->addComponent<TestMover>());
    Ref<SceneObject> ref(o);

    // Destroying a component leaves its object alone: afterwards the probe is the one component
    // left on o.
    destroy(mover.get());
    engine.frame(0.01f);
    EXPECT_FALSE(mover);
    EXPECT_TRUE(probe);
    EXPECT_EQ(o->components().size(), 1u);

    // The delay is counted in game time. Four frames of 0.1 s reach 0.4 s, the ten frames at scale
    // 0 add nothing, and one more frame at scale 1 reaches 0.5 s and removes the object.
    destroy(o, 0.5f);
    for (int i = 0; i < 4; ++i) engine.frame(0.1f);
    EXPECT_TRUE(ref);
    Time::setScale(0);
    for (int i = 0; i < 10; ++i) engine.frame(0.1f);
    EXPECT_TRUE(ref);
    // The scale is static state and keeps its value until set again, so it has to go back to 1
    // before the countdown can finish.
    Time::setScale(1);
    engine.frame(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probe);
}

// Queues overlapping removals: the child, its parent twice, and a component of the child. The
// pointers stay usable between these calls because nothing is freed before the frame runs, and the
// frame must then cope with targets that went away along with an earlier one.
TEST(Destroy, TwiceInOneFrameAndParentWithChildAreSafe) {
    Engine engine;
    SceneObject* p = engine.scene().createObject("P");
    SceneObject* c = engine.scene().createObject("C", p);
    auto* cp = c->addComponent<HookProbe>();
    cp->label = "";
    Ref<SceneObject> rc(c);
    destroy(c);
    destroy(p);
    destroy(p);
    destroy(cp);
    engine.frame(0.01f);
    EXPECT_FALSE(rc);
    EXPECT_TRUE(engine.scene().roots().empty());
}

// A message goes to each component on the object that declares it, so both probes count the one
// Ping.
TEST(Messages, ReachEveryReceiverOrLogOnceNamingObjectAndMessage) {
    Engine engine;
    SceneObject* o = engine.scene().createObject("Ads");
    auto* a = o->addComponent<HookProbe>();
    auto* b = o->addComponent<HookProbe>();
    auto* m = o->addComponent<TestMover>();
    sendMessage(*o, "Ping", Value(5));
    EXPECT_EQ(a->pings, 1);
    EXPECT_EQ(b->pings, 1);
    EXPECT_EQ(b->lastPing, 5);
    sendMessage(*o, "ReklamAc", Value(true));
    EXPECT_EQ(m->adverts, 1);

    // Capturing starts after the messages that found a receiver, so the line counts below belong
    // to the unanswered ones.
    LogCapture log;
    sendMessage(*o, "Missing", Value(true));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Missing"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("Ads"), std::string::npos);
    // Handlers are not messages.
    sendMessage(*o, "goPress");
    // One line from "Missing" plus one from "goPress". TestMover has goPress as an event handler,
    // but sendMessage does not look there.
    EXPECT_EQ(log.lines().size(), 2u);
}

// An EventCall names its target object, component type and handler, then holds a constant and a
// flag. With the flag true the handler gets the constant; with it false it gets the value the
// event was raised with.
TEST(Events, CallHandlersWithConstantOrEventValue) {
    Engine engine;
    SceneObject* crane = engine.scene().createObject("Crane");
    auto* m = crane->addComponent<TestMover>();
    SceneObject* ui = engine.scene().createObject("Button");
    auto* b = ui->addComponent<TestButton>();
    b->onPress = {EventCall{crane, "TestMover", "goPress", {}, false}};
    b->onValueChanged = {EventCall{crane, "TestMover", "setSpeed", {}, false}};
    b->onClick = {EventCall{crane, "TestMover", "setSpeed", Value(2.5), true},
                  EventCall{crane, "NoSuchType", "x", {}, false}, EventCall{nullptr, "TestMover", "goPress", {}, false}};
    b->pointerDown();
    EXPECT_EQ(getField(*m->typeInfo().field("go"), *m), Value(true));
    b->setSlider(4);
    // The slider's 4 arrives because the flag is false; the empty constant in that call is
    // ignored.
    EXPECT_EQ(m->speed, 4);
    LogCapture log;
    b->click();
    // The click passes the stored 2.5, replacing the 4 left by the slider.
    EXPECT_EQ(m->speed, 2.5f);
    EXPECT_EQ(log.count("NoSuchType.x"), 1); // the unset target is skipped silently
}
