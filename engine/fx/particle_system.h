// Particle systems: an emitter that sends out short-lived particles and moves,
// turns, resizes, recolours and animates them every frame. Two variants draw
// the particles, as a text through a bitmap font or as a textured quad. An
// optional impact (the magnet) changes every particle once per frame.
//
// Particles live densely at the front of one array sized by SetCountMax; a
// death moves the last live particle into the dead one's slot. Nothing is
// allocated per particle or per frame. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/base/random.h"
#include "engine/base/types.h"

namespace KSM {

class KCBitmapFont;
class KS_QUAD;

// Degrees to radians, as the emitter uses it.
constexpr float KS_PARTICLE_DEG_TO_RAD = 0.017453292f;

// Emitter settings. Angles in degrees, speeds in pixels per second,
// accelerations in pixels per second squared (gravitation positive is down).
struct KS_PARTICLE_SETTINGS {
    std::string name;
    float direction = 0.0f;
    float spread = 0.0f;
    float perSecond = 1.0f;
    float lifeMin = 0.0f, lifeMax = 0.0f;
    float speedMin = 0.0f, speedMax = 0.0f;
    float accelerationMin = 0.0f, accelerationMax = 0.0f;
    float tangentialMin = 0.0f, tangentialMax = 0.0f;  // across the velocity
    float gravitationMin = 0.0f, gravitationMax = 0.0f;
    KS_VECTOR2 sizeStart{32.0f, 32.0f};
    KS_VECTOR2 sizeEnd{32.0f, 32.0f};
    float sizeRandom = 0.0f;  // fraction of the way from start to end
    float angleMin = 0.0f, angleMax = 0.0f;
    float spinMin = 0.0f, spinMax = 0.0f;  // degrees per second
    KS_COLORf colorStart{1.0f, 1.0f, 1.0f, 1.0f};
    KS_COLORf colorEnd{1.0f, 1.0f, 1.0f, 1.0f};
    float colorRandom = 0.0f;
};

struct KS_PARTICLE {
    float life = 0.0f;  // seconds
    float age = 0.0f;
    KS_VECTOR2 position;
    KS_VECTOR2 velocity;
    float acceleration = 0.0f;            // along the velocity
    float tangentialAcceleration = 0.0f;  // across the velocity
    KS_VECTOR2 gravity;                   // (0, gravitation)
    KS_VECTOR2 size;                      // current
    KS_VECTOR2 sizeStart;
    KS_VECTOR2 sizeEnd;
    float angle = 0.0f;  // radians
    float spin = 0.0f;   // radians per second
    KS_COLORf color;     // current
    KS_COLORf colorStart;
    KS_COLORf colorEnd;
    int32_t frameCount = 1;
    int32_t frame = 0;
    float frameTime = 0.0f;  // seconds per frame
    float frameTimer = 0.0f;
};

// Changes every live particle once per frame.
class KC_APARTICLE_IMPACT {
public:
    KC_APARTICLE_IMPACT() = default;
    virtual ~KC_APARTICLE_IMPACT();
    virtual void Apply(KS_PARTICLE& particle) = 0;

    int32_t type = 0;
    std::string name;
};

// Pulls particles towards a point.
class KC_APARTICLE_IMPACT_MAGNET : public KC_APARTICLE_IMPACT {
public:
    static constexpr int32_t kType = 1;

    KC_APARTICLE_IMPACT_MAGNET() { type = kType; }

    int SetAttraction(float value);
    int SetPosition(float x, float y);
    // velocity += (direction to the magnet) x attraction x gFrameTime
    void Apply(KS_PARTICLE& particle) override;

    KS_VECTOR2 position;
    float attraction = 100.0f;
};

// The generator every particle system draws from: the KCRandom step, seeded
// once per process from the millisecond clock on first use.
KCRandom& ParticleRandom();

class KC_APARTICLE_SYSTEM {
public:
    enum : int32_t { STATE_STOPPED = 0, STATE_RUNNING = 1, STATE_PAUSED = 2 };

    KC_APARTICLE_SYSTEM();
    // Frees the particles; the impact belongs to whoever set it.
    virtual ~KC_APARTICLE_SYSTEM();
    KC_APARTICLE_SYSTEM(const KC_APARTICLE_SYSTEM&) = delete;
    KC_APARTICLE_SYSTEM& operator=(const KC_APARTICLE_SYSTEM&) = delete;

    // -1 when there is nothing to draw with, else 1.
    virtual int Draw() = 0;

    // Setters, each 1.
    int SetSettings(const KS_PARTICLE_SETTINGS& settings);
    int SetLoop(bool loop);
    int SetPosition(const KS_VECTOR2& position);
    int SetPosition(float x, float y);
    int SetDuration(float seconds);
    int SetDelay(float seconds);
    int SetFrameCount(int32_t frames);
    int SetFrameRate(int32_t framesPerSecond);
    int SetRows(int32_t rows);
    int SetColumns(int32_t columns);
    int SetImpact(KC_APARTICLE_IMPACT* impact);  // not owned
    // Resizes the particle array; live particles beyond n are dropped. A
    // negative n counts as 0.
    int SetCountMax(int32_t n);
    void SetName(const std::string& name) { m_name = name; }

    KS_PARTICLE_SETTINGS GetSettings() const { return m_settings; }

    // 0 when already running, else 1. From stopped a new emission period
    // begins after the delay; from paused the period goes on.
    int Start();
    // 0 when stopped, else 1; live particles go on until they die.
    int Stop();
    // Once per frame with gFrameTime: the particles move in every state; a
    // running system emits at most one particle. 0 when stopped or paused.
    int Update();

    // The steps of Update.
    void Emit();
    void UpdateParticles();

    bool GetLoop() const { return m_loop; }
    KS_VECTOR2 GetPosition() const { return m_position; }
    float GetDuration() const { return m_duration; }
    float GetDelay() const { return m_delay; }
    int32_t GetCountMax() const { return m_countMax; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetFrameRate() const { return m_frameRate; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetState() const { return m_state; }
    KC_APARTICLE_IMPACT* GetImpact() const { return m_impact; }
    float GetElapsed() const { return m_elapsed; }
    float GetEmissionTimer() const { return m_emissionTimer; }
    int32_t GetLiveCount() const { return m_liveCount; }
    const std::string& GetName() const { return m_name; }
    // The live particles are the first GetLiveCount() entries.
    const KS_PARTICLE* GetParticles() const { return m_particles.get(); }

protected:
    bool m_loop = false;
    KS_VECTOR2 m_position;
    float m_duration = 0.0f;
    float m_delay = 0.0f;
    int32_t m_countMax = 0;
    int32_t m_frameCount = 1;
    int32_t m_frameRate = 1;
    int32_t m_rows = 1;
    int32_t m_columns = 1;
    int32_t m_state = STATE_STOPPED;
    KS_PARTICLE_SETTINGS m_settings;
    KC_APARTICLE_IMPACT* m_impact = nullptr;
    std::unique_ptr<KS_PARTICLE[]> m_particles;
    float m_elapsed = 0.0f;
    float m_emissionTimer = 0.0f;
    int32_t m_liveCount = 0;
    std::string m_name;
};

// Draws every particle as a text through a bitmap font (not owned).
class KC_APARTICLE_SYSTEM_FONT : public KC_APARTICLE_SYSTEM {
public:
    explicit KC_APARTICLE_SYSTEM_FONT(KCBitmapFont* font = nullptr) : m_font(font) {}

    // Each particle in slot order: the font turned by its angle, in its
    // colour, the text drawn at its position as a format without arguments.
    int Draw() override;

    void SetFont(KCBitmapFont* font) { m_font = font; }
    KCBitmapFont* GetFont() const { return m_font; }
    void SetText(const std::wstring& text) { m_text = text; }
    const std::wstring& GetText() const { return m_text; }

private:
    KCBitmapFont* m_font = nullptr;
    std::wstring m_text;
};

// Draws every particle as a textured quad (not owned), last slot first.
class KC_APARTICLE_SYSTEM_S : public KC_APARTICLE_SYSTEM {
public:
    explicit KC_APARTICLE_SYSTEM_S(KS_QUAD* quad = nullptr) : m_quad(quad) {}

    // The quad placed, turned, sized and coloured like each particle; its
    // grid cell is cut again only when the frame changes (a grid without
    // rows or columns cuts none).
    int Draw() override;

    void SetQuad(KS_QUAD* quad) { m_quad = quad; }
    KS_QUAD* GetQuad() const { return m_quad; }
    int32_t GetCell() const { return m_cell; }

private:
    // The quad placed, sized, coloured and cut for one particle.
    KS_QUAD* PlaceQuad(const KS_PARTICLE& particle);
    // Cuts the particle's cell from the grid when it is not the one cut
    // last; true when it cut.
    bool CutCell(const KS_PARTICLE& particle);
    // The common case (the quad's transform without a parent and turned
    // about z only), the vertices written straight into the batch.
    void DrawInPlane(const KS_TRANSFORM& transform);

    KS_QUAD* m_quad = nullptr;
    int32_t m_cell = 0;
};

// Reads emitter settings and impacts from XML. Stateless.
class KCParticleLoader {
public:
    static KCParticleLoader& Instance();

    // Default settings for a null node; see the emitter element's layout in
    // the .cpp.
    KS_PARTICLE_SETTINGS ReadEmitter(pugi::xml_node node) const;
    // A new impact owned by the caller, or null for a null node or an
    // unknown "type".
    KC_APARTICLE_IMPACT* ReadImpact(pugi::xml_node node) const;
    KC_APARTICLE_IMPACT_MAGNET* ReadMagnet(pugi::xml_node node) const;
};

}  // namespace KSM
