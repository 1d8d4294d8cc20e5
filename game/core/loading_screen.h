// What the player sees while the game's data loads on the loader thread: a
// background, a logo and a loading animation, covered at first by splash
// images that fade out one after the other. Once every splash has started,
// the windows the worker opens (the title) run and show beneath the
// background, logo and animation, until the worker reports 100.
//
// Everything here runs on the main thread except the worker, which writes
// only the loader's progress and works on the game's data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/core/loader.h"
#include "engine/base/types.h"
#include "engine/fx/bot_list.h"
#include "engine/render/animation.h"
#include "engine/render/quad.h"
#include "engine/render/sprite.h"

namespace KSM {
class KCWindowManager;
}

class gcLoadingScreen : public KSM::KC_LOADER {
public:
    // The description every loading screen reads.
    static constexpr const char* kDescription = "data/share/main/other screen_loading.xml";

    // Reads the description (a missing or broken one ends the program) and
    // loads the splash images straight from their files. The worker runs on
    // the loader thread once started; the window manager (may be null) is
    // updated and drawn once every splash has started. Needs the renderer
    // and the repository.
    gcLoadingScreen(Worker worker, KSM::KCWindowManager* windows);
    // Waits for the worker, then gives the splash and back-colour textures
    // back to the renderer.
    ~gcLoadingScreen() override;

    // The worker's thread, then the loading animation plays.
    void Start() override;
    // Progress 100 with every splash started; once true, stays true.
    bool IsDone() override;
    void Draw() override;
    void Update() override;

    // The textures of background, logo and animation, through the repository.
    void LoadResources();
    void ReleaseResources();

    // Starts the current splash's fade at once (a press does this).
    void SkipSplash();

    // What the screen shows, for its owner and tests.
    size_t GetSplashCount() const { return m_splashes.size(); }
    const KSM::KS_QUAD* GetSplash(size_t index) const;
    uint32_t GetCurrentSplash() const { return m_currentSplash; }
    bool AllSplashesStarted() const { return m_currentSplash >= m_splashes.size(); }
    float GetSplashTimer() const { return m_splashTimer; }
    float GetSplashTime() const { return m_splashTime; }
    float GetFadeTime() const { return m_fadeTime; }
    const KSM::G_SPRITE& GetBackground() const { return m_background; }
    const KSM::G_SPRITE& GetLogo() const { return m_logo; }
    const KSM::G_ANIMATION& GetAnimation() const { return m_animation; }
    // The full-screen fill drawn under each splash; it holds the renderer's
    // default texture when the description gives no back colour.
    const KSM::G_SPRITE& GetBackColor() const { return m_backColor; }
    bool HasBackColor() const { return m_backColorTexture != nullptr; }
    size_t GetFadeCount() const { return m_fades.Size(); }

private:
    void ReadDescription();
    void ReadSplashes(const pugi::xml_node& splashes);
    void MakeBackColor(KSM::KS_COLOR color);
    // Adds the fade of the current splash (when it exists) to the fades.
    void NextSplash();

    KSM::G_SPRITE m_background;
    KSM::G_SPRITE m_logo;
    KSM::G_ANIMATION m_animation;
    float m_fadeTime = 0.2f;
    float m_splashTime = 2.0f;
    KSM::G_SPRITE m_backColor;
    KSM::KS_TEXTURE* m_backColorTexture = nullptr;  // made here, not the repository's
    std::vector<KSM::KS_QUAD*> m_splashes;           // owned, in file order
    bool m_done = false;
    uint32_t m_currentSplash = 0;
    float m_splashTimer = 0.0f;
    KSM::KCBotList m_fades;
    KSM::KCWindowManager* m_windows;
};
