// Queued UI calls: plain-data calls on a component, run in the next frame's UI phase in
// order with queued closures, with their results told to the observer under their tags.
#include "engine/scene/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sw {

/// Notes every call it gets into a shared list.
class CallProbe : public Component {
    SW_COMPONENT(CallProbe)
  public:
    std::vector<std::string>* log = nullptr;
};
void CallProbe::describe(TypeBuilder<CallProbe>&) {}
SW_REGISTER_COMPONENT(CallProbe)

namespace {

using Log = std::vector<std::string>;

// Action 1 is taken and noted with its arguments; every other action is refused.
UiCallResult noteCall(Component& c, const UiCall& call) {
    auto& probe = static_cast<CallProbe&>(c);
    if (call.action != 1) return UiCallResult::Refused;
    probe.log->push_back(probe.object().name() + " " + std::to_string(static_cast<int>(call.a)) + "," +
                         std::to_string(static_cast<int>(call.b)));
    return UiCallResult::Done;
}

struct UiCalls : ::testing::Test {
    Engine engine;
    Log log;
    std::vector<std::pair<std::uint32_t, UiCallResult>> heard;

    UiCalls() {
        engine.setUiCallObserver([this](std::uint32_t tag, UiCallResult r) { heard.emplace_back(tag, r); });
    }
    CallProbe* probe(const char* name) {
        auto* p = engine.scene().createObject(name)->addComponent<CallProbe>();
        p->log = &log;
        return p;
    }
    void queue(CallProbe* target, int action, float a, float b, std::uint32_t tag) {
        UiCall call;
        call.target = target;
        call.run = noteCall;
        call.action = action;
        call.a = a;
        call.b = b;
        call.tag = tag;
        engine.queueUiCall(call);
    }
};

TEST_F(UiCalls, RunNextFrameInOrderWithClosuresAndReportTaggedResults) {
    CallProbe* a = probe("A");
    CallProbe* b = probe("B");
    queue(a, 1, 3, 4, 7);
    engine.queueUiEvent([this] { log.push_back("closure"); });
    queue(b, 2, 0, 0, 8); // refused
    queue(b, 1, 5, 6, 0); // untagged: runs, nobody is told
    EXPECT_TRUE(log.empty()) << "nothing runs before the frame";

    engine.frame(1 / 60.f);
    EXPECT_EQ(log, (Log{"A 3,4", "closure", "B 5,6"}));
    EXPECT_EQ(heard, (std::vector<std::pair<std::uint32_t, UiCallResult>>{{7, UiCallResult::Done},
                                                                          {8, UiCallResult::Refused}}));

    engine.frame(1 / 60.f);
    EXPECT_EQ(log.size(), 3u) << "each call runs once";
}

TEST_F(UiCalls, AGoneTargetIsIgnoredAndASceneSwapDropsTheQueue) {
    // Queued during one frame's UI phase, for the next; the target is destroyed at the end of
    // this one, so it is gone when the call comes up.
    CallProbe* gone = probe("Gone");
    engine.queueUiEvent([this, gone] {
        queue(gone, 1, 2, 2, 2);
        destroy(&gone->object());
    });
    engine.frame(1 / 60.f);
    EXPECT_TRUE(heard.empty()) << "the call waits for the next frame";
    engine.frame(1 / 60.f);
    EXPECT_TRUE(log.empty()) << "no call on a destroyed component";
    EXPECT_EQ(heard, (std::vector<std::pair<std::uint32_t, UiCallResult>>{{2, UiCallResult::Ignored}}));

    // Dropped, not ignored: the observer never hears of it.
    heard.clear();
    queue(probe("Old"), 1, 3, 3, 3);
    engine.setScene(std::make_unique<Scene>("next"));
    CallProbe* fresh = probe("New");
    queue(fresh, 1, 4, 4, 4);
    engine.frame(1 / 60.f);
    EXPECT_EQ(log, (Log{"New 4,4"}));
    EXPECT_EQ(heard, (std::vector<std::pair<std::uint32_t, UiCallResult>>{{4, UiCallResult::Done}}));

    engine.setUiCallObserver({});
    queue(fresh, 1, 5, 5, 5);
    engine.frame(1 / 60.f);
    EXPECT_EQ(log.back(), "New 5,5");
    EXPECT_EQ(heard.size(), 1u) << "an observer set back to empty hears nothing";
}

} // namespace
} // namespace sw
