/*
 * Builds effects from an XML list, holds them by name and passes group calls on to them. Load
 * parses and registers; LoadAll is a separate step that calls each effect's own Load, so the list
 * must be read first or there is nothing to reach. The map owns the effects, and Get, Start and
 * Stop look one up by name and cope with a name that is missing.
 */
#include "particles_registry.h"

#include <utility>

#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"

namespace KSM {

KCParticlesRegistry::~KCParticlesRegistry() = default;

// <effects>
//   <effect name="...">
//     <system type="font|sprite" .../> <emitter .../> <impact .../>?
//     <font .../> or <texture .../>
//   </effect>
// </effects>
bool KCParticlesRegistry::Load(pugi::xml_node root) {
    if (!root) return false;
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element) continue;
        const std::string name = element.attribute("name").value();
        std::unique_ptr<KCParticles> effect(CreateByType(element.child("system").attribute("type").value()));
        if (!effect) continue;
        // A refused effect is deleted here, as the unique_ptr goes out of scope.
        if (!effect->LoadXml(element)) continue;
        // Names are compared after LoadXml has accepted the element, so a refused effect does not
        // use up its name: of two elements called "a", the second is registered when the first is
        // refused.
        if (m_effects.count(name)) continue;  // the first of a name stays
        m_effects.emplace(name, std::move(effect));
    }
    return true;
}

bool KCParticlesRegistry::LoadFromRepository(const std::string& name) {
    if (!gResourceRepository || !gResourceRepository->Find(name)) return false;
    pugi::xml_document* document = gResourceRepository->GetXml(name);
    checkXmlLoad(document, name);
    Load(document->document_element());
    // The root node belongs to the document, so the handle goes back after Load has walked it.
    gResourceRepository->ReleaseHandle(document);
    return true;
}

KCParticles* KCParticlesRegistry::CreateByType(const std::string& typeName) {
    const auto& table = ParticleTypeTable();
    const auto found = table.find(typeName);
    // A type listed with a null factory counts as unknown.
    if (found == table.end() || !found->second) return nullptr;
    return found->second();
}

bool KCParticlesRegistry::Has(const std::string& name) const { return m_effects.count(name) != 0; }

KCParticles* KCParticlesRegistry::Get(const std::string& name) const {
    const auto found = m_effects.find(name);
    return found == m_effects.end() ? nullptr : found->second.get();
}

int KCParticlesRegistry::Start(const std::string& name) {
    KCParticles* effect = Get(name);
    return effect ? effect->Start() : 0;
}

int KCParticlesRegistry::Stop(const std::string& name) {
    KCParticles* effect = Get(name);
    return effect ? effect->Stop() : 0;
}

bool KCParticlesRegistry::LoadAll() {
    for (auto& entry : m_effects) entry.second->Load();
    return true;
}

void KCParticlesRegistry::UnloadAll() {
    for (auto& entry : m_effects) entry.second->Unload();
}

void KCParticlesRegistry::UpdateAll() {
    for (auto& entry : m_effects) entry.second->Update();
}

void KCParticlesRegistry::DrawAll() {
    for (auto& entry : m_effects) entry.second->Draw();
}

}  // namespace KSM
