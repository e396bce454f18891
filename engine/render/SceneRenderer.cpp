/*
 * Draws a scene with OpenGL into an offscreen framebuffer, in the order sun shadow map, instanced
 * meshes, lines, and then the multisample resolve. Each frame, render sorts mesh instances into
 * batches by shape and texture, and uploadInstances packs them into one buffer from which both the
 * shadow and the lit pass draw their runs. Impl owns the GL objects: init builds the fixed ones,
 * while the framebuffers and the shadow map are rebuilt when size or quality settings change. A
 * start-up failure stays in the error text and turns later render calls into no-ops.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/math/Mathf.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Environment.h"
#include "engine/render/GlContext.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/SceneQuery.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "engine/services/Quality.h"

#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace sw {

namespace {

// Relies on File being the last enumerator, because shape values directly index meshes, shadowRuns
// and the first batches.
constexpr int kShapeCount = static_cast<int>(MeshShape::File) + 1;
// Model matrix, colour, emission, normal matrix columns (each padded to four: the first pad
// carries the texture tiling).
constexpr int kInstanceFloats = 36;
// The normal columns start at float 24, so the pad of the first one is 24 + 3 = 27.
constexpr int kTilingFloat = 27;
// Texture units: the shadow map on 0, the surface texture on 1.
constexpr int kAlbedoUnit = 1;
// Position (3) and colour with alpha (4).
constexpr int kLineVertexFloats = 7;
// How far ahead of the camera the sun's shadow map reaches, metres.
constexpr float kShadowReach = 60;

/// Column-major 4 × 4, as GL takes it.
struct Mat4 {
    // Row r of column c is m[c * 4 + r]. Everything starts at zero, so the builders below set only
    // the other entries.
    float m[16] = {};
};

// Gives a · b, which applies b first: projection times view takes a world point to view space and
// then to clip space.
Mat4 mul(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

/// World-to-view for an eye at `p` looking along `fwd` (left-handed, +z forward).
Mat4 viewMatrix(const Vector3& p, const Vector3& right, const Vector3& up, const Vector3& fwd) {
    Mat4 v;
    const Vector3* rows[3] = {&right, &up, &fwd};
    for (int r = 0; r < 3; ++r) {
        v.m[0 * 4 + r] = rows[r]->x;
        v.m[1 * 4 + r] = rows[r]->y;
        v.m[2 * 4 + r] = rows[r]->z;
        // Moves the eye to the origin. An eye at (0, 0, -10) looking along +z gets 10 here, so the
        // world origin lands at view z = 10.
        v.m[3 * 4 + r] = -Vector3::dot(*rows[r], p);
    }
    v.m[15] = 1;
    return v;
}

// Dividing by 360 rather than 180 turns the full angle into half of it in radians: 90 degrees
// gives tan(45°) = 1, so f = 1. View z goes into w, and after the divide nearClip lands on -1 and
// farClip on 1. The two clips must differ, or the depth terms divide by zero.
Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
    const float f = 1.0f / std::tan(fovYDegrees * std::numbers::pi_v<float> / 360.0f);
    Mat4 p;
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farClip + nearClip) / (farClip - nearClip);
    p.m[11] = 1;
    p.m[14] = -2 * farClip * nearClip / (farClip - nearClip);
    return p;
}

// A square box, halfWidth to each side of the axis. Depth runs linearly from -1 at nearClip to 1
// at farClip, and w stays 1, so nothing shrinks with distance.
Mat4 orthographic(float halfWidth, float nearClip, float farClip) {
    Mat4 p;
    p.m[0] = 1 / halfWidth;
    p.m[5] = 1 / halfWidth;
    p.m[10] = 2 / (farClip - nearClip);
    p.m[14] = -(farClip + nearClip) / (farClip - nearClip);
    p.m[15] = 1;
    return p;
}

struct Pose {
    Vector3 position;
    Quaternion rotation;
};

/// Where an object is drawn: bodies (and objects riding on one) between their last two
/// physics steps, so motion stays smooth when frames and steps do not line up.
Pose drawnPose(const SceneObject& o, float alpha) {
    const Transform& t = o.transform();
    Pose pose{t.position(), t.rotation()};
    const RigidBody* body = o.getComponentInParent<RigidBody>();
    if (!body || !body->enabled()) return pose;
    const Transform& bt = body->object().transform();
    const Vector3 bp = bt.position();
    const Quaternion br = bt.rotation();
    const Vector3 ip = body->interpolatedPosition(alpha);
    const Quaternion ir = body->interpolatedRotation(alpha);
    // Takes the object into the body's current frame, then puts it back out from the interpolated
    // one, so its offset to the body is kept. With no rotation, a body at x = 10 drawn at 9.5
    // moves a part at x = 12 to 11.5.
    const Quaternion back = br.inverse();
    pose.position = ip + ir * (back * (pose.position - bp));
    pose.rotation = ir * (back * pose.rotation);
    return pose;
}

void writeColor(float* out, const Color& c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// Copied to the GL buffer as raw floats, so its size is also the attribute stride. Floats 0 to 15
// hold the model matrix, 16 to 19 the colour, 20 to 23 the emission and 24 to 35 the normal
// columns; bindInstances must use the same offsets.
struct Instance {
    float data[kInstanceFloats];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    // Zero marks a shape without geometry, and render skips renderers that use one.
    GLsizei indexCount = 0;
};

/// The instances of one frame drawn with one shape and one texture (0: none), shadow
/// casters apart. The first kShapeCount batches are the untextured shapes; the others are
/// added as textured renderers show up and kept, so steady frames reuse them.
struct Batch {
    int shape = 0;
    GLuint texture = 0;
    // Uploaded casters first, so the shadow pass can draw just the front part of the same run that
    // the lit pass draws whole.
    std::vector<Instance> casters, others;
    std::size_t first = 0; // where its instances start in the uploaded buffer
    std::size_t count() const { return casters.size() + others.size(); }
};

/// The shadow pass needs no texture: one run of a shape's casters, wherever they came from.
struct ShadowRun {
    std::size_t first = 0, count = 0;
};

} // namespace

// Holds the context by reference: it must outlive the renderer, whose destructor makes it current
// once more to delete the GL objects.
struct SceneRenderer::Impl {
    GlContext& context;
    std::string error;
    int width = 1280, height = 720;
    RenderEnvironment env;

    GLuint litProgram = 0, shadowProgram = 0, lineProgram = 0;
    // init fills this struct by position, so the order of the members must match the list of names
    // there.
    struct {
        GLint viewProj, lightViewProj, cameraPos, ambient, sunOn, sunDir, sunColor, shadowOn, shadowMap, pointCount,
            pointPos, pointColor, pointDir, fogOn, fogColor, fogRange, albedo, textured;
    } lit{};
    GLint shadowLightViewProj = -1;
    struct {
        GLint viewProj, cameraPos, fogOn, fogColor, fogRange;
    } line{};

    GpuMesh meshes[kShapeCount];
    // One buffer for the instances of all shapes; bindInstances aims a mesh's attributes at the
    // right part of it.
    GLuint instanceVbo = 0;
    std::size_t instanceCapacity = 0; // instances the GL buffer holds
    GLuint lineVao = 0, lineVbo = 0;
    std::size_t lineCapacity = 0; // floats the GL buffer holds

    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int samples = 0, shadowSize = 0;
    // The size and sample count the framebuffers were last built with. The starting values match
    // no real setting, so the first ensureFramebuffer call builds them.
    int fbWidth = 0, fbHeight = 0, fbSamples = -1;
    // Starts with all bits set, so that the first applyQuality call sees a different revision and
    // reads the settings.
    std::uint64_t qualityRevision = ~std::uint64_t{0};
    QualitySettings quality;

    // Per frame, cleared but kept, so steady frames reuse their capacity.
    std::vector<Batch> batches;
    ShadowRun shadowRuns[kShapeCount];
    std::vector<Instance> staging;
    std::vector<Light*> lights;
    std::vector<float> lineVertices;
    std::size_t sceneLineFloats = 0; // the scene's lines; the debug view's wires follow them

    int drawCalls = 0, objectsDrawn = 0;

    explicit Impl(GlContext& c) : context(c) {}

    bool init();
    void applyQuality();
    void ensureFramebuffer();
    void destroyFramebuffer();
    void ensureShadowMap(int size);
    void bindInstances(const GpuMesh& mesh, std::size_t firstInstance);
    Batch& batchFor(int shape, GLuint texture);
    void uploadInstances();
    void buildLines(const Scene& scene, const Vector3& eye, const Vector3& camRight, float pixelPerMetre);
    void render(const Scene& scene, float alpha);
};

// Needs a current context before any GL call. After a failure the objects made so far stay in
// their members for the destructor, and GL ignores the deletion of names that are still 0.
bool SceneRenderer::Impl::init() {
    if (!context.makeCurrent()) {
        error = "the GL context could not be made current";
        return false;
    }
    // Each program is compiled only if the one before it succeeded, so the single check of
    // lineProgram covers all three.
    litProgram = compileProgram(shaders::kLitVertex, shaders::kLitFragment, error);
    if (litProgram) shadowProgram = compileProgram(shaders::kShadowVertex, shaders::kShadowFragment, error);
    if (shadowProgram) lineProgram = compileProgram(shaders::kLineVertex, shaders::kLineFragment, error);
    if (!lineProgram) return false;

    const auto u = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    // GL reports -1 for a uniform the linked program does not use, and setting location -1 is
    // silently ignored.
    lit = {u(litProgram, "uViewProj"),   u(litProgram, "uLightViewProj"), u(litProgram, "uCameraPos"),
           u(litProgram, "uAmbient"),    u(litProgram, "uSunOn"),         u(litProgram, "uSunDir"),
           u(litProgram, "uSunColor"),   u(litProgram, "uShadowOn"),      u(litProgram, "uShadowMap"),
           u(litProgram, "uPointCount"), u(litProgram, "uPointPos"),      u(litProgram, "uPointColor"),
           u(litProgram, "uPointDir"),   u(litProgram, "uFogOn"),         u(litProgram, "uFogColor"),
           u(litProgram, "uFogRange"),   u(litProgram, "uAlbedo"),        u(litProgram, "uTextured")};
    shadowLightViewProj = u(shadowProgram, "uLightViewProj");
    line = {u(lineProgram, "uViewProj"), u(lineProgram, "uCameraPos"), u(lineProgram, "uFogOn"),
            u(lineProgram, "uFogColor"), u(lineProgram, "uFogRange")};

    glGenBuffers(1, &instanceVbo);
    for (int s = 0; s < kShapeCount; ++s) {
        const MeshData data = buildPrimitive(static_cast<MeshShape>(s));
        // Such a shape keeps its zero handles and zero indexCount.
        if (data.indices.empty()) continue;
        GpuMesh& m = meshes[s];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        constexpr GLsizei stride = kMeshVertexFloats * sizeof(float);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        // Texture coordinates take location 11 because 2 to 10 belong to the instance data. They
        // start after six floats, at byte 24.
        glEnableVertexAttribArray(11);
        glVertexAttribPointer(11, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        glGenBuffers(1, &m.ebo);
        // The vertex array remembers its element buffer, so a draw needs only the vertex array
        // bound to find its indices.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Locations 2 to 5 take the model matrix columns, 6 the colour, 7 the emission and 8 to 10
        // the normal columns. Divisor 1 advances them once per instance instead of once per
        // vertex. Their pointers are set by bindInstances before each draw.
        for (int a = 2; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    // batchFor finds an untextured batch by its shape number, so these entries must stay at the
    // front in this order.
    batches.resize(kShapeCount);
    for (int s = 0; s < kShapeCount; ++s)
        batches[s].shape = s;
    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glGenBuffers(1, &lineVbo);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kLineVertexFloats * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kLineVertexFloats * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    glGenFramebuffers(1, &shadowFbo);
    // The sample count has to be known before the framebuffers are built. ensureFramebuffer leaves
    // the one it made last bound, and the status check below looks at that one.
    applyQuality();
    ensureFramebuffer();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the framebuffer is incomplete";
        return false;
    }
    return true;
}

// Cheap enough for every frame, because nothing happens until the revision changes. Needs a
// current context to ask for the sample limit.
void SceneRenderer::Impl::applyQuality() {
    if (Quality::revision() == qualityRevision) return;
    qualityRevision = Quality::revision();
    quality = Quality::settings();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 8 samples on a driver that allows 4 gives 4, and a negative one gives 0.
    samples = std::clamp(quality.antiAliasing, 0, static_cast<int>(maxSamples));
    // One sample smooths nothing, so it takes the plain path without the extra framebuffer and
    // resolve.
    if (samples == 1) samples = 0;
}

// Also works before anything exists, since GL skips name 0. Zeroing the handles matters: without
// multisampling the ms names are not made again, and a stale one could later delete an object that
// has reused it.
void SceneRenderer::Impl::destroyFramebuffer() {
    const GLuint fbos[] = {msFbo, fbo};
    const GLuint rbs[] = {msColor, msDepth, depthRb};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &colorTex);
    msFbo = msColor = msDepth = fbo = colorTex = depthRb = 0;
}

// Rebuilds everything when the size or the sample count changes. resize only stores numbers, so a
// new size takes effect here, on the next render. fbo with its colour texture always holds the
// final image; msFbo exists only with multisampling.
void SceneRenderer::Impl::ensureFramebuffer() {
    if (fbWidth == width && fbHeight == height && fbSamples == samples) return;
    destroyFramebuffer();
    fbWidth = width;
    fbHeight = height;
    fbSamples = samples;
    glGenTextures(1, &colorTex);
    glBindTexture(GL_TEXTURE_2D, colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    // Same size and colour format as the plain framebuffer, as GL requires for resolving a
    // multisampled image by a blit.
    if (samples > 0) {
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
    }
}

// The texture name is kept and only its storage replaced when the size changes. Leaves shadowFbo
// bound.
void SceneRenderer::Impl::ensureShadowMap(int size) {
    if (size == shadowSize) return;
    shadowSize = size;
    if (!shadowTex) glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Without clamping, a lookup just past one edge of the map would wrap round and pick up
    // shadows from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a shadow sampler return the result of the depth comparison instead of the depth: lit
    // where the reference is not beyond the stored value.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // The framebuffer has depth only. GL 3.3 treats it as incomplete while a draw or read buffer
    // names a missing colour attachment.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

void SceneRenderer::Impl::bindInstances(const GpuMesh& mesh, std::size_t firstInstance) {
    // GL 3.3 has no base instance: point the per-instance attributes at this shape's run.
    glBindVertexArray(mesh.vao);
    // glVertexAttribPointer records whichever array buffer is bound at the call, so this bind must
    // come before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // An instance takes 36 floats, or 144 bytes. For firstInstance 10 the base is 1440, and the
    // colour, 16 floats in, starts at byte 1504.
    const std::size_t base = firstInstance * sizeof(Instance);
    for (int col = 0; col < 4; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + col * 4 * sizeof(float)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + 16 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(base + 20 * sizeof(float)));
    for (int col = 0; col < 3; ++col)
        glVertexAttribPointer(8 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + (24 + col * 4) * sizeof(float)));
}

// Texture 0 goes straight to the shape's fixed batch; others are looked up one by one and appended
// when new. Appending can move the whole vector, so the returned reference holds only until the
// next call.
Batch& SceneRenderer::Impl::batchFor(int shape, GLuint texture) {
    if (!texture) return batches[shape];
    for (std::size_t i = kShapeCount; i < batches.size(); ++i)
        if (batches[i].shape == shape && batches[i].texture == texture) return batches[i];
    Batch& b = batches.emplace_back();
    b.shape = shape;
    b.texture = texture;
    return b;
}

// Lays the batches end to end in staging, noting where each starts, then works out one caster run
// per shape and sends it all to GL. Runs after gathering and before either pass, since both read
// these positions.
void SceneRenderer::Impl::uploadInstances() {
    staging.clear();
    for (Batch& b : batches) {
        b.first = staging.size();
        staging.insert(staging.end(), b.casters.begin(), b.casters.end());
        staging.insert(staging.end(), b.others.begin(), b.others.end());
    }
    // Casters of one shape in one batch (every untextured scene) are drawn where they lie;
    // spread over several textures they are copied together once more, so the shadow map
    // still takes one draw per shape.
    for (int s = 0; s < kShapeCount; ++s) {
        ShadowRun& run = shadowRuns[s];
        run = {};
        int withCasters = 0;
        for (const Batch& b : batches)
            if (b.shape == s && !b.casters.empty()) {
                ++withCasters;
                // Casters lead their batch, so its start is also the start of its casters. This
                // run stands if no other batch of the shape has any.
                run = {b.first, b.casters.size()};
            }
        if (withCasters < 2) continue;
        // Two box batches with 3 and 2 casters become a run of 5 behind all batches. The lit pass
        // goes by each batch's own start and count, so it does not draw these copies.
        run = {staging.size(), 0};
        for (const Batch& b : batches)
            if (b.shape == s) {
                staging.insert(staging.end(), b.casters.begin(), b.casters.end());
                run.count += b.casters.size();
            }
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // At least doubles, so a slowly growing scene seldom reallocates: from 100 instances, a need
    // for 120 gives 200 and a need for 250 gives 250. Otherwise the old contents are overwritten
    // in place.
    if (staging.size() > instanceCapacity) {
        instanceCapacity = std::max(staging.size(), instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    if (!staging.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(staging.size() * sizeof(Instance)), staging.data());
}

// Turns lines into flat quads facing the eye, two triangles each, as plain vertices in world
// space. Scene lines come first and debug segments after them, with sceneLineFloats marking the
// border so that render can draw the two differently.
void SceneRenderer::Impl::buildLines(const Scene& scene, const Vector3& eye, const Vector3& camRight,
                                     float pixelPerMetre) {
    lineVertices.clear();
    forEachActive<LineRenderer>(scene, [&](const LineRenderer& lr) {
        const int n = lr.positionCount();
        const float half = lr.drawnWidth() * 0.5f;
        // One point has no direction to draw along. The negated test also turns away a NaN width,
        // which half <= 0 would let through.
        if (n < 2 || !(half > 0)) return;
        const Color& base = lr.color();
        const Color e = lr.emitted();
        // Line vertices carry a single colour, so emission is added to the base here and capped at
        // 1; alpha stays that of the base.
        const Color c{std::min(base.r + e.r, 1.0f), std::min(base.g + e.g, 1.0f), std::min(base.b + e.b, 1.0f), base.a};
        ++objectsDrawn;
        Vector3 prevA, prevB, lastSide = camRight;
        for (int i = 0; i < n; ++i) {
            const Vector3 p = lr.worldPosition(i);
            // Direction from the previous point to the next, with the ends using their only
            // neighbour. For three points these are p1 - p0, p2 - p0 and p2 - p1.
            const Vector3 along = lr.worldPosition(std::min(i + 1, n - 1)) - lr.worldPosition(std::max(i - 1, 0));
            // The strip turns about its own axis to face the eye.
            Vector3 side = Vector3::cross(along, eye - p);
            const float len = side.magnitude();
            // The cross product vanishes where points coincide or the line runs straight at the
            // eye. Keeping the last side, or the camera's right at the start, avoids a division by
            // zero and a sudden twist.
            side = len > 1e-6f ? side * (1 / len) : lastSide;
            lastSide = side;
            const Vector3 a = p - side * half, b = p + side * half;
            // The first point only sets up an edge; each later one closes a quad with the edge
            // before it. Neighbouring quads share that edge, so bends show no gaps, and n points
            // give n - 1 quads.
            if (i > 0) {
                const Vector3 quad[6] = {prevA, prevB, b, prevA, b, a};
                for (const Vector3& v : quad)
                    lineVertices.insert(lineVertices.end(), {v.x, v.y, v.z, c.r, c.g, c.b, c.a});
            }
            prevA = a;
            prevB = b;
        }
    });
    sceneLineFloats = lineVertices.size();
    if (!DebugLines::visible()) return;
    for (const DebugSegment& d : DebugLines::current()) {
        // A debug segment has one side for both ends, taken from its midpoint, unlike the scene
        // lines, which turn at every point.
        Vector3 side = Vector3::cross(d.b - d.a, eye - (d.a + d.b) * 0.5f);
        const float len = side.magnitude();
        side = len > 1e-6f ? side * (1 / len) : camRight;
        // Two pixels wide at any distance, so far guides stay as readable as near ones.
        const float ha = pixelPerMetre * Vector3::distance(eye, d.a);
        const float hb = pixelPerMetre * Vector3::distance(eye, d.b);
        // ha and hb are one pixel each at their own distance, and they are laid off to both sides,
        // which makes the two pixels.
        const Vector3 a0 = d.a - side * ha, a1 = d.a + side * ha, b0 = d.b - side * hb, b1 = d.b + side * hb;
        const Vector3 quad[6] = {a0, a1, b1, a0, b1, b0};
        const Color& c = d.color;
        for (const Vector3& v : quad)
            lineVertices.insert(lineVertices.end(), {v.x, v.y, v.z, c.r, c.g, c.b, c.a});
    }
}

// The counters are reset before the context is tried, so a frame that could not be drawn reports
// zero instead of the previous numbers.
void SceneRenderer::Impl::render(const Scene& scene, float alpha) {
    drawCalls = 0;
    objectsDrawn = 0;
    if (!context.makeCurrent()) return;
    applyQuality();
    ensureFramebuffer();
    // A NaN would pass through clamp and spoil every interpolated pose, so a non-finite value
    // counts as 1.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;

    const GLuint target = samples > 0 ? msFbo : fbo;
    Camera* cam = Camera::current(scene);
    // A level's own Environment wins over the renderer's default sky light and fog.
    RenderEnvironment active = env;
    bool fromScene = false;
    forEachActive<Environment>(scene, [&](const Environment& e) {
        // forEachActive cannot be stopped early, so the flag makes it pass over all but the first
        // Environment in scene order.
        if (fromScene) return;
        active = e.settings();
        fromScene = true;
    });
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    // glClear leaves the depth buffer alone while depth writes are off, so they must be on before
    // either clear below.
    glDepthMask(GL_TRUE);
    // Without a camera the frame is plain black, but it still goes through the resolve at the end,
    // so readers do not get the previous image.
    if (!cam) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        Pose cp = drawnPose(cam->object(), alpha);
        cp.position += cam->drawnOffset();
        const Vector3 right = cp.rotation * Vector3::right(), up = cp.rotation * Vector3::up(),
                      fwd = cp.rotation * Vector3::forward();
        float farClip = cam->farClip();
        // A draw distance of 0 or less sets no limit.
        if (quality.drawDistance > 0) farClip = std::min(farClip, quality.drawDistance);
        // Keeps near and far apart when a short draw distance pulls the far plane in: with far at
        // 0.4, a near clip of 0.3 becomes 0.2.
        const float nearClip = std::min(cam->nearClip(), farClip * 0.5f);
        const Mat4 viewProj =
            mul(perspective(cam->fieldOfView(), static_cast<float>(width) / height, nearClip, farClip),
                viewMatrix(cp.position, right, up, fwd));

        // Gather instances per shape and texture, shadow casters first.
        for (Batch& b : batches) {
            b.casters.clear();
            b.others.clear();
        }
        TextureCache& textures = context.textures();
        forEachActive<MeshRenderer>(scene, [&](const MeshRenderer& mr) {
            const int s = static_cast<int>(mr.shape());
            if (!meshes[s].indexCount) return;
            const Pose pose = drawnPose(mr.object(), alpha);
            const Vector3 sc = mr.object().transform().lossyScale();
            // The object's axes in the world, each stretched by its scale. They become the first
            // three columns of the model matrix, with the position as the fourth.
            const Vector3 axes[3] = {pose.rotation * Vector3::right() * sc.x, pose.rotation * Vector3::up() * sc.y,
                                     pose.rotation * Vector3::forward() * sc.z};
            Instance inst{};
            for (int c = 0; c < 3; ++c) {
                inst.data[c * 4 + 0] = axes[c].x;
                inst.data[c * 4 + 1] = axes[c].y;
                inst.data[c * 4 + 2] = axes[c].z;
            }
            inst.data[12] = pose.position.x;
            inst.data[13] = pose.position.y;
            inst.data[14] = pose.position.z;
            inst.data[15] = 1;
            // Normals turn with the rotation and scale inversely, so a flattened box keeps
            // its faces' normals; worked out here once instead of per vertex.
            const float inv[3] = {sc.x != 0 ? 1 / sc.x : 0, sc.y != 0 ? 1 / sc.y : 0, sc.z != 0 ? 1 / sc.z : 0};
            for (int c = 0; c < 3; ++c) {
                // The axis already has the length of the scale, so multiplying by its inverse
                // square leaves the inverse scale. For a y scale of 0.1 that is 0.1 × 100 = 10. A
                // zero scale gives a zero column instead of infinity.
                const Vector3 n = axes[c] * (inv[c] * inv[c]);
                inst.data[24 + c * 4 + 0] = n.x;
                inst.data[24 + c * 4 + 1] = n.y;
                inst.data[24 + c * 4 + 2] = n.z;
            }
            writeColor(inst.data + 16, mr.color());
            writeColor(inst.data + 20, mr.emitted());
            // Fills the pad that the loop above left alone. The setter refuses non-finite tiling,
            // but a script writing the field directly gets past it, hence the check here.
            inst.data[kTilingFloat] = mathf::isFinite(mr.tiling()) ? mr.tiling() : 1.0f;
            // An id of 0 selects the shape's untextured batch.
            Batch& b = batchFor(s, textures.find(TextureKind::Surface, mr.texture()).id);
            (mr.castShadows() ? b.casters : b.others).push_back(inst);
            ++objectsDrawn;
        });
        uploadInstances();

        // Lights: the first directional one is the sun; point and spot lights up to the cap.
        Light::collectActive(scene, lights);
        const Light* sun = nullptr;
        float pointPos[kMaxPointLights * 4] = {}, pointColor[kMaxPointLights * 4] = {},
                                         pointDir[kMaxPointLights * 3] = {};
        int points = 0;
        for (const Light* l : lights) {
            if (l->kind() == LightKind::Directional) {
                // The order of the collected list decides; further directional lights are ignored.
                if (!sun) sun = l;
                continue;
            }
            // Goes on instead of leaving the loop, because the sun may still come after the last
            // point light that fits.
            if (points == kMaxPointLights) continue;
            const Pose lp = drawnPose(l->object(), alpha);
            const Vector3 dir = lp.rotation * Vector3::forward();
            pointPos[points * 4 + 0] = lp.position.x;
            pointPos[points * 4 + 1] = lp.position.y;
            pointPos[points * 4 + 2] = lp.position.z;
            pointPos[points * 4 + 3] = l->range();
            pointColor[points * 4 + 0] = l->color().r * l->intensity();
            pointColor[points * 4 + 1] = l->color().g * l->intensity();
            pointColor[points * 4 + 2] = l->color().b * l->intensity();
            // The cosine of half the cone angle: a 60 degree spot gives cos(30°), about 0.87. The
            // -2 for point lights lies below any cosine, so it cannot be mistaken for a cone.
            pointColor[points * 4 + 3] =
                l->kind() == LightKind::Spot ? std::cos(l->spotAngle() * std::numbers::pi_v<float> / 360.0f) : -2.0f;
            pointDir[points * 3 + 0] = dir.x;
            pointDir[points * 3 + 1] = dir.y;
            pointDir[points * 3 + 2] = dir.z;
            ++points;
        }

        // Stands in when there is no sun, so the uniform still gets a unit vector.
        Vector3 sunDir{0, -1, 0};
        Mat4 lightViewProj;
        bool shadowOn = false;
        if (sun) {
            sunDir = (sun->object().transform().rotation() * Vector3::forward()).normalized();
            std::size_t casterCount = 0;
            // With nothing to cast a shadow, the whole shadow pass is skipped.
            for (const Batch& b : batches)
                casterCount += b.casters.size();
            shadowOn = sun->shadows() != LightShadows::None && quality.shadowResolution > 0 && casterCount > 0;
            if (shadowOn) {
                // With a far clip of 60 m or more, the map is centred 30 m ahead of the camera and
                // reaches 45 m to each side. A shorter far clip shrinks the box, which spends the
                // same texels on less ground.
                const float reach = std::min(kShadowReach, farClip);
                const float radius = reach * 0.75f;
                const Vector3 centre = cp.position + fwd * (reach * 0.5f);
                // A sun shining almost straight down or up is nearly parallel to the up vector,
                // and their cross product would be too close to zero to normalise.
                const Vector3 worldUp = std::abs(sunDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
                const Vector3 lr = Vector3::cross(worldUp, sunDir).normalized();
                const Vector3 lu = Vector3::cross(sunDir, lr);
                const float back = radius + 100; // room for casters between the sun and the view
                // In the example of 45 m, the light's eye sits 145 m before the centre and the
                // depth range ends at 190 m, 45 m past the centre.
                lightViewProj =
                    mul(orthographic(radius, 0.1f, back + radius), viewMatrix(centre - sunDir * back, lr, lu, sunDir));
                // Also updates shadowSize, which the viewport below has to match.
                ensureShadowMap(std::clamp(quality.shadowResolution, 64, 8192));
                glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
                glViewport(0, 0, shadowSize, shadowSize);
                // GL writes depth only while the depth test is enabled.
                glEnable(GL_DEPTH_TEST);
                glClear(GL_DEPTH_BUFFER_BIT);
                glUseProgram(shadowProgram);
                glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, lightViewProj.m);
                for (int s = 0; s < kShapeCount; ++s) {
                    const ShadowRun& run = shadowRuns[s];
                    if (!run.count) continue;
                    bindInstances(meshes[s], run.first);
                    glDrawElementsInstanced(GL_TRIANGLES, meshes[s].indexCount, GL_UNSIGNED_INT, nullptr,
                                            static_cast<GLsizei>(run.count));
                    ++drawCalls;
                }
                // The shadow pass changed both the framebuffer and the viewport; the clear and all
                // later draws need the picture's own again.
                glBindFramebuffer(GL_FRAMEBUFFER, target);
                glViewport(0, 0, width, height);
            }
        }

        const Color& sky = cam->clearColor();
        glClearColor(sky.r, sky.g, sky.b, sky.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Fog must not end beyond the far clip, nor start after its end. With a draw distance of
        // 100, a range of 50 to 300 becomes 50 to 100, and one of 150 to 300 becomes 100 to 100.
        const float fogEnd = std::min(active.fogEnd, farClip);
        const float fogStart = std::min(active.fogStart, fogEnd);

        glUseProgram(litProgram);
        glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(lit.lightViewProj, 1, GL_FALSE, lightViewProj.m);
        glUniform3f(lit.cameraPos, cp.position.x, cp.position.y, cp.position.z);
        glUniform3f(lit.ambient, active.ambient.r, active.ambient.g, active.ambient.b);
        glUniform1i(lit.sunOn, sun ? 1 : 0);
        glUniform3f(lit.sunDir, sunDir.x, sunDir.y, sunDir.z);
        // Without a sun the colour keeps its value from an earlier frame, and sunOn is 0.
        if (sun) {
            const Color& c = sun->color();
            const float k = sun->intensity();
            glUniform3f(lit.sunColor, c.r * k, c.g * k, c.b * k);
        }
        glUniform1i(lit.shadowOn, shadowOn ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowOn ? shadowTex : 0);
        glUniform1i(lit.shadowMap, 0);
        glUniform1i(lit.pointCount, points);
        glUniform4fv(lit.pointPos, kMaxPointLights, pointPos);
        glUniform4fv(lit.pointColor, kMaxPointLights, pointColor);
        glUniform3fv(lit.pointDir, kMaxPointLights, pointDir);
        glUniform1i(lit.fogOn, active.fog ? 1 : 0);
        glUniform3f(lit.fogColor, active.fogColor.r, active.fogColor.g, active.fogColor.b);
        glUniform2f(lit.fogRange, fogStart, fogEnd);
        glUniform1i(lit.albedo, kAlbedoUnit);
        // Casters and others of a batch lie next to each other, so one draw covers both. Textured
        // batches left empty this frame are skipped but stay in the list.
        for (const Batch& b : batches) {
            const std::size_t count = b.count();
            if (!count) continue;
            glUniform1i(lit.textured, b.texture ? 1 : 0);
            glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);
            glBindTexture(GL_TEXTURE_2D, b.texture);
            bindInstances(meshes[b.shape], b.first);
            glDrawElementsInstanced(GL_TRIANGLES, meshes[b.shape].indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(count));
            ++drawCalls;
        }
        // Ends with unit 0 active again, so texture binds made elsewhere, as in ensureShadowMap,
        // do not land on the surface unit.
        glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);

        // One pixel's height at 1 m from the eye.
        const float pixel = 2 * std::tan(cam->fieldOfView() * std::numbers::pi_v<float> / 360.0f) /
                            static_cast<float>(std::max(height, 1));
        // With a 60 degree field of view and 720 rows, a pixel is 2 × 0.577 / 720, about 0.0016 m
        // at 1 m and ten times that at 10 m.
        buildLines(scene, cp.position, right, pixel);
        if (!lineVertices.empty()) {
            glBindVertexArray(lineVao);
            glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
            // Grows like the instance buffer, but counted in floats.
            if (lineVertices.size() > lineCapacity) {
                lineCapacity = std::max(lineVertices.size(), lineCapacity * 2);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineCapacity * sizeof(float)), nullptr,
                             GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(lineVertices.size() * sizeof(float)),
                            lineVertices.data());
            glUseProgram(lineProgram);
            glUniformMatrix4fv(line.viewProj, 1, GL_FALSE, viewProj.m);
            glUniform3f(line.cameraPos, cp.position.x, cp.position.y, cp.position.z);
            glUniform1i(line.fogOn, active.fog ? 1 : 0);
            glUniform3f(line.fogColor, active.fogColor.r, active.fogColor.g, active.fogColor.b);
            glUniform2f(line.fogRange, fogStart, fogEnd);
            // Switched on only now, after the opaque meshes, so that see-through lines mix with
            // the colours already behind them.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // A quad is 42 floats, and 42 / 7 gives its 6 vertices.
            const auto sceneVerts = static_cast<GLsizei>(sceneLineFloats / kLineVertexFloats);
            const auto allVerts = static_cast<GLsizei>(lineVertices.size() / kLineVertexFloats);
            if (sceneVerts > 0) {
                glDrawArrays(GL_TRIANGLES, 0, sceneVerts);
                ++drawCalls;
            }
            if (allVerts > sceneVerts) {
                // The debug view's wires: in front of everything and unfogged, so a guide
                // inside a wall or far down the street still shows.
                glUniform1i(line.fogOn, 0);
                glDisable(GL_DEPTH_TEST);
                glDrawArrays(GL_TRIANGLES, sceneVerts, allVerts - sceneVerts);
                // Restored at once, so the depth test is off for the debug wires alone.
                glEnable(GL_DEPTH_TEST);
                ++drawCalls;
            }
            glDisable(GL_BLEND);
        }
        glBindVertexArray(0);
        glUseProgram(0);
    }
    // Averages the samples into fbo. Only colour is copied, so the depth of fbo is not filled in
    // when multisampling. Source and target rectangles must be equal in size for this.
    if (samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Either way the frame ends with the finished image's framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

SceneRenderer::SceneRenderer(GlContext& context) : impl_(std::make_unique<Impl>(context)) {
    // Software GL (llvmpipe) frees its large per-draw vertex buffers at the top of the heap
    // every frame; with glibc's default trim threshold that memory goes back to the kernel
    // and is faulted in again next frame, which tripled the renderer's CPU time. Keep it.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // ok goes by the error text alone, so a failure that left none needs one here.
    if (!impl_->init() && impl_->error.empty()) impl_->error = "renderer start-up failed";
}

// GL names can be deleted only with their context current, so if that fails nothing is deleted.
// Textures in the batches come from the context's cache and are not deleted here.
SceneRenderer::~SceneRenderer() {
    Impl& r = *impl_;
    if (!r.context.makeCurrent()) return;
    r.destroyFramebuffer();
    for (GpuMesh& m : r.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    glDeleteBuffers(1, &r.instanceVbo);
    glDeleteVertexArrays(1, &r.lineVao);
    glDeleteBuffers(1, &r.lineVbo);
    glDeleteFramebuffers(1, &r.shadowFbo);
    glDeleteTextures(1, &r.shadowTex);
    glDeleteProgram(r.litProgram);
    glDeleteProgram(r.shadowProgram);
    glDeleteProgram(r.lineProgram);
}

bool SceneRenderer::ok() const {
    return impl_->error.empty();
}
// The pointer belongs to the renderer's own string and must not be used after the renderer is
// gone. Empty while all is well.
const char* SceneRenderer::error() const {
    return impl_->error.c_str();
}

// Stores the size only, held to 1 to 8192. Until the next render rebuilds the framebuffers,
// readPixels returns false after a change of size.
void SceneRenderer::resize(int width, int height) {
    impl_->width = std::clamp(width, 1, 8192);
    impl_->height = std::clamp(height, 1, 8192);
}
int SceneRenderer::width() const {
    return impl_->width;
}
int SceneRenderer::height() const {
    return impl_->height;
}

void SceneRenderer::setEnvironment(const RenderEnvironment& env) {
    impl_->env = env;
}
const RenderEnvironment& SceneRenderer::environment() const {
    return impl_->env;
}

void SceneRenderer::render(const Scene& scene, float interpolationAlpha) {
    if (ok()) impl_->render(scene, interpolationAlpha);
}

// Fills four bytes per pixel, top row first: 1280 × 720 needs 3,686,400 bytes, and a larger span
// keeps its tail untouched. Fails without writing if the span is too small, or if no frame has
// been drawn since a resize. Rows are swapped in pairs from the outside in, so with an odd height
// the middle one stays put.
bool SceneRenderer::readPixels(std::span<std::uint8_t> rgba) const {
    const Impl& r = *impl_;
    const std::size_t row = static_cast<std::size_t>(r.width) * 4;
    if (!ok() || rgba.size() < row * r.height || r.fbWidth != r.width || r.fbHeight != r.height) return false;
    if (!r.context.makeCurrent()) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's first row is the bottom one; images start at the top.
    for (int y = 0; y < r.height / 2; ++y)
        std::swap_ranges(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, rgba.begin() + (r.height - 1 - y) * row);
    return true;
}

// Blocks until GL has carried out everything issued so far, which matters when timing frames.
void SceneRenderer::finish() const {
    if (ok() && impl_->context.makeCurrent()) glFinish();
}

// The name can change when the size or sample count does, so ask again after a render instead of
// keeping it.
unsigned SceneRenderer::framebuffer() const {
    return impl_->fbo;
}
// Counts the shadow pass, the lit batches and the line draws of the last render.
int SceneRenderer::drawCalls() const {
    return impl_->drawCalls;
}
// Counts each mesh and line renderer once, however many passes it was in. Debug wires are left
// out, and objects outside the view are included, as nothing is culled.
int SceneRenderer::objectsDrawn() const {
    return impl_->objectsDrawn;
}

} // namespace sw
