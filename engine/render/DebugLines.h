#pragma once
// Wire lines of the debug view (F3): placement guides and other helpers that only level
// designers and developers look at, never part of the game's picture.
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <span>
#include <string_view>

namespace sw {

/// One straight wire between two world points.
struct DebugSegment {
    Vector3 a, b;
    Color color;
};

/// The debug view's per-frame wire list: components add segments during a frame (frame or
/// late-frame hooks) while the view shows, and the renderer draws that frame's segments over
/// the scene, unlit, unfogged and in front of everything. The list starts over at the first
/// add of each frame, in a fixed buffer, so adding never allocates. Main thread only.
class DebugLines {
  public:
    /// Most segments one frame holds; further ones that frame are dropped (counted).
    static constexpr int kMaxSegments = 8192;

    /// The debug view shows (F3); components skip their guides otherwise.
    static bool visible();
    /// Shows or hides the debug view's lines (the window's F3, the scenario runner's F3).
    static void setVisible(bool on);

    /// Adds a segment between world points; ignored when an end is not finite.
    static void line(const Vector3& a, const Vector3& b, const Color& color);
    /// Adds the 12 edges of a box: `center` and `rotation` in world space, `size` its full
    /// edge lengths along its own axes (metres).
    static void wireBox(const Vector3& center, const Quaternion& rotation, const Vector3& size, const Color& color);

    /// Adds the outline of a mesh (a primitive name such as "box", or a file) as its bounding
    /// box at the primitive's own size, scaled by `scale` per axis; a file or an unknown name
    /// draws a 1 m box.
    static void wireMesh(std::string_view mesh, const Vector3& position, const Quaternion& rotation,
                         const Vector3& scale, const Color& color);

    /// The segments added during the current frame; empty when none was added this frame.
    static std::span<const DebugSegment> current();
    /// Segments dropped during the current frame for want of room.
    static int dropped();
    /// Empties the list (a new scene, tests).
    static void clear();
};

} // namespace sw
