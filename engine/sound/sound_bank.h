#pragma once
// Named groups of sounds read from "data/share/main/other sound.xml": each
// group is loaded and released through the resource repository, plays its
// sounds at the group's volume, and can run as a playlist.
//
//   <sound>
//     <group name="music">
//       <sound name="theme" path="data/share/sound theme.ogg" streamed="false"/>
//     </group>
//   </sound>
//
// Element names below the root are not looked at: a group is named by its
// "name" attribute, and so is each of its sounds. A sound's "streamed" true
// decodes it whole into one buffer; false streams it through two buffers.
// "cnt_buffers" and "looped" are kept with the entry and change nothing.

#include <cstdint>
#include <map>
#include <string>

namespace pugi {
class xml_node;
}

namespace KSM {

class KCSound;

struct KCSoundEntry {
    std::string name;
    std::string path;  // resource name of the Ogg Vorbis file
    bool looped = false;
    bool streamed = false;  // true: the whole sound in one buffer
    int32_t bufferCount = 0;
    KCSound* sound = nullptr;  // null until the group is loaded
};

struct KCSoundGroup {
    std::map<std::string, KCSoundEntry> entries;  // by sound name
    float volume = 1.0f;
    bool playlistOn = false;
    KCSoundEntry* current = nullptr;  // the playlist's current track
};

class KCSoundBank {
public:
    KCSoundBank() = default;
    // Frees the group and entry records; gives no sounds back.
    ~KCSoundBank() = default;
    KCSoundBank(const KCSoundBank&) = delete;
    KCSoundBank& operator=(const KCSoundBank&) = delete;

    // Reads the groups of the "sound" element (a repeated group name
    // replaces the earlier group, a repeated sound name the earlier entry).
    // Returns 1.
    int32_t load(const pugi::xml_node& root);
    // Gets each entry's sound from the repository; gives them back. Unknown
    // names do nothing.
    void loadGroup(const std::string& name);
    void unloadGroup(const std::string& name);
    // -1 for an unknown group; otherwise the group's volume, also as the gain
    // of every entry whose sound holds a source; 1.
    int32_t setGroupVolume(const std::string& name, float volume);
    // -1 for an unknown group or sound or an entry without a sound; otherwise
    // 1, and above volume 0 the sound restarts at the group's volume.
    int32_t play(const std::string& group, const std::string& sound);
    // Sets the playlist running (also for an unknown group, which gives -1),
    // plays the group's first entry and turns the group's playlist on; 1.
    int32_t playPlaylist(const std::string& group, float interval);
    // Once per rendered frame: every interval, each group whose playlist is
    // on moves to its next entry (in name order, wrapping) when the current
    // one has stopped.
    void update();

    KCSoundGroup* getGroup(const std::string& name);
    const std::map<std::string, KCSoundGroup>& getGroups() const { return m_groups; }
    bool isPlaylistRunning() const { return m_playlistRunning; }
    float getPlaylistInterval() const { return m_playlistInterval; }
    float getPlaylistElapsed() const { return m_playlistElapsed; }

private:
    void playEntry(KCSoundGroup& group, KCSoundEntry& entry);

    std::map<std::string, KCSoundGroup> m_groups;
    bool m_playlistRunning = false;
    float m_playlistInterval = 1.0f;
    float m_playlistElapsed = 0.0f;
};

}  // namespace KSM
