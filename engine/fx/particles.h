// Particle effects: a particle system read from XML together with its
// emitter settings, an optional impact and what its particles are drawn
// with. KCParticlesFont draws a text with a bitmap font of its own,
// KCParticlesSprite a textured quad. Effects are made by type name through
// a process-wide table: the engine enters "font" before main; the game
// enters "sprite" with RegisterSpriteParticleType.
#pragma once

#include <map>
#include <string>

#include <pugixml.hpp>

#include "engine/base/types.h"
#include "engine/render/bitmap_font.h"
#include "engine/render/quad.h"
#include "particle_system.h"

namespace KSM {

class KCParticles {
public:
    KCParticles() = default;
    // Deletes the impact; each kind deletes its own system.
    virtual ~KCParticles();
    KCParticles(const KCParticles&) = delete;
    KCParticles& operator=(const KCParticles&) = delete;

    virtual std::string GetTypeName() const = 0;
    virtual void SetParentTransform(const KS_TRANSFORM* parent) = 0;
    // The transform the particles are drawn in.
    virtual KS_TRANSFORM* GetTransform() = 0;
    // The kind's own element of the effect.
    virtual bool ReadXml(pugi::xml_node node) = 0;
    virtual bool LoadResources() = 0;
    virtual bool UnloadResources() = 0;

    // The whole effect element: "system" and "emitter" are required,
    // "impact" is optional, then the kind's own XML decides.
    bool LoadXml(pugi::xml_node node);
    bool ReadSystem(pugi::xml_node node);
    bool ReadEmitter(pugi::xml_node node);
    bool ReadImpact(pugi::xml_node node);

    // Forwarded to the system.
    KS_VECTOR2 GetPosition() const;
    int SetPosition(float x, float y);
    int Start();
    int Stop();
    int Update();
    int Draw();

    // LoadResources / UnloadResources; true whatever they said.
    bool Load();
    bool Unload();

    KC_APARTICLE_SYSTEM* GetSystem() const { return system; }
    KC_APARTICLE_IMPACT* GetImpact() const { return impact; }

protected:
    KC_APARTICLE_SYSTEM* system = nullptr;  // made and deleted by the kind
    KC_APARTICLE_IMPACT* impact = nullptr;  // owned
};

// A function that makes a new effect of one kind.
using KCParticlesFactory = KCParticles* (*)();

// Type name -> factory; made on first use.
std::map<std::string, KCParticlesFactory>& ParticleTypeTable();
void RegisterParticleType(const std::string& typeName, KCParticlesFactory factory);

// Particles drawn as a text ("font").
class KCParticlesFont : public KCParticles {
public:
    KCParticlesFont();
    ~KCParticlesFont() override;

    static KCParticles* Create();
    // Enters Create in the type table under the name.
    static void Register(const std::string& typeName);

    std::string GetTypeName() const override { return "font"; }
    void SetParentTransform(const KS_TRANSFORM* parent) override;
    KS_TRANSFORM* GetTransform() override;
    // The child "font": its "xml" (BMFont description, from the repository)
    // and "image" (the texture's resource name).
    bool ReadXml(pugi::xml_node node) override;
    bool ReadFont(pugi::xml_node node);
    // false, doing nothing, when the font holds a texture already.
    bool LoadResources() override;
    bool UnloadResources() override;

    // UTF-8; every particle shows it.
    void SetText(const std::string& text);

    KCBitmapFont& GetFont() { return font; }
    const std::string& GetImage() const { return image; }

private:
    std::string image;
    KCBitmapFont font;
};

// Particles drawn as a textured quad ("sprite").
class KCParticlesSprite : public KCParticles {
public:
    KCParticlesSprite();
    ~KCParticlesSprite() override;

    static KCParticles* Create();

    std::string GetTypeName() const override { return "sprite"; }
    void SetParentTransform(const KS_TRANSFORM* parent) override;
    KS_TRANSFORM* GetTransform() override;
    // The child "texture": "image", the frame "texX1" "texY1" "texX2"
    // "texY2" "tex_rotate", and "multyply" (additive blending).
    bool ReadXml(pugi::xml_node node) override;
    bool ReadTexture(pugi::xml_node node);
    // true, doing nothing, when the quad holds a texture already; false
    // without a repository.
    bool LoadResources() override;
    bool UnloadResources() override;

    KS_QUAD& GetQuad() { return quad; }
    const std::string& GetImage() const { return image; }

private:
    KS_QUAD quad;
    std::string image;
};

// The game's registration of the "sprite" kind; call it from a static
// initialiser, e.g. `static const bool kSprites = KSM::RegisterSpriteParticleType();`.
// Returns true.
bool RegisterSpriteParticleType();

}  // namespace KSM
