#include "loading_screen.h"

#include <pugixml.hpp>

#include "engine/app/application.h"
#include "engine/app/core/globals.h"
#include "engine/base/text.h"
#include "engine/base/xml_check.h"
#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/fx/engine_bots.h"
#include "engine/gui/window_manager.h"
#include "engine/render/render.h"

using namespace KSM;

namespace {

// A splash fades to transparent white.
constexpr uint32_t kFadedSplash = 0x00FFFFFFu;

// The window's size, which is the design size; the reference size before
// there is an application.
void WindowSize(float& width, float& height) {
    if (gApplication) {
        width = float(gApplication->width);
        height = float(gApplication->height);
    } else {
        width = float(KS_TRANSFORM3_AUTO::GetReferenceWidth());
        height = float(KS_TRANSFORM3_AUTO::GetReferenceHeight());
    }
}

}  // namespace

gcLoadingScreen::gcLoadingScreen(Worker worker, KCWindowManager* windows)
    : KC_LOADER(worker), m_windows(windows) {
    ReadDescription();
}

gcLoadingScreen::~gcLoadingScreen() {
    // The worker gets the loader as its argument; it must be gone first.
    Join();
    if (m_backColorTexture && gRender) gRender->ReleaseTexture(m_backColorTexture);
    m_backColorTexture = nullptr;
    m_backColor.SetTexture(DefaultTexture());
    // The fades point at the splashes.
    m_fades.Clear();
    for (KS_QUAD* splash : m_splashes) {
        if (gRender) gRender->ReleaseTexture(splash->GetTexture());
        delete splash;
    }
    m_splashes.clear();
}

void gcLoadingScreen::ReadDescription() {
    pugi::xml_document* document = gResourceRepository ? gResourceRepository->GetXml(kDescription) : nullptr;
    checkXmlLoad(document, kDescription);
    const pugi::xml_node root = document->document_element();
    m_background.LoadFromXml(root.child("background"));
    m_logo.LoadFromXml(root.child("logo"));
    m_animation.LoadFromXml(root.child("animation"));
    if (const pugi::xml_node splashes = root.child("splashes")) ReadSplashes(splashes);
    gResourceRepository->ReleaseHandle(document);
}

void gcLoadingScreen::ReadSplashes(const pugi::xml_node& splashes) {
    if (const pugi::xml_attribute time = splashes.attribute("time_per_splash"))
        m_splashTime = StringToFloat(time.value());
    if (const pugi::xml_attribute time = splashes.attribute("time_fade")) m_fadeTime = StringToFloat(time.value());
    if (const pugi::xml_attribute color = splashes.attribute("back_color")) {
        KS_COLOR value;
        value.Parse(color.value());
        MakeBackColor(value);
    }

    const std::string resources = KCFileSystem::Instance().GetResourcePath();
    for (const pugi::xml_node splash : splashes.children()) {
        if (splash.type() != pugi::node_element) continue;
        // Straight from the file: the splash shows before any group is read.
        const std::string path = resources + splash.child("FILE").text().as_string();
        if (KCFileSystem::Instance().Exists(path) != 1 || !gRender) continue;
        // An image that cannot be decoded counts as missing: it would show
        // as a blank screen of the back colour.
        KS_TEXTURE* texture = gRender->LoadTexture(path);
        if (!texture || texture == gRender->GetDefaultTexture()) continue;
        auto* quad = new KS_QUAD(texture);
        if (const pugi::xml_node pos = splash.child("POS")) {
            KS_VECTOR2 where;
            where.Parse(pos.text().as_string());
            quad->SetPosition(where.x, where.y, 0.0f);
        }
        if (splash.child("HOT_SPOT")) quad->SetHotSpot(HS_MID, 0.0f, 0.0f);
        m_splashes.push_back(quad);
    }
}

// A 2 x 2 texture of the colour, stretched over the whole window.
void gcLoadingScreen::MakeBackColor(KS_COLOR color) {
    if (!gRender || m_backColorTexture) return;
    m_backColorTexture = gRender->CreateTexture(2, 2);
    if (!m_backColorTexture) return;
    const uint32_t pixels[4] = {color.value, color.value, color.value, color.value};
    m_backColorTexture->SetPixels(pixels);
    m_backColor.SetTexture(m_backColorTexture);
    float width = 0.0f, height = 0.0f;
    WindowSize(width, height);
    m_backColor.SetSize(width, height);  // centred: the sprite's hot spot is the middle
    m_backColor.SetPosition(width * 0.5f, height * 0.5f, 0.0f);
}

void gcLoadingScreen::Start() {
    KC_LOADER::Start();
    m_animation.Play();
}

bool gcLoadingScreen::IsDone() {
    if (!m_done && KC_LOADER::IsDone() && AllSplashesStarted()) m_done = true;
    return m_done;
}

void gcLoadingScreen::Update() {
    m_animation.Update();
    m_fades.Update();
    if (AllSplashesStarted()) {
        // The windows the worker opened (the title) run beneath the screen.
        if (m_windows) m_windows->Update();
        return;
    }
    m_splashTimer += gFrameTime;
    if (m_splashTimer >= m_splashTime) {
        m_splashTimer = 0.0f;
        NextSplash();
        ++m_currentSplash;
    }
}

void gcLoadingScreen::Draw() {
    if (AllSplashesStarted() && m_windows) m_windows->DrawAll();
    m_background.DrawWorld();
    m_logo.DrawWorld();
    m_animation.DrawWorld();
    // Last to first, so that the first splash lies on top; each one hides
    // what lies below it behind the back colour for as long as it shows.
    for (size_t i = m_splashes.size(); i-- > 0;) {
        const KS_QUAD* splash = m_splashes[i];
        if (m_backColorTexture) {
            const uint32_t alpha = splash->GetColor().value & 0xFF000000u;
            m_backColor.SetColor(KS_COLOR(alpha | (m_backColor.GetColor().value & 0x00FFFFFFu)));
            m_backColor.DrawWorld();
        }
        splash->DrawWorld();
    }
}

void gcLoadingScreen::LoadResources() {
    m_background.Reload();
    m_logo.Reload();
    m_animation.Reload();
}

void gcLoadingScreen::ReleaseResources() {
    m_background.Release();
    m_logo.Release();
    m_animation.Release();
}

void gcLoadingScreen::SkipSplash() {
    m_splashTimer = 0.0f;
    NextSplash();
    ++m_currentSplash;
}

void gcLoadingScreen::NextSplash() {
    if (m_currentSplash >= m_splashes.size()) return;
    m_fades.Add(KC_BOT_COLOR::Create(m_splashes[m_currentSplash], m_fadeTime, kFadedSplash, 0.0f));
}

const KS_QUAD* gcLoadingScreen::GetSplash(size_t index) const {
    return index < m_splashes.size() ? m_splashes[index] : nullptr;
}
