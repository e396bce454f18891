// Rotation fields: level files, `set` and `expect` see a Quaternion as Euler degrees.
#include "engine/scene/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/MathAsserts.h"

#include <gtest/gtest.h>

using namespace sw;

namespace {

// Checks that a Quaternion field is exchanged as a vector of Euler degrees, both through setField
// and getField and through the scene loader. RotationHolder offers one such field; the first test
// sets, reads, refuses and copies it directly, and the second loads it from JSON text and checks
// where an error is reported.
class RotationHolder : public Component {
    SW_COMPONENT(RotationHolder)
  public:
    Quaternion target = Quaternion::euler(0, 90, 0);
};
void RotationHolder::describe(TypeBuilder<RotationHolder>& t) {
    t.field("target", &RotationHolder::target);
}
SW_REGISTER_COMPONENT(RotationHolder)

} // namespace

TEST(RotationField, ReadsAndWritesEulerDegreesAndRefusesOtherValues) {
    const TypeInfo* t = TypeRegistry::find("RotationHolder");
    ASSERT_NE(t, nullptr);
    const FieldDesc* f = t->field("target");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, FieldKind::Quaternion);
    // The default comes back as a vector in degrees although the member holds a Quaternion.
    EXPECT_EQ(t->defaultValue(*f), Value(Vector3{0, 90, 0}));

    Engine engine;
    auto* h = engine.scene().createObject("O")->addComponent<RotationHolder>();
    EXPECT_EQ(setField(*f, *h, Value(Vector3{10, 20, 30})), "");
    // Compared as rotations within a tolerance, because converting from degrees involves rounding.
    EXPECT_TRUE(test::sameRot(h->target, Quaternion::euler(10, 20, 30), 1e-3f));
    // Negative angles read back in [0, 360) like every Euler readback.
    EXPECT_EQ(setField(*f, *h, Value(Vector3{0, -90, 0})), "");
    // -90 and 270 degrees are the same rotation; the readback adds 360 to land in the range.
    EXPECT_TRUE(test::nearVec(getField(*f, *h).asVector3(), {0, 270, 0}, 1e-3f));

    const Quaternion before = h->target;
    // A single number, a text, and a vector of the right shape with a NaN in it. The last would
    // otherwise spoil the quaternion without any type mismatch.
    for (const Value& bad : {Value(1.5f), Value("up"), Value(Vector3{0, NAN, 0})}) {
        SCOPED_TRACE(bad.toString());
        // Also fails if the set is accepted, since success returns an empty text with no
        // "rotation" in it.
        EXPECT_NE(setField(*f, *h, bad).find("rotation"), std::string::npos);
        EXPECT_EQ(h->target, before);
    }

    // A copy carries the exact rotation, not a round trip through Euler angles.
    h->target = Quaternion::angleAxis(33.3f, {1, 2, 3});
    auto* copy = engine.scene().createObject("C")->addComponent<RotationHolder>();
    // The destination comes before the source. The copy still holds its default of 90 degrees
    // about y here, so swapped arguments would fail the comparison below.
    copyField(*f, *copy, *h);
    EXPECT_EQ(copy->target, h->target);
}

TEST(RotationField, LoaderTakesAnEulerTripleAndNamesTheLineOfABadOne) {
    LoadResult ok = loadSceneText(R"({ "name": "r", "objects": [
        { "name": "O", "components": [ { "type": "RotationHolder", "target": [0, 0, 45] } ] } ] })",
                                  "rot.json");
    ASSERT_TRUE(ok.scene) << (ok.errors.empty() ? "" : ok.errors[0].format());
    auto* h = ok.scene->find("O")->getComponent<RotationHolder>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(test::sameRot(h->target, Quaternion::euler(0, 0, 45), 1e-3f));

    // The triple is one number short. It sits on the third line of this text, so moving the line
    // breaks below changes the position expected in the error.
    LoadResult bad = loadSceneText(R"({ "name": "r", "objects": [
        { "name": "O", "components": [
          { "type": "RotationHolder", "target": [0, 45] } ] } ] })",
                                   "rot.json");
    EXPECT_FALSE(bad.scene);
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_NE(bad.errors[0].format().find("rot.json:3:"), std::string::npos) << bad.errors[0].format();
}
