/*
 * Builds particle effects from XML and ties each particle system to the font or quad it draws
 * with. A caller takes a factory from the type table and calls LoadXml, which stores the image
 * name and leaves the effect on the default texture. Load then fetches the real texture from the
 * resource repository, and Unload gives it back. Start, Update and Draw go straight to the system,
 * which only borrows the impact and the font or quad, so the effect must outlive it. The
 * destructors do not call Unload; that is left to the owner.
 */
#include "particles.h"

#include <cmath>
#include <utility>

#include "engine/base/text.h"
#include "engine/files/resource_repository.h"
#include "engine/render/mesh.h"

namespace KSM {

namespace {

float FloatOf(pugi::xml_node node, const char* attribute) {
    // For a missing attribute pugixml's value() is an empty string, not null, so the converter
    // gets a valid pointer.
    return StringToFloat(node.attribute(attribute).value());
}

int32_t IntOf(pugi::xml_node node, const char* attribute) {
    return StringToInt(node.attribute(attribute).value());
}

// The engine's own kind is in the table before main runs.
struct KCFontTypeRegistration {
    KCFontTypeRegistration() { KCParticlesFont::Register("font"); }
} gFontTypeRegistration;

}  // namespace

// --- the type table --------------------------------------------------------

std::map<std::string, KCParticlesFactory>& ParticleTypeTable() {
    // Local to the function so that the first caller constructs it. Registrations run from static
    // initialisers, whose order across source files is not fixed, and a namespace-scope map might
    // not exist yet.
    static std::map<std::string, KCParticlesFactory> table;
    return table;
}

void RegisterParticleType(const std::string& typeName, KCParticlesFactory factory) {
    // Registering a name again replaces its earlier factory.
    ParticleTypeTable()[typeName] = factory;
}

bool RegisterSpriteParticleType() {
    RegisterParticleType("sprite", &KCParticlesSprite::Create);
    return true;
}

// --- the common part -------------------------------------------------------

KCParticles::~KCParticles() { delete impact; }

bool KCParticles::LoadXml(pugi::xml_node node) {
    if (!node) return false;
    // The order matters: the sprite kind's ReadXml takes the quad's size from the emitter
    // settings, so the emitter must be read first. A failure part way leaves the steps already
    // done in place.
    if (!ReadSystem(node.child("system"))) return false;
    if (!ReadEmitter(node.child("emitter"))) return false;
    // The result is ignored because an effect may have no impact.
    ReadImpact(node.child("impact"));
    return ReadXml(node);
}

// <system type name loop position emission_time emission_delay count_max
//         frame_count row col frame_per_second/>; absent numbers read as 0.
bool KCParticles::ReadSystem(pugi::xml_node node) {
    if (!node || !system) return false;
    system->SetName(node.attribute("name").value());
    system->SetLoop(node.attribute("loop").as_bool());
    system->SetPosition(KS_VECTOR2(std::string(node.attribute("position").value())));
    system->SetDuration(FloatOf(node, "emission_time"));
    system->SetDelay(FloatOf(node, "emission_delay"));
    system->SetCountMax(IntOf(node, "count_max"));
    system->SetFrameCount(IntOf(node, "frame_count"));
    system->SetRows(IntOf(node, "row"));
    system->SetColumns(IntOf(node, "col"));
    system->SetFrameRate(IntOf(node, "frame_per_second"));
    return true;
}

bool KCParticles::ReadEmitter(pugi::xml_node node) {
    if (!node || !system) return false;
    system->SetSettings(KCParticleLoader::Instance().ReadEmitter(node));
    return true;
}

bool KCParticles::ReadImpact(pugi::xml_node node) {
    KC_APARTICLE_IMPACT* fresh = KCParticleLoader::Instance().ReadImpact(node);
    if (!fresh || !system) {
        // Without a system nothing would hold the new impact, so it is freed here. The previous
        // impact stays in use.
        delete fresh;
        return false;
    }
    // The system still points at the old impact here, so SetImpact has to follow before the next
    // Update.
    delete impact;
    impact = fresh;
    system->SetImpact(impact);
    return true;
}

KS_VECTOR2 KCParticles::GetPosition() const { return system ? system->GetPosition() : KS_VECTOR2(); }

int KCParticles::SetPosition(float x, float y) { return system ? system->SetPosition(x, y) : 0; }

int KCParticles::Start() { return system ? system->Start() : 0; }

int KCParticles::Stop() { return system ? system->Stop() : 0; }

int KCParticles::Update() { return system ? system->Update() : 0; }

int KCParticles::Draw() { return system ? system->Draw() : -1; }

bool KCParticles::Load() {
    LoadResources();
    return true;
}

bool KCParticles::Unload() {
    UnloadResources();
    return true;
}

// --- text particles --------------------------------------------------------

KCParticlesFont::KCParticlesFont() { system = new KC_APARTICLE_SYSTEM_FONT(&font); }

KCParticlesFont::~KCParticlesFont() {
    // The system goes while the font it points to still exists: members are destroyed after this
    // body, and the base destructor frees the impact last.
    delete system;
    system = nullptr;
}

KCParticles* KCParticlesFont::Create() { return new KCParticlesFont(); }

void KCParticlesFont::Register(const std::string& typeName) { RegisterParticleType(typeName, &KCParticlesFont::Create); }

void KCParticlesFont::SetParentTransform(const KS_TRANSFORM* parent) { font.SetParent(parent); }

KS_TRANSFORM* KCParticlesFont::GetTransform() { return font.GetTransform(); }

bool KCParticlesFont::ReadXml(pugi::xml_node node) { return ReadFont(node.child("font")); }

// <font xml="group file.xml" image="group file.png"/>
bool KCParticlesFont::ReadFont(pugi::xml_node node) {
    if (!node || !gResourceRepository) return false;
    pugi::xml_document* document = gResourceRepository->GetXml(node.attribute("xml").value());
    if (!document) return false;
    image = node.attribute("image").value();
    font.Load(document, DefaultTexture(), 600);
    // Pairs with the successful GetXml above; the early returns hold no handle.
    gResourceRepository->ReleaseHandle(document);
    return true;
}

bool KCParticlesFont::LoadResources() {
    KS_TEXTURE* held = font.GetTexture();
    // The default texture, or none, counts as not loaded. A repeated call therefore does not fetch
    // a second texture against a single release.
    if (held && held != DefaultTexture()) return false;
    if (!gResourceRepository) return false;
    font.SetTexture(gResourceRepository->GetTexture(image));
    return true;
}

bool KCParticlesFont::UnloadResources() {
    if (gResourceRepository && font.GetTexture()) gResourceRepository->ReleaseTexture(font.GetTexture());
    // Returning to the default lets a later LoadResources pass its check.
    font.SetTexture(DefaultTexture());
    return true;
}

void KCParticlesFont::SetText(const std::string& text) {
    // The cast holds because the constructor made the system as this type.
    static_cast<KC_APARTICLE_SYSTEM_FONT*>(system)->SetText(Utf8ToWide(text));
}

// --- sprite particles ------------------------------------------------------

KCParticlesSprite::KCParticlesSprite() {
    quad.SetTexture(DefaultTexture(), nullptr);
    system = new KC_APARTICLE_SYSTEM_S(&quad);
}

KCParticlesSprite::~KCParticlesSprite() {
    delete system;
    system = nullptr;
}

KCParticles* KCParticlesSprite::Create() { return new KCParticlesSprite(); }

void KCParticlesSprite::SetParentTransform(const KS_TRANSFORM* parent) {
    if (quad.GetTransform()) quad.GetTransform()->parent = parent;
}

KS_TRANSFORM* KCParticlesSprite::GetTransform() { return quad.GetTransform(); }

bool KCParticlesSprite::ReadXml(pugi::xml_node node) { return ReadTexture(node.child("texture")); }

// <texture image="group file.png" texX1 texY1 texX2 texY2 tex_rotate multyply/>
// The frame is given in coordinates of the real texture; until that texture
// is loaded the quad stands on the default one.
bool KCParticlesSprite::ReadTexture(pugi::xml_node node) {
    if (!node) return false;
    image = node.attribute("image").value();
    KS_TEXTURE* standIn = DefaultTexture();
    // The presence of texX1 alone selects the frame branch; the other coordinates are then read
    // even if absent.
    if (node.attribute("texX1")) {
        KS_TEXTURE_FRAME frame;
        frame.texture = standIn;
        frame.left = FloatOf(node, "texX1");
        frame.top = FloatOf(node, "texY1");
        frame.right = FloatOf(node, "texX2");
        frame.bottom = FloatOf(node, "texY2");
        frame.turned = node.attribute("tex_rotate").as_bool();
        const float width = standIn ? static_cast<float>(standIn->width) : 0.0f;
        const float height = standIn ? static_cast<float>(standIn->height) : 0.0f;
        // Coordinates are fractions of the texture: 0.25 to 0.75 on a width of 64 gives 32. The
        // absolute value keeps the size positive when right is less than left.
        frame.width = std::fabs(frame.right - frame.left) * width;
        frame.height = std::fabs(frame.bottom - frame.top) * height;
        // A turned frame exchanges its sides, so 32 x 16 becomes 16 x 32.
        if (frame.turned) std::swap(frame.width, frame.height);
        quad.SetFrame(&frame, nullptr);
        // The frame's size was worked out from the default texture, not the real one, so the quad
        // takes the emitter's start size instead.
        quad.SetSize(system->GetSettings().sizeStart);
    } else {
        quad.SetTexture(standIn, nullptr);
    }
    // Without the attribute the quad keeps the blending it has.
    if (node.attribute("multyply")) quad.SetAdditiveBlend(node.attribute("multyply").as_bool());
    quad.state.SetFilter(3);
    quad.SetHotSpot(HS_MID, 0.0f, 0.0f);
    return true;
}

bool KCParticlesSprite::LoadResources() {
    KS_TEXTURE* held = quad.GetTexture();
    if (held && held != DefaultTexture()) return true;
    if (!gResourceRepository) return false;
    KS_TEXTURE* texture = gResourceRepository->GetTexture(image);
    // The quad stays on the default texture, so a later call can try again.
    if (!texture) return false;
    // The qualified call bypasses the quad's own SetTexture. Being fractions, the coordinates from
    // ReadTexture fit a real texture of another size.
    quad.KC_MESH::SetTexture(texture);  // the texture coordinates stay
    return true;
}

bool KCParticlesSprite::UnloadResources() {
    KS_TEXTURE* held = quad.GetTexture();
    KS_TEXTURE* standIn = DefaultTexture();
    // The default texture was not fetched by LoadResources, so it is not released here.
    if (!held || held == standIn) return true;
    const bool released = gResourceRepository && gResourceRepository->ReleaseTexture(held);
    // Done even when the release failed or there is no repository, so the quad does not keep a
    // texture it has given up; the result still reports the failure.
    quad.KC_MESH::SetTexture(standIn);
    return released;
}

}  // namespace KSM
