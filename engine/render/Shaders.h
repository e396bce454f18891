#pragma once
#include <string>

namespace sw {

/// Most point (and spot) lights one frame lights surfaces with; further ones are ignored.
inline constexpr int kMaxPointLights = 8;

/// GLSL 330 core sources of the renderer's programs.
namespace shaders {
/// Lit instanced surfaces, optionally textured: one directional light with a PCF shadow
/// map, point and spot lights, emission, fog.
extern const char* const kLitVertex;
/// Fragment stage of the lit program.
extern const char* const kLitFragment;
/// Depth only, instanced, from the directional light.
extern const char* const kShadowVertex;
/// Fragment stage of the depth-only program (writes nothing but depth).
extern const char* const kShadowFragment;
/// Camera-facing line strips, built on the CPU with a colour per vertex.
extern const char* const kLineVertex;
/// Fragment stage of the line program (colour and fog, no lighting).
extern const char* const kLineFragment;
} // namespace shaders

/// Compiles and links a program from two sources; 0 on failure with the driver's log in
/// `error`. Needs a current context.
unsigned compileProgram(const char* vertex, const char* fragment, std::string& error);

} // namespace sw
