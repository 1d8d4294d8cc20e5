// The particle kinds the game adds to the engine's: "sprite", particles drawn
// as a textured quad (the card-pair sparkles and the win effect use it).
#include "engine/fx/particles.h"

namespace {
[[maybe_unused]] const bool kSpriteParticles = KSM::RegisterSpriteParticleType();
}  // namespace
