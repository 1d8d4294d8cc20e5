// The trophy screens: the album ("trophy"), which pages through one tile per
// trophy and shows the open picture of those reached and the closed picture
// of the others, and the popup ("trophy_get"), which the controller fills
// with each trophy just reached and queues once per trophy.
//
// GUI ids. Album: 1 previous page, 2 next page, 3 close; its tiles: image 2
// the picture, labels 3 name, 4 description, 5 reward (a format with one
// integer). Popup: image 1 the open picture, 2 close, labels 3 to 5 as the
// tiles'.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/pages.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/core/game.h"

namespace KSM {
class G_TROPHY;
class KC_GUI_IMAGE;
class KC_GUI_WLABEL;
class KCPageDots;
}  // namespace KSM

// The widgets that show one trophy; any of them may be missing.
struct KSTrophyView {
    KSM::KC_GUI_IMAGE* image = nullptr;
    KSM::KC_GUI_WLABEL* name = nullptr;
    KSM::KC_GUI_WLABEL* desc = nullptr;
    KSM::KC_GUI_WLABEL* reward = nullptr;
    // Label 5's own first text, captured when still empty.
    std::wstring rewardFormat;

    // Binds the image and the three labels of a tree by their ids.
    void Bind(KSM::KCGuiRoot* root, int32_t imageId);
    // The picture (open, or closed when `open` is false) by file name and
    // texel rectangle, the localised name and description, and the reward
    // format filled with the bonus.
    void Show(const KSM::G_TROPHY& trophy, bool open);
};

class gcPagesItem_Trophy : public KSM::KCPagesItem {
public:
    enum : int32_t { kImage = 2, kName = 3, kDesc = 4, kReward = 5 };

    // Reads "name_tr" and "size" (the base reads the GUI, localised with the
    // table), binds the widgets and fills itself from its trophy.
    gcPagesItem_Trophy(const pugi::xml_node& node, int32_t index, const KSM::KCLocalization* table);
    ~gcPagesItem_Trophy() override;

    // The pages draw the tiles' widgets.
    void Draw() override {}
    // The trophy looked up again: a trophy reached since shows open.
    void Refresh() override;
    int32_t GetWidth() const { return m_size.x; }
    int32_t GetHeight() const { return m_size.y; }

    const std::string& GetTrophyName() const { return m_trophyName; }
    const KSTrophyView& GetView() const { return m_view; }

private:
    // Nothing without a GUI or without a trophy of that name.
    void Fill();

    std::string m_trophyName;
    KSTrophyView m_view;
};

class gcWindow_Trophy : public KSM::KCWindow, public KSM::KIPagesDelegate {
public:
    enum : int32_t { kPrevious = 1, kNext = 2, kClose = 3 };

    static KSM::KCWindowManager::WindowCreator Register();
    static KSM::KCWindow* Create();

    gcWindow_Trophy();
    // The pages are embedded: out of the bots before the base deletes those.
    ~gcWindow_Trophy() override;

    // The window, then the page dots.
    void Draw() override;
    // "gPages" with "file": the tiles, placed at ("pos_x", "pos_y").
    void OnLoadXml(const pugi::xml_node& window) override;
    // The arrows are shown on the desktop; on mobile the tiles are dragged.
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // "page_number" (the dots' texture) placed at "pos".
    void ReadSettings(const pugi::xml_node& settings) override;
    void OnShowBegin() override;
    // The title comes back whenever the album has hidden.
    void OnHidden() override;
    void Refresh() override;
    // The pages load as a bot of the window; the dots here.
    void OnLoadResources() override;
    void OnUnloadResources() override;
    void OnGuiEvent(int32_t guiId) override;

    KSM::KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) override;
    void OnPageChanged(int32_t page) override;

    // Next enabled while there is a next page, previous while there is a
    // previous one (desktop only).
    void UpdateArrows();

    KSM::KCPages& GetPages() { return m_pages; }
    KSM::KCPageDots* GetPageDots() const { return m_dots.get(); }

private:
    KSM::KCPages m_pages;
    std::unique_ptr<KSM::KCPageDots> m_dots;
};

class gcWindow_TrophyGet : public KSM::KCWindow, public KITrophyPopup {
public:
    enum : int32_t { kImage = 1, kClose = 2 };

    static KSM::KCWindowManager::WindowCreator Register();
    static KSM::KCWindow* Create();

    gcWindow_TrophyGet();
    ~gcWindow_TrophyGet() override = default;

    // Queued for the next showing; null is ignored.
    void PushTrophy(KSM::G_TROPHY* trophy) override;

    void OnGuiLoaded(const pugi::xml_node& gui) override;
    // With a trophy queued the level is paused, and the trophy pushed last
    // leaves the queue and shows at the popup's first tick.
    void OnShowBegin() override;
    // The first tick of a showing: by then every trophy of the move that
    // opened the popup has been pushed, so the last of them is shown first.
    void OnUpdate() override;
    // The level resumes after every showing.
    void OnHidden() override;
    // "set_trophy": shows the trophy of that name (without the pause).
    void SetParameter(const std::string& name, const std::string& value) override;
    void OnGuiEvent(int32_t guiId) override;

    const std::vector<KSM::G_TROPHY*>& GetQueue() const { return m_queue; }
    const KSTrophyView& GetView() const { return m_view; }

private:
    // The last trophy out of the queue, shown.
    void ShowLast();

    KSTrophyView m_view;
    std::vector<KSM::G_TROPHY*> m_queue;  // not owned
    bool m_pickPending = false;
};
