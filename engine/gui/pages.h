// Pages: a list of items shown as a grid of cols x rows per page, the pages
// laid side by side (or one below the other) and turned by a slide.
//
// KCPagesItem is one item: its own small GUI tree, a size and a property map,
// read from XML or built by a subclass. KCSlideEffect moves the pages'
// transform from one page stop to the next, animated or at once, and turns
// a drag of the grid into a page turn or a slide back. KCPages ties them
// together; screens derive from it and from KIPagesDelegate to make their own
// items and to hear about clicks and page changes.
//
// All three are live objects driven by numbered messages: 1 tick, 2 draw,
// 12 set position, 23 width, 24 height, 32 parent transform, 47 press,
// 48 release, 49 pointer move, 50 load resources, 51 unload resources,
// 56 refresh. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/base/property_map.h"
#include "engine/base/types.h"
#include "engine/fx/bot_list.h"
#include "engine/fx/live_object.h"
#include "gui_object.h"

namespace KSM {

class KCGUI_PageNumber;
class KCLocalization;
class KCPagesItem;

// How pages turn: sliding along x, sliding along y, or jumping at once.
enum KS_TURN_TYPE : int32_t {
    KS_SLIDE_HORIZONTAL = 0,
    KS_SLIDE_VERTICAL = 1,
    KS_MOMENTAL = 2,
};

// What a slide effect reports to its owner.
class KCSlideEffectDelegate {
public:
    virtual ~KCSlideEffectDelegate() = default;
    // An accepted press started a drag.
    virtual void OnSlideStarted() = 0;
    // A move has completed at this page.
    virtual void OnPageReached(int32_t page) = 0;
};

// Moves a target transform between page stops and follows drags.
//
// States: idle; dragging (from an accepted press to the release); moving (a
// move bot in the list until it completes, then idle with the new page). A
// press while moving deletes the move, so the pages stay where the drag takes
// them; the current page changes only when a move completes.
class KCSlideEffect : public KC_BASE {
public:
    static constexpr float kDefaultSpeed = 1500.0f;  // pixels per second
    // A horizontal drag turns a page only from this distance on...
    static constexpr float kTurnDistance = 100.0f;
    // ...and always when released this soon after the press (seconds).
    static constexpr double kSwipeTime = 0.5;
    // A drag of at least this many pixels swallows the release.
    static constexpr float kClickSlop = 4.0f;

    KCSlideEffect();
    ~KCSlideEffect() override;  // deletes a running move
    KCSlideEffect(const KCSlideEffect&) = delete;
    KCSlideEffect& operator=(const KCSlideEffect&) = delete;

    // 1 ticks the moves; 47 press, 48 release, 49 pointer move; others 0.
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    // The transform to move (not owned); where it stands now is where page 0
    // rests, and the page stops are rebuilt from that.
    void SetTarget(KS_TRANSFORM* target);
    void SetDelegate(KCSlideEffectDelegate* delegate) { m_delegate = delegate; }
    // Design coordinates of two corners; the inner band is recomputed.
    void SetSlideRect(const KS_VECTOR2& corner1, const KS_VECTOR2& corner2);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // A negative count becomes 0; the page stops are rebuilt.
    void SetPageCount(int32_t count);
    void SetPageStep(const KS_VECTOR2& step) { m_pageStep = step; }
    void SetType(int32_t type) { m_type = type; }
    // "MOMENTAL" 2, "SLIDE_HORIZONTAL" 0, "SLIDE_VERTICAL" 1, anything else 2
    // (exact case).
    static int32_t ParseType(const std::string& text);

    // Starts a move of the target to page p; false when there is no such page.
    bool GoToPage(int32_t page);
    bool NextPage() { return GoToPage(m_currentPage + 1); }
    bool PreviousPage() { return GoToPage(m_currentPage - 1); }

    bool IsEnabled() const { return m_enabled; }
    int32_t GetType() const { return m_type; }
    int32_t GetPageCount() const { return m_pageCount; }
    float GetSpeed() const { return m_speed; }
    const KS_VECTOR2& GetSlideRectMin() const { return m_rect1; }
    const KS_VECTOR2& GetSlideRectMax() const { return m_rect2; }
    const KS_VECTOR2& GetBandMin() const { return m_band1; }
    const KS_VECTOR2& GetBandMax() const { return m_band2; }
    const KS_VECTOR2& GetPageStep() const { return m_pageStep; }
    KS_TRANSFORM* GetTarget() const { return m_target; }
    bool IsDragging() const { return m_dragging; }
    // A move is running.
    bool IsMoving() const { return !m_moves.Empty(); }
    int32_t GetCurrentPage() const { return m_currentPage; }
    int32_t GetTargetPage() const { return m_targetPage; }
    const std::vector<KS_TRANSFORM>& GetPageStops() const { return m_stops; }

private:
    int32_t OnPress();
    int32_t OnRelease();
    int32_t OnPointerMove();
    // Decides what a release after a drag does; true when the drag counted
    // (the release is swallowed).
    bool FinishDrag();
    void RebuildStops();
    static int32_t OnMoveFinished(uintptr_t self);

    KCBotList m_moves;  // holds the running move
    bool m_enabled = true;
    int32_t m_type = KS_SLIDE_HORIZONTAL;
    int32_t m_pageCount = 1;
    float m_speed = kDefaultSpeed;
    KS_VECTOR2 m_rect1{412.0f, 284.0f};
    KS_VECTOR2 m_rect2{612.0f, 484.0f};
    KS_VECTOR2 m_pageStep{1024.0f, 768.0f};
    KCSlideEffectDelegate* m_delegate = nullptr;
    KS_TRANSFORM* m_target = nullptr;
    KCCallback m_finish;  // user value: this effect; function: OnMoveFinished
    bool m_dragging = false;
    int32_t m_currentPage = 0;
    int32_t m_targetPage = 0;
    KS_POINT m_lastPointer;
    double m_pressTime = 0.0;
    KS_TRANSFORM m_origin;  // where page 0 rests, taken when the target is set
    std::vector<KS_TRANSFORM> m_stops;  // one per page, built from m_origin
    KS_VECTOR2 m_band1;
    KS_VECTOR2 m_band2;
};

// Implemented by screens that show pages.
class KIPagesDelegate {
public:
    virtual ~KIPagesDelegate() = default;
    // A new item for an item element, or null to skip the element.
    virtual KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index) = 0;
    virtual void OnItemClick(KCPagesItem* item) { (void)item; }
    virtual void OnSlideStarted() {}
    virtual void OnPageChanged(int32_t page) { (void)page; }
};

// One item of a pages grid. Its index is kept in the base's id field.
class KCPagesItem : public KC_BASE {
public:
    // Reads "size", the "GUI" child (localised with the table when one is
    // given) and the "property" child.
    KCPagesItem(const pugi::xml_node& node, int32_t index, const KCLocalization* table);
    // An empty item (size 0 x 0, no GUI) for subclasses that build themselves.
    explicit KCPagesItem(int32_t index);
    ~KCPagesItem() override;  // deletes the GUI root
    KCPagesItem(const KCPagesItem&) = delete;
    KCPagesItem& operator=(const KCPagesItem&) = delete;

    // 1 Update (0), 2 Draw (0), 12 position (1), 23 width, 24 height,
    // 32 parent transform (0), 47/48/49 the input handlers' results,
    // 50/51 load/unload (1), 56 Refresh (1); others 0.
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;

    virtual void Reserved() {}
    // The property under that key, or null.
    virtual const KCPropertyValue* GetProperty(const std::string& key) const;
    virtual void LoadResources();
    virtual void UnloadResources();
    virtual void Draw();
    virtual void Update() {}
    // -109 when the release is a click on this item (a widget of its GUI
    // reported an event, or the pointer lies on the item's box, edges
    // included); 0 otherwise and always without a GUI.
    virtual int32_t OnButtonUp(int32_t code);
    // Pass the press or move to the GUI; 0.
    virtual int32_t OnButtonDown(int32_t code);
    virtual int32_t OnMouseMove();
    virtual void Refresh() {}

    int32_t GetIndex() const { return static_cast<int32_t>(id); }
    // The item's GUI root, null without one.
    KCGuiRoot* GetGui() const { return m_gui; }
    const KS_POINT& GetSize() const { return m_size; }
    void SetSize(const KS_POINT& size) { m_size = size; }
    KCPropertyMap& GetProperties() { return m_properties; }
    const KCPropertyMap& GetProperties() const { return m_properties; }
    KS_TRANSFORM* GetTransform() { return &m_transform; }

protected:
    KS_POINT m_size;
    KCPropertyMap m_properties;
    // Owned unless a subclass borrows another tree; such a subclass sets it
    // back to null before this destructor runs.
    KCGuiRoot* m_gui = nullptr;
    KS_TRANSFORM m_transform;  // parent: the pages' transform
};

class KCPages : public KC_BASE, public KCSlideEffectDelegate {
public:
    KCPages();
    // Takes the items' GUI out of the pages' GUI root, then deletes every item.
    ~KCPages() override;
    KCPages(const KCPages&) = delete;
    KCPages& operator=(const KCPages&) = delete;

    // 1 Update, 47 OnButtonDown, 48 OnButtonUp (their results); 2 Draw,
    // 49 OnMouseMove, 50 LoadResources, 51 UnloadResources (0); others 0.
    int32_t Message(int32_t id, float a, float b, float c, intptr_t data) override;
    // The pages' GUI root: the GUI of the items shown.
    virtual void Draw();
    // Ticks every item, then the slide effect; 1.
    virtual int32_t Update();
    // Button codes 1 and 2 only. A release that ended a drag reaches no item;
    // otherwise the first item of the current page that takes it is clicked
    // (delegate first, then OnItemClick) and the result is 1; else 0.
    virtual int32_t OnButtonUp(int32_t code);
    // -109 when an item of the current page took the press, else 0.
    virtual int32_t OnButtonDown(int32_t code);
    virtual int32_t OnMouseMove();
    // Reads the pages element and makes one item per child element.
    virtual void LoadFromNode(const pugi::xml_node& node, const KCLocalization* table);
    // The pages element as the root of an XML resource (no localisation).
    virtual void LoadFromFile(const std::string& name);
    virtual void Refresh();
    // Loads every item's resources, then lays the items out.
    virtual void LoadResources();
    virtual void UnloadResources();
    // Ask the slide effect to move; false when there is no such page.
    virtual bool NextPage();
    virtual bool PreviousPage();
    virtual void SetPosition(float x, float y);
    // Null in the base (a plain item is made instead).
    virtual KCPagesItem* CreateItem(const pugi::xml_node& node, int32_t index);
    virtual void OnItemClick(KCPagesItem* item) { (void)item; }

    void OnSlideStarted() override;
    void OnPageReached(int32_t page) override;

    void SetDelegate(KIPagesDelegate* delegate) { m_delegate = delegate; }
    KIPagesDelegate* GetDelegate() const { return m_delegate; }
    void SetParentTransform(const KS_TRANSFORM* parent) { m_transform.parent = parent; }
    // Kept (not owned), given the page count, visible only with two pages or
    // more; its button clicks turn the pages. Null detaches.
    void SetPageNumber(KCGUI_PageNumber* widget);
    KCGUI_PageNumber* GetPageNumber() const { return m_pageNumber; }
    // The slide effect follows drags only while both this flag and turning
    // are enabled.
    void SetDragEnabled(bool enabled);
    bool IsDragEnabled() const { return m_dragEnabled; }
    // The GUI root then holds only the current page's items (rebuilt now).
    void SetCurrentPageOnly(bool only);
    bool IsCurrentPageOnly() const { return m_currentPageOnly; }
    // Appends an item (given the pages' transform); false for null.
    bool AddItem(KCPagesItem* item);
    const std::deque<KCPagesItem*>& GetItems() const { return m_items; }
    // The item at that index, null outside the list.
    KCPagesItem* ItemAt(size_t index) const;
    bool HasNextPage() const { return m_currentPage + 1 < m_pageCount; }
    bool HasPreviousPage() const { return m_currentPage != 0; }
    // The page-number widget's buttons moved its page: slide there.
    void OnPageNumberChanged();

    // Puts the GUI of the items shown into the pages' GUI root again.
    void RebuildGui();
    // Positions every item on its page.
    void Layout();

    uint32_t GetCurrentPage() const { return m_currentPage; }
    uint32_t GetPageCount() const { return m_pageCount; }
    uint32_t GetCols() const { return m_cols; }
    uint32_t GetRows() const { return m_rows; }
    uint32_t GetItemsPerPage() const { return m_itemsPerPage; }
    int32_t GetIntervalX() const { return m_intervalX; }
    int32_t GetIntervalY() const { return m_intervalY; }
    int32_t GetGridWidth() const { return m_gridWidth; }
    int32_t GetGridHeight() const { return m_gridHeight; }
    int32_t GetTurnType() const { return m_turnType; }
    float GetTurnSpeed() const { return m_turnSpeed; }
    float GetTurnTime() const { return m_turnTime; }
    const KS_VECTOR2& GetTurnOffset() const { return m_turnOffset; }
    KS_TRANSFORM* GetTransform() { return &m_transform; }
    KCSlideEffect& GetSlideEffect() { return m_slide; }
    KCGuiRoot& GetGuiRoot() { return m_gui; }
    bool IsTurningEnabled() const { return m_turningEnabled; }

protected:
    // Items per page and the page count again; the slide effect and the
    // page-number widget follow.
    void UpdatePageCount();
    // Index range [first, end) of the current page's items.
    void CurrentPageRange(size_t& first, size_t& end) const;
    void SetCols(uint32_t cols);
    void SetRows(uint32_t rows);

    int32_t m_turnType = KS_SLIDE_HORIZONTAL;
    float m_turnSpeed = 0.0f;
    float m_turnTime = 0.0f;
    KS_VECTOR2 m_turnOffset;
    KS_TRANSFORM m_transform;
    uint32_t m_currentPage = 0;
    uint32_t m_cols = 0;
    uint32_t m_rows = 0;
    int32_t m_intervalX = 0;
    int32_t m_intervalY = 0;
    int32_t m_gridWidth = 0;
    int32_t m_gridHeight = 0;
    uint32_t m_itemsPerPage = 0;
    uint32_t m_pageCount = 0;
    std::deque<KCPagesItem*> m_items;  // owned, in creation order
    KCSlideEffect m_slide;
    KCGuiRoot m_gui;
    KCGUI_PageNumber* m_pageNumber = nullptr;
    KIPagesDelegate* m_delegate = nullptr;
    bool m_currentPageOnly = false;
    bool m_turningEnabled = true;
    bool m_dragEnabled = false;
};

}  // namespace KSM
