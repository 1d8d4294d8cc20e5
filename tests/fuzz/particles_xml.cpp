// Fuzz target: the particle effect list and its parts (system attributes,
// emitter, impact, texture frame), then a few frames of every effect it
// made. Parse only: no renderer and no repository are made, so text effects
// are refused at their font and sprite effects stand on no texture.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/particles.h"
#include "engine/fx/particles_registry.h"

namespace {

// Frames with the data's first byte as a frame time of up to a quarter second.
void Run(KSM::KCParticles& effect, float dt) {
    effect.Start();
    for (int frame = 0; frame < 6; ++frame) {
        KSM::gFrameTime = dt;
        effect.Update();
        effect.Draw();
    }
    effect.Stop();
    effect.Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sprites = KSM::RegisterSpriteParticleType();
    (void)sprites;

    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    const float dt = size > 0 ? float(data[0]) / 1024.0f : 0.016f;
    KSM::ParticleRandom().SetSeed(static_cast<uint32_t>(size));

    const pugi::xml_node root = doc.document_element();
    KSM::KCParticlesRegistry registry;
    registry.Load(root);
    registry.LoadAll();
    int count = 0;
    for (pugi::xml_node element : root.children()) {
        if (++count > 8) break;
        if (element.type() != pugi::node_element) continue;
        const std::string name = element.attribute("name").value();
        if (KSM::KCParticles* effect = registry.Get(name)) Run(*effect, dt);

        // The readers on their own, whatever the element is called.
        KSM::KCParticleLoader::Instance().ReadEmitter(element);
        std::unique_ptr<KSM::KC_APARTICLE_IMPACT> impact(KSM::KCParticleLoader::Instance().ReadImpact(element));
        KSM::KCParticlesSprite sprite;
        sprite.ReadSystem(element);
        sprite.ReadEmitter(element.child("emitter"));
        sprite.ReadTexture(element);
        Run(sprite, dt);
    }
    registry.UpdateAll();
    registry.DrawAll();
    registry.UnloadAll();
    return 0;
}
