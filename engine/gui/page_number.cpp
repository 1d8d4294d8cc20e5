/*
 * Shows a row of page dots and runs the two buttons that step through them. A button release
 * reaches the widget, which asks each button's tree for a click, moves the current page held by
 * the dots, refreshes the buttons and then calls the page-changed callback. The dots object also
 * stores the button pointers and the callback, but the widget owns the buttons and deletes them.
 * The page count has to be set before the page, because a page outside the count is ignored. The
 * widget is built from XML through a reader registered under its element name.
 */
#include "page_number.h"

#include "button.h"
#include "engine/base/property_map.h"
#include "engine/render/render.h"
#include "gui_reader.h"

namespace KSM {

namespace {

// The first child element with that name, in any case.
pugi::xml_node ChildNoCase(const pugi::xml_node& element, const char* name) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && EqualsNoCase(child.name(), name)) return child;
    return pugi::xml_node();
}

// The n-th child element (0-based), or none.
pugi::xml_node NthElement(const pugi::xml_node& parent, int n) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // The counter drops once per element and text or comment nodes do not touch it: with n = 1
        // the first element is passed over and the second returned.
        if (n-- == 0) return child;
    }
    return pugi::xml_node();
}

// One button of the BUTTONS child: "ID", "TEXTURE" and a "TRANSFORM" child.
KC_GUI_BUTTON5* ReadButton(const pugi::xml_node& element) {
    // A missing BUTTONS child or too few children end up here as an empty node. The null that
    // results is a valid "no button" for SetButtons.
    if (!element) return nullptr;
    auto* button = new KC_GUI_BUTTON5(element.attribute("ID").as_int(), element.attribute("TEXTURE").as_string());
    if (pugi::xml_node t = ChildNoCase(element, "TRANSFORM")) button->GetTransform()->Parse(t.text().as_string());
    return button;
}

// The hover look follows the pointer after a change of state.
void SetButtonEnabled(KC_GUI_BUTTON5* button, bool enabled) {
    if (!button) return;
    if (enabled) button->Enable();
    else button->Disable();
    button->OnMouseMoveTree();
}

// The initialiser does the registration as a side effect. The value itself is read nowhere here,
// hence maybe_unused.
[[maybe_unused]] const bool kPageNumberRegistered = RegisterGuiElement("PAGE_NUMBER", &ReadGuiPageNumber);

}  // namespace

// ================================================================ page dots

KCPageDots::KCPageDots() = default;

KCPageDots::KCPageDots(const std::string& spriteFile) { m_sprite.SetFile(spriteFile); }

std::unique_ptr<KCPageDots> KCPageDots::FromSettings(const pugi::xml_node& settings) {
    KCPropertyMap map;
    map.LoadXml(settings);
    const std::string& file = map.Get("page_number").GetString();
    if (file.empty())
        return nullptr;
    auto dots = std::make_unique<KCPageDots>(file);
    // "pos" is optional; without it the dots keep the transform's initial place.
    if (map.Has("pos")) {
        const KS_VECTOR2 at(map.Get("pos").GetString());
        dots->SetPosition(at.x, at.y);
    }
    return dots;
}

KCPageDots::~KCPageDots() = default;

void KCPageDots::SetFile(const std::string& spriteFile) { m_sprite.SetFile(spriteFile); }

void KCPageDots::SetCurrent(int32_t page) {
    // A refused page leaves the current one as it was, so Next on the last page and Previous on
    // page 0 do nothing. With a count of 0 every page is refused.
    if (page >= 0 && static_cast<uint32_t>(page) < m_count) m_current = page;
}

void KCPageDots::LoadResources() {
    m_sprite.Reload();
    // The texture is known only after the reload. It holds two frames side by side, so a 64 pixel
    // texture gives dots 32 wide, and Draw uses that width as the spacing.
    if (const KS_TEXTURE* texture = m_sprite.GetTexture()) m_sprite.SetWidth(static_cast<float>(texture->width / 2));
    m_sprite.SetHotSpot(HS_ML, 0.0f, 0.0f);
}

void KCPageDots::UnloadResources() { m_sprite.Release(); }

void KCPageDots::Draw() {
    if (m_count < 2) return;
    const KS_VECTOR3 centre = m_transform.GetWorld().position;
    const float w = m_sprite.GetWidth();
    // Dots are anchored at their left edge, so the row starts half the dots to the left: 4 dots 20
    // wide around x = 400 start at 360 and end at 440.
    const float x0 = centre.x - w * static_cast<float>(m_count / 2);
    for (uint32_t i = 0; i < m_count; ++i) {
        m_sprite.SetGridCell(2, 1, static_cast<int32_t>(i) == m_current ? 0 : 1);
        m_sprite.DrawOverride(x0 + w * static_cast<float>(i), centre.y, 0.0f, 1.0f, 1.0f);
    }
}

// ======================================================= page-number widget

KCGUI_PageNumber::KCGUI_PageNumber(int32_t id) : KC_GUI_OBJECT(id), m_dots(new KCPageDots) {
    // The dots hang on the widget's transform and so move along with it.
    m_dots->SetParent(m_transform);
}

// The delegated constructor runs first, so m_dots exists by the time the file and buttons are
// handed to it.
KCGUI_PageNumber::KCGUI_PageNumber(int32_t id, const pugi::xml_node& element) : KCGUI_PageNumber(id) {
    m_dots->SetFile(element.attribute("FILE").as_string());
    const pugi::xml_node buttons = ChildNoCase(element, "BUTTONS");
    SetButtons(ReadButton(NthElement(buttons, 0)), ReadButton(NthElement(buttons, 1)));
}

KCGUI_PageNumber::~KCGUI_PageNumber() {
    // The button pointers live in the dots object, so they must be deleted before it.
    delete m_dots->nextButton;
    delete m_dots->previousButton;
    delete m_dots;
}

void KCGUI_PageNumber::SetButtons(KC_GUI_BUTTON5* previous, KC_GUI_BUTTON5* next) {
    // A button passed again in its old place is kept, not deleted and then used.
    if (previous != m_dots->previousButton) delete m_dots->previousButton;
    if (next != m_dots->nextButton) delete m_dots->nextButton;
    m_dots->previousButton = previous;
    m_dots->nextButton = next;
    for (KC_GUI_BUTTON5* button : {previous, next})
        if (button) button->GetTransform()->parent = m_transform;
}

KC_GUI_BUTTON5* KCGUI_PageNumber::GetPreviousButton() const { return m_dots->previousButton; }

KC_GUI_BUTTON5* KCGUI_PageNumber::GetNextButton() const { return m_dots->nextButton; }

int32_t KCGUI_PageNumber::GetPage() const { return m_dots->GetCurrent(); }

uint32_t KCGUI_PageNumber::GetPageCount() const { return m_dots->GetCount(); }

void KCGUI_PageNumber::SetPage(int32_t page) {
    // An out-of-range page changes nothing in the dots; the button refresh that follows is then
    // harmless.
    m_dots->SetCurrent(page);
    UpdateButtons();
}

void KCGUI_PageNumber::SetPageCount(uint32_t count) {
    m_dots->SetCount(count);
    UpdateButtons();
}

void KCGUI_PageNumber::SetPageChangedCallback(void* context, KCPageChangedFunc function) {
    m_dots->changedContext = context;
    m_dots->changedFunction = function;
}

void KCGUI_PageNumber::UpdateButtons() {
    // Only a page that exists can be gone to (with no pages, neither).
    const int64_t current = m_dots->GetCurrent();
    // The sum is 64-bit, so it cannot overflow. With 3 pages and page 2 current, 3 < 3 fails and
    // the next button is disabled while the previous one stays enabled.
    SetButtonEnabled(m_dots->nextButton, current + 1 < int64_t(m_dots->GetCount()));
    SetButtonEnabled(m_dots->previousButton, current > 0);
}

KS_GUI_EVENT* KCGUI_PageNumber::OnButtonUp() {
    const int32_t before = m_dots->GetCurrent();
    // The previous button is asked first, and the next one only when that gave no click, so one
    // release moves at most one page. Events with another code are dropped.
    KS_GUI_EVENT* event = m_dots->previousButton ? m_dots->previousButton->OnButtonUpTree() : nullptr;
    if (event && event->code == KS_GUI_CLICK) {
        m_dots->Previous();
    } else {
        event = m_dots->nextButton ? m_dots->nextButton->OnButtonUpTree() : nullptr;
        if (!event || event->code != KS_GUI_CLICK) return nullptr;
        m_dots->Next();
    }
    // The buttons are brought up to date before the callback, so the owner sees them match the new
    // page. A click that moved nothing does not reach the callback.
    UpdateButtons();
    if (m_dots->GetCurrent() != before && m_dots->changedFunction)
        m_dots->changedFunction(m_dots->changedContext);
    // The widget reports no code of its own: its window sees no click of it.
    return &m_event;
}

KS_GUI_EVENT* KCGUI_PageNumber::PassToButtons(KS_GUI_EVENT* (KC_GUI_OBJECT::*walk)()) {
    // The walk stops at the first button that answers. The button's event is replaced by the
    // widget's own record, so the caller never sees the button's code.
    KS_GUI_EVENT* event = m_dots->previousButton ? (m_dots->previousButton->*walk)() : nullptr;
    if (!event && m_dots->nextButton) event = (m_dots->nextButton->*walk)();
    return event ? &m_event : nullptr;
}

KS_GUI_EVENT* KCGUI_PageNumber::OnButtonDown() { return PassToButtons(&KC_GUI_OBJECT::OnButtonDownTree); }

KS_GUI_EVENT* KCGUI_PageNumber::OnMouseMove() { return PassToButtons(&KC_GUI_OBJECT::OnMouseMoveTree); }

KS_GUI_EVENT* KCGUI_PageNumber::Update() { return PassToButtons(&KC_GUI_OBJECT::UpdateTree); }

void KCGUI_PageNumber::Draw() {
    if (!m_visible) return;
    m_dots->Draw();
    if (m_dots->previousButton) m_dots->previousButton->DrawTree();
    if (m_dots->nextButton) m_dots->nextButton->DrawTree();
}

void KCGUI_PageNumber::OnLoadResources() {
    // The buttons are not children in the tree, so loading has to be forwarded to them by hand, as
    // do unloading and drawing.
    m_dots->LoadResources();
    if (m_dots->previousButton) m_dots->previousButton->LoadResources();
    if (m_dots->nextButton) m_dots->nextButton->LoadResources();
}

void KCGUI_PageNumber::OnUnloadResources() {
    m_dots->UnloadResources();
    if (m_dots->previousButton) m_dots->previousButton->UnloadResources();
    if (m_dots->nextButton) m_dots->nextButton->UnloadResources();
}

KC_GUI_OBJECT* ReadGuiPageNumber(const pugi::xml_node& element) {
    // An element without "ID" makes no widget, and the caller gets null.
    if (!element.attribute("ID")) return nullptr;
    auto* widget = new KCGUI_PageNumber(element.attribute("ID").as_int(), element);
    ReadGuiObjectCommon(widget, element);
    return widget;
}

}  // namespace KSM
