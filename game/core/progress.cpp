/*
 * Stores a pack's results and turns them into a score. A pack writes its name, last level and
 * level count, then hands each level its own part of the stream or its own XML node, so reading
 * must follow the order of writing exactly. Binary reads stop at the first failure and report it,
 * while XML reads fall back to defaults. Scores are computed from the stored values on each call
 * and not cached.
 */
#include "progress.h"

#include "engine/base/binary_file.h"
#include "engine/data/plist.h"
#include "game/core/app.h"

namespace {

// Reads a count written before its elements; a count the bytes left cannot
// hold (each element takes at least minBytes) is refused, so a damaged file
// never makes us allocate or loop for nothing.
bool ReadCount(KSM::KCBinaryFile& file, uint64_t minBytes, int32_t& count) {
    if (!file.ReadInt(count))
        return false;
    // A negative count is read as an empty list, not as a failure.
    if (count <= 0) {
        count = 0;
        return true;
    }
    // Widened to 64 bits so the product cannot overflow; a count of 3 at 4 bytes each needs 12
    // bytes left.
    return static_cast<uint64_t>(count) * minBytes <= file.BytesLeft();
}

}  // namespace

// ---- gLevelInfo -------------------------------------------------------------

int32_t gLevelInfo::GetValue(int index) const {
    if (index < 0 || index >= static_cast<int>(m_values.size()))
        return 0;
    return m_values[static_cast<size_t>(index)];
}

// Adds in 64 bits and clamps to the int32_t range, so two values of INT32_MAX give INT32_MAX and
// do not wrap.
int32_t gLevelInfo::GetScore() const {
    int64_t sum = 0;
    for (int32_t v : m_values)
        sum += v;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(sum);
}

// On false the level may be half replaced: the open flag is set before the count is checked, and
// values read so far stay.
bool gLevelInfo::ReadBinary(KSM::KCBinaryFile& file) {
    bool open = false;
    if (!file.ReadBool(open))
        return false;
    m_open = open;
    int32_t count = 0;
    if (!ReadCount(file, 4, count))
        return false;
    m_values.clear();
    m_values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t value = 0;
        if (!file.ReadInt(value))
            return false;
        m_values.push_back(value);
    }
    return true;
}

void gLevelInfo::WriteBinary(KSM::KCBinaryFile& file) const {
    file.WriteBool(m_open);
    file.WriteInt(static_cast<int32_t>(m_values.size()));
    for (int32_t v : m_values)
        file.WriteInt(v);
}

void gLevelInfo::ReadXml(const pugi::xml_node& node) {
    m_open = node.attribute("is_open").as_bool(false);
    m_values.clear();
    for (pugi::xml_node p = node.child("progress"); p; p = p.next_sibling("progress"))
        m_values.push_back(p.attribute("val").as_int(0));
}

void gLevelInfo::WriteXml(pugi::xml_node node) const {
    node.append_attribute("is_open").set_value(m_open);
    for (int32_t v : m_values)
        node.append_child("progress").append_attribute("val").set_value(v);
}

// ---- gPackProgress ----------------------------------------------------------

gLevelInfo* gPackProgress::GetLevel(int index) {
    if (index < 0 || index >= static_cast<int>(m_levels.size()))
        return nullptr;
    // Points into the vector, so adding levels or calling Reset can leave it dangling.
    return &m_levels[static_cast<size_t>(index)];
}

const gLevelInfo* gPackProgress::GetLevel(int index) const {
    return const_cast<gPackProgress*>(this)->GetLevel(index);
}

bool gPackProgress::HasOpenLevel() const {
    for (const gLevelInfo& level : m_levels)
        if (level.IsOpen())
            return true;
    return false;
}

void gPackProgress::Reset() {
    m_levels.clear();
    m_levels.emplace_back(true);
}

int32_t gPackProgress::GetScore(int upTo) const {
    // Without an edition the levels are simply summed.
    const KSM::gPlist* edition = gcApp::Instance()->GetEdition();
    return Score(m_levels, upTo, edition && edition->getBool("bowling"));
}

int32_t gPackProgress::Score(const std::vector<gLevelInfo>& levels, int upTo, bool bowling) {
    const int n = static_cast<int>(levels.size());
    if (n == 0)
        return 0;
    // A negative upTo other than -1 passes through unchanged, so neither loop runs and the score
    // is 0.
    if (upTo == -1 || upTo >= n - 1)
        upTo = n - 1;
    int64_t total = 0;
    if (!bowling) {
        for (int i = 0; i <= upTo; ++i)
            total += levels[static_cast<size_t>(i)].GetScore();
        return static_cast<int32_t>(total);
    }
    for (int i = 0; i <= upTo; ++i) {
        const gLevelInfo& frame = levels[static_cast<size_t>(i)];
        const int32_t score = frame.GetScore();
        if (!frame.IsOpen() || score == 0)
            continue;
        total += score;
        // Only a frame worth 10 with another after it earns a bonus, which may read frames past
        // upTo: {10}, {3, 4} with upTo 0 gives 10 + 3 + 4 = 17.
        if (i + 1 >= n || score != 10)
            continue;
        const gLevelInfo& next = levels[static_cast<size_t>(i + 1)];
        if (frame.GetValues().size() == 2) {
            total += next.GetValue(0);  // a spare: the next ball
        } else if (frame.GetValues().size() == 1) {
            // A strike: the next two balls, which may lie in two frames.
            if (next.GetValues().size() < 2) {
                // The next frame holds at most one ball, so the second bonus ball opens the frame
                // after it: in {10}, {10}, {4, 2} the first frame is worth 10 + 10 + 4 = 24.
                total += next.GetScore();
                if (i + 2 < n)
                    total += levels[static_cast<size_t>(i + 2)].GetValue(0);
            } else {
                total += next.GetValue(0) + next.GetValue(1);
            }
        }
    }
    return static_cast<int32_t>(total);
}

bool gPackProgress::ReadBinary(KSM::KCBinaryFile& file) {
    if (!file.ReadString(m_name))
        return false;
    if (!file.ReadInt(m_lastLevel))
        return false;
    int32_t count = 0;
    // Even a level without values takes 5 bytes, for its open flag and its value count.
    if (!ReadCount(file, 5, count))
        return false;
    m_levels.clear();
    for (int32_t i = 0; i < count; ++i) {
        gLevelInfo level;
        if (!level.ReadBinary(file))
            return false;
        m_levels.push_back(std::move(level));
    }
    return true;
}

void gPackProgress::WriteBinary(KSM::KCBinaryFile& file) const {
    file.WriteString(m_name);
    file.WriteInt(m_lastLevel);
    file.WriteInt(static_cast<int32_t>(m_levels.size()));
    for (const gLevelInfo& level : m_levels)
        level.WriteBinary(file);
}

void gPackProgress::ReadXml(const pugi::xml_node& node) {
    m_name = node.attribute("name").as_string();
    // A missing last_level gives 0, though a new record starts at -1.
    m_lastLevel = node.attribute("last_level").as_int(0);
    m_levels.clear();
    for (pugi::xml_node child : node.children()) {
        // Text and comments are skipped; any element counts as a level, whatever its name.
        if (child.type() != pugi::node_element)
            continue;
        gLevelInfo level;
        level.ReadXml(child);
        m_levels.push_back(std::move(level));
    }
}

void gPackProgress::WriteXml(pugi::xml_node node) const {
    node.append_attribute("name").set_value(m_name.c_str());
    node.append_attribute("last_level").set_value(m_lastLevel);
    for (const gLevelInfo& level : m_levels)
        level.WriteXml(node.append_child("level"));
}
