#include "game/carrier/UISpeedTractor.h"

#include "engine/math/Mathf.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace sw {

void UISpeedTractor::describe(TypeBuilder<UISpeedTractor>&) {}

float UISpeedTractor::needleAngle(float speed, float min, float max) {
    const float t = mathf::inverseLerp(min, max, speed);
    return minSpeed + (maxSpeed - minSpeed) * t;
}

void UISpeedTractor::ShowSpeed(float speed, float min, float max) {
    // The needle belongs to a level that may be gone: the weak reference reads as none then.
    UISpeedTractor* needle = thisSpeed.get();
    if (!needle || needle->isBeingDestroyed()) return;
    needle->transform().setEulerAngles(Vector3{0, 0, needleAngle(speed, min, max)});
}

void UISpeedTractor::onFirstFrame() {
    thisSpeed = Ref<UISpeedTractor>(this);
}

SW_REGISTER_COMPONENT(UISpeedTractor)

} // namespace sw
