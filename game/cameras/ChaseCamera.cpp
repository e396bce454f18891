#include "game/cameras/ChaseCamera.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Widget.h"
#include "game/cameras/ViewClearance.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sw {

namespace {

// The heading follows the target only while its up axis is this close to the world's and
// its forward axis this far from the vertical; otherwise it would spin round in a loop.
constexpr float kMinUpright = 0.5f;
constexpr float kMinLevelForward = 0.3f;
// Never pulled closer to the look-at point than this, metres.
constexpr float kMinReach = 0.5f;
// Between these shares of the world's up in the machine's up axis the view hands over from
// the world's frame (level roads, ramps, banked curves) to the machine's own (a loop's wall,
// upside down at its top), where it rides behind and above the machine as it sits.
constexpr float kOwnFrameBelow = 0.3f;
constexpr float kWorldFrameAbove = 0.8f;

bool heading(const Transform& t, float& out) {
    const Vector3 up = t.up(), fwd = t.forward();
    const float level = std::sqrt(fwd.x * fwd.x + fwd.z * fwd.z);
    if (up.y < kMinUpright || level < kMinLevelForward) return false;
    out = std::atan2(fwd.x, fwd.z) * mathf::kRad2Deg;
    return true;
}

} // namespace

void ChaseCamera::describe(TypeBuilder<ChaseCamera>& t) {
    t.field("target", &ChaseCamera::target)
        .field("distance", &ChaseCamera::distance)
        .check(ui_rules::atLeast(0))
        .field("height", &ChaseCamera::height)
        .field("lookAtHeight", &ChaseCamera::lookAtHeight)
        .field("yawSmoothTime", &ChaseCamera::yawSmoothTime)
        .check(ui_rules::atLeast(0))
        .field("heightSmoothTime", &ChaseCamera::heightSmoothTime)
        .check(ui_rules::atLeast(0))
        .field("clearance", &ChaseCamera::clearance)
        .check(ui_rules::atLeast(0))
        .state("yaw", &ChaseCamera::yaw)
        .state("followHeight", &ChaseCamera::followHeight);
}
SW_REGISTER_COMPONENT(ChaseCamera)

void ChaseCamera::onEnable() {
    snap_ = true;
}

Vector3 ChaseCamera::wantedSpot(const SceneObject& t, float worldShare) const {
    const Transform& tt = t.transform();
    const Vector3 p = tt.position();
    const Vector3 level =
        Vector3{p.x, followHeight + height, p.z} + Quaternion::euler(0, yaw, 0) * Vector3{0, 0, -distance};
    if (worldShare >= 1) return level;
    const Vector3 own = p - tt.forward() * distance + tt.up() * height;
    return Vector3::lerp(own, level, worldShare);
}

void ChaseCamera::onLateFrame() {
    const SceneObject* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    const Vector3 p = tt.position();
    const float dt = Time::delta();
    const float inf = std::numeric_limits<float>::infinity();
    heading(tt, wantedYaw_);
    if (snap_ || !mathf::isFinite(yaw) || !mathf::isFinite(followHeight)) {
        snap_ = false;
        yaw = wantedYaw_;
        followHeight = p.y;
        yawVelocity_ = heightVelocity_ = 0;
    } else {
        yaw = mathf::repeat(mathf::smoothDampAngle(yaw, wantedYaw_, yawVelocity_, yawSmoothTime, inf, dt), 360.0f);
        followHeight = mathf::smoothDamp(followHeight, p.y, heightVelocity_, heightSmoothTime, inf, dt);
    }

    // Above the machine as it sits: upside down at the top of a loop that is the loop's
    // inside, not a point in the track.
    const Vector3 look = p + tt.up() * lookAtHeight;
    const float worldShare = mathf::inverseLerp(kOwnFrameBelow, kWorldFrameAbove, tt.up().y);
    Vector3 spot = wantedSpot(*t, worldShare);
    const SceneObject& machine = view_clearance::machineOf(*t);
    const float radius = std::max(clearance, 0.01f);

    // Whatever lies between the machine and the spot holds the camera on the near side of it.
    const Vector3 line = spot - look;
    const float length = line.magnitude();
    if (length > kMinReach) {
        Physics::sphereCastAll(look, radius, line, length, hits_);
        if (const RaycastHit* h = view_clearance::firstPastMachine(hits_, machine))
            spot = look + line * (std::max(kMinReach, h->distance) / length);
    }
    // Then, on level ground, it rides clear of the ground under it (a slope rising behind the
    // machine). Round a loop "under it" is the track's far side: the sweep alone keeps it in.
    if (worldShare >= 1) {
        const Vector3 above{spot.x, std::max(spot.y, look.y), spot.z};
        Physics::raycastAll(above, Vector3{0, -1, 0}, above.y - spot.y + radius, hits_);
        if (const RaycastHit* h = view_clearance::firstPastMachine(hits_, machine))
            spot.y = std::max(spot.y, h->point.y + radius);
    }

    Transform& ct = transform();
    ct.setPosition(spot);
    // Round a loop the view turns over with the machine instead of flipping at the top.
    const Vector3 upHint = Vector3::lerp(tt.up(), Vector3::up(), worldShare);
    ct.lookAt(look, upHint.sqrMagnitude() > 1e-4f ? upHint.normalized() : tt.up());
    if (Camera* view = object().getComponent<Camera>()) view->setDrawnOffset({});
}

} // namespace sw
