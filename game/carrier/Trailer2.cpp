/*
 * Opens and closes three trailer covers with one key. A press turns the three target rotations and
 * flips the direction for the next press, while every frame eases the covers towards those
 * targets. The targets must first be taken from the covers' own rotations, which the first frame
 * does.
 */
#include "game/carrier/Trailer2.h"

#include "engine/core/Time.h"
#include "game/carrier/HingedPart.h"

namespace sw {

void Trailer2::describe(TypeBuilder<Trailer2>& t) {
    t.field("keyControllerScript", &Trailer2::keyControllerScript)
        .field("cover0", &Trailer2::cover0)
        .field("cover1", &Trailer2::cover1)
        .field("cover2", &Trailer2::cover2)
        .field("angelFB_coverLeft", &Trailer2::angelFB_coverLeft)
        .field("angelFB_coverRight", &Trailer2::angelFB_coverRight)
        .field("angelFB_coverBack", &Trailer2::angelFB_coverBack)
        .field("smooth", &Trailer2::smooth)
        .field("tRotation_coverLeft", &Trailer2::tRotation_coverLeft)
        .field("tRotation_coverRight", &Trailer2::tRotation_coverRight)
        .field("tRotation_coverBack", &Trailer2::tRotation_coverBack)
        .field("a", &Trailer2::a);
}

void Trailer2::onFirstFrame() {
    // Starting from the current pose keeps the covers still until the first press; any earlier
    // target value is replaced.
    tRotation_coverLeft = hinge::localRotation(cover0);
    tRotation_coverRight = hinge::localRotation(cover1);
    tRotation_coverBack = hinge::localRotation(cover2);
}

void Trailer2::onFrame() {
    const KeyController* keys = keyControllerScript.get();
    if (keys && Input::getKeyDown(keys->openTrailer)) {
        // Opening and closing differ only in the sign of every swing.
        const float sign = a ? 1.0f : -1.0f;
        // Swings build on the target, not on the cover's present pose, so a press halfway through
        // still leads back to the start. With angelFB_coverLeft 90 and a true, this press turns
        // the left target by -90 degrees and the next by +90.
        hinge::swing(tRotation_coverLeft, -sign * angelFB_coverLeft, Vector3::forward());
        hinge::swing(tRotation_coverRight, sign * angelFB_coverRight, Vector3::forward());
        hinge::swing(tRotation_coverBack, -sign * angelFB_coverBack, Vector3{-1, 0, 0});
        a = !a;
    }
    const float dt = Time::delta();
    hinge::ease(cover0, tRotation_coverLeft, smooth, dt);
    hinge::ease(cover1, tRotation_coverRight, smooth, dt);
    hinge::ease(cover2, tRotation_coverBack, smooth, dt);
}

SW_REGISTER_COMPONENT(Trailer2)

} // namespace sw
