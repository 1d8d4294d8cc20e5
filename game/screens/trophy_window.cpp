/*
 * Shows trophies in two windows, a paged album and a popup, which share KSTrophyView for filling a
 * picture and three labels. Album tiles are created through CreateItem, look their trophy up by
 * name and do so again on each Refresh, so progress shows without rebuilding them. The popup
 * instead works from a queue: PushTrophy adds, OnShowBegin marks a pick as pending, and the first
 * OnUpdate, or OnHidden if that comes sooner, takes one trophy out. The two popup hooks also send
 * the level its pause and resume commands.
 */
#include "trophy_window.h"

#include "engine/base/text.h"
#include "engine/gui/button.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/services/trophy.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/screens/screen_support.h"
#include "game/screens/title.h"

namespace {

// The reward line holds at most this many wide characters.
constexpr size_t kRewardCapacity = 256;

// Null covers both a missing trophy manager and a failed lookup; callers then leave their widgets
// as they are.
KSM::G_TROPHY* FindTrophy(const std::string& name) {
    KSM::KCTrophyManager* trophies = gcApp::Instance()->GetTrophies();
    return trophies ? trophies->Find(name) : nullptr;
}

// A missing object and one of another class both end as a null cast and are skipped. The root
// itself is not tested and must not be null.
void SetButtonEnabled(KSM::KCGuiRoot* root, int32_t id, bool enabled) {
    auto* button = dynamic_cast<KSM::KC_GUI_BUTTON5*>(root->FindById(id));
    if (!button)
        return;
    if (enabled)
        button->Enable();
    else
        button->Disable();
    // The hover look follows the pointer after the change.
    button->OnMouseMoveTree();
}

// Both window types enter the registry before main.
const bool kRegistered = (gcWindow_Trophy::Register(), gcWindow_TrophyGet::Register(), true);

}  // namespace

// ---- KSTrophyView --------------------------------------------------------------

void KSTrophyView::Bind(KSM::KCGuiRoot* root, int32_t imageId) {
    if (!root)
        return;
    // An id that is absent or belongs to another kind of widget leaves the image null, which Show
    // tolerates.
    image = dynamic_cast<KSM::KC_GUI_IMAGE*>(root->FindById(imageId));
    name = KSM::FindWLabel(root, gcPagesItem_Trophy::kName);
    desc = KSM::FindWLabel(root, gcPagesItem_Trophy::kDesc);
    reward = KSM::FindWLabel(root, gcPagesItem_Trophy::kReward);
}

void KSTrophyView::Show(const KSM::G_TROPHY& trophy, bool open) {
    if (image) {
        // One texture holds many pictures: the file and the rectangle in it.
        const KSM::G_ANIMATION& picture = open ? trophy.GetOpenImage() : trophy.GetClosedImage();
        float texel[4];
        picture.GetTexel(texel);
        // File and rectangle are both set each time, because a change between open and closed may
        // alter either of them.
        image->SetFile(picture.GetFileName());
        image->GetAnimation()->SetTexelRect(texel);
    }
    if (name)
        name->SetTextW(screen_support::Text(trophy.GetName()));
    if (desc)
        desc->SetTextW(screen_support::Text(trophy.GetDesc()));
    if (reward) {
        // The format must be saved before the label is first overwritten. Otherwise a second
        // trophy would be formatted with the first one's finished text: "Bonus %d" becomes "Bonus
        // 50", which has no place left for the next number. This matters for the popup, whose view
        // is reused.
        if (rewardFormat.empty())
            rewardFormat = reward->GetText();
        wchar_t buffer[kRewardCapacity] = {};
        KSM::FormatW(buffer, kRewardCapacity, rewardFormat, trophy.GetBonus());
        // Guarantees a terminator in the last slot, so at most 255 characters of the reward reach
        // the label.
        buffer[kRewardCapacity - 1] = L'\0';
        reward->SetTextW(buffer);
    }
}

// ---- gcPagesItem_Trophy --------------------------------------------------------

gcPagesItem_Trophy::gcPagesItem_Trophy(const pugi::xml_node& node, int32_t index, const KSM::KCLocalization* table)
    : KSM::KCPagesItem(node, index, table), m_trophyName(node.attribute("name_tr").as_string()) {
    // The base constructor has already run, so m_gui is set if the tile has a GUI. The reward
    // format is taken from the untouched label before Fill writes the first result over it.
    if (m_gui) {
        m_view.Bind(m_gui, kImage);
        if (m_view.reward)
            m_view.rewardFormat = m_view.reward->GetText();
    }
    Fill();
}

gcPagesItem_Trophy::~gcPagesItem_Trophy() {
    if (m_gui)
        m_gui->UnloadResources();
}

void gcPagesItem_Trophy::Refresh() { Fill(); }

// For an unknown trophy name the tile keeps whatever its widgets showed before.
void gcPagesItem_Trophy::Fill() {
    if (!m_gui)
        return;
    if (const KSM::G_TROPHY* trophy = FindTrophy(m_trophyName))
        m_view.Show(*trophy, trophy->IsAchieved());
}

// ---- gcWindow_Trophy -----------------------------------------------------------

KSM::KCWindowManager::WindowCreator gcWindow_Trophy::Register() {
    // The string is the type name under which the manager finds the creator, so it must match the
    // type the window's definition asks for.
    return KSM::KCWindowManager::RegisterType("SG_WINDOW_TROPHY", &gcWindow_Trophy::Create);
}

KSM::KCWindow* gcWindow_Trophy::Create() { return new gcWindow_Trophy; }

// Mentions the constant without any effect at run time; the registration itself happens when
// kRegistered is initialised.
gcWindow_Trophy::gcWindow_Trophy() { (void)kRegistered; }

gcWindow_Trophy::~gcWindow_Trophy() { RemoveBot(&m_pages); }

void gcWindow_Trophy::Draw() {
    // The dots are drawn after the window, so they end up on top of its pages.
    KSM::KCWindow::Draw();
    if (m_dots)
        m_dots->Draw();
}

void gcWindow_Trophy::OnLoadXml(const pugi::xml_node& window) {
    const pugi::xml_node pages = window.child("gPages");
    if (!pages)
        return;
    // The delegate is set before the file is loaded, so that the tiles read from it can be made by
    // this window's CreateItem.
    m_pages.SetDelegate(this);
    if (const pugi::xml_attribute file = pages.attribute("file"))
        m_pages.LoadFromFile(file.as_string());
    m_pages.SetParentTransform(GetTransform());
    const pugi::xml_attribute x = pages.attribute("pos_x");
    const pugi::xml_attribute y = pages.attribute("pos_y");
    // Both coordinates are required: with just one of them given, the pages keep their position.
    if (x && y)
        m_pages.SetPosition(static_cast<float>(KSM::StringToInt(x.as_string())),
                            static_cast<float>(KSM::StringToInt(y.as_string())));
    AddBot(&m_pages);
}

void gcWindow_Trophy::OnGuiLoaded(const pugi::xml_node&) {
    const bool mobile = gcApp::Instance()->IsMobilePlatform();
    // Dragging and arrows are alternatives, switched by the same flag, so exactly one way of
    // paging is on offer. UpdateArrows relies on this when it leaves early.
    m_pages.SetDragEnabled(mobile);
    for (int32_t id : {kPrevious, kNext}) {
        if (KSM::KC_GUI_OBJECT* arrow = m_gui.FindById(id)) {
            arrow->SetVisible(!mobile);
            if (!mobile)
                arrow->SetEnable(true);
        }
    }
}

void gcWindow_Trophy::ReadSettings(const pugi::xml_node& settings) {
    // The result may be null when the settings define no dots, so each later use of m_dots tests
    // it first.
    m_dots = KSM::KCPageDots::FromSettings(settings);
    if (!m_dots)
        return;
    m_dots->SetParent(GetTransform());
    // The page count is passed on only here, so the pages have to be loaded before the settings
    // are read.
    m_dots->SetCount(m_pages.GetPageCount());
}

void gcWindow_Trophy::OnShowBegin() {
    UpdateArrows();
    // Looks every tile's trophy up again, so one reached since the album was last shown now has
    // its open picture.
    m_pages.Refresh();
}

void gcWindow_Trophy::OnHidden() { ShowTitleOnClose(this); }

void gcWindow_Trophy::Refresh() { m_pages.Refresh(); }

void gcWindow_Trophy::OnLoadResources() {
    if (m_dots)
        m_dots->LoadResources();
}

void gcWindow_Trophy::OnUnloadResources() {
    if (m_dots)
        m_dots->UnloadResources();
}

void gcWindow_Trophy::OnGuiEvent(int32_t guiId) {
    switch (guiId) {
        // Only the page is changed here; the arrows and dots follow in OnPageChanged.
        case kPrevious: m_pages.PreviousPage(); break;
        case kNext: m_pages.NextPage(); break;
        case kClose: CloseSelf(); break;
        default: break;
    }
}

KSM::KCPagesItem* gcWindow_Trophy::CreateItem(const pugi::xml_node& node, int32_t index) {
    // The tile file is read without a table; the tiles' texts are localised
    // here so that the reward format is the player's language.
    return new gcPagesItem_Trophy(node, index, gcApp::Instance()->GetStrings());
}

// Keeps both indicators in step with the page, whether it was changed by an arrow or by a drag.
void gcWindow_Trophy::OnPageChanged(int32_t page) {
    UpdateArrows();
    if (m_dots)
        m_dots->SetCurrent(page);
}

void gcWindow_Trophy::UpdateArrows() {
    if (gcApp::Instance()->IsMobilePlatform() || m_pages.IsDragEnabled())
        return;
    // On the first of three pages next is enabled and previous disabled; on the last it is the
    // other way round. With a single page both are disabled.
    SetButtonEnabled(&m_gui, kNext, m_pages.HasNextPage());
    SetButtonEnabled(&m_gui, kPrevious, m_pages.HasPreviousPage());
}

// ---- gcWindow_TrophyGet --------------------------------------------------------

KSM::KCWindowManager::WindowCreator gcWindow_TrophyGet::Register() {
    return KSM::KCWindowManager::RegisterType("SG_WINDOW_TROPHY_GET", &gcWindow_TrophyGet::Create);
}

KSM::KCWindow* gcWindow_TrophyGet::Create() { return new gcWindow_TrophyGet; }

gcWindow_TrophyGet::gcWindow_TrophyGet() { (void)kRegistered; }

// The queue stores bare pointers, so a trophy must outlive its stay there. Duplicates are not
// filtered: one pushed twice takes up two showings.
void gcWindow_TrophyGet::PushTrophy(KSM::G_TROPHY* trophy) {
    if (trophy)
        m_queue.push_back(trophy);
}

void gcWindow_TrophyGet::OnGuiLoaded(const pugi::xml_node&) { m_view.Bind(&m_gui, kImage); }

void gcWindow_TrophyGet::OnShowBegin() {
    // The manager shows a queued window as soon as it is queued, while the
    // controller may still be pushing further trophies of the same move;
    // which trophy shows is decided at the first tick.
    if (m_queue.empty())
        return;
    // Reached only with a trophy waiting. A popup filled through SetParameter with an empty queue
    // neither pauses the level nor has its trophy replaced at the first tick.
    m_pickPending = true;
    if (gcGame* game = screen_support::Game())
        game->OnCommand("level_pause");
}

void gcWindow_TrophyGet::OnUpdate() {
    // ShowLast clears the flag, so later ticks of the same showing do nothing.
    if (m_pickPending)
        ShowLast();
}

void gcWindow_TrophyGet::ShowLast() {
    m_pickPending = false;
    if (m_queue.empty())
        return;
    // Taken from the end: after A and then B are pushed, the first showing presents B and leaves A
    // for the next one. The pointer is read before pop_back removes its slot.
    KSM::G_TROPHY* trophy = m_queue.back();
    m_queue.pop_back();
    m_view.Show(*trophy, true);
}

void gcWindow_TrophyGet::OnHidden() {
    // A showing hidden before its first tick still uses up its trophy, so
    // that every queued opening has one.
    if (m_pickPending)
        ShowLast();
    if (gcGame* game = screen_support::Game())
        game->OnCommand("level_resume");
}

// Other parameter names are ignored, and an unknown trophy name leaves the view unchanged. The
// queue is not touched.
void gcWindow_TrophyGet::SetParameter(const std::string& name, const std::string& value) {
    if (name != "set_trophy")
        return;
    if (const KSM::G_TROPHY* trophy = FindTrophy(value))
        m_view.Show(*trophy, true);
}

void gcWindow_TrophyGet::OnGuiEvent(int32_t guiId) {
    if (guiId != kClose)
        return;
    CloseSelf();
    // The save belongs to the close button; a popup hidden in another way does not pass through
    // here.
    if (gcGame* game = screen_support::Game())
        game->SaveAll();
}
