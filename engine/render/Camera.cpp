/*
 * Checks and stores a view's lens, depth and clip settings, and keeps the component in its scene's
 * view list while it is enabled. The setters refuse bad input with a log line and leave the old
 * value standing. Values that level data wrote straight into the fields skip the setters, so
 * onCreate() brings them into range. Which camera is shown is the scene's choice: current() just
 * asks it for the view.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <string>

namespace sw {

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView_)
        .field("depth", &Camera::depth_)
        .field("nearClip", &Camera::near_)
        .field("farClip", &Camera::far_)
        .field("clearColor", &Camera::clearColor_)
        .state("drawnOffset", &Camera::drawnOffset_)
        .state("drawnPosition", &Camera::drawnPosition_);
}
SW_REGISTER_COMPONENT(Camera)

void Camera::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) {
        Log::error("Camera " + object().path() + ": field of view " + std::to_string(degrees) + " refused");
        return;
    }
    fieldOfView_ = mathf::clamp(degrees, 1.0f, 179.0f);
}

void Camera::setDepth(float depth) {
    if (!std::isfinite(depth)) {
        Log::error("Camera " + object().path() + ": depth " + std::to_string(depth) + " refused");
        return;
    }
    depth_ = depth;
}

void Camera::setClipPlanes(float nearClip, float farClip) {
    // The finite tests are needed beside the comparisons, because a NaN compares false and would
    // pass them. The planes are taken or refused as a pair, so a new near never meets an old far.
    if (!std::isfinite(nearClip) || !std::isfinite(farClip) || nearClip <= 0 || farClip <= nearClip) {
        Log::error("Camera " + object().path() + ": clip planes " + std::to_string(nearClip) + ", " +
                   std::to_string(farClip) + " refused (need 0 < near < far)");
        return;
    }
    near_ = nearClip;
    far_ = farClip;
}

void Camera::setDrawnOffset(const Vector3& offset) {
    const bool finite = std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z);
    drawnOffset_ = finite ? offset : Vector3{};
    // A snapshot: moving the object later does not change it until the next call.
    drawnPosition_ = transform().position() + drawnOffset_;
}

void Camera::onCreate() {
    // Level data writes the fields directly: bring them into range once, loudly.
    if (fieldOfView_ < 1 || fieldOfView_ > 179) {
        Log::error("Camera " + object().path() + ": field of view " + std::to_string(fieldOfView_) +
                   " clamped to [1, 179]");
        fieldOfView_ = mathf::clamp(fieldOfView_, 1.0f, 179.0f);
    }
    // One bad plane resets both: near 5 with far 2 becomes 0.3 and 1000.
    if (near_ <= 0 || far_ <= near_) {
        Log::error("Camera " + object().path() + ": clip planes " + std::to_string(near_) + ", " +
                   std::to_string(far_) + " reset to 0.3, 1000 (need 0 < near < far)");
        near_ = 0.3f;
        far_ = 1000;
    }
}

void Camera::onEnable() {
    if (Scene* s = object().scene()) s->addView(*this, depth_);
}

void Camera::onDisable() {
    if (Scene* s = object().scene()) s->removeView(*this);
}

// With no view in the scene the null pointer passes through the cast as nullptr.
Camera* Camera::current(const Scene& scene) {
    // Only cameras enter the scene's views.
    return static_cast<Camera*>(scene.currentView());
}

} // namespace sw
