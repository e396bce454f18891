#pragma once
// Ambient light and fog a level sets for itself; the sky is the camera's clear colour.
#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace sw {

struct RenderEnvironment;

/// The first enabled Environment on an active object replaces the renderer's default
/// ambient light and fog while its scene is drawn.
class Environment : public Component {
    SW_COMPONENT(Environment)
  public:
    /// Light that reaches every surface from all around, linear RGB.
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    /// Distant surfaces fade toward fogColor between fogStart and fogEnd.
    bool fog = true;
    /// What distant surfaces fade to, linear RGB (usually close to the sky colour).
    Color fogColor{0.62f, 0.70f, 0.78f, 1};
    /// Distance from the camera where the fade begins, metres (>= 0).
    float fogStart = 60;
    /// Distance where only fog remains, metres (>= fogStart; the camera's far clip caps it).
    float fogEnd = 400;

    Environment() { joinKind(listKind()); }
    /// Scene list kind: drawn frames walk the enabled ones without a tree walk.
    using ListedType = Environment;
    static int listKind();
    /// These settings for the renderer.
    RenderEnvironment settings() const;
};

} // namespace sw
