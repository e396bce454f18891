// describe() tables and the typed get/set every tool goes through.
#include "engine/scene/Engine.h"
#include "tests/components/TestComponents.h"

#include <gtest/gtest.h>

using namespace sw;
using sw::test::HookProbe;
using sw::test::TestMover;

namespace {

// Checks that a component's describe() table gives tools a typed view of its members. Described
// registers fields, an enum, a read-only state and two handlers, and the tests look these up by
// name through TypeRegistry or typeInfo(). Values then pass through setField and getField as Value
// objects, which either convert to the member's type or come back with an error text. Handlers are
// invoked through the same table with a converted argument.
enum class Motion { Locked, Limited, Free };

class Described : public Component {
    SW_COMPONENT(Described)
  public:
    // The initial values double as the defaults the registry reports, so changing one here means
    // changing the expected rows in the first test.
    int count = 3;
    float rate = 1.5f;
    Key key = Key::J;
    Motion motion = Motion::Limited;
    std::vector<Ref<HookProbe>> probes;
    std::vector<float> weights;
    std::string lastText;
    void say(std::string s) { lastText = std::move(s); }
    // Adds instead of assigning, so the effect of two calls in a row can be told from that of the
    // last one.
    void bump(int n) { count += n; }

  private:
    // Private, yet describe() can take its address because it is a member of the class.
    bool secret_ = true;
};
void Described::describe(TypeBuilder<Described>& t) {
    // The enum names must follow the order of the enumerators, since a number is matched to a name
    // by position: 0 is "locked", 2 is "free". state() registers a field that tools can read but
    // that reports readOnly.
    t.field("count", &Described::count)
        .field("rate", &Described::rate)
        .field("key", &Described::key)
        .enumField("motion", &Described::motion, {"locked", "limited", "free"})
        .field("probes", &Described::probes)
        .field("weights", &Described::weights)
        .state("secret", &Described::secret_)
        .handler("say", &Described::say)
        .handler("bump", &Described::bump);
}
SW_REGISTER_COMPONENT(Described)

} // namespace

TEST(Describe, ListsFieldsWithKindsAccessAndDefaults) {
    // No Engine is created: the registration macro has already put the type in the registry by the
    // time a test runs.
    const TypeInfo* t = TypeRegistry::find("Described");
    ASSERT_NE(t, nullptr);
    struct Row {
        const char* name;
        FieldKind kind;
        bool readOnly;
        Value def;
    };
    // Keys and enums have their defaults reported as names, not numbers, and an empty reference
    // list as an empty list value.
    const Row rows[] = {
        {"count", FieldKind::Int, false, Value(3)},
        {"rate", FieldKind::Float, false, Value(1.5f)},
        {"key", FieldKind::Key, false, Value("J")},
        {"motion", FieldKind::Enum, false, Value("limited")},
        {"probes", FieldKind::ComponentRefList, false, Value::list({})},
        {"secret", FieldKind::Bool, true, Value(true)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const FieldDesc* f = t->field(r.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, r.kind);
        EXPECT_EQ(f->readOnly, r.readOnly);
        EXPECT_EQ(t->defaultValue(*f), r.def);
    }
    EXPECT_EQ(t->field("nope"), nullptr);
    // A reference list records the component type it accepts, which lets a set refuse objects
    // without that component.
    EXPECT_EQ(t->field("probes")->refType, "HookProbe");
    EXPECT_EQ(t->handler("say")->arg, HandlerDesc::Arg::String);
    EXPECT_EQ(t->handler("bump")->arg, HandlerDesc::Arg::Int);
    // Handlers and messages are looked up separately, so a name registered as a handler is not
    // found as a message.
    EXPECT_EQ(t->message("say"), nullptr);
    // The test components register too; one registry serves loader, runner and validate.
    EXPECT_NE(TypeRegistry::find("TestMover"), nullptr);
    EXPECT_EQ(TypeRegistry::find("TestMover")->message("ReklamAc")->arg, HandlerDesc::Arg::Bool);
}

TEST(Describe, SetFieldConvertsOrRefuses) {
    Engine engine;
    SceneObject* o = engine.scene().createObject("O");
    auto* d = o->addComponent<Described>();
    // An object value given to a component reference stands for the matching component on it. This
    // object has a HookProbe, and the bare one exists to be refused.
    SceneObject* withProbe = engine.scene().createObject("P");
    withProbe->addComponent<HookProbe>();
    SceneObject* bare = engine.scene().createObject("Bare");
    const TypeInfo& t = d->typeInfo();
    struct Row {
        const char* field;
        Value value;
        const char* errorPart; ///< "" when the set must succeed
        Value readBack;
    };
    // The rows run in order on one component, so a refused row expects what the last accepted row
    // left behind: count stays 7 after 2.5 and 4e9 are turned down. A whole number converts (7.0
    // becomes 7), a fraction does not, and 4e9 and 1e300 lie beyond the range of int and float.
    // Reordering rows changes the expected values.
    const Row rows[] = {
        {"count", Value(7), "", Value(7)},
        {"count", Value(7.0), "", Value(7)},
        {"count", Value(2.5), "takes a int", Value(7)},
        {"count", Value(4e9), "takes a int", Value(7)},
        {"rate", Value(2), "", Value(2.0f)},
        {"rate", Value(1e300), "takes a float", Value(2.0f)},
        {"rate", Value(true), "takes a float", Value(2.0f)},
        {"key", Value("LeftShift"), "", Value("LeftShift")},
        {"key", Value("Shift"), "unknown key name", Value("LeftShift")},
        {"motion", Value("free"), "", Value("free")},
        {"motion", Value(0), "", Value("locked")},
        {"motion", Value(3), "is not one of locked, limited, free", Value("locked")},
        {"motion", Value("lockd"), "is not one of", Value("locked")},
        {"probes", Value::list({Value::object(withProbe), Value()}), "",
         Value::list({Value::object(withProbe), Value::object(nullptr)})},
        {"probes", Value::list({Value::object(bare)}), "'Bare' has no HookProbe",
         Value::list({Value::object(withProbe), Value::object(nullptr)})},
        {"weights", Value::list({Value(1), Value(0.5)}), "", Value::list({Value(1.0f), Value(0.5f)})},
        {"weights", Value::list({Value("x")}), "takes a float list", Value::list({Value(1.0f), Value(0.5f)})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.field) + " <- " + r.value.toString());
        const FieldDesc* f = t.field(r.field);
        ASSERT_NE(f, nullptr);
        std::string err = setField(*f, *d, r.value);
        if (*r.errorPart == 0) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find(r.errorPart), std::string::npos) << err;
        }
        // Checked after refusals too: a failed set must leave the member as it was, including a
        // list in which just one element is bad.
        EXPECT_EQ(getField(*f, *d), r.readBack);
    }
}

TEST(Describe, HandlersConvertTheirArgument) {
    Engine engine;
    auto* d = engine.scene().createObject("O")->addComponent<Described>();
    const TypeInfo& t = d->typeInfo();
    t.handler("bump")->invoke(*d, Value(2));
    t.handler("bump")->invoke(*d, Value(true)); // a toggle's value reaches an int handler as 1
    // Starts at 3, then 2 and 1 are added, which gives 6.
    EXPECT_EQ(d->count, 6);
    t.handler("say")->invoke(*d, Value("hello"));
    EXPECT_EQ(d->lastText, "hello");
}
