// Props on a bare scene without physics: which joints and sling renderers exist after each
// action, the sling polyline, and the references a level may leave unset.
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Image.h"
#include "game/carrier/KeyController.h"
#include "game/crane/Props.h"
#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sw;
using sw::test::nearVec;

namespace {

// Drives Props through direct calls and a simulated key, then checks the joints on the load and
// the line renderer on its sling carrier. LoadRig builds the hook, a stray collider and the
// widgets that its loads share. Each test runs a frame between setting up a load and acting on it,
// and another before counting components. Trigger callbacks are called by hand, so the test alone
// decides which loads the hook is in.
constexpr float kDt = 0.02f;

// Collects every T on the object instead of asking for one, so a duplicate joint or renderer shows
// up in the count.
template <class T> int countOn(const SceneObject& o) {
    std::vector<T*> found;
    o.getComponents(found);
    return static_cast<int>(found.size());
}

// The raw pointers lead into the scene held by `engine`, so they are good only while the rig
// lives.
struct LoadRig {
    Engine engine;
    KeyController* keys = nullptr;
    SceneObject* hook = nullptr;
    BoxCollider* hookCollider = nullptr;
    BoxCollider* strayCollider = nullptr;
    Image* image = nullptr;
    SceneObject* button = nullptr;

    LoadRig() {
        // Input state is shared by the whole process; without the reset a key left from an earlier
        // test could reach this rig.
        Input::reset();
        Scene& s = engine.scene();
        keys = s.createObject("Keys")->addComponent<KeyController>();
        keys->cargoCapture = Key::C;
        hook = s.createObject("Hook");
        hook->setTag("Hook");
        hook->transform().setPosition({0, 3, 0});
        hook->addComponent<RigidBody>()->setKinematic(true);
        hookCollider = hook->addComponent<BoxCollider>();
        SceneObject* stray = s.createObject("Stray");
        stray->setTag("Untagged");
        strayCollider = stray->addComponent<BoxCollider>();
        image = s.createObject("HookImage")->addComponent<Image>();
        // Image and button start off, so the hook entering a load's trigger has a visible effect
        // to check.
        image->setEnabled(false);
        button = s.createObject("Attach");
        button->setActive(false);
    }

    /// A load at x with its own sling carrier and four lugs one unit around it.
    Props* addLoad(float x) {
        Scene& s = engine.scene();
        SceneObject* o = s.createObject("Load");
        o->transform().setPosition({x, 0, 0});
        o->addComponent<RigidBody>()->setKinematic(true);
        Props* p = o->addComponent<Props>();
        p->keyControllerScript = keys;
        p->imageHook = image;
        p->hookCraneR = hook->getComponent<RigidBody>();
        p->pointHookCargo = hook;
        p->pointHook = s.createObject("Slings");
        p->butonac = button;
        // Lug i fills pointCargo i+1 and becomes line point 2i+1: pointCargo3 (i = 2) lies at x+1,
        // z+1 and is point 5.
        const Vector3 lugs[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
        Ref<SceneObject>* fields[4] = {&p->pointCargo1, &p->pointCargo2, &p->pointCargo3, &p->pointCargo4};
        for (int i = 0; i < 4; ++i) {
            SceneObject* lug = s.createObject("Lug");
            lug->transform().setPosition(Vector3(x, 0, 0) + lugs[i]);
            *fields[i] = lug;
        }
        return p;
    }

    void frame() { engine.frame(kDt); }
    void tapCapture() {
        Input::tapKey(Key::C);
        frame();
    }
};

// Null when the carrier has no renderer, which is how the tests see that the slings are gone;
// pointHook itself must be set.
LineRenderer* slings(const Props& p) {
    return p.pointHook.get()->getComponent<LineRenderer>();
}

} // namespace

TEST(Props, EachAttachAddsOneJointToTheHookAndEachDetachRemovesOne) {
    LoadRig rig;
    Props* load = rig.addLoad(0);
    rig.frame();

    load->bagla();
    // A second attach without a detach is not ignored: it stacks another joint, hence the count of
    // 2.
    load->bagla();
    rig.frame();
    EXPECT_EQ(countOn<FixedJoint>(load->object()), 2);
    EXPECT_EQ(load->object().getComponent<FixedJoint>()->connectedBody.get(), rig.hook->getComponent<RigidBody>());

    load->kes();
    rig.frame();
    EXPECT_EQ(countOn<FixedJoint>(load->object()), 1);
    // The flag is true while a load is free and false once attached. One detach sets it and
    // removes the slings even though one of the two joints is still there.
    EXPECT_TRUE(load->cargoCapture_Bool);
    EXPECT_EQ(slings(*load), nullptr);

    load->kes();
    rig.frame();
    EXPECT_EQ(countOn<FixedJoint>(load->object()), 0);

    // Without a joint the detach changes nothing, not even the flag a script may have set.
    load->cargoCapture_Bool = false;
    load->kes();
    rig.frame();
    EXPECT_FALSE(load->cargoCapture_Bool);
}

TEST(Props, SlingsRunFromTheHookPointToEachLugAndBack) {
    LoadRig rig;
    Props* load = rig.addLoad(0);
    rig.frame();
    load->bagla();
    rig.frame();

    LineRenderer* line = slings(*load);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->width(), 0.015f);
    const Vector3 top{0, 3, 0};
    // Even points are the hook, odd point k is lug (k-1)/2: point 3 is lug 1 at (1, 0, -1).
    const Vector3 want[8] = {top, {-1, 0, -1}, top, {1, 0, -1}, top, {1, 0, 1}, top, {-1, 0, 1}};
    ASSERT_EQ(line->positionCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(nearVec(line->position(i), want[i], 1e-5f)) << "point " << i;

    // Redrawn every frame from the poses of that moment.
    rig.hook->transform().setPosition({0, 5, 0});
    rig.frame();
    // Point 6 is even, so it is a hook point and must have followed the hook from y = 3 to y = 5.
    EXPECT_TRUE(nearVec(slings(*load)->position(6), {0, 5, 0}, 1e-5f));
    EXPECT_EQ(countOn<LineRenderer>(*load->pointHook.get()), 1);
}

TEST(Props, DetachThenAttachInOneFrameEndsOnOneFreshRenderer) {
    LoadRig rig;
    Props* load = rig.addLoad(0);
    rig.frame();
    load->bagla();
    rig.frame();
    // Marks the first renderer: if the later attach merely kept it as it was, 0.5 would still be
    // read at the end.
    slings(*load)->setWidth(0.5f);

    load->kes();
    // No frame runs between the two calls, so the attach meets a renderer whose removal is still
    // pending.
    load->bagla();
    rig.frame();
    // The dying renderer is not drawn on: exactly one fresh one remains, at the sling width.
    EXPECT_EQ(countOn<LineRenderer>(*load->pointHook.get()), 1);
    EXPECT_FLOAT_EQ(slings(*load)->width(), 0.015f);
}

TEST(Props, TriggerFollowsOnlyTheHookTag) {
    LoadRig rig;
    Props* load = rig.addLoad(0);
    rig.frame();

    load->onTriggerEnter(*rig.strayCollider);
    EXPECT_FALSE(rig.image->enabled());
    EXPECT_FALSE(rig.button->activeSelf());

    load->onTriggerEnter(*rig.hookCollider);
    EXPECT_TRUE(rig.image->enabled());
    EXPECT_TRUE(rig.button->activeSelf());

    load->onTriggerLeave(*rig.strayCollider);
    EXPECT_TRUE(rig.button->activeSelf());

    load->onTriggerLeave(*rig.hookCollider);
    EXPECT_FALSE(rig.image->enabled());
    EXPECT_FALSE(rig.button->activeSelf());
    rig.tapCapture();
    // The hook has left, so the key must do nothing and the load stays free.
    EXPECT_TRUE(load->cargoCapture_Bool);
}

TEST(Props, OneKeyPressAttachesEveryFreeLoadTheHookIsIn) {
    LoadRig rig;
    Props* a = rig.addLoad(0);
    Props* b = rig.addLoad(3);
    Props* away = rig.addLoad(9);
    rig.frame();
    a->onTriggerEnter(*rig.hookCollider);
    b->onTriggerEnter(*rig.hookCollider);

    rig.tapCapture();
    rig.frame();
    for (Props* p : {a, b}) {
        EXPECT_FALSE(p->cargoCapture_Bool);
        EXPECT_EQ(countOn<FixedJoint>(p->object()), 1);
        ASSERT_NE(slings(*p), nullptr);
        // Each load draws to its own lugs: for b at x = 3, point 1 is (2, 0, -1).
        EXPECT_TRUE(nearVec(slings(*p)->position(1), p->object().transform().position() + Vector3(-1, 0, -1), 1e-5f));
    }
    EXPECT_TRUE(away->cargoCapture_Bool);
    EXPECT_EQ(countOn<FixedJoint>(away->object()), 0);

    // No leave was sent, so the hook still counts as inside both loads and the same key now
    // releases them.
    rig.tapCapture();
    rig.frame();
    for (Props* p : {a, b}) {
        EXPECT_TRUE(p->cargoCapture_Bool);
        EXPECT_EQ(countOn<FixedJoint>(p->object()), 0);
        EXPECT_EQ(slings(*p), nullptr);
    }
}

TEST(Props, UnsetReferencesSkipOnlyTheirSteps) {
    LoadRig rig;
    Props* load = rig.addLoad(0);
    load->imageHook = {};
    load->butonac = {};
    load->pointCargo3 = {};
    rig.frame();

    load->onTriggerEnter(*rig.hookCollider);
    load->bagla();
    rig.frame();
    EXPECT_FALSE(load->cargoCapture_Bool);
    ASSERT_NE(slings(*load), nullptr);
    // The lug left unset keeps its point where the line had it; the others are drawn.
    EXPECT_TRUE(nearVec(slings(*load)->position(5), {0, 0, 0}, 1e-5f));
    EXPECT_TRUE(nearVec(slings(*load)->position(7), {-1, 0, 1}, 1e-5f));

    // No hook body to hang from: attaching would pin the load in the air, so nothing happens.
    Props* loose = rig.addLoad(5);
    loose->hookCraneR = {};
    rig.frame();
    loose->bagla();
    rig.frame();
    EXPECT_TRUE(loose->cargoCapture_Bool);
    EXPECT_EQ(countOn<FixedJoint>(loose->object()), 0);
}

TEST(Props, ADestroyedLoadTakesItsSlingsWithIt) {
    LoadRig rig;
    Props* load = rig.addLoad(0);
    rig.frame();
    load->bagla();
    rig.frame();
    // Fetched before the destroy, because the load cannot be asked for it afterwards; the carrier
    // is a separate scene object that outlives the load.
    SceneObject* carrier = load->pointHook.get();
    ASSERT_NE(slings(*load), nullptr);

    rig.engine.scene().destroy(&load->object());
    rig.frame();
    rig.frame();
    EXPECT_EQ(countOn<LineRenderer>(*carrier), 0);
}
