/*
 * Arranges items in grids, one grid per page, and brings a page into view by sliding the single
 * transform that the items hang on. KCPages builds the items from XML, lends their GUI roots to
 * one common root for drawing, and passes presses, releases and pointer moves first to the slide
 * effect and then to the items of the current page. The slide effect turns a drag or a page
 * request into a timed move; when that ends it reports the page reached, which updates the current
 * page, the delegate and the page-number widget. Clicks on that widget come back as page requests.
 * Ticks must keep arriving, since they drive the moves.
 */
#include "pages.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/app/core/clock.h"
#include "engine/base/text.h"
#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"
#include "engine/fx/engine_bots.h"
#include "engine/platform/frame_timer.h"
#include "engine/platform/input.h"
#include "gui_reader.h"
#include "page_number.h"

namespace KSM {

namespace {

// Marks a message as used up. From the slide effect's release it means a real drag took place;
// from an item's release it means the item was clicked.
constexpr int32_t kHandled = -109;

// Seconds on the frame timer's clock (the millisecond clock without one).
double NowSeconds() {
    // Both clocks give seconds. The value serves only to measure the time between a press and its
    // release.
    if (gFrameTimer) return gFrameTimer->GetTime();
    return GetTimeMs() / 1000.0;
}

// The pointer in design coordinates, (0, 0) without an input state.
KS_POINT Pointer() { return gPointerPosition ? *gPointerPosition : KS_POINT(); }

// An integer attribute as atoi reads it; negative counts make no sense here.
uint32_t ReadCount(const pugi::xml_attribute& attribute) {
    // Text such as "-3" gives 0, and 0 columns or rows later means no pages.
    const int32_t value = StringToInt(attribute.as_string());
    return value > 0 ? static_cast<uint32_t>(value) : 0u;
}

// The numbers of a blank-separated text; fewer than `count` gives nothing.
bool ReadFloats(const char* text, size_t count, float* out) {
    const std::vector<std::string> pieces = SplitString(text, ' ', true);
    // Too few numbers leave `out` untouched, so callers fill it with their defaults first. Extra
    // numbers are ignored.
    if (pieces.size() < count) return false;
    for (size_t i = 0; i < count; ++i) out[i] = StringToFloat(pieces[i]);
    return true;
}

// Holds a value at the nearest limit where a plain cast would change it. Grid sizes and counts are
// worked out in 64 bits and narrowed here.
int32_t ClampToInt32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The widget's callback is a plain function pointer, so this passes the call on to the KCPages
// that SetPageNumber gave as context.
void PageNumberChanged(void* pages) {
    if (pages) static_cast<KCPages*>(pages)->OnPageNumberChanged();
}

}  // namespace

// ============================================================== slide effect

KCSlideEffect::KCSlideEffect() {
    // The finish callback gets the object back from this integer, so the effect must stay at the
    // same address while moves can finish.
    m_finish.user = reinterpret_cast<uintptr_t>(this);
    m_finish.name = "slide_effect_finish";
    m_finish.function = &KCSlideEffect::OnMoveFinished;
    SetSlideRect(m_rect1, m_rect2);
    RebuildStops();
}

// The moves refer to m_finish, a member of this object, so they are dropped while it still exists.
KCSlideEffect::~KCSlideEffect() { m_moves.Clear(); }

int32_t KCSlideEffect::Message(int32_t id, float, float, float, intptr_t) {
    switch (id) {
        case KM_TICK: m_moves.Update(); return 0;
        case KM_PRESS: return OnPress();
        case KM_RELEASE: return OnRelease();
        case KM_POINTER_MOVE: return OnPointerMove();
        default: return 0;
    }
}

void KCSlideEffect::SetTarget(KS_TRANSFORM* target) {
    m_target = target;
    // Where page 0 rests: the stops are built from it, never from wherever a
    // turn or a drag has taken the target since.
    if (m_target) {
        m_origin = *m_target;
        // Stops are compared with the target's own local position, so the parent plays no part in
        // them.
        m_origin.parent = nullptr;
    }
    RebuildStops();
}

void KCSlideEffect::SetSlideRect(const KS_VECTOR2& corner1, const KS_VECTOR2& corner2) {
    m_rect1 = corner1;
    m_rect2 = corner2;
    // The middle half of the rectangle: a slow drag released inside it slides back.
    const float mx = std::fabs(corner1.x - corner2.x) * 0.25f;
    const float my = std::fabs(corner1.y - corner2.y) * 0.25f;
    // Corners (0, 0) and (800, 600) give margins of 200 and 150, so the band runs from (200, 150)
    // to (600, 450). The first corner must be the smaller in both x and y, or OnPress finds no
    // point inside.
    m_band1 = KS_VECTOR2(corner1.x + mx, corner1.y + my);
    m_band2 = KS_VECTOR2(corner2.x - mx, corner2.y - my);
}

void KCSlideEffect::SetPageCount(int32_t count) {
    // A negative count becomes 0, because RebuildStops casts it to an unsigned size.
    m_pageCount = count < 0 ? 0 : count;
    RebuildStops();
}

int32_t KCSlideEffect::ParseType(const std::string& text) {
    if (text == "MOMENTAL") return KS_MOMENTAL;
    if (text == "SLIDE_HORIZONTAL") return KS_SLIDE_HORIZONTAL;
    if (text == "SLIDE_VERTICAL") return KS_SLIDE_VERTICAL;
    // Unknown or empty text falls back to turning without a slide.
    return KS_MOMENTAL;
}

bool KCSlideEffect::GoToPage(int32_t page) {
    // The false result matters: FinishDrag relies on it to fall back to the current page when a
    // drag points past either end.
    if (page < 0 || page >= m_pageCount || static_cast<size_t>(page) >= m_stops.size()) return false;
    // Only the goal is noted here. The current page changes in OnMoveFinished, once the move has
    // ended.
    m_targetPage = page;
    const KS_TRANSFORM& stop = m_stops[static_cast<size_t>(page)];
    // The time follows from the distance still to cover: from x = 0 to a stop at x = -800 at speed
    // 1600 takes 0.5 seconds, and a page dragged halfway there takes half as long.
    float distance = 0.0f;
    if (m_target) {
        if (m_type == KS_SLIDE_HORIZONTAL) distance = std::fabs(stop.position.x - m_target->position.x);
        else if (m_type == KS_SLIDE_VERTICAL) distance = std::fabs(stop.position.y - m_target->position.y);
    }
    // A momental turn (or one already at its stop) takes no time; the move
    // bot then puts the target at the stop on its first tick.
    float time = m_speed > 0.0f ? distance / m_speed : 0.0f;
    // A position or speed that is not a finite number could give a useless time; it is treated as
    // an immediate move.
    if (!std::isfinite(time) || time < 0.0f) time = 0.0f;
    KC_BOT_TRANSFORM* move = KC_BOT_TRANSFORM::Create(m_target, stop, time, 0.0f);
    if (!move) return false;
    // The callback is attached before the move is queued, so even a move of zero length reports
    // its page.
    move->SetFinishCallback(&m_finish);
    m_moves.Add(move);
    return true;
}

int32_t KCSlideEffect::OnMoveFinished(uintptr_t self) {
    auto* effect = reinterpret_cast<KCSlideEffect*>(self);
    if (!effect) return 0;
    // The page is stored before the delegate is called, so a delegate that asks for the current
    // page gets the new one.
    effect->m_currentPage = effect->m_targetPage;
    if (effect->m_delegate) effect->m_delegate->OnPageReached(effect->m_currentPage);
    return 0;
}

int32_t KCSlideEffect::OnPress() {
    // Momental pages cannot be dragged, so a drag always starts with a sliding type.
    if (!m_enabled || m_type == KS_MOMENTAL) return 0;
    const KS_POINT p = Pointer();
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    // The comparisons are strict: a point on the border is outside, and the rectangle with four
    // zeros contains no point at all.
    if (!(m_rect1.x < x && x < m_rect2.x && m_rect1.y < y && y < m_rect2.y)) return 0;
    m_dragging = true;
    m_lastPointer = p;
    m_pressTime = NowSeconds();
    // The pages stay where the drag takes them.
    m_moves.Clear();
    if (m_delegate) m_delegate->OnSlideStarted();
    return 0;
}

int32_t KCSlideEffect::OnPointerMove() {
    if (!m_dragging || !m_target) return 0;
    const KS_POINT p = Pointer();
    // The shift is the pointer's way since the last move message, not since the press, so
    // m_lastPointer must be updated each time. Any type but horizontal is taken as vertical, as
    // OnPress starts no drag for the momental one.
    if (m_type == KS_SLIDE_HORIZONTAL) m_target->position.x += static_cast<float>(p.x - m_lastPointer.x);
    else m_target->position.y += static_cast<float>(p.y - m_lastPointer.y);
    m_lastPointer = p;
    return 0;
}

int32_t KCSlideEffect::OnRelease() {
    if (!m_dragging) return 0;
    m_dragging = false;
    // A drag shorter than the click slop returns 0, so KCPages still treats the release as a
    // click.
    return FinishDrag() ? kHandled : 0;
}

bool KCSlideEffect::FinishDrag() {
    // The press cleared all moves, so one found here was started during the drag. It is left to
    // run, and the release is not reported as a drag.
    if (!m_moves.Empty()) return false;
    KS_VECTOR2 d;
    // The offset is measured from the stop of the last page reached, which is where the target
    // would be without the drag.
    const size_t current = static_cast<size_t>(std::max(m_currentPage, 0));
    if (m_target && current < m_stops.size())
        d = m_target->GetPosition() - m_stops[current].GetPosition();
    const double elapsed = NowSeconds() - m_pressTime;
    int32_t page = m_currentPage;
    if (m_type == KS_SLIDE_HORIZONTAL && std::fabs(d.x) >= kTurnDistance) {
        // A quick swipe goes by direction alone. Dragging left makes d.x negative and leads to the
        // next page, as later pages lie to the right.
        if (elapsed <= kSwipeTime) {
            page = d.x < 0.0f ? page + 1 : page - 1;
        } else {
            // A slow drag goes by where the pointer is let go. With a band from 200 to 600, a
            // release at 150 gives the next page, at 650 the previous one, and at 400 the pages
            // slide back.
            const float x = static_cast<float>(Pointer().x);
            if (x < m_band1.x) page = page + 1;
            else if (x > m_band2.x) page = page - 1;
        }
    }
    // On page 0 a drag to the right asks for page -1, which is refused; the second call then
    // slides back to the current stop.
    if (!GoToPage(page)) GoToPage(m_currentPage);
    const float moved = m_type == KS_SLIDE_HORIZONTAL ? std::fabs(d.x) : std::fabs(d.y);
    return moved >= kClickSlop;
}

void KCSlideEffect::RebuildStops() {
    // The old stops go even when there is no target, so GoToPage then refuses every page.
    m_stops.clear();
    if (!m_target) return;
    m_stops.reserve(static_cast<size_t>(m_pageCount));
    for (int32_t i = 0; i < m_pageCount; ++i) {
        KS_TRANSFORM stop = m_origin;
        // Later pages are brought into view by moving the target the opposite way, hence the
        // minus: from origin 0 with a step of 800 the stops are 0, -800 and -1600. Layout sets the
        // pages out in the plus direction to match.
        if (m_type == KS_SLIDE_VERTICAL) stop.position.y -= static_cast<float>(i) * m_pageStep.y;
        else stop.position.x -= static_cast<float>(i) * m_pageStep.x;
        m_stops.push_back(stop);
    }
}

// ================================================================ page item

KCPagesItem::KCPagesItem(int32_t index) { id = static_cast<uint32_t>(index); }

KCPagesItem::KCPagesItem(const pugi::xml_node& node, int32_t index, const KCLocalization* table)
    : KCPagesItem(index) {
    m_size.Parse(node.attribute("size").as_string());
    if (pugi::xml_node gui = node.child("GUI")) {
        m_gui = new KCGuiRoot;
        // The item's GUI hangs on the item's transform, which KCPages in turn hangs on its own, so
        // sliding the pages carries every widget along.
        m_gui->GetRoot()->GetTransform()->parent = &m_transform;
        m_gui->LoadXml(gui);
        // Localization walks the loaded tree, so it must come after LoadXml.
        if (table) LocalizeGuiTree(m_gui->GetRoot(), table);
    }
    if (pugi::xml_node properties = node.child("property")) m_properties.LoadXml(properties);
}

KCPagesItem::~KCPagesItem() { delete m_gui; }

// The meaning of `data` depends on the message: a button code for press and release, a transform's
// address for the parent. Messages without a case, such as the layout notice from KCPages, return
// 0.
int32_t KCPagesItem::Message(int32_t msg, float a, float b, float, intptr_t data) {
    switch (msg) {
        case KM_TICK: Update(); return 0;
        case KM_DRAW: Draw(); return 0;
        case KM_SET_POSITION: m_transform.SetPosition(a, b, 0.0f); return 1;
        case KM_GET_WIDTH: return m_size.x;
        case KM_GET_HEIGHT: return m_size.y;
        case KM_SET_PARENT_TRANSFORM: m_transform.parent = reinterpret_cast<const KS_TRANSFORM*>(data); return 0;
        case KM_PRESS: return OnButtonDown(static_cast<int32_t>(data));
        case KM_RELEASE: return OnButtonUp(static_cast<int32_t>(data));
        case KM_POINTER_MOVE: return OnMouseMove();
        case KM_LOAD_RESOURCES: LoadResources(); return 1;
        case KM_UNLOAD_RESOURCES: UnloadResources(); return 1;
        case KM_REFRESH: Refresh(); return 1;
        default: return 0;
    }
}

const KCPropertyValue* KCPagesItem::GetProperty(const std::string& key) const {
    // A missing key gives null instead of some default value. The pointer leads into the item's
    // own map, so it must not outlive the item.
    return m_properties.Has(key) ? &m_properties.Get(key) : nullptr;
}

void KCPagesItem::LoadResources() {
    if (m_gui) m_gui->LoadResources();
}

void KCPagesItem::UnloadResources() {
    if (m_gui) m_gui->UnloadResources();
}

void KCPagesItem::Draw() {
    if (m_gui) m_gui->Draw();
}

int32_t KCPagesItem::OnButtonDown(int32_t) {
    // The GUI's answer is dropped and 0 returned, so KCPages goes on offering the press to the
    // page's other items.
    if (m_gui) m_gui->OnButtonDown();
    return 0;
}

int32_t KCPagesItem::OnMouseMove() {
    if (m_gui) m_gui->OnMouseMove();
    return 0;
}

int32_t KCPagesItem::OnButtonUp(int32_t) {
    if (!m_gui) return 0;
    // Anything the item's GUI reports on release counts as a click on the whole item. An item
    // without a GUI is never clicked.
    if (m_gui->OnButtonUp()) return kHandled;
    // A release anywhere on the item's box is a click on it, edges included.
    const KS_VECTOR3 centre = m_gui->GetRoot()->GetTransform()->GetWorld().position;
    // The root's position is the middle of the box: a 100 by 60 item at (400, 300) covers x from
    // 350 to 450 and y from 270 to 330.
    const float left = centre.x - static_cast<float>(m_size.x / 2);
    const float top = centre.y - static_cast<float>(m_size.y / 2);
    const KS_POINT p = Pointer();
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    const bool inside = left <= x && x <= left + static_cast<float>(m_size.x) && top <= y &&
                        y <= top + static_cast<float>(m_size.y);
    return inside ? kHandled : 0;
}

// ===================================================================== pages

KCPages::KCPages()
    : m_turnOffset(static_cast<float>(KS_TRANSFORM3_AUTO::GetReferenceWidth()),
                   static_cast<float>(KS_TRANSFORM3_AUTO::GetReferenceHeight())) {
    // The slide effect moves the transform that all items hang on, and reports back through
    // OnPageReached. Until "turn_offset" is read, pages lie one reference screen apart.
    m_slide.SetTarget(&m_transform);
    m_slide.SetDelegate(this);
}

KCPages::~KCPages() {
    // The items own their GUI; the pages' root only borrowed it.
    m_gui.Clear();
    for (KCPagesItem* item : m_items) delete item;
    m_items.clear();
}

int32_t KCPages::Message(int32_t msg, float, float, float, intptr_t data) {
    switch (msg) {
        case KM_TICK: return Update();
        case KM_PRESS: return OnButtonDown(static_cast<int32_t>(data));
        case KM_RELEASE: return OnButtonUp(static_cast<int32_t>(data));
        case KM_DRAW: Draw(); return 0;
        // The answer to a pointer move is dropped, while those for tick, press and release go back
        // to the sender.
        case KM_POINTER_MOVE: OnMouseMove(); return 0;
        case KM_LOAD_RESOURCES: LoadResources(); return 0;
        case KM_UNLOAD_RESOURCES: UnloadResources(); return 0;
        default: return 0;
    }
}

void KCPages::Draw() { m_gui.Draw(); }

int32_t KCPages::Update() {
    for (KCPagesItem* item : m_items) item->Message(KM_TICK, 0.0f, 0.0f, 0.0f, 0);
    // This tick moves the pages and may end a turn, which calls OnPageReached from within Update.
    m_slide.Message(KM_TICK, 0.0f, 0.0f, 0.0f, 0);
    return 1;
}

void KCPages::CurrentPageRange(size_t& first, size_t& end) const {
    const uint64_t count = m_items.size();
    const uint64_t page = m_currentPage, perPage = m_itemsPerPage;
    // The range is half open and cut to the items present: with 10 items, 4 per page and page 2,
    // it is 8 to 10. A page past the end gives an empty range. The 64-bit product cannot overflow.
    first = static_cast<size_t>(std::min(page * perPage, count));
    end = static_cast<size_t>(std::min((page + 1) * perPage, count));
}

int32_t KCPages::OnButtonDown(int32_t code) {
    if (code != KS_VK_LBUTTON && code != KS_VK_RBUTTON) return 0;
    // The result is not looked at: a press may turn out to be a click or a drag, so the items get
    // it as well.
    m_slide.Message(KM_PRESS, 0.0f, 0.0f, 0.0f, code);
    size_t first = 0, end = 0;
    CurrentPageRange(first, end);
    for (size_t i = first; i < end; ++i)
        if (m_items[i]->Message(KM_PRESS, 0.0f, 0.0f, 0.0f, code) == kHandled) return kHandled;
    return 0;
}

int32_t KCPages::OnButtonUp(int32_t code) {
    if (code != KS_VK_LBUTTON && code != KS_VK_RBUTTON) return 0;
    // A release that ended a drag is not a click.
    if (m_slide.Message(KM_RELEASE, 0.0f, 0.0f, 0.0f, code) == kHandled) return 0;
    size_t first = 0, end = 0;
    CurrentPageRange(first, end);
    for (size_t i = first; i < end; ++i) {
        KCPagesItem* item = m_items[i];
        if (item->Message(KM_RELEASE, 0.0f, 0.0f, 0.0f, code) != kHandled) continue;
        // The first item that claims the release ends the search. The delegate hears of the click
        // before the pages' own OnItemClick.
        if (m_delegate) m_delegate->OnItemClick(item);
        OnItemClick(item);
        return 1;
    }
    return 0;
}

int32_t KCPages::OnMouseMove() {
    // The drag shifts the pages before the items are told of the move.
    m_slide.Message(KM_POINTER_MOVE, 0.0f, 0.0f, 0.0f, 0);
    size_t first = 0, end = 0;
    CurrentPageRange(first, end);
    for (size_t i = first; i < end; ++i) {
        const int32_t result = m_items[i]->Message(KM_POINTER_MOVE, 0.0f, 0.0f, 0.0f, 0);
        if (result == kHandled) return result;
    }
    return 0;
}

void KCPages::LoadFromNode(const pugi::xml_node& node, const KCLocalization* table) {
    if (pugi::xml_attribute a = node.attribute("cols")) SetCols(ReadCount(a));
    if (pugi::xml_attribute a = node.attribute("rows")) SetRows(ReadCount(a));
    if (pugi::xml_attribute a = node.attribute("interval_x")) m_intervalX = StringToInt(a.as_string());
    if (pugi::xml_attribute a = node.attribute("interval_y")) m_intervalY = StringToInt(a.as_string());
    if (pugi::xml_attribute a = node.attribute("turn_type")) {
        m_turnType = KCSlideEffect::ParseType(a.as_string());
        // Layout reads m_turnType and the slide effect its own copy, so both are set together;
        // otherwise pages would be laid out along one axis and slid along the other.
        m_slide.SetType(m_turnType);
    }
    if (pugi::xml_attribute a = node.attribute("turn_speed")) m_turnSpeed = StringToFloat(a.as_string());
    if (pugi::xml_attribute a = node.attribute("turn_time")) {
        m_turnTime = StringToFloat(a.as_string());
        m_turnSpeed = 0.0f;
    }
    if (pugi::xml_attribute a = node.attribute("turn_offset")) m_turnOffset.Parse(a.as_string());
    if (pugi::xml_attribute a = node.attribute("pos")) {
        // Starting from the present position means that a "pos" with fewer than two numbers
        // changes nothing.
        float p[2] = {m_transform.position.x, m_transform.position.y};
        ReadFloats(a.as_string(), 2, p);
        SetPosition(p[0], p[1]);
    }
    // Without a slide rectangle no drag can start.
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (pugi::xml_attribute a = node.attribute("slide_rect")) ReadFloats(a.as_string(), 4, rect);
    // The step between stops must equal the offset Layout puts between pages, or a turn would not
    // end with the page centred.
    m_slide.SetPageStep(m_turnOffset);
    m_slide.SetSlideRect(KS_VECTOR2(rect[0], rect[1]), KS_VECTOR2(rect[2], rect[3]));

    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const int32_t index = ClampToInt32(static_cast<int64_t>(m_items.size()));
        KCPagesItem* item = nullptr;
        // With a delegate, it alone decides which items exist. CreateItem and the plain item are
        // tried only without one.
        if (m_delegate) {
            item = m_delegate->CreateItem(child, index);
            if (!item) continue;  // skipped without using an index
        } else {
            item = CreateItem(child, index);
            if (!item) item = new KCPagesItem(child, index, table);
        }
        // Ownership passes to the pages, whose destructor deletes the item, whoever made it.
        AddItem(item);
    }
}

void KCPages::LoadFromFile(const std::string& file) {
    pugi::xml_document* document = gResourceRepository ? gResourceRepository->GetXml(file) : nullptr;
    checkXmlLoad(document, file);
    if (!document) return;
    LoadFromNode(document->document_element(), nullptr);
    // The document is given back once the items are built. A non-null document implies the
    // repository exists, so no second check is needed.
    gResourceRepository->Release(file);
}

void KCPages::Refresh() {
    for (KCPagesItem* item : m_items) item->Message(KM_REFRESH, 0.0f, 0.0f, 0.0f, 0);
}

void KCPages::LoadResources() {
    for (KCPagesItem* item : m_items) item->Message(KM_LOAD_RESOURCES, 0.0f, 0.0f, 0.0f, 0);
    // AddItem does not place anything, so the items read from XML get their positions here, or
    // when the columns or rows are set.
    Layout();
}

void KCPages::UnloadResources() {
    for (KCPagesItem* item : m_items) item->Message(KM_UNLOAD_RESOURCES, 0.0f, 0.0f, 0.0f, 0);
}

bool KCPages::NextPage() { return m_slide.NextPage(); }

bool KCPages::PreviousPage() { return m_slide.PreviousPage(); }

void KCPages::SetPosition(float x, float y) {
    m_transform.SetPosition(x, y, 0.0f);
    // Setting the target again makes the new position the resting place of page 0 and rebuilds all
    // stops from it.
    m_slide.SetTarget(&m_transform);
}

// Returning null makes LoadFromNode build a plain KCPagesItem.
KCPagesItem* KCPages::CreateItem(const pugi::xml_node&, int32_t) { return nullptr; }

void KCPages::OnSlideStarted() {
    if (m_delegate) m_delegate->OnSlideStarted();
}

void KCPages::OnPageReached(int32_t page) {
    // The page is stored before the delegate is told, so CurrentPageRange already covers the new
    // page's items during that call.
    m_currentPage = page > 0 ? static_cast<uint32_t>(page) : 0u;
    if (m_delegate) m_delegate->OnPageChanged(page);
    // The widget follows without calling back, so no turn is asked for again.
    if (m_pageNumber) m_pageNumber->SetPage(page);
}

void KCPages::SetPageNumber(KCGUI_PageNumber* widget) {
    m_pageNumber = widget;
    if (!widget) return;
    widget->SetPageCount(m_pageCount);
    widget->SetVisible(m_pageCount >= 2);
    // The widget keeps `this` as its context, so it must not report clicks after the pages are
    // gone. Passing null only makes the pages forget the widget.
    widget->SetPageChangedCallback(this, &PageNumberChanged);
}

void KCPages::SetDragEnabled(bool enabled) {
    m_dragEnabled = enabled;
    // Dragging needs both flags. They are kept apart, so allowing drags again does not override
    // turning being switched off.
    m_slide.SetEnabled(m_dragEnabled && m_turningEnabled);
}

void KCPages::SetCurrentPageOnly(bool only) {
    m_currentPageOnly = only;
    RebuildGui();
}

bool KCPages::AddItem(KCPagesItem* item) {
    if (!item) return false;
    item->Message(KM_SET_PARENT_TRANSFORM, 0.0f, 0.0f, 0.0f, reinterpret_cast<intptr_t>(&m_transform));
    m_items.push_back(item);
    // The page count comes first, because the items per page worked out there set the range
    // RebuildGui uses when only the current page is shown.
    UpdatePageCount();
    RebuildGui();
    return true;
}

KCPagesItem* KCPages::ItemAt(size_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }

void KCPages::OnPageNumberChanged() {
    // The widget has already moved its dots; this makes the pages follow. On arrival OnPageReached
    // sets the same page on the widget, which does not call back.
    if (m_pageNumber && m_turningEnabled) m_slide.GoToPage(m_pageNumber->GetPage());
}

void KCPages::RebuildGui() {
    // The common root only borrows the item roots, so it can be emptied and refilled freely. Items
    // without a GUI are passed over but still take up a place on their page.
    m_gui.Clear();
    size_t first = 0, end = m_items.size();
    if (m_currentPageOnly) CurrentPageRange(first, end);
    for (size_t i = first; i < end; ++i)
        if (KCGuiRoot* gui = m_items[i]->GetGui()) m_gui.AddObjectKeepTransform(gui->GetRoot());
    m_gui.Rebuild();
}

void KCPages::UpdatePageCount() {
    // A partly filled page counts as a whole one: 10 items on 3 columns and 2 rows give 6 per
    // page, so 10 / 6 = 1 plus 1 for the remainder makes 2 pages.
    const uint64_t perPage = uint64_t(m_cols) * uint64_t(m_rows);
    m_itemsPerPage = static_cast<uint32_t>(std::min<uint64_t>(perPage, std::numeric_limits<uint32_t>::max()));
    const uint64_t count = m_items.size();
    // No items per page means no pages at all.
    m_pageCount = m_itemsPerPage == 0 ? 0u
                                      : static_cast<uint32_t>(count / m_itemsPerPage +
                                                              (count % m_itemsPerPage != 0 ? 1 : 0));
    // The slide effect gets the new count here, and with it a stop for each page.
    m_slide.SetPageCount(ClampToInt32(static_cast<int64_t>(m_pageCount)));
    if (m_pageNumber) {
        m_pageNumber->SetPageCount(m_pageCount);
        m_pageNumber->SetVisible(m_pageCount >= 2);
    }
}

void KCPages::SetCols(uint32_t cols) {
    m_cols = cols;
    UpdatePageCount();
    Layout();
}

void KCPages::SetRows(uint32_t rows) {
    m_rows = rows;
    UpdatePageCount();
    Layout();
}

void KCPages::Layout() {
    if (m_items.empty()) return;
    // The first item's size serves as the cell size for all, so items of other sizes are still
    // placed on the same grid.
    const int64_t w = m_items[0]->Message(KM_GET_WIDTH, 0.0f, 0.0f, 0.0f, 0);
    const int64_t h = m_items[0]->Message(KM_GET_HEIGHT, 0.0f, 0.0f, 0.0f, 0);
    const int64_t cols = m_cols, rows = m_rows;
    // Four columns of width 100 with an interval of 20 make 4 * 100 + 3 * 20 = 460. The first
    // centre is then at -230 + 50 = -180, followed by -60, 60 and 180.
    m_gridWidth = ClampToInt32(cols * w + (cols - 1) * m_intervalX);
    m_gridHeight = ClampToInt32(rows * h + (rows - 1) * m_intervalY);
    // Item positions are their centres; the grid is centred on the pages.
    float x0 = static_cast<float>(m_gridWidth) * -0.5f + static_cast<float>(w) * 0.5f;
    float y0 = static_cast<float>(m_gridHeight) * -0.5f + static_cast<float>(h) * 0.5f;
    int64_t c = 0, r = 0;
    for (KCPagesItem* item : m_items) {
        // Items fill a row from left to right, then the next row. The column test has to come
        // before the row test, since it is what raises r to the limit.
        if (c == cols) {
            ++r;
            c = 0;
        }
        if (r == rows) {
            r = 0;
            c = 0;
            // A full grid starts the next page by shifting the origin by the turn offset. With an
            // offset of 800, a first centre at -180 becomes 620 on page 1, and the stop at -800
            // brings it back to -180.
            if (m_turnType == KS_SLIDE_VERTICAL) y0 += m_turnOffset.y;
            else x0 += m_turnOffset.x;
        }
        const float x = static_cast<float>((m_intervalX + w) * c) + x0;
        const float y = static_cast<float>((m_intervalY + h) * r) + y0;
        item->Message(KM_SET_POSITION, x, y, 0.0f, 0);
        item->Message(KM_LAYOUT_NOTICE, 0.0f, 0.0f, 0.0f, 4);
        ++c;
    }
}

}  // namespace KSM
