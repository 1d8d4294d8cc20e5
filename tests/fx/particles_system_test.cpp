// Particle systems: the emission with its draw order, the emission clock,
// ageing and swap removal, motion, frames, the magnet, the loader, and the
// two drawing variants.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/fx/particle_system.h"
#include "engine/render/bitmap_font.h"
#include "engine/render/quad.h"
#include "render/sprite_fixture.h"

using namespace KSM;

namespace {

// The shared logic without any drawing.
class KCPlainSystem : public KC_APARTICLE_SYSTEM {
public:
    int Draw() override { return 1; }
};

// The frame time is a global and stays set after the call. The result is that of Update: 1 if the
// system was running when the frame began, even if it stops during it, and 0 if it was stopped.
int Frame(KC_APARTICLE_SYSTEM& system, float dt) {
    gFrameTime = dt;
    return system.Update();
}

// Particles that stand still for `life` seconds; plenty of them per second.
KS_PARTICLE_SETTINGS Still(float life) {
    // Equal minimum and maximum pin the random life to one value. At 1000 per second a particle is
    // due every 0.001 s, less than the frames used here, so only the limit of one per frame, the
    // maximum, the delay or the emission time holds emission back.
    KS_PARTICLE_SETTINGS s;
    s.lifeMin = s.lifeMax = life;
    s.perSecond = 1000.0f;
    return s;
}

// One particle at (x, 0) that lives `life` seconds.
void EmitAt(KC_APARTICLE_SYSTEM& system, float x, float life) {
    // Emit works without Start and takes the position the system has at that moment. Tests use x
    // as a label that shows which particle ended up in which slot.
    system.SetSettings(Still(life));
    system.SetPosition(x, 0.0f);
    system.Emit();
}

// Reads a slot without a check; only indices below GetLiveCount hold live particles.
const KS_PARTICLE& Particle(const KC_APARTICLE_SYSTEM& system, int i) { return system.GetParticles()[i]; }

std::vector<float> LiveXs(const KC_APARTICLE_SYSTEM& system) {
    std::vector<float> xs;
    for (int i = 0; i < system.GetLiveCount(); ++i) xs.push_back(Particle(system, i).position.x);
    return xs;
}

// The caller owns the document and must keep it while the returned node is in use, since the node
// only points into it.
pugi::xml_node Parse(pugi::xml_document& doc, const std::string& xml) {
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    return doc.document_element();
}

}  // namespace

// ---------------------------------------------------------------------------
// Emission

TEST(ParticleEmit, SeededDrawsFollowTheirOrder) {
    KCPlainSystem system;
    system.SetCountMax(4);
    system.SetPosition(100.0f, 200.0f);
    system.SetFrameCount(3);
    system.SetFrameRate(12);
    // Each pair spans a real range, so the drawn values depend on the generator. A change in the
    // order or number of draws shifts the results checked below.
    KS_PARTICLE_SETTINGS s;
    s.direction = 30.0f;
    s.spread = 15.0f;
    s.lifeMin = 0.5f, s.lifeMax = 2.5f;
    s.speedMin = 50.0f, s.speedMax = 150.0f;
    s.accelerationMin = -20.0f, s.accelerationMax = 20.0f;
    s.tangentialMin = 0.5f, s.tangentialMax = 1.5f;
    s.gravitationMin = 5.0f, s.gravitationMax = 25.0f;
    s.angleMin = -45.0f, s.angleMax = 45.0f;
    s.spinMin = 10.0f, s.spinMax = 370.0f;
    s.sizeStart = KS_VECTOR2(10.0f, 20.0f);
    s.sizeEnd = KS_VECTOR2(30.0f, 60.0f);
    s.sizeRandom = 0.5f;
    s.colorStart = KS_COLORf(1.0f, 0.5f, 0.25f, 1.0f);
    s.colorEnd = KS_COLORf(0.0f, 1.0f, 0.75f, 0.0f);
    s.colorRandom = 0.25f;
    system.SetSettings(s);

    // The generator is shared between systems, so it is seeded directly before the one emission
    // that is checked.
    ParticleRandom().SetSeed(20241218u);
    system.Emit();
    ASSERT_EQ(system.GetLiveCount(), 1);
    const KS_PARTICLE& p = Particle(system, 0);

    // Worked out by hand from the generator's step, one draw after another.
    EXPECT_FLOAT_EQ(p.life, 2.4253222942352295f);
    // The heading lies within 30 plus or minus 15 degrees. The y part is negative because y grows
    // downwards while a heading between 0 and 180 points up.
    EXPECT_NEAR(p.velocity.x, 57.178287506103516f, 1e-3f);  // speed 72.636757 along 38.08 degrees
    EXPECT_NEAR(p.velocity.y, -44.796669006347656f, 1e-3f);
    EXPECT_FLOAT_EQ(p.acceleration, 19.9932861328125f);
    EXPECT_FLOAT_EQ(p.tangentialAcceleration, 0.6971923112869263f);
    EXPECT_FLOAT_EQ(p.gravity.x, 0.0f);
    EXPECT_FLOAT_EQ(p.gravity.y, 10.669336318969727f);
    // Angle and spin are given in degrees and stored in radians: 0.5971 is about 34.2 degrees,
    // inside -45 to 45, and 3.0703 is about 175.9, inside 10 to 370.
    EXPECT_FLOAT_EQ(p.angle, 0.5971470475196838f);
    EXPECT_FLOAT_EQ(p.spin, 3.070253372192383f);
    // One random fraction of at most sizeRandom moves the start towards the end, the same for both
    // axes. Here it is about 0.2116: 10 + 0.2116 * 20 = 14.23 and 20 + 0.2116 * 40 = 28.46.
    EXPECT_FLOAT_EQ(p.sizeStart.x, 14.231327056884766f);
    EXPECT_FLOAT_EQ(p.sizeStart.y, 28.46265411376953f);
    // Colour has a fraction of its own, about 0.0159, shared by the four channels. Red falls from
    // 1 to 0.984 and green rises from 0.5 to 0.508, each towards its end value.
    EXPECT_FLOAT_EQ(p.colorStart.r, 0.9841268062591553f);
    EXPECT_FLOAT_EQ(p.colorStart.g, 0.5079365968704224f);
    EXPECT_FLOAT_EQ(p.colorStart.b, 0.25793659687042236f);
    EXPECT_FLOAT_EQ(p.colorStart.a, 0.9841268062591553f);
    // The final state fixes the count: one draw each for life, heading, speed, acceleration,
    // tangential acceleration, gravitation, angle and spin, plus one for size and one for colour.
    EXPECT_EQ(ParticleRandom().GetState(), 272758764u) << "ten draws, no more";

    // What is not drawn comes straight from the settings and the system.
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_EQ(p.position, KS_VECTOR2(100.0f, 200.0f));
    EXPECT_EQ(p.size, KS_VECTOR2(10.0f, 20.0f)) << "the current size starts at the settings' start";
    EXPECT_EQ(p.sizeEnd, KS_VECTOR2(30.0f, 60.0f));
    // Like the current size, the current colour begins at the settings' start and not at the
    // shifted p.colorStart.
    EXPECT_EQ(p.color, s.colorStart);
    EXPECT_EQ(p.colorEnd, s.colorEnd);
    EXPECT_EQ(p.frameCount, 3);
    EXPECT_EQ(p.frame, 0);
    EXPECT_FLOAT_EQ(p.frameTime, 1.0f / 12.0f);
    EXPECT_EQ(p.frameTimer, 0.0f);

    // Without the two random fractions the emission takes eight draws.
    s.sizeRandom = 0.0f;
    s.colorRandom = 0.0f;
    system.SetSettings(s);
    ParticleRandom().SetSeed(7u);
    // A second generator with the same seed makes eight plain draws. Equal end states show that
    // the emission took as many; the ranges do not matter, because only the number of steps
    // changes the state.
    KCRandom reference(7u);
    for (int i = 0; i < 8; ++i) reference.GetFloat(0.0f, 1.0f);
    system.Emit();
    EXPECT_EQ(ParticleRandom().GetState(), reference.GetState());
    // The first particle still occupies slot 0, so the new one is in slot 1.
    EXPECT_EQ(Particle(system, 1).sizeStart, s.sizeStart);
    EXPECT_EQ(Particle(system, 1).colorStart, s.colorStart);
}

TEST(ParticleEmit, LifeIsAtLeastAMillisecond) {
    // Zero, a negative value and half a millisecond are raised to 0.001 s. Size and colour follow
    // the age relative to the life, so a life of zero would leave them without a usable fraction.
    for (float life : {0.0f, -3.0f, 0.0005f}) {
        KCPlainSystem system;
        system.SetCountMax(1);
        EmitAt(system, 0.0f, life);
        EXPECT_FLOAT_EQ(Particle(system, 0).life, 0.001f) << life;
    }
}

TEST(ParticleEmit, HeadingZeroPointsRightAndNinetyUp) {
    // y grows downwards, so heading 90 gives the velocity (0, -10). 270 and -90 are the same
    // heading and both point down.
    struct Case {
        float direction;
        float vx, vy;
    } cases[] = {{0, 10, 0}, {90, 0, -10}, {180, -10, 0}, {270, 0, 10}, {-90, 0, 10}};
    for (const Case& c : cases) {
        KCPlainSystem system;
        system.SetCountMax(1);
        KS_PARTICLE_SETTINGS s;
        s.direction = c.direction;
        s.speedMin = s.speedMax = 10.0f;
        system.SetSettings(s);
        system.Emit();
        // A tolerance is needed because the cosine of 90 degrees, taken in radians, is close to
        // zero in floating point but not exactly zero.
        EXPECT_NEAR(Particle(system, 0).velocity.x, c.vx, 1e-4f) << c.direction;
        EXPECT_NEAR(Particle(system, 0).velocity.y, c.vy, 1e-4f) << c.direction;
    }
}

TEST(ParticleEmit, AFullArrayTakesNoParticle) {
    KCPlainSystem system;
    system.SetCountMax(2);
    // The third emission finds both slots taken and is dropped; it neither overwrites a particle
    // nor enlarges the array.
    for (int i = 0; i < 3; ++i) EmitAt(system, float(i), 5.0f);
    EXPECT_EQ(LiveXs(system), (std::vector<float>{0.0f, 1.0f}));
}

// ---------------------------------------------------------------------------
// The emission clock

TEST(ParticleClock, AtMostOneParticlePerFrame) {
    KCPlainSystem system;
    system.SetCountMax(100);
    system.SetLoop(true);
    // At 100 per second and 60 frames per second about 1.7 particles would be due in a frame. The
    // clock gives one and does not catch up, so the live count equals the frame number. The long
    // life and the maximum of 100 keep other limits out.
    KS_PARTICLE_SETTINGS s = Still(60.0f);
    s.perSecond = 100.0f;
    system.SetSettings(s);
    ASSERT_EQ(system.Start(), 1);
    for (int frame = 1; frame <= 10; ++frame) {
        EXPECT_EQ(Frame(system, 1.0f / 60.0f), 1);
        EXPECT_EQ(system.GetLiveCount(), frame);
    }
}

TEST(ParticleClock, ZeroPerSecondGivesOneParticle) {
    KCPlainSystem system;
    system.SetCountMax(10);
    system.SetLoop(true);
    KS_PARTICLE_SETTINGS s = Still(60.0f);
    // A rate of zero has no interval between particles. The first frame still emits, and nothing
    // follows in the other nineteen.
    s.perSecond = 0.0f;
    system.SetSettings(s);
    system.Start();
    for (int frame = 0; frame < 20; ++frame) Frame(system, 0.1f);
    EXPECT_EQ(system.GetLiveCount(), 1);
}

TEST(ParticleClock, PerSecondSpacesTheParticles) {
    KCPlainSystem system;
    system.SetCountMax(10);
    system.SetLoop(true);
    KS_PARTICLE_SETTINGS s = Still(60.0f);
    s.perSecond = 4.0f;  // one every 0.25 s
    system.SetSettings(s);
    system.Start();
    std::vector<int> counts;
    for (int frame = 0; frame < 6; ++frame) {
        // The first frame emits at once and sets a wait of 0.25 s. The next two leave 0.15 and
        // 0.05 s of it, and the fourth goes past its end and emits.
        Frame(system, 0.1f);
        counts.push_back(system.GetLiveCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 2, 2, 2}));
}

TEST(ParticleClock, NoEmissionTimeWithoutLoopStopsAtOnce) {
    KCPlainSystem system;
    system.SetCountMax(10);
    // Duration and loop keep their defaults, so the first frame already exceeds the emission time.
    // Update still returns 1, because the system was running when the frame began, but it stops
    // without emitting.
    system.SetSettings(Still(1.0f));
    system.Start();
    EXPECT_EQ(Frame(system, 0.016f), 1);
    EXPECT_EQ(system.GetState(), KC_APARTICLE_SYSTEM::STATE_STOPPED);
    EXPECT_EQ(system.GetLiveCount(), 0);
    EXPECT_EQ(Frame(system, 0.016f), 0);
}

TEST(ParticleClock, TheEmissionTimeEndsTheRun) {
    KCPlainSystem system;
    system.SetCountMax(10);
    system.SetDuration(0.25f);
    system.SetSettings(Still(60.0f));
    system.Start();
    std::vector<int> counts;
    // The elapsed time is tested before emission, so the frame that passes the limit adds no
    // particle. The two emitted earlier stay, because stopping does not remove particles.
    for (int frame = 0; frame < 4; ++frame) {
        Frame(system, 0.1f);
        counts.push_back(system.GetLiveCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 2})) << "the third frame passes 0.25 s and stops";
    EXPECT_EQ(system.GetState(), KC_APARTICLE_SYSTEM::STATE_STOPPED);
}

TEST(ParticleClock, StartWaitsForTheDelayAgainAfterStop) {
    KCPlainSystem system;
    system.SetCountMax(10);
    system.SetLoop(true);
    system.SetDelay(0.5f);
    system.SetSettings(Still(60.0f));

    EXPECT_EQ(system.Stop(), 0) << "already stopped";
    EXPECT_EQ(system.Start(), 1);
    EXPECT_EQ(system.Start(), 0) << "already running";
    std::vector<int> counts;
    // The emission timer starts at the delay and loses 0.2 per frame: 0.3, 0.1, then below zero,
    // which emits in the third frame.
    for (int frame = 0; frame < 3; ++frame) {
        Frame(system, 0.2f);
        counts.push_back(system.GetLiveCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1}));

    EXPECT_EQ(system.Stop(), 1);
    EXPECT_EQ(Frame(system, 0.2f), 0);
    EXPECT_EQ(system.GetLiveCount(), 1) << "the particle lives on";

    EXPECT_EQ(system.Start(), 1);
    // Start resets the clock instead of resuming it: no time has elapsed and the timer holds the
    // full delay.
    EXPECT_EQ(system.GetElapsed(), 0.0f);
    EXPECT_EQ(system.GetEmissionTimer(), 0.5f);
    // 0.3 s of the delay are left after this frame, so no second particle appears.
    Frame(system, 0.2f);
    EXPECT_EQ(system.GetLiveCount(), 1) << "the delay runs again";
}

TEST(ParticleClock, TheMaximumHoldsEmissionBack) {
    KCPlainSystem system;
    system.SetLoop(true);
    system.SetSettings(Still(0.25f));
    // Starting without any slots is allowed. The system stays in its running state, so emission
    // begins once SetCountMax provides room, without a second Start.
    system.Start();
    for (int frame = 0; frame < 5; ++frame) Frame(system, 0.1f);
    EXPECT_EQ(system.GetLiveCount(), 0) << "a maximum of 0 never emits";

    // The first particle is 0.1, 0.2 and 0.3 s old in frames 2, 3 and 4, so it passes its life of
    // 0.25 s in the fourth. Ageing comes before emission, which is why the freed slot is filled
    // within the same frame and the count does not drop.
    system.SetCountMax(2);
    std::vector<int> counts;
    for (int frame = 0; frame < 6; ++frame) {
        Frame(system, 0.1f);
        counts.push_back(system.GetLiveCount());
    }
    // The third frame finds the array full; from the fourth on, every frame
    // sees one particle die first and emits into the freed slot.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2, 2, 2, 2}));
}

TEST(ParticleClock, SetCountMaxKeepsTheFirstParticles) {
    KCPlainSystem system;
    system.SetCountMax(5);
    for (int i = 0; i < 5; ++i) EmitAt(system, float(i), 5.0f);

    // Shrinking drops the particles in slots past the new maximum and keeps the others in their
    // order.
    system.SetCountMax(3);
    EXPECT_EQ(system.GetCountMax(), 3);
    EXPECT_EQ(LiveXs(system), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    // Growing has to carry the live particles over without counting the new slots as live.
    system.SetCountMax(8);
    EXPECT_EQ(LiveXs(system), (std::vector<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(Particle(system, 2).life, 5.0f) << "the whole record moves";

    system.SetCountMax(-4);
    EXPECT_EQ(system.GetCountMax(), 0) << "a negative size counts as none";
    EXPECT_EQ(system.GetLiveCount(), 0);

    // The limit keeps a mistyped count_max from asking for two billion records.
    system.SetCountMax(2000000000);
    EXPECT_EQ(system.GetCountMax(), 100000) << "a count from data is bounded";
}

// ---------------------------------------------------------------------------
// Ageing and removal

TEST(ParticleAgeing, DyingParticlesAreReplacedByTheLast) {
    // Removal copies the last live particle over a dead one and then tests the same slot again.
    // For lives {0.5, 0.5, 5, 5, 0.5}: x = 4 moves into slot 0 and dies there, x = 3 moves in and
    // stays, then slot 1 dies and takes x = 2, leaving {3, 2}.
    struct Case {
        std::vector<float> lives;  // of the particles at x = 0, 1, 2, ...
        std::vector<float> survivors;
    } cases[] = {
        {{5, 0.5f, 0.5f, 5}, {0, 3}},           // two side by side in the middle
        {{5, 5, 0.5f, 0.5f}, {0, 1}},           // the last two
        {{5, 0.5f, 5, 0.5f}, {0, 2}},           // the one moved in dies too
        {{0.5f, 5, 5, 5}, {3, 1, 2}},           // the first
        {{0.5f, 0.5f, 0.5f, 0.5f}, {}},         // all
        {{0.5f, 0.5f, 5, 5, 0.5f}, {3, 2}},     // two in front, one at the back
    };
    for (const Case& c : cases) {
        KCPlainSystem system;
        system.SetCountMax(int32_t(c.lives.size()));
        for (size_t i = 0; i < c.lives.size(); ++i) EmitAt(system, float(i), c.lives[i]);
        // One second is past a life of 0.5 and well short of 5, so a single update decides each
        // case.
        gFrameTime = 1.0f;
        system.UpdateParticles();
        // The order of the slots is part of the check and not only the set of survivors, because
        // drawing goes by slot.
        EXPECT_EQ(LiveXs(system), c.survivors);
        // A particle moved into a freed slot must be aged there exactly once; skipping it would
        // leave its age at 0 and a second pass would make it 2.
        for (int i = 0; i < system.GetLiveCount(); ++i)
            EXPECT_EQ(Particle(system, i).age, 1.0f) << "every survivor ages once, x = " << Particle(system, i).position.x;
    }
}

TEST(ParticleAgeing, ParticlesAgeInEveryState) {
    KCPlainSystem system;
    system.SetCountMax(4);
    // The emission time ends inside the second frame, which leaves a live particle in a stopped
    // system for the rest of the test.
    system.SetDuration(0.15f);
    KS_PARTICLE_SETTINGS s = Still(0.5f);
    s.speedMin = s.speedMax = 10.0f;  // to the right
    system.SetSettings(s);
    system.Start();

    Frame(system, 0.1f);  // running: emits
    ASSERT_EQ(system.GetLiveCount(), 1);
    Frame(system, 0.1f);  // the emission time ends: stopped
    EXPECT_EQ(system.GetState(), KC_APARTICLE_SYSTEM::STATE_STOPPED);
    // Within a frame emission comes after ageing, so the particle left the first frame with age 0
    // and gains its first 0.1 s here. At speed 10 that moves it by 1.
    EXPECT_FLOAT_EQ(Particle(system, 0).age, 0.1f);
    EXPECT_FLOAT_EQ(Particle(system, 0).position.x, 1.0f);

    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Frame(system, 0.1f), 0);
    EXPECT_FLOAT_EQ(Particle(system, 0).age, 0.4f) << "stopped, it still ages";
    EXPECT_FLOAT_EQ(Particle(system, 0).position.x, 4.0f) << "and still moves";
    // The age is now 0.5. The frame after this one makes it 0.6 and removes the particle.
    Frame(system, 0.1f);
    EXPECT_EQ(system.GetLiveCount(), 1) << "an age equal to the life is not past it";
    Frame(system, 0.1f);
    EXPECT_EQ(system.GetLiveCount(), 0);
}

// ---------------------------------------------------------------------------
// Motion, size, colour, frames

TEST(ParticleMotion, OneStepUsesTheVelocityBeforeIt) {
    // The position moves by the old velocity and only then is the velocity changed. Gravitation of
    // 100 thus leaves the particle at (0, 0) with velocity (0, 100), and acceleration 5 at speed
    // 10 moves it by 10 and not by 15.
    struct Case {
        const char* what;
        float direction, speed, acceleration, tangential, gravitation;
        KS_VECTOR2 position, velocity;  // after one step of 1 s
    } cases[] = {
        {"gravitation pulls down", 0, 0, 0, 0, 100, {0, 0}, {0, 100}},
        {"acceleration along the velocity", 0, 10, 5, 0, 0, {10, 0}, {15, 0}},
        {"tangential acceleration across it", 0, 10, 0, 3, 0, {10, 0}, {10, 3}},
        {"a standing particle has no direction", 0, 0, 5, 3, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        KCPlainSystem system;
        system.SetCountMax(1);
        KS_PARTICLE_SETTINGS s = Still(10.0f);
        s.direction = c.direction;
        s.speedMin = s.speedMax = c.speed;
        // This and the tangential acceleration act relative to the direction of the velocity. At
        // speed 0 there is no direction, so they add nothing, while gravitation works without one.
        s.accelerationMin = s.accelerationMax = c.acceleration;
        s.tangentialMin = s.tangentialMax = c.tangential;
        s.gravitationMin = s.gravitationMax = c.gravitation;
        system.SetSettings(s);
        system.Emit();
        gFrameTime = 1.0f;
        system.UpdateParticles();
        const KS_PARTICLE& p = Particle(system, 0);
        EXPECT_NEAR(p.position.x, c.position.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.position.y, c.position.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-4f) << c.what;
    }
}

TEST(ParticleMotion, SizeSpinAndColourFollowTheAge) {
    KCPlainSystem system;
    system.SetCountMax(1);
    // A step of 1 s brings the age to half of this life, so size and colour stand midway: (10 +
    // 30) / 2 = 20, (10 + 50) / 2 = 30, and alpha 0.5.
    KS_PARTICLE_SETTINGS s = Still(2.0f);
    s.sizeStart = KS_VECTOR2(10.0f, 10.0f);
    s.sizeEnd = KS_VECTOR2(30.0f, 50.0f);
    // In degrees per second; one second gives 90 degrees, checked below as pi / 2.
    s.spinMin = s.spinMax = 90.0f;
    s.colorStart = KS_COLORf(0xFFFF0000u);  // opaque red
    s.colorEnd = KS_COLORf(0x00FF0000u);    // transparent red
    system.SetSettings(s);
    system.Emit();
    gFrameTime = 1.0f;
    system.UpdateParticles();
    const KS_PARTICLE& p = Particle(system, 0);
    EXPECT_EQ(p.size, KS_VECTOR2(20.0f, 30.0f));
    EXPECT_NEAR(p.angle, 1.5707963f, 1e-6f);
    EXPECT_FLOAT_EQ(p.color.a, 0.5f);
    EXPECT_FLOAT_EQ(p.color.r, 1.0f);
    EXPECT_FLOAT_EQ(p.color.g, 0.0f);
}

TEST(ParticleMotion, ColourRandomStartsPartWayFaded) {
    KCPlainSystem system;
    system.SetCountMax(50);
    KS_PARTICLE_SETTINGS s = Still(2.0f);
    s.colorStart = KS_COLORf(0xFFFF0000u);
    s.colorEnd = KS_COLORf(0x00FF0000u);
    // The start is moved at most half way to the end, so alpha lies between 1 and 0.5. Red is
    // equal at both ends and cannot change.
    s.colorRandom = 0.5f;
    system.SetSettings(s);
    // The generator is not seeded, so the checks must hold for practically any sequence. For all
    // fifty alphas to stay at 0.9 or above, each fraction would have to fall in the lowest fifth
    // of its range.
    for (int i = 0; i < 50; ++i) system.Emit();
    float lowest = 1.0f;
    for (int i = 0; i < 50; ++i) {
        const KS_COLORf& c = Particle(system, i).colorStart;
        EXPECT_GE(c.a, 0.5f);
        EXPECT_LE(c.a, 1.0f);
        EXPECT_EQ(c.r, 1.0f);
        lowest = std::min(lowest, c.a);
    }
    EXPECT_LT(lowest, 0.9f) << "fifty draws spread over the half";
}

TEST(ParticleMotion, FramesAdvanceWhenTheTimerExceedsTheFrameTime) {
    KCPlainSystem system;
    system.SetCountMax(1);
    system.SetFrameCount(4);
    system.SetFrameRate(10);
    system.SetSettings(Still(60.0f));
    system.Emit();
    std::vector<int> frames;
    // Half of the 0.1 s that a frame lasts. The third tick brings the timer to 0.15, advances the
    // frame and starts the timer from zero again; carrying the extra 0.05 over would bring the
    // second change after two ticks. Frame 3 is followed by frame 0.
    gFrameTime = 0.05f;
    for (int tick = 0; tick < 12; ++tick) {
        system.UpdateParticles();
        frames.push_back(Particle(system, 0).frame);
    }
    // Two ticks bring the timer to 0.1 exactly, which is not past 0.1.
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}));
}

TEST(ParticleMotion, SingleFrameParticlesKeepTheirFrame) {
    KCPlainSystem system;
    system.SetCountMax(1);
    system.SetFrameCount(1);
    // A rate of 0 gives no frame length. With a single frame the timer is not even advanced, so
    // the length does not matter.
    system.SetFrameRate(0);
    system.SetSettings(Still(60.0f));
    system.Emit();
    gFrameTime = 0.5f;
    for (int tick = 0; tick < 4; ++tick) system.UpdateParticles();
    EXPECT_EQ(Particle(system, 0).frame, 0);
    EXPECT_EQ(Particle(system, 0).frameTimer, 0.0f);
}

// ---------------------------------------------------------------------------
// The magnet

TEST(ParticleMagnet, PullsTowardsItsPosition) {
    KC_APARTICLE_IMPACT_MAGNET magnet;
    EXPECT_EQ(magnet.type, 1);
    EXPECT_EQ(magnet.attraction, 100.0f);
    EXPECT_EQ(magnet.SetPosition(0.0f, 40.0f), 1);

    // The pull adds attraction * frame time along the direction to the magnet: 100 * 0.5 = 50
    // towards y = 40. The distance of 30 plays no part.
    KS_PARTICLE p;
    p.position = KS_VECTOR2(0.0f, 10.0f);
    gFrameTime = 0.5f;
    magnet.Apply(p);
    EXPECT_EQ(p.velocity, KS_VECTOR2(0.0f, 50.0f));

    // At the magnet's own position there is no direction to pull in, so the velocity has to stay
    // as it was and not become undefined.
    KS_PARTICLE onTop;
    onTop.position = KS_VECTOR2(0.0f, 40.0f);
    magnet.Apply(onTop);
    EXPECT_EQ(onTop.velocity, KS_VECTOR2(0.0f, 0.0f));

    EXPECT_EQ(magnet.SetAttraction(0.0f), 1);
    magnet.Apply(p);
    EXPECT_EQ(p.velocity, KS_VECTOR2(0.0f, 50.0f));
}

TEST(ParticleMagnet, TheSystemAppliesItAfterEachStep) {
    // Declared outside the block below, so it outlives the system that holds its address. The read
    // after the block relies on the system leaving the magnet alone when it is destroyed.
    KC_APARTICLE_IMPACT_MAGNET magnet;
    magnet.SetPosition(100.0f, 0.0f);
    {
        KCPlainSystem system;
        system.SetCountMax(1);
        system.SetSettings(Still(10.0f));
        system.SetImpact(&magnet);
        system.Emit();
        gFrameTime = 0.1f;
        // The impact changes the velocity after the position was moved: the first step leaves x at
        // 0 with velocity 100 * 0.1 = 10, and the second moves it by 10 * 0.1 = 1.
        system.UpdateParticles();
        EXPECT_EQ(Particle(system, 0).position, KS_VECTOR2(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(Particle(system, 0).velocity.x, 10.0f);
        system.UpdateParticles();
        EXPECT_FLOAT_EQ(Particle(system, 0).position.x, 1.0f);
    }
    EXPECT_EQ(magnet.attraction, 100.0f) << "the system does not own its impact";
}

// ---------------------------------------------------------------------------
// The loader

TEST(ParticleLoader, ReadsTheWholeEmitter) {
    pugi::xml_document doc;
    const pugi::xml_node node = Parse(doc,
        "<emitter name='sparks'>"
        "  <emission><direction value='90'/><spread value='12.5'/><per_second value='40'/></emission>"
        "  <particle>"
        "    <life_time min='0.5' max='1.5'/><speed min='10' max='20'/>"
        "    <acceleration min='-1' max='2'/><acceleration_tangential min='90' max='180'/>"
        "    <gravitation min='3' max='4'/>"
        "    <size start_x='8' start_y='9' end_x='16' end_y='18' random='0.25'/>"
        "    <angle min='-10' max='10'/><spin min='5' max='6'/>"
        "    <color start='FFFF0000' end='00FF0000' random='0.5'/>"
        "  </particle>"
        "</emitter>");
    const KS_PARTICLE_SETTINGS s = KCParticleLoader::Instance().ReadEmitter(node);
    EXPECT_EQ(s.name, "sparks");
    // The plain numbers in the text are exact in binary, so equality suffices; the tangential
    // values go through a conversion and need a tolerance.
    EXPECT_EQ(s.direction, 90.0f);
    EXPECT_EQ(s.spread, 12.5f);
    EXPECT_EQ(s.perSecond, 40.0f);
    EXPECT_EQ(s.lifeMin, 0.5f);
    EXPECT_EQ(s.lifeMax, 1.5f);
    EXPECT_EQ(s.speedMin, 10.0f);
    EXPECT_EQ(s.speedMax, 20.0f);
    EXPECT_EQ(s.accelerationMin, -1.0f);
    EXPECT_EQ(s.accelerationMax, 2.0f);
    // This range is converted while reading, but direction, angle and spin keep their degrees here
    // and are converted by Emit. Converting a value in both places would scale it twice.
    EXPECT_FLOAT_EQ(s.tangentialMin, 1.5707963f) << "degrees become radians";
    EXPECT_FLOAT_EQ(s.tangentialMax, 3.1415927f);
    EXPECT_EQ(s.gravitationMin, 3.0f);
    EXPECT_EQ(s.gravitationMax, 4.0f);
    EXPECT_EQ(s.sizeStart, KS_VECTOR2(8.0f, 9.0f));
    EXPECT_EQ(s.sizeEnd, KS_VECTOR2(16.0f, 18.0f));
    EXPECT_EQ(s.sizeRandom, 0.25f);
    EXPECT_EQ(s.angleMin, -10.0f) << "angles stay in degrees until emission";
    EXPECT_EQ(s.angleMax, 10.0f);
    EXPECT_EQ(s.spinMin, 5.0f);
    EXPECT_EQ(s.spinMax, 6.0f);
    // The digits go alpha, red, green, blue, so 00FF0000 is red with zero alpha.
    EXPECT_EQ(s.colorStart, KS_COLORf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.colorEnd, KS_COLORf(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(s.colorRandom, 0.5f);
}

TEST(ParticleLoader, WithoutEmissionOnlyTheNameIsRead) {
    const KS_PARTICLE_SETTINGS defaults;
    EXPECT_EQ(KCParticleLoader::Instance().ReadEmitter(pugi::xml_node()).perSecond, defaults.perSecond);

    pugi::xml_document doc;
    KS_PARTICLE_SETTINGS s = KCParticleLoader::Instance().ReadEmitter(
        Parse(doc, "<emitter name='a'><particle><speed min='5' max='6'/></particle></emitter>"));
    EXPECT_EQ(s.name, "a");
    // The particle element is ignored although its speed maximum is 6, because without an emission
    // element reading stops after the name. Rate 1 and size 32 x 32 are the defaults.
    EXPECT_EQ(s.speedMax, 0.0f);
    EXPECT_EQ(s.perSecond, 1.0f);
    EXPECT_EQ(s.sizeStart, KS_VECTOR2(32.0f, 32.0f));

    pugi::xml_document bare;
    s = KCParticleLoader::Instance().ReadEmitter(Parse(bare, "<emitter><emission/></emitter>"));
    // Even an empty emission element turns on reading of the other fields, so absent numbers
    // replace the defaults. Colours are the exception and fall back to opaque white.
    EXPECT_EQ(s.perSecond, 0.0f) << "with an emission, what is absent reads as 0";
    EXPECT_EQ(s.sizeStart, KS_VECTOR2(0.0f, 0.0f));
    EXPECT_EQ(s.colorStart, KS_COLORf(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(ParticleLoader, ColoursAreHexadecimalWithFallBacks) {
    const KS_COLORf white(1.0f, 1.0f, 1.0f, 1.0f);
    // An unreadable start becomes white, and a missing or unreadable end takes the start. Short
    // values are not completed, so six digits leave alpha at zero. The digit 0 counts as readable
    // and does not trigger the fallback.
    struct Case {
        const char* attributes;
        KS_COLORf start, end;
    } cases[] = {
        {"", white, white},
        {"start='80FFFFFF'", KS_COLORf(0x80FFFFFFu), KS_COLORf(0x80FFFFFFu)},  // the end takes the start
        {"start='80FFFFFF' end='zz'", KS_COLORf(0x80FFFFFFu), KS_COLORf(0x80FFFFFFu)},
        {"start='zz' end='FF00FF00'", white, KS_COLORf(0xFF00FF00u)},
        {"start='ff0000'", KS_COLORf(0x00FF0000u), KS_COLORf(0x00FF0000u)},  // six digits: transparent
        {"start='0' end=' 0x10'", KS_COLORf(0u), KS_COLORf(0x10u)},          // readable zero, blanks, prefix
        {"start='-1'", KS_COLORf(0xFFFFFFFFu), KS_COLORf(0xFFFFFFFFu)},
        {"start='123456789AB'", KS_COLORf(0xFFFFFFFFu), KS_COLORf(0xFFFFFFFFu)},  // too long saturates
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        const std::string xml = std::string("<emitter><emission/><particle><color ") + c.attributes +
                                "/></particle></emitter>";
        const KS_PARTICLE_SETTINGS s = KCParticleLoader::Instance().ReadEmitter(Parse(doc, xml));
        EXPECT_EQ(s.colorStart, c.start) << c.attributes;
        EXPECT_EQ(s.colorEnd, c.end) << c.attributes;
    }
}

TEST(ParticleLoader, OnlyTypeOneMakesAMagnet) {
    // The magnet's class starts with attraction 100, but the loader stores the attribute even when
    // it is absent, which gives 0. A position with a single number is not taken in part: 7 gives
    // (0, 0).
    struct Case {
        const char* xml;
        bool magnet;
        float attraction;
        KS_VECTOR2 position;
    } cases[] = {
        {"<impact type='1' name='pull' attraction='25' position='10 20'/>", true, 25.0f, {10, 20}},
        {"<impact type='1'/>", true, 0.0f, {0, 0}},  // an absent attraction is 0, not 100
        {"<impact type='1' position='7'/>", true, 0.0f, {0, 0}},
        {"<impact type='2' attraction='25'/>", false, 0, {}},
        {"<impact attraction='25'/>", false, 0, {}},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        // The caller receives ownership of the impact, and null for a type other than 1.
        std::unique_ptr<KC_APARTICLE_IMPACT> impact(KCParticleLoader::Instance().ReadImpact(Parse(doc, c.xml)));
        ASSERT_EQ(impact != nullptr, c.magnet) << c.xml;
        if (!impact) continue;
        auto* magnet = dynamic_cast<KC_APARTICLE_IMPACT_MAGNET*>(impact.get());
        ASSERT_NE(magnet, nullptr);
        EXPECT_EQ(magnet->attraction, c.attraction) << c.xml;
        EXPECT_EQ(magnet->position, c.position) << c.xml;
    }
    EXPECT_EQ(KCParticleLoader::Instance().ReadImpact(pugi::xml_node()), nullptr);

    pugi::xml_document doc;
    std::unique_ptr<KC_APARTICLE_IMPACT> named(
        KCParticleLoader::Instance().ReadImpact(Parse(doc, "<impact type='1' name='pull'/>")));
    EXPECT_EQ(named->name, "pull");
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

class ParticleDraw : public sprite_test::RenderFixture {
protected:
    // Emits particles at the given positions with a common size and colour.
    void EmitEach(KC_APARTICLE_SYSTEM& system, const std::vector<KS_VECTOR2>& at, KS_VECTOR2 size,
                  uint32_t color) {
        KS_PARTICLE_SETTINGS s = Still(10.0f);
        // Equal start and end values keep size and colour the same at any age, so the expected
        // vertices do not depend on updates.
        s.sizeStart = s.sizeEnd = size;
        s.colorStart = s.colorEnd = KS_COLORf(color);
        system.SetSettings(s);
        for (const KS_VECTOR2& p : at) {
            // Must come before each Emit, since a particle takes the system's position when it is
            // emitted and does not follow later changes.
            system.SetPosition(p);
            system.Emit();
        }
    }
};

}  // namespace

TEST_F(ParticleDraw, NothingToDrawWithIsMinusOne) {
    KC_APARTICLE_SYSTEM_S sprites;
    KC_APARTICLE_SYSTEM_FONT texts;
    // Neither system was given a quad or a font. Draw reports that with -1, distinct from the 1 of
    // a successful call.
    EXPECT_EQ(sprites.Draw(), -1);
    EXPECT_EQ(texts.Draw(), -1);
    EXPECT_TRUE(TakeDraws().empty());
}

TEST_F(ParticleDraw, SpritesAreCentredQuadsFromTheLastSlot) {
    // The system works on this quad through a pointer, so the quad must live longer than the
    // system, and drawing changes it.
    KS_QUAD quad(render->GetDefaultTexture());
    KC_APARTICLE_SYSTEM_S system(&quad);
    system.SetCountMax(4);
    EmitEach(system, {{100, 50}, {300, 200}}, {20, 10}, 0x80FF0000u);
    EXPECT_EQ(system.Draw(), 1);

    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u) << "one texture, one key: one batch";
    ASSERT_EQ(draws[0].vertices.size(), 8u);
    const KS_VECTOR2 expected[2] = {{300, 200}, {100, 50}};  // last slot first
    for (int k = 0; k < 2; ++k) {
        const KS_VERTEX* v = &draws[0].vertices[size_t(k) * 4];
        // Corners lie half the size away from the particle: for (300, 200) and 20 x 10 they run
        // from (290, 195) to (310, 205).
        EXPECT_FLOAT_EQ(v[0].x, expected[k].x - 10.0f);
        EXPECT_FLOAT_EQ(v[0].y, expected[k].y - 5.0f);
        EXPECT_FLOAT_EQ(v[2].x, expected[k].x + 10.0f);
        EXPECT_FLOAT_EQ(v[2].y, expected[k].y + 5.0f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i].color, 0x80FF0000u);
    }
}

TEST_F(ParticleDraw, SpritesDrawWhatTheQuadPlacedAtEachParticleDraws) {
    // Particles of many sizes, angles, colours and frames, on a scaled
    // quad: the system's drawing against the quad placed, cut and drawn by
    // hand for each particle, last slot first.
    struct Case {
        const char* name;
        KS_VECTOR3 scale;
        KS_VECTOR3 rotation;
        bool parent;
    } cases[] = {
        {"turned about z only", {1.5f, 0.75f, 2.0f}, {0, 0, 0.3f}, false},
        {"also about x", {1, 1, 1}, {0.4f, 0, 0}, false},
        {"under a parent", {1, 1, 1}, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        KS_QUAD quad(render->GetDefaultTexture());
        KS_TRANSFORM parent;
        parent.SetPosition(30.0f, -20.0f, 0.0f);
        parent.SetAngle(0.5f);
        KS_TRANSFORM* t = quad.GetTransform();
        // Scale, the turn about x and the parent take part in the placement of each particle,
        // while position and the angle about z are replaced for each one.
        t->scale = c.scale;
        t->rotation = c.rotation;
        if (c.parent) t->parent = &parent;
        KC_APARTICLE_SYSTEM_S system(&quad);
        system.SetCountMax(300);
        system.SetColumns(3);
        system.SetRows(2);
        // Six frames fill the 3 x 2 cells. The particles stand on different frames, so the cell
        // has to be cut anew during a single Draw.
        system.SetFrameCount(6);
        system.SetFrameRate(7);
        KS_PARTICLE_SETTINGS s;
        s.spread = 180.0f;
        s.lifeMin = 5.0f;
        s.lifeMax = 9.0f;
        s.speedMin = 10.0f;
        s.speedMax = 90.0f;
        s.sizeStart = KS_VECTOR2(24.0f, 10.0f);
        s.sizeEnd = KS_VECTOR2(3.0f, 7.0f);
        s.sizeRandom = 0.5f;
        s.angleMin = -360.0f;
        s.angleMax = 360.0f;
        s.spinMin = -200.0f;
        s.spinMax = 200.0f;
        s.colorStart = KS_COLORf(0xFF20C0FFu);
        s.colorEnd = KS_COLORf(0x10FF0000u);
        s.colorRandom = 1.0f;
        system.SetSettings(s);
        ParticleRandom().SetSeed(7u);
        gFrameTime = 1.0f / 60.0f;
        // The first particle is about 5 s old at the end, 300 steps of 1/60 s, which is also the
        // shortest life allowed by the settings. The loops below therefore go by the live count
        // and not by 300.
        for (int i = 0; i < 300; ++i) {
            system.Emit();
            system.UpdateParticles();  // ages, sizes, colours, angles and frames all differ
        }
        // Copied before Draw, which changes the quad's vertices and transform. The parent is then
        // assigned explicitly, so that both quads hang on the same one.
        KS_QUAD reference(quad);
        KS_TRANSFORM* rt = reference.GetTransform();
        rt->parent = t->parent;
        // The system remembers the cell last cut on its quad. The reference starts from the same
        // value so that it recuts at the same particles.
        int32_t cell = system.GetCell();

        const int callsBefore = render->GetDrawCalls();
        ASSERT_EQ(system.Draw(), 1);
        const int calls = render->GetDrawCalls() - callsBefore;
        // Draws and matrix are saved before the reference is drawn, because it goes through the
        // same renderer and would mix its draws in and replace the matrix.
        const auto drawn = TakeDraws();
        const KS_MATRIX4 matrix = render->GetMatrix();

        for (int i = system.GetLiveCount() - 1; i >= 0; --i) {
            const KS_PARTICLE& p = Particle(system, i);
            rt->SetPosition(p.position.x, p.position.y, 0.0f);
            rt->SetAngle(p.angle);
            reference.SetSize(p.size);
            reference.SetVertexColors(p.color.ToU32());
            if (p.frame != cell) {
                reference.SetGridCell(3, 2, p.frame, false);
                cell = p.frame;
            }
            // Follows SetSize, because the middle depends on the current width and height.
            reference.SetHotSpot(HS_MID, 0.0f, 0.0f);
            reference.DrawWorld();
        }
        const auto expected = TakeDraws();
        // Each particle counts as one draw call, although the recorded draws may join several
        // quads into a batch.
        EXPECT_EQ(calls, system.GetLiveCount()) << c.name;
        ASSERT_EQ(drawn.size(), expected.size()) << c.name;
        for (size_t d = 0; d < drawn.size(); ++d) {
            ASSERT_EQ(drawn[d].vertices.size(), expected[d].vertices.size()) << c.name;
            EXPECT_EQ(drawn[d].indices, expected[d].indices) << c.name;
            for (size_t k = 0; k < drawn[d].vertices.size(); ++k) {
                const KS_VERTEX& a = drawn[d].vertices[k];
                const KS_VERTEX& b = expected[d].vertices[k];
                // Fatal, so that one wrong particle does not bring a report for each of up to 1200
                // vertices.
                ASSERT_FLOAT_EQ(a.x, b.x) << c.name << " vertex " << k;
                ASSERT_FLOAT_EQ(a.y, b.y) << c.name << " vertex " << k;
                ASSERT_FLOAT_EQ(a.z, b.z) << c.name << " vertex " << k;
                ASSERT_EQ(a.color, b.color) << c.name << " vertex " << k;
                ASSERT_FLOAT_EQ(a.u, b.u) << c.name << " vertex " << k;
                ASSERT_FLOAT_EQ(a.v, b.v) << c.name << " vertex " << k;
            }
        }
        // The quad and the renderer are left as by the last particle drawn.
        EXPECT_EQ(system.GetCell(), cell) << c.name;
        // Drawing also has an effect on whoever uses the quad next: it keeps the size, colour and
        // cell of slot 0, which is drawn last.
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(quad.vertices[k].x, reference.vertices[k].x) << c.name;
            EXPECT_FLOAT_EQ(quad.vertices[k].y, reference.vertices[k].y) << c.name;
            EXPECT_EQ(quad.vertices[k].color, reference.vertices[k].color) << c.name;
            EXPECT_FLOAT_EQ(quad.vertices[k].u, reference.vertices[k].u) << c.name;
        }
        EXPECT_FLOAT_EQ(t->pivot.x, rt->pivot.x) << c.name;
        EXPECT_FLOAT_EQ(t->position.x, rt->position.x) << c.name;
        EXPECT_FLOAT_EQ(t->rotation.z, rt->rotation.z) << c.name;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(matrix.m[r][k], render->GetMatrix().m[r][k]) << c.name;
    }
}

TEST_F(ParticleDraw, TheGridCellFollowsTheFrame) {
    // Cells are counted along the rows: frame 3 of a 2 x 2 grid is column 3 % 2 = 1 and row 3 / 2
    // = 1, so u and v run from 0.5 to 1. On 4 x 1 it is the last column, from 0.75. A zero in
    // either number keeps the whole texture and cell 0.
    struct Case {
        int32_t columns, rows;
        float u1, v1, u2, v2;  // of the particle on frame 3
        int32_t cell;
    } cases[] = {
        {2, 2, 0.5f, 0.5f, 1.0f, 1.0f, 3},
        {4, 1, 0.75f, 0.0f, 1.0f, 1.0f, 3},
        {0, 2, 0.0f, 0.0f, 1.0f, 1.0f, 0},  // no columns: no cell is cut
        {2, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        KS_QUAD quad(render->GetDefaultTexture());
        KC_APARTICLE_SYSTEM_S system(&quad);
        system.SetCountMax(1);
        system.SetColumns(c.columns);
        system.SetRows(c.rows);
        system.SetFrameCount(4);
        system.SetFrameRate(10);
        EmitEach(system, {{0, 0}}, {8, 8}, 0xFFFFFFFFu);
        // Longer than the 0.1 s of a frame at rate 10, so each of the three ticks advances by one,
        // from frame 0 to frame 3.
        gFrameTime = 0.15f;
        for (int tick = 0; tick < 3; ++tick) system.UpdateParticles();
        ASSERT_EQ(system.GetParticles()[0].frame, 3);

        system.Draw();
        EXPECT_EQ(system.GetCell(), c.cell) << c.columns << "x" << c.rows;
        const auto draws = TakeDraws();
        ASSERT_EQ(draws.size(), 1u);
        const KS_VERTEX* v = draws[0].vertices.data();
        EXPECT_FLOAT_EQ(v[0].u, c.u1) << c.columns << "x" << c.rows;
        EXPECT_FLOAT_EQ(v[0].v, c.v1) << c.columns << "x" << c.rows;
        EXPECT_FLOAT_EQ(v[2].u, c.u2) << c.columns << "x" << c.rows;
        EXPECT_FLOAT_EQ(v[2].v, c.v2) << c.columns << "x" << c.rows;
    }
}

TEST_F(ParticleDraw, TextsAreDrawnAtEachParticleInItsColour) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<font><info face='t'/><common lineHeight='10' base='8' scaleW='16' scaleH='16'/>"
        "<chars><char id='65' x='0' y='0' width='4' height='10' xoffset='0' yoffset='0' xadvance='4'/>"
        "<char id='37' x='4' y='0' width='4' height='10' xoffset='0' yoffset='0' xadvance='4'/></chars></font>"));
    KCBitmapFont font;
    ASSERT_TRUE(font.Load(&doc, render->GetDefaultTexture(), 16));
    // Upper left alignment puts the first corner of the text exactly on the particle's position,
    // which the coordinates below rely on.
    font.SetAlignment(HS_UL);
    KC_APARTICLE_SYSTEM_FONT system(&font);
    system.SetText(L"A%%");  // a format: "%%" shows one percent sign
    system.SetCountMax(2);
    EmitEach(system, {{10, 20}, {40, 60}}, {1, 1}, 0xFF00FF00u);
    EXPECT_EQ(system.Draw(), 1);

    const auto draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 16u) << "two glyphs for each of two particles";
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 10.0f) << "slot order";
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 20.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[8].x, 40.0f);
    // Vertex 12 begins the second glyph of the second text, one advance of 4 to the right of x =
    // 40. Unlike sprites, texts are drawn from slot 0 upwards.
    EXPECT_FLOAT_EQ(draws[0].vertices[12].x, 44.0f);
    for (const KS_VERTEX& v : draws[0].vertices) EXPECT_EQ(v.color, 0xFF00FF00u);
}
