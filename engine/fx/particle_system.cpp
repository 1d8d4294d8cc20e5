#include "particle_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

#include "engine/app/core/clock.h"
#include "engine/app/core/globals.h"
#include "engine/base/text.h"
#include "engine/render/bitmap_font.h"
#include "engine/render/quad.h"
#include "engine/render/render.h"
#include "engine/render/sincos.h"

namespace KSM {

namespace {

// Descriptions come from data files: a particle count beyond this is cut to
// it rather than trusted with an allocation of any size.
constexpr int32_t kMaxParticles = 100000;

float RandomBetween(float low, float high) { return ParticleRandom().GetFloat(low, high); }

#if defined(__SSE2__)
// One pair of floats (at `offset` in each record) of four particles side by
// side: `first` gets their first floats, `second` their second ones. The
// particles are p, p + stride, p + 2 stride and p + 3 stride.
inline void PairsOf(const KS_PARTICLE* p, ptrdiff_t stride, size_t offset, __m128& first, __m128& second) {
    const auto at = [&](ptrdiff_t j) {
        return _mm_castsi128_ps(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reinterpret_cast<const char*>(p + j * stride) + offset)));
    };
    const __m128 low = _mm_movelh_ps(at(0), at(1)), high = _mm_movelh_ps(at(2), at(3));
    first = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
}

#endif

// 1 / value, where a zero rate means "never again" rather than a division by zero.
float Reciprocal(float value) {
    return value != 0.0f ? 1.0f / value : std::numeric_limits<float>::infinity();
}

float FloatOf(pugi::xml_node node, const char* attribute) {
    return StringToFloat(node.attribute(attribute).value());
}

// A colour attribute in hexadecimal AARRGGBB, read the way sscanf's "%lx"
// reads it: false when the text does not begin (after blanks and a sign)
// with a hexadecimal digit.
bool ReadHexColor(pugi::xml_attribute attribute, KS_COLORf& out) {
    if (!attribute) return false;
    const std::string text = attribute.value();
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    out = KS_COLORf(FromHex(text));
    return true;
}

}  // namespace

// --- impacts ---------------------------------------------------------------

KC_APARTICLE_IMPACT::~KC_APARTICLE_IMPACT() = default;

int KC_APARTICLE_IMPACT_MAGNET::SetAttraction(float value) {
    attraction = value;
    return 1;
}

int KC_APARTICLE_IMPACT_MAGNET::SetPosition(float x, float y) {
    position.Set(x, y);
    return 1;
}

void KC_APARTICLE_IMPACT_MAGNET::Apply(KS_PARTICLE& particle) {
    KS_VECTOR2 towards = position - particle.position;
    towards.Normalize();
    particle.velocity += towards * attraction * gFrameTime;
}

// --- the shared generator --------------------------------------------------

KCRandom& ParticleRandom() {
    static KCRandom generator(GetTimeMs());
    return generator;
}

// --- the system ------------------------------------------------------------

KC_APARTICLE_SYSTEM::KC_APARTICLE_SYSTEM() = default;

KC_APARTICLE_SYSTEM::~KC_APARTICLE_SYSTEM() = default;

int KC_APARTICLE_SYSTEM::SetSettings(const KS_PARTICLE_SETTINGS& settings) {
    m_settings = settings;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetLoop(bool loop) {
    m_loop = loop;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetPosition(const KS_VECTOR2& position) {
    m_position = position;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetPosition(float x, float y) {
    m_position.Set(x, y);
    return 1;
}

int KC_APARTICLE_SYSTEM::SetDuration(float seconds) {
    m_duration = seconds;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetDelay(float seconds) {
    m_delay = seconds;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetFrameCount(int32_t frames) {
    m_frameCount = frames;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetFrameRate(int32_t framesPerSecond) {
    m_frameRate = framesPerSecond;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetRows(int32_t rows) {
    m_rows = rows;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetColumns(int32_t columns) {
    m_columns = columns;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetImpact(KC_APARTICLE_IMPACT* impact) {
    m_impact = impact;
    return 1;
}

int KC_APARTICLE_SYSTEM::SetCountMax(int32_t n) {
    n = std::clamp(n, 0, kMaxParticles);
    if (n == m_countMax) return 1;
    std::unique_ptr<KS_PARTICLE[]> fresh(n > 0 ? new KS_PARTICLE[size_t(n)] : nullptr);
    const int32_t keep = std::min(m_liveCount, n);
    std::copy(m_particles.get(), m_particles.get() + keep, fresh.get());
    m_particles = std::move(fresh);
    m_countMax = n;
    m_liveCount = keep;
    return 1;
}

int KC_APARTICLE_SYSTEM::Start() {
    if (m_state == STATE_RUNNING) return 0;
    if (m_state == STATE_STOPPED) {
        m_elapsed = 0.0f;
        m_emissionTimer = m_delay;
    }
    m_state = STATE_RUNNING;
    return 1;
}

int KC_APARTICLE_SYSTEM::Stop() {
    if (m_state == STATE_STOPPED) return 0;
    m_state = STATE_STOPPED;
    return 1;
}

int KC_APARTICLE_SYSTEM::Update() {
    UpdateParticles();
    if (m_state != STATE_RUNNING) return 0;

    const float dt = gFrameTime;
    m_elapsed += dt;
    if (!m_loop && m_elapsed > m_duration) {
        m_state = STATE_STOPPED;
        return 1;
    }
    if (m_liveCount >= m_countMax) return 1;
    m_emissionTimer -= dt;
    if (m_emissionTimer > 0.0f) return 1;
    Emit();
    m_emissionTimer = Reciprocal(m_settings.perSecond);
    return 1;
}

void KC_APARTICLE_SYSTEM::Emit() {
    if (m_liveCount >= m_countMax) return;
    const KS_PARTICLE_SETTINGS& s = m_settings;

    // The draws in this order, so a seeded generator repeats an emission.
    const float heading = (s.direction + RandomBetween(-s.spread, s.spread)) * KS_PARTICLE_DEG_TO_RAD;
    float life = RandomBetween(s.lifeMin, s.lifeMax);
    if (life < 0.001f) life = 0.001f;  // every particle must age out
    const float speed = RandomBetween(s.speedMin, s.speedMax);
    const float acceleration = RandomBetween(s.accelerationMin, s.accelerationMax);
    const float tangential = RandomBetween(s.tangentialMin, s.tangentialMax);
    const float gravitation = RandomBetween(s.gravitationMin, s.gravitationMax);
    const float angle = RandomBetween(s.angleMin, s.angleMax) * KS_PARTICLE_DEG_TO_RAD;
    const float spin = RandomBetween(s.spinMin, s.spinMax) * KS_PARTICLE_DEG_TO_RAD;

    KS_PARTICLE p;
    p.life = life;
    p.age = 0.0f;
    p.position = m_position;
    // 0 degrees points right, 90 up on the screen (y grows downwards).
    p.velocity = KS_VECTOR2(speed * std::cos(heading), -speed * std::sin(heading));
    p.acceleration = acceleration;
    p.tangentialAcceleration = tangential;
    p.gravity = KS_VECTOR2(0.0f, gravitation);
    p.size = s.sizeStart;
    p.sizeStart = s.sizeStart;
    p.sizeEnd = s.sizeEnd;
    p.angle = angle;
    p.spin = spin;
    p.color = s.colorStart;
    p.colorStart = s.colorStart;
    p.colorEnd = s.colorEnd;
    p.frameCount = m_frameCount;
    p.frame = 0;
    p.frameTime = Reciprocal(static_cast<float>(m_frameRate));
    p.frameTimer = 0.0f;
    if (s.sizeRandom > 0.0f) p.sizeStart += (p.sizeEnd - p.sizeStart) * RandomBetween(0.0f, s.sizeRandom);
    if (s.colorRandom > 0.0f) p.colorStart += (p.colorEnd - p.colorStart) * RandomBetween(0.0f, s.colorRandom);

    m_particles[size_t(m_liveCount)] = p;
    ++m_liveCount;
}

namespace {

// Particles whose velocity direction and part of life gone are worked out
// together ahead of their steps: the square roots and divisions of a run then
// overlap, where one particle's step would otherwise wait for its own.
constexpr int32_t kStepRun = 64;

struct KS_STEP_QUOTIENTS {
    alignas(16) float ux[kStepRun];
    alignas(16) float uy[kStepRun];
    alignas(16) float t[kStepRun];
};

// The velocity's direction (a zero velocity stays as it is) and age / life,
// the age taken one step on.
inline void QuotientsOf(const KS_PARTICLE& p, float dt, float& ux, float& uy, float& t) {
    const float vx = p.velocity.x, vy = p.velocity.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    ux = vx;
    uy = vy;
    if (length != 0.0f) {
        ux = vx / length;
        uy = vy / length;
    }
    t = (p.age + dt) / p.life;
}

// The same for `count` particles from `p`, four at a time where they can.
void Quotients(const KS_PARTICLE* p, int32_t count, float dt, KS_STEP_QUOTIENTS& q) {
    int32_t k = 0;
#if defined(__SSE2__)
    static_assert(offsetof(KS_PARTICLE, life) == 0 && offsetof(KS_PARTICLE, age) == 4 &&
                      offsetof(KS_PARTICLE, velocity) == 16,
                  "particle layout");
    const __m128 step = _mm_set1_ps(dt);
    for (; k + 4 <= count; k += 4) {
        __m128 vx, vy, life, age;
        PairsOf(p + k, 1, offsetof(KS_PARTICLE, velocity), vx, vy);
        PairsOf(p + k, 1, offsetof(KS_PARTICLE, life), life, age);
        const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
        const __m128 moving = _mm_cmpneq_ps(length, _mm_setzero_ps());
        const __m128 ux = _mm_div_ps(vx, length), uy = _mm_div_ps(vy, length);
        _mm_store_ps(q.ux + k, _mm_or_ps(_mm_and_ps(moving, ux), _mm_andnot_ps(moving, vx)));
        _mm_store_ps(q.uy + k, _mm_or_ps(_mm_and_ps(moving, uy), _mm_andnot_ps(moving, vy)));
        _mm_store_ps(q.t + k, _mm_div_ps(_mm_add_ps(age, step), life));
    }
#endif
    for (; k < count; ++k) QuotientsOf(p[k], dt, q.ux[k], q.uy[k], q.t[k]);
}

// One particle's move, turn, resize, recolour and animation over dt, aged
// already, with its velocity's direction (ux, uy) and its age / life.
inline void StepParticle(KS_PARTICLE& p, float ux, float uy, float t, float dt) {
#if defined(__SSE2__)
    static_assert(offsetof(KS_PARTICLE, position) == 8 && offsetof(KS_PARTICLE, velocity) == 16 &&
                      offsetof(KS_PARTICLE, acceleration) == 24 && offsetof(KS_PARTICLE, gravity) == 32 &&
                      offsetof(KS_PARTICLE, size) == 40 && offsetof(KS_PARTICLE, sizeStart) == 48 &&
                      offsetof(KS_PARTICLE, sizeEnd) == 56 && offsetof(KS_PARTICLE, color) == 72 &&
                      offsetof(KS_PARTICLE, colorStart) == 88 && offsetof(KS_PARTICLE, colorEnd) == 104,
                  "particle layout");
    const auto low = [](const void* at) {
        return _mm_castsi128_ps(_mm_loadl_epi64(static_cast<const __m128i*>(at)));
    };
    const __m128 step = _mm_set1_ps(dt);
    const __m128 part = _mm_set1_ps(t);
    // Position and velocity side by side, moved by the velocity and by
    // gravity + along + across, each times dt.
    const __m128 motion = _mm_loadu_ps(&p.position.x);
    const __m128 unit = _mm_setr_ps(ux, uy, 0.0f, 0.0f);
    const __m128 pushes = low(&p.acceleration);  // along, across
    const __m128 along = _mm_mul_ps(unit, _mm_shuffle_ps(pushes, pushes, _MM_SHUFFLE(0, 0, 0, 0)));
    const __m128 across = _mm_mul_ps(_mm_setr_ps(-uy, ux, 0.0f, 0.0f), _mm_shuffle_ps(pushes, pushes, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128 pull = _mm_add_ps(_mm_add_ps(low(&p.gravity), along), across);
    const __m128 change = _mm_movelh_ps(_mm_movehl_ps(motion, motion), pull);  // velocity, pull
    _mm_storeu_ps(&p.position.x, _mm_add_ps(motion, _mm_mul_ps(change, step)));

    const __m128 sizes = _mm_loadu_ps(&p.sizeStart.x);  // start, end
    const __m128 sizeEnd = _mm_movehl_ps(sizes, sizes);
    if (_mm_movemask_ps(_mm_cmpneq_ps(sizes, sizeEnd)) & 3)
        _mm_storel_pi(reinterpret_cast<__m64*>(&p.size.x),
                      _mm_add_ps(sizes, _mm_mul_ps(_mm_sub_ps(sizeEnd, sizes), part)));
    p.angle += p.spin * dt;
    const __m128 colorStart = _mm_loadu_ps(&p.colorStart.r), colorEnd = _mm_loadu_ps(&p.colorEnd.r);
    if (_mm_movemask_ps(_mm_cmpneq_ps(colorStart, colorEnd)))
        _mm_storeu_ps(&p.color.r, _mm_add_ps(colorStart, _mm_mul_ps(_mm_sub_ps(colorEnd, colorStart), part)));
#else
    const KS_VECTOR2 unit(ux, uy);
    const KS_VECTOR2 along = unit * p.acceleration;
    const KS_VECTOR2 across = KS_VECTOR2(-unit.y, unit.x) * p.tangentialAcceleration;
    p.position += p.velocity * dt;
    p.velocity += (p.gravity + along + across) * dt;
    if (p.sizeStart != p.sizeEnd) p.size = p.sizeStart + (p.sizeEnd - p.sizeStart) * t;
    p.angle += p.spin * dt;
    if (p.colorStart != p.colorEnd) p.color = p.colorStart + (p.colorEnd - p.colorStart) * t;
#endif
    if (p.frameCount > 1) {
        p.frameTimer += dt;
        if (p.frameTimer > p.frameTime) {
            p.frameTimer = 0.0f;
            const int32_t next = p.frame + 1;
            p.frame = next < p.frameCount ? next : next % p.frameCount;
        }
    }
}
}  // namespace

void KC_APARTICLE_SYSTEM::UpdateParticles() {
    const float dt = gFrameTime;
    KS_PARTICLE* const particles = m_particles.get();
    KC_APARTICLE_IMPACT* const impact = m_impact;
    int32_t live = m_liveCount;
    KS_STEP_QUOTIENTS q;
    int32_t i = 0;
    while (i < live) {
        // A run's quotients first, then its steps.
        const int32_t begin = i;
        int32_t end = std::min(live, begin + kStepRun);
        Quotients(particles + begin, end - begin, dt, q);
        for (; i < end; ++i) {
            KS_PARTICLE& p = particles[i];
            float ux = q.ux[i - begin], uy = q.uy[i - begin], t = q.t[i - begin];
            p.age += dt;
            if (p.age > p.life) {
                // The last live particle takes the slot and is visited next,
                // with quotients of its own, until one lives on.
                bool taken = false;
                while (!taken) {
                    const int32_t last = live - 1;
                    if (i != last) p = particles[last];
                    m_liveCount = --live;
                    if (i >= live) break;
                    QuotientsOf(p, dt, ux, uy, t);
                    p.age += dt;
                    taken = !(p.age > p.life);
                }
                if (!taken) break;
                end = std::min(end, live);
            }
            StepParticle(p, ux, uy, t, dt);
            // The magnet sees the particle as its step left it.
            if (impact) impact->Apply(p);
        }
    }
}


// --- drawing variants ------------------------------------------------------

int KC_APARTICLE_SYSTEM_FONT::Draw() {
    if (!m_font) return -1;
    KS_TRANSFORM* transform = m_font->GetTransform();
    for (int32_t i = 0; i < m_liveCount; ++i) {
        const KS_PARTICLE& p = m_particles[size_t(i)];
        transform->SetAngle(p.angle);
        m_font->SetColorF(p.color);
        m_font->DrawText(p.position.x, p.position.y, m_text);
    }
    return 1;
}

int KC_APARTICLE_SYSTEM_S::Draw() {
    if (!m_quad) return -1;
    KS_TRANSFORM* transform = m_quad->GetTransform();
    if (gRender && transform && !transform->parent && transform->rotation.x == 0.0f &&
        transform->rotation.y == 0.0f && m_quad->vertices && m_quad->vertexCount == 4) {
        DrawInPlane(*transform);
        return 1;
    }
    for (int32_t i = m_liveCount - 1; i >= 0; --i) PlaceQuad(m_particles[size_t(i)])->DrawWorld();
    return 1;
}

KS_QUAD* KC_APARTICLE_SYSTEM_S::PlaceQuad(const KS_PARTICLE& p) {
    if (KS_TRANSFORM* transform = m_quad->GetTransform()) {
        transform->SetPosition(p.position.x, p.position.y, 0.0f);
        transform->SetAngle(p.angle);
    }
    m_quad->SetSize(p.size);
    m_quad->SetVertexColors(p.color.ToU32());
    CutCell(p);
    m_quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
    return m_quad;
}

bool KC_APARTICLE_SYSTEM_S::CutCell(const KS_PARTICLE& p) {
    if (p.frame == m_cell || m_columns <= 0 || m_rows <= 0) return false;
    m_quad->SetGridCell(m_columns, m_rows, p.frame, false);
    m_cell = p.frame;
    return true;
}

namespace {

// Writes particles' quads into the batch, from the quad's vertices as they
// stand (its corners at vertex 0 plus the size; normals, depth and texture
// coordinates its own) under the matrix of the quad's transform placed at
// the particle: the pivot at the quad's centre, the transform's scale, the
// particle's turn about z and position (no parent, no turn about x or y).
// Each vertex comes out as the renderer's own transform gives it: x' = x _11
// + y _21 + _41, y' = x _12 + y _22 + _42, z' = z _33.
class KCQuadWriter {
public:
    KCQuadWriter(const KS_QUAD& quad, const KS_TRANSFORM& transform)
        : m_quad(quad), m_sx(transform.scale.x), m_sy(transform.scale.y), m_sz(transform.scale.z) {
        Refresh();
    }

    // After the quad's texture coordinates changed.
    void Refresh() {
        const KS_VERTEX* q = m_quad.vertices;
#if defined(__SSE2__)
        m_x0 = _mm_set1_ps(q[0].x);
        m_y0 = _mm_set1_ps(q[0].y);
        m_z = _mm_mul_ps(_mm_setr_ps(q[0].z, q[1].z, q[2].z, q[3].z), _mm_set1_ps(m_sz));
        m_nx = _mm_setr_ps(q[0].nx, q[1].nx, q[2].nx, q[3].nx);
        for (int k = 0; k < 4; ++k) {
            m_rest[k] = _mm_setr_ps(q[k].ny, q[k].nz, 0.0f, q[k].u);  // the colour goes in lane 2
            m_zn[k] = _mm_setr_ps(q[k].z * m_sz, q[k].nx, 0.0f, 0.0f);
            m_v[k] = q[k].v;
        }
#else
        (void)q;
#endif
    }

    void Write(const KS_PARTICLE& p, float c, float s, KS_VERTEX* out) const {
        const KS_VERTEX* q = m_quad.vertices;
        const float x0 = q[0].x, y0 = q[0].y;
        const float x1 = x0 + p.size.x, y2 = y0 + p.size.y;
        // The pivot as the centre hot spot puts it, then the matrix's terms.
        const float px = -(0.5f * (x1 - x0) + 0.0f) * m_sx, py = -(0.5f * (y2 - y0) + 0.0f) * m_sy;
        const float m00 = m_sx * c, m01 = m_sx * s, m10 = m_sy * -s, m11 = m_sy * c;
        const float m30 = px * c + py * -s + p.position.x, m31 = px * s + py * c + p.position.y;
        const uint32_t color = p.color.ToU32();
#if defined(__SSE2__)
        // The four corners side by side: x0 x1 x1 x0 and y0 y0 y2 y2 (a zero
        // added where the size does not count leaves the corner exact).
        const __m128 cx = _mm_add_ps(m_x0, _mm_mul_ps(_mm_set1_ps(p.size.x), _mm_setr_ps(0.0f, 1.0f, 1.0f, 0.0f)));
        const __m128 cy = _mm_add_ps(m_y0, _mm_mul_ps(_mm_set1_ps(p.size.y), _mm_setr_ps(0.0f, 0.0f, 1.0f, 1.0f)));
        __m128 x = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, _mm_set1_ps(m00)), _mm_mul_ps(cy, _mm_set1_ps(m10))),
                              _mm_set1_ps(m30));
        __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, _mm_set1_ps(m01)), _mm_mul_ps(cy, _mm_set1_ps(m11))),
                              _mm_set1_ps(m31));
        __m128 z = m_z, nx = m_nx;
        _MM_TRANSPOSE4_PS(x, y, z, nx);  // now one vertex each: x y z nx
        const __m128 tint = _mm_castsi128_ps(_mm_setr_epi32(0, 0, int32_t(color), 0));
        const __m128 heads[4] = {x, y, z, nx};
        for (int k = 0; k < 4; ++k) {
            float* o = &out[k].x;
            _mm_storeu_ps(o, heads[k]);
            _mm_storeu_ps(o + 4, _mm_or_ps(m_rest[k], tint));  // ny nz colour u
            out[k].v = m_v[k];
        }
#else
        // Field by field: a vertex put together in a local and copied out
        // whole would be read back before its parts reached memory.
        const float cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y2, y2};
        for (int k = 0; k < 4; ++k) {
            KS_VERTEX& o = out[k];
            o.x = cx[k] * m00 + cy[k] * m10 + m30;
            o.y = cx[k] * m01 + cy[k] * m11 + m31;
            o.z = q[k].z * m_sz;
            o.nx = q[k].nx;
            o.ny = q[k].ny;
            o.nz = q[k].nz;
            o.color = color;
            o.u = q[k].u;
            o.v = q[k].v;
        }
#endif
    }

#if defined(__SSE2__)
    // Four particles at once, `last` and the three slots before it in that
    // order, turned by c[3], c[2], c[1], c[0] and s[...] likewise: lane by
    // lane the sums of Write.
    void WriteFour(const KS_PARTICLE* last, const float* c4, const float* s4, KS_VERTEX* out) const {
        const auto reversed = [](const float* f) {
            const __m128 x = _mm_loadu_ps(f);
            return _mm_shuffle_ps(x, x, _MM_SHUFFLE(0, 1, 2, 3));
        };
        const __m128 c = reversed(c4), s = reversed(s4);
        __m128 x, y, w, h;
        PairsOf(last, -1, offsetof(KS_PARTICLE, position), x, y);
        PairsOf(last, -1, offsetof(KS_PARTICLE, size), w, h);
        const KS_VERTEX* q = m_quad.vertices;
        const __m128 x0 = _mm_set1_ps(q[0].x), y0 = _mm_set1_ps(q[0].y);
        const __m128 sx = _mm_set1_ps(m_sx), sy = _mm_set1_ps(m_sy);
        const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), sign = _mm_set1_ps(-0.0f);
        const __m128 x1 = _mm_add_ps(x0, w), y2 = _mm_add_ps(y0, h);
        const __m128 px = _mm_mul_ps(_mm_xor_ps(_mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(x1, x0)), zero), sign), sx);
        const __m128 py = _mm_mul_ps(_mm_xor_ps(_mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(y2, y0)), zero), sign), sy);
        const __m128 ns = _mm_xor_ps(s, sign);
        const __m128 m00 = _mm_mul_ps(sx, c), m01 = _mm_mul_ps(sx, s), m10 = _mm_mul_ps(sy, ns),
                     m11 = _mm_mul_ps(sy, c);
        const __m128 m30 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, c), _mm_mul_ps(py, ns)), x);
        const __m128 m31 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(px, s), _mm_mul_ps(py, c)), y);
        // Corner k at (x0 or x1, y0 or y2) of each particle.
        const __m128 ax0 = _mm_mul_ps(x0, m00), ax1 = _mm_mul_ps(x1, m00);
        const __m128 by0 = _mm_mul_ps(y0, m10), by2 = _mm_mul_ps(y2, m10);
        const __m128 cx0 = _mm_mul_ps(x0, m01), cx1 = _mm_mul_ps(x1, m01);
        const __m128 dy0 = _mm_mul_ps(y0, m11), dy2 = _mm_mul_ps(y2, m11);
        const __m128 xs[4] = {_mm_add_ps(_mm_add_ps(ax0, by0), m30), _mm_add_ps(_mm_add_ps(ax1, by0), m30),
                              _mm_add_ps(_mm_add_ps(ax1, by2), m30), _mm_add_ps(_mm_add_ps(ax0, by2), m30)};
        const __m128 ys[4] = {_mm_add_ps(_mm_add_ps(cx0, dy0), m31), _mm_add_ps(_mm_add_ps(cx1, dy0), m31),
                              _mm_add_ps(_mm_add_ps(cx1, dy2), m31), _mm_add_ps(_mm_add_ps(cx0, dy2), m31)};
        // Each particle's colour in lane 2, where the vertex's tail has it.
        __m128 tints[4];
        for (int j = 0; j < 4; ++j)
            tints[j] = _mm_and_ps(_mm_castsi128_ps(_mm_shuffle_epi32(ColorBytes(last[-j].color), 0)),
                                  _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, 0)));
        for (int k = 0; k < 4; ++k) {
            const __m128 low = _mm_unpacklo_ps(xs[k], ys[k]), high = _mm_unpackhi_ps(xs[k], ys[k]);
            const __m128 heads[4] = {_mm_movelh_ps(low, m_zn[k]), _mm_shuffle_ps(low, m_zn[k], _MM_SHUFFLE(1, 0, 3, 2)),
                                     _mm_movelh_ps(high, m_zn[k]),
                                     _mm_shuffle_ps(high, m_zn[k], _MM_SHUFFLE(1, 0, 3, 2))};
            for (int j = 0; j < 4; ++j) {
                float* o = &out[4 * j + k].x;
                _mm_storeu_ps(o, heads[j]);
                _mm_storeu_ps(o + 4, _mm_or_ps(m_rest[k], tints[j]));  // ny nz colour u
                o[8] = m_v[k];
            }
        }
    }
#endif

private:
#if defined(__SSE2__)
    // The colour's bytes as ToU32 has them, in the lowest lane.
    static __m128i ColorBytes(const KS_COLORf& color) {
        __m128 x = _mm_add_ps(_mm_mul_ps(_mm_shuffle_ps(_mm_loadu_ps(&color.r), _mm_loadu_ps(&color.r),
                                                        _MM_SHUFFLE(3, 0, 1, 2)),
                                         _mm_set1_ps(255.0f)),
                              _mm_set1_ps(0.5f));
        x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(255.0f));
        const __m128i bytes = _mm_cvttps_epi32(x);
        return _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes);
    }
#endif

    const KS_QUAD& m_quad;
    float m_sx, m_sy, m_sz;
#if defined(__SSE2__)
    __m128 m_x0, m_y0, m_z, m_nx;
    __m128 m_rest[4];
    __m128 m_zn[4];  // z and nx of each corner in the low lanes
    float m_v[4];
#endif
};

}  // namespace

// What placing the quad and drawing it gives for each particle, written
// straight into the batch. The quad is left placed as the last particle
// drawn places it, and that particle's matrix is the renderer's current one,
// as after drawing the quad itself.
void KC_APARTICLE_SYSTEM_S::DrawInPlane(const KS_TRANSFORM& transform) {
    KS_QUAD& quad = *m_quad;
    KCQuadWriter writer(quad, transform);
    const uint16_t* indices = quad.indices;
    const int32_t indexCount = indices ? quad.indexCount : 0;
    // The turns of a run of particles first, then their quads: one sine and
    // cosine after the other keeps the processor busy, while one per quad
    // would have each quad wait for its own.
    constexpr int32_t kRun = 128;
    float cosines[kRun], sines[kRun];
    for (int32_t end = m_liveCount; end > 0; end -= kRun) {
        const int32_t begin = end > kRun ? end - kRun : 0;
        int32_t i = begin;
#if defined(__SSE2__)
        for (; i + 4 <= end; i += 4) {
            const KS_PARTICLE* p = &m_particles[size_t(i)];
            const __m128 angles = _mm_setr_ps(p[0].angle, p[1].angle, p[2].angle, p[3].angle);
            __m128 s, c;
            if (!SinCosFour(angles, s, c)) break;
            _mm_storeu_ps(sines + (i - begin), s);
            _mm_storeu_ps(cosines + (i - begin), c);
        }
#endif
        for (; i < end; ++i) SinCos(m_particles[size_t(i)].angle, sines[i - begin], cosines[i - begin]);
        // Last slot first; each call hands out room for as many quads as the
        // batch still holds.
        for (int32_t i = end - 1; i >= begin;) {
            int granted = 0;
            KS_VERTEX* out = gRender->AppendMeshes(quad.texture, &quad.state, 4, indices, indexCount, i - begin + 1,
                                                   &granted);
            const bool cutting = m_columns > 0 && m_rows > 0;
            for (int32_t n = 0; n < granted;) {
#if defined(__SSE2__)
                // Four at a time where their cell is the one cut.
                const KS_PARTICLE* last = &m_particles[size_t(i)];
                if (out && n + 4 <= granted &&
                    (!cutting || (last[0].frame == m_cell && last[-1].frame == m_cell &&
                                  last[-2].frame == m_cell && last[-3].frame == m_cell))) {
                    writer.WriteFour(last, cosines + (i - 3 - begin), sines + (i - 3 - begin), out + 4 * n);
                    n += 4;
                    i -= 4;
                    continue;
                }
#endif
                const KS_PARTICLE& p = m_particles[size_t(i)];
                if (CutCell(p)) writer.Refresh();
                if (out) writer.Write(p, cosines[i - begin], sines[i - begin], out + 4 * n);
                ++n;
                --i;
            }
        }
    }
    if (m_liveCount > 0) {
        PlaceQuad(m_particles[0]);
        gRender->SetTransform(transform);
    }
}

// --- the loader ------------------------------------------------------------

KCParticleLoader& KCParticleLoader::Instance() {
    static KCParticleLoader loader;
    return loader;
}

// <emitter name="...">
//   <emission> <direction value=""/> <spread value=""/> <per_second value=""/> </emission>
//   <particle>
//     <life_time min max/> <speed min max/> <acceleration min max/>
//     <acceleration_tangential min max/> <gravitation min max/>
//     <size start_x start_y end_x end_y random/> <angle min max/> <spin min max/>
//     <color start end random/>   (hexadecimal AARRGGBB)
//   </particle>
// </emitter>
// Without "emission" only the name is read; with it, every number that is
// absent reads as 0.
KS_PARTICLE_SETTINGS KCParticleLoader::ReadEmitter(pugi::xml_node node) const {
    KS_PARTICLE_SETTINGS s;
    if (!node) return s;
    s.name = node.attribute("name").value();
    const pugi::xml_node emission = node.child("emission");
    if (!emission) return s;
    s.direction = FloatOf(emission.child("direction"), "value");
    s.spread = FloatOf(emission.child("spread"), "value");
    s.perSecond = FloatOf(emission.child("per_second"), "value");

    const pugi::xml_node particle = node.child("particle");
    const auto range = [&](const char* element, float& low, float& high) {
        const pugi::xml_node child = particle.child(element);
        low = FloatOf(child, "min");
        high = FloatOf(child, "max");
    };
    range("life_time", s.lifeMin, s.lifeMax);
    range("speed", s.speedMin, s.speedMax);
    range("acceleration", s.accelerationMin, s.accelerationMax);
    range("acceleration_tangential", s.tangentialMin, s.tangentialMax);
    s.tangentialMin *= KS_PARTICLE_DEG_TO_RAD;
    s.tangentialMax *= KS_PARTICLE_DEG_TO_RAD;
    range("gravitation", s.gravitationMin, s.gravitationMax);

    const pugi::xml_node size = particle.child("size");
    s.sizeStart = KS_VECTOR2(FloatOf(size, "start_x"), FloatOf(size, "start_y"));
    s.sizeEnd = KS_VECTOR2(FloatOf(size, "end_x"), FloatOf(size, "end_y"));
    s.sizeRandom = FloatOf(size, "random");

    range("angle", s.angleMin, s.angleMax);
    range("spin", s.spinMin, s.spinMax);

    const pugi::xml_node color = particle.child("color");
    if (!ReadHexColor(color.attribute("start"), s.colorStart)) s.colorStart = KS_COLORf(1.0f, 1.0f, 1.0f, 1.0f);
    if (!ReadHexColor(color.attribute("end"), s.colorEnd)) s.colorEnd = s.colorStart;
    s.colorRandom = FloatOf(color, "random");
    return s;
}

KC_APARTICLE_IMPACT* KCParticleLoader::ReadImpact(pugi::xml_node node) const {
    if (!node) return nullptr;
    if (StringToInt(node.attribute("type").value()) != KC_APARTICLE_IMPACT_MAGNET::kType) return nullptr;
    return ReadMagnet(node);
}

KC_APARTICLE_IMPACT_MAGNET* KCParticleLoader::ReadMagnet(pugi::xml_node node) const {
    auto* magnet = new KC_APARTICLE_IMPACT_MAGNET();
    magnet->name = node.attribute("name").value();
    magnet->attraction = FloatOf(node, "attraction");  // absent reads as 0, not the default
    magnet->position = KS_VECTOR2(std::string(node.attribute("position").value()));
    return magnet;
}

}  // namespace KSM
