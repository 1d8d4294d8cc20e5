#pragma once
// A stand-in for the level in play: it records what the controller asks of
// it, opens the levels it is told to accept, and is made by a maker the
// tests register in place of the gameplay's.

#include <atomic>
#include <string>
#include <vector>

#include "game/core/gameplay_interface.h"

namespace game_test {

class FakeGameplay : public KIGameplay {
public:
    // What the next made fake accepts: level names it opens (all when
    // acceptAll).
    static inline bool acceptAll = true;
    static inline std::atomic<int> live{0};
    static inline FakeGameplay* last = nullptr;

    FakeGameplay() {
        ++live;
        last = this;
    }
    ~FakeGameplay() override {
        --live;
        if (last == this)
            last = nullptr;
    }

    static KIGameplay* Make() { return new FakeGameplay; }

    int OnCommand(const char* command) override { return Log(std::string("command ") + command); }
    void LoadResources() override { Log("load"); }
    void UnloadResources() override { Log("unload"); }
    bool OpenLevel(const std::string& name) override {
        Log("open " + name);
        loaded = acceptAll;
        return acceptAll;
    }
    void SetBackground(const std::string& name) override { Log("background " + name); }
    bool IsLevelLoaded() const override { return loaded; }
    void Update() override { Log("update"); }
    void Render() override { Log("render"); }
    int OnPointerDown(int button) override { return Log("down " + std::to_string(button)) * 0; }
    int OnPointerUp(int button) override { return Log("up " + std::to_string(button)) * 0; }
    int OnPointerMove() override { return Log("move") * 0; }

    bool Saw(const std::string& call) const {
        for (const std::string& entry : calls)
            if (entry == call)
                return true;
        return false;
    }

    std::vector<std::string> calls;
    bool loaded = false;

private:
    int Log(const std::string& call) {
        calls.push_back(call);
        return 1;
    }
};

}  // namespace game_test
