/*
 * Holds typed values in a map sorted by key and moves them to and from XML or binary through the
 * Plist codec. Getters share one lookup and an exact cast, and setters all end in store, which
 * tells the observer. Loads swap in a whole decoded map without telling it. A null key is looked
 * up and stored as the empty key.
 */
#include "plist.h"
#include "plist_internal.h"

#include "engine/base/binary_file.h"

#include <sstream>
#include <stdexcept>

namespace KSM {

namespace {

const char* KeyText(const char* key) { return key ? key : ""; }

// Converts nothing: a value stored by setInt and read by getFloat throws. The reference points
// into the given value.
template <typename T>
const T& Exact(const gAny& value) {
    return boost::any_cast<const T&>(static_cast<const boost::any&>(value));
}

}  // namespace

void gPlist::setObserver(void* object, ObserverFunc func) {
    m_observerObject = object;
    m_observer = func;
}

const gAny* gPlist::find(const char* key) const {
    auto it = m_entries.find(KeyText(key));
    return it == m_entries.end() ? nullptr : &it->second;
}

bool gPlist::getBool(const char* key) const {
    const gAny* v = find(key);
    return v ? Exact<bool>(*v) : false;
}

int gPlist::getInt(const char* key) const {
    const gAny* v = find(key);
    return v ? Exact<int>(*v) : 0;
}

float gPlist::getFloat(const char* key) const {
    const gAny* v = find(key);
    return v ? Exact<float>(*v) : 0.0f;
}

std::string gPlist::getString(const char* key) const {
    const gAny* v = find(key);
    return v ? Exact<std::string>(*v) : std::string();
}

gPlist gPlist::getPlist(const char* key) const {
    gPlist copy;
    if (const gAny* v = find(key))
        copy.m_entries = Exact<gDictionary>(*v);
    return copy;
}

gAny* gPlist::getValue(const char* key) {
    auto it = m_entries.find(KeyText(key));
    return it == m_entries.end() ? nullptr : &it->second;
}

const gAny* gPlist::getValue(const char* key) const { return find(key); }

bool gPlist::hasKey(const char* key) const { return find(key) != nullptr; }

void gPlist::store(const char* key, gAny&& value) {
    // A new key gets an entry here, while an existing one is overwritten in place, which keeps
    // pointers from getValue valid. The observer runs afterwards, so it already reads the new
    // value.
    m_entries[KeyText(key)].Assign(std::move(value));
    if (m_observer)
        m_observer(m_observerObject, key, this);
}

void gPlist::setBool(const char* key, bool value) {
    store(key, gAny(value, &gAny::ToString<bool>));
}

void gPlist::setInt(const char* key, int value) {
    store(key, gAny(value, &gAny::ToString<int>));
}

void gPlist::setFloat(const char* key, float value) {
    store(key, gAny(value, &gAny::ToString<float>));
}

void gPlist::setString(const char* key, const char* value) {
    store(key, gAny(std::string(value ? value : ""), &gAny::ToString<std::string>));
}

bool gPlist::loadBuffer(const void* data, unsigned size) {
    // Decoding into a local map protects the current entries if the codec throws; after the swap
    // the old ones are freed with the local.
    gDictionary decoded;
    Plist::read(data, size, decoded);
    m_entries.swap(decoded);
    return true;
}

bool gPlist::loadXml(const pugi::xml_node& node) {
    if (node.empty())
        return false;
    gDictionary decoded;
    Plist::readXmlDocument(node, decoded);
    m_entries.swap(decoded);
    return true;
}

bool gPlist::loadBinary(KCBinaryFile& file) {
    int32_t length = 0;
    file.ReadInt(length);
    // Checked before allocating, so a length of 2000000000 in a small file throws instead of
    // claiming that much memory.
    if (length < 0 || static_cast<uint64_t>(length) > file.BytesLeft())
        throw std::runtime_error("Plist: binary block longer than the file");
    std::vector<unsigned char> block(static_cast<size_t>(length));
    if (length > 0 && !file.ReadBytes(block.data(), block.size()))
        throw std::runtime_error("Plist: binary block longer than the file");
    return loadBuffer(block.data(), static_cast<unsigned>(block.size()));
}

bool gPlist::saveXml(pugi::xml_node node) const {
    node.append_attribute("version").set_value("1.0");
    Plist::writeXmlDictionary(node, m_entries);
    return true;
}

bool gPlist::saveBinary(KCBinaryFile& file) const {
    std::ostringstream out;
    // Encodes a copy of the entries completely in memory first, so an exception in the codec
    // leaves the file without a partial block.
    Plist::writeBinaryToStream(out, gAny(m_entries));
    const std::string bytes = out.str();
    file.WriteBytes(bytes.data(), bytes.size());
    return true;
}

namespace Plist {

gDictionary MakeDictionary(std::vector<KS_PLIST_ENTRY>& entries) {
    // Made from the last entry to the first, the nodes lie in memory in the
    // order in which the map later frees them (from its largest key down);
    // for a large list that halves what building and freeing it costs.
    // Keys that arrive sorted go in at the front without a search.
    gDictionary dictionary;
    for (size_t i = entries.size(); i-- > 0;) {
        KS_PLIST_ENTRY& entry = entries[i];
        // An existing key is not replaced, so going backwards the last duplicate wins: a=1, b=2,
        // a=3 gives a=3, b=2. The values are moved out of the caller's list.
        dictionary.emplace_hint(dictionary.begin(), std::piecewise_construct,
                                std::forward_as_tuple(entry.key.data(), entry.key.size()),
                                std::forward_as_tuple(std::move(entry.value)));
    }
    return dictionary;
}

}  // namespace Plist

}  // namespace KSM
