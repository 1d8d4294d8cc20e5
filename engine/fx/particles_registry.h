// The game's particle effects by name, read from the effect list
// ("data/share/fx fx.xml"): every child element of its root is one effect,
// made through the type table by the "type" of its "system". All effects
// are loaded, unloaded, updated and drawn together, in name order.
// Main thread only (the list may be read on the loader thread while nothing
// else touches the registry).
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "particles.h"

namespace KSM {

class KCParticlesRegistry {
public:
    static constexpr const char* kListName = "data/share/fx fx.xml";

    KCParticlesRegistry() = default;
    // Deletes every effect.
    ~KCParticlesRegistry();
    KCParticlesRegistry(const KCParticlesRegistry&) = delete;
    KCParticlesRegistry& operator=(const KCParticlesRegistry&) = delete;

    // The root element of the list; false for a null node, else true. An
    // effect of unknown type, or whose XML is refused, is left out; of two
    // effects with one name the first stays. No texture is loaded here.
    bool Load(pugi::xml_node root);
    // Reads the list from the repository when it holds the file: false when
    // it does not (or there is no repository). A file that is there but
    // cannot be parsed ends the program with the fatal XML-load message.
    bool LoadFromRepository(const std::string& name = kListName);

    // A new effect from the type table, or null for an unknown type name.
    static KCParticles* CreateByType(const std::string& typeName);

    bool Has(const std::string& name) const;
    KCParticles* Get(const std::string& name) const;  // null when not registered
    int Start(const std::string& name);                // 0 when not registered
    int Stop(const std::string& name);

    bool LoadAll();  // true
    void UnloadAll();
    void UpdateAll();
    void DrawAll();

    size_t GetCount() const { return m_effects.size(); }

private:
    std::map<std::string, std::unique_ptr<KCParticles>> m_effects;
};

}  // namespace KSM
