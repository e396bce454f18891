/*
 * Binds string names to the fields and handlers of three test components, so that data can set the
 * fields and call the handlers by name. Each describe() fills a TypeBuilder for its own type, and
 * the macros at the end register the types.
 */
#include "tests/scene/loader_test_components.h"

namespace sw::test {

void LoaderTarget::describe(TypeBuilder<LoaderTarget>& t) {
    t.field("level", &LoaderTarget::level)
        .handler("ping", &LoaderTarget::ping)
        .handler("setLevel", &LoaderTarget::setLevel)
        .handler("setRatio", &LoaderTarget::setRatio)
        .handler("setOn", &LoaderTarget::setOn)
        .handler("setLabel", &LoaderTarget::setLabel)
        .handler("grab", &LoaderTarget::grab);
}

// The members are inherited, so the pointers name LoaderTarget. Of the handlers, only ping is
// listed for this type.
void LoaderSubTarget::describe(TypeBuilder<LoaderSubTarget>& t) {
    t.field("level", &LoaderTarget::level).handler("ping", &LoaderTarget::ping);
}

void LoaderProbe::describe(TypeBuilder<LoaderProbe>& t) {
    // The mode labels follow the order of LoaderMode: "off" is 0, "slow" is 1 and "fast" is 2. The
    // optional() call applies to spare, the field just before it.
    t.field("flag", &LoaderProbe::flag)
        .field("count", &LoaderProbe::count)
        .field("speed", &LoaderProbe::speed)
        .field("label", &LoaderProbe::label)
        .field("offset", &LoaderProbe::offset)
        .field("tint", &LoaderProbe::tint)
        .field("turn", &LoaderProbe::turn)
        .field("key", &LoaderProbe::key)
        .enumField("mode", &LoaderProbe::mode, {"off", "slow", "fast"})
        .field("target", &LoaderProbe::target)
        .field("partner", &LoaderProbe::partner)
        .field("spare", &LoaderProbe::spare)
        .optional()
        .field("objects", &LoaderProbe::objects)
        .field("partners", &LoaderProbe::partners)
        .field("weights", &LoaderProbe::weights)
        .field("steps", &LoaderProbe::steps)
        .field("names", &LoaderProbe::names)
        .field("points", &LoaderProbe::points)
        .field("onFire", &LoaderProbe::onFire)
        .state("hits", &LoaderProbe::hits);
}

SW_REGISTER_COMPONENT(LoaderTarget)
SW_REGISTER_COMPONENT(LoaderSubTarget)
SW_REGISTER_COMPONENT(LoaderProbe)

} // namespace sw::test
