/*
 * Switches a level between two sets of objects, once: the first frame hides the driving set and
 * turns the input bridge off, and Drive swaps the sets and turns it on.
 */
#include "game/car/CarShowroom.h"

namespace sw {

void CarShowroom::describe(TypeBuilder<CarShowroom>& t) {
    t.field("showroom", &CarShowroom::showroom)
        .field("driving", &CarShowroom::driving)
        .field("userControl", &CarShowroom::userControl)
        .state("started", &CarShowroom::driving_)
        .handler("Drive", &CarShowroom::Drive);
}
SW_REGISTER_COMPONENT(CarShowroom)

void CarShowroom::onFirstFrame() {
    // If Drive ran before the first frame, going on would hide the driving objects again and cut
    // off the input.
    if (driving_) return;
    for (const Ref<SceneObject>& o : driving)
        if (SceneObject* p = o.get()) p->setActive(false);
    if (NewCarUserControl* u = userControl.get()) u->setEnabled(false);
}

void CarShowroom::Drive() {
    if (driving_) return;
    driving_ = true;
    for (const Ref<SceneObject>& o : showroom)
        if (SceneObject* p = o.get()) p->setActive(false);
    for (const Ref<SceneObject>& o : driving)
        if (SceneObject* p = o.get()) p->setActive(true);
    if (NewCarUserControl* u = userControl.get()) u->setEnabled(true);
}

} // namespace sw
