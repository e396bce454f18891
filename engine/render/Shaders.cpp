/*
 * Holds the GLSL text of three programs and links a vertex and fragment pair into a GL program.
 * The shadow pass writes depth through uLightViewProj and the lit pass projects each point through
 * it again to compare, so both must get the same matrix. The line program repeats the lit
 * program's fog formula, so lines fade as surfaces do.
 */
#include "engine/render/Shaders.h"

#include <epoxy/gl.h>

namespace sw {

namespace shaders {

// Per vertex: position, normal, texture coordinate. Per instance: model matrix columns,
// colour, emitted colour, normal matrix columns (the first one's w: texture tiling).
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
layout(location = 8) in vec4 aNormal0;
layout(location = 9) in vec4 aNormal1;
layout(location = 10) in vec4 aNormal2;
layout(location = 11) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vLightPos;
out vec4 vColor;
out vec3 vEmission;
out vec2 vUv;
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal;
    vUv = aUv * aNormal0.w;
    vLightPos = uLightViewProj * world;
    vColor = aColor;
    vEmission = aEmission.rgb;
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLightPos;
in vec4 vColor;
in vec3 vEmission;
in vec2 vUv;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform int uSunOn;
uniform vec3 uSunDir;    // direction the light travels
uniform vec3 uSunColor;
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform int uPointCount;
uniform vec4 uPointPos[8];   // xyz position, w range
uniform vec4 uPointColor[8]; // rgb colour × intensity, w: cos of half the spot angle (-2: point)
uniform vec3 uPointDir[8];
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uTextured;
uniform sampler2D uAlbedo;
out vec4 fragColor;

float shadowFactor(vec3 n) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    float bias = max(0.004 * (1.0 - dot(n, -uSunDir)), 0.0015);
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel, p.z - bias));
    return lit / 9.0;
}

void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCameraPos - vWorld;
    // Surfaces are drawn from both sides: light the side facing the camera.
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 light = uAmbient;
    if (uSunOn != 0) light += uSunColor * max(dot(n, -uSunDir), 0.0) * shadowFactor(n);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        float cone = 1.0;
        if (uPointColor[i].w > -1.5) cone = smoothstep(uPointColor[i].w, uPointColor[i].w + 0.05, dot(-l, uPointDir[i]));
        light += uPointColor[i].rgb * max(dot(n, l), 0.0) * fall * fall * cone;
    }
    vec4 base = vColor;
    if (uTextured != 0) base *= texture(uAlbedo, vUv);
    vec3 c = base.rgb * light + vEmission;
    if (uFogOn != 0) {
        float f = clamp((length(toEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, base.a);
}
)";

// Reads position and model matrix from the same locations as the lit program, so one attribute
// layout can feed both.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Positions are already in world space, so no model matrix applies. Location 1 is a colour here,
// not a normal, so lines need their own attribute setup.
const char* const kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// With a fog range of 60 to 400, a point 230 away gets (230 - 60) / 340 = 0.5, half fog colour.
// The 1e-3 floor prevents division by zero when both ends are equal.
const char* const kLineFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uCameraPos;
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec3 c = vColor.rgb;
    if (uFogOn != 0) {
        float f = clamp((length(uCameraPos - vWorld) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, vColor.a);
}
)";

} // namespace shaders

namespace {

// Returns 0 on failure, with the stage and the log, cut at 2047 characters, in error. On success
// error keeps its previous text.
GLuint compile(GLenum kind, const char* source, std::string& error) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

unsigned compileProgram(const char* vertex, const char* fragment, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them with the program,
    // including when the link failed.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace sw
