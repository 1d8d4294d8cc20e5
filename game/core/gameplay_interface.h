// What the game controller asks of the level in play. The gameplay lives in
// a folder above this one; it implements these operations and registers its
// maker before main runs, so the controller needs none of its headers. With
// no maker registered there is no level: every step that reaches it is
// skipped and the title works alone.
#pragma once

#include <string>

// What the controller hands the gameplay: every command that begins with
// "level_". The gameplay implements it and installs itself.
class KIGameplayCommands {
public:
    virtual ~KIGameplayCommands() = default;
    virtual int OnCommand(const char* command) = 0;
};

class KIGameplay : public KIGameplayCommands {
public:
    // Made on the loader thread as the last step of the data
    // initialisation; owned by the controller.
    using Maker = KIGameplay* (*)();

    // The level's resources: the cards field's and the HUD windows'.
    virtual void LoadResources() = 0;
    virtual void UnloadResources() = 0;
    // Opens the level file of that resource name; false when it cannot be
    // loaded (nothing else changes then).
    virtual bool OpenLevel(const std::string& resourceName) = 0;
    // The picture drawn under the level, by sprite resource name; empty text
    // draws none.
    virtual void SetBackground(const std::string& resourceName) = 0;
    // True while a level is open and drawn.
    virtual bool IsLevelLoaded() const = 0;

    virtual void Update() = 0;
    virtual void Render() = 0;
    virtual int OnPointerDown(int button) = 0;
    virtual int OnPointerUp(int button) = 0;
    virtual int OnPointerMove() = 0;
};
