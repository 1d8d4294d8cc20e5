// GUI objects and the GUI tree.
//
// Every widget is a KC_GUI_OBJECT, a node of a tree. Input walks the children
// before their parent: the first child that reports an event ends the walk,
// and a node looks at the input itself only when none of its children did. A
// disabled node cuts its whole subtree off from input and updates.
//
// KCGuiRoot holds one tree (a window's GUI, a pages item, a HUD element, the
// tutorial), keeps the last event a walk produced, and draws the tree level
// by level (deeper levels over shallower ones), each level grouped by texture
// so that equal textures are drawn side by side.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/types.h"

namespace pugi {
class xml_node;
}

namespace KSM {

struct KS_TEXTURE;
class KCCallback;

// Event codes a widget reports in its event record.
enum : int32_t {
    KS_GUI_NOTHING = 0,
    KS_GUI_FOCUS = 2,      // takes focus, like a press; no widget reports it
    KS_GUI_ENTER = 3,      // the pointer entered the widget
    KS_GUI_LEAVE = 4,      // the pointer left the widget
    KS_GUI_PRESS = 7,      // pressed
    KS_GUI_CLICK = 8,      // clicked; a window treats it as a click on the id
    KS_GUI_DRAG = 9,       // dragged
    KS_GUI_CHANGE = 10,    // value or text changed
    KS_GUI_FOCUS_CLICK = 11,  // takes focus, like a click; no widget reports it
};

// Widget kinds written into the type field (only the label's is tested by
// the engine, for localisation).
enum : int32_t {
    KS_GUI_TYPE_OBJECT = 0,
    KS_GUI_TYPE_BUTTON = 1,
    KS_GUI_TYPE_CHECKBOX = 2,
    KS_GUI_TYPE_LINEBOX = 4,
    KS_GUI_TYPE_PROGRESS_BAR = 5,
    KS_GUI_TYPE_PANEL = 7,
    KS_GUI_TYPE_IMAGE = 9,
    KS_GUI_TYPE_SLIDER13 = 11,
    KS_GUI_TYPE_WLABEL = 13,
    KS_GUI_TYPE_LISTBOX = 14,
    KS_GUI_TYPE_PANEL9 = 15,
    KS_GUI_TYPE_CHECKBOX_IOS = 16,
};

// What a widget hands back from input and updates: its id and what happened
// (code 0: nothing).
struct KS_GUI_EVENT {
    int32_t id = 0;
    int32_t code = KS_GUI_NOTHING;
};

class KC_GUI_OBJECT {
public:
    explicit KC_GUI_OBJECT(int32_t id = 0);
    // Deletes the transform and every child. The callback records are not
    // the node's: whoever set them frees them.
    virtual ~KC_GUI_OBJECT();
    KC_GUI_OBJECT(const KC_GUI_OBJECT&) = delete;
    KC_GUI_OBJECT& operator=(const KC_GUI_OBJECT&) = delete;

    // --- the widget's own slots (the base does nothing, reports nothing) ---
    virtual KS_GUI_EVENT* Update();
    virtual void Draw();
    virtual KS_GUI_EVENT* OnButtonUp();
    virtual KS_GUI_EVENT* OnButtonDown();
    virtual KS_GUI_EVENT* OnMouseMove();
    virtual float GetWidth();
    virtual float GetHeight();
    // The key by which a draw level is grouped; null for the base.
    virtual KS_TEXTURE* GetTexture();
    virtual void SetPosition(float x, float y, float z);
    virtual void SetSize(int32_t width, int32_t height);
    // The enabled flag of this node and, through their own SetEnable, of
    // every child.
    virtual void SetEnable(bool enable);
    // Acquire and release the node's own textures.
    virtual void OnLoadResources();
    virtual void OnUnloadResources();

    // --- the tree ---
    // The child's parent becomes this node and its transform hangs on ours.
    void AddChild(KC_GUI_OBJECT* child);
    // The same, leaving the child's transform where it hangs.
    void AddChildKeepTransform(KC_GUI_OBJECT* child);
    // Empties the child list without deleting the children.
    void DetachChildren();
    // Depth first, children in order, a child compared before its own
    // subtree; this node itself is not compared.
    KC_GUI_OBJECT* FindById(int32_t id);

    void SetVisible(bool visible);     // the whole subtree
    void SetFocusTree(bool focused);   // the whole subtree

    // The walks: children first; see the file comment.
    KS_GUI_EVENT* OnButtonDownTree();
    KS_GUI_EVENT* OnButtonUpTree();
    KS_GUI_EVENT* OnMouseMoveTree();
    KS_GUI_EVENT* UpdateTree();
    // Draws this node, then its children; an invisible node hides its subtree.
    void DrawTree();
    // This node's slot, then every child's, whatever the flags.
    void LoadResources();
    void UnloadResources();

    // --- fields ---
    int32_t GetId() const { return m_event.id; }
    void SetId(int32_t id) { m_event.id = id; }
    int32_t GetType() const { return m_type; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool IsFocused() const { return m_focused; }
    void SetFocused(bool focused) { m_focused = focused; }
    KS_TRANSFORM* GetTransform() const { return m_transform; }
    KC_GUI_OBJECT* GetParent() const { return m_parent; }
    const std::vector<KC_GUI_OBJECT*>& GetChildren() const { return m_children; }
    // The pointer in design coordinates as the last pointer-move walk that
    // reached this node recorded it.
    const KS_VECTOR2& GetPointerPosition() const { return m_pointer; }
    KS_GUI_EVENT* GetEvent() { return &m_event; }

    // The four hooks, invoked with the widget as the argument. Not owned.
    void SetEnterCallback(KCCallback* record) { m_onEnter = record; }
    void SetLeaveCallback(KCCallback* record) { m_onLeave = record; }
    void SetPressCallback(KCCallback* record) { m_onPress = record; }
    void SetClickCallback(KCCallback* record) { m_onClick = record; }
    KCCallback* GetEnterCallback() const { return m_onEnter; }
    KCCallback* GetLeaveCallback() const { return m_onLeave; }
    KCCallback* GetPressCallback() const { return m_onPress; }
    KCCallback* GetClickCallback() const { return m_onClick; }

protected:
    // Each invokes its record (when set) with this widget as the argument.
    void InvokeEnter();
    void InvokeLeave();
    void InvokePress();
    void InvokeClick();
    // Sets the code and returns the record.
    KS_GUI_EVENT* Report(int32_t code) {
        m_event.code = code;
        return &m_event;
    }
    // The record when its code is not 0, else null.
    KS_GUI_EVENT* Reported() { return m_event.code != KS_GUI_NOTHING ? &m_event : nullptr; }

    int32_t m_type = KS_GUI_TYPE_OBJECT;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_focused = false;
    KS_TRANSFORM* m_transform = nullptr;  // owned
    KS_VECTOR2 m_pointer{-100000.0f, -100000.0f};  // off every screen until a move walk
    KS_GUI_EVENT m_event;
    KC_GUI_OBJECT* m_parent = nullptr;
    std::vector<KC_GUI_OBJECT*> m_children;  // owned
    KCCallback* m_onEnter = nullptr;
    KCCallback* m_onLeave = nullptr;
    KCCallback* m_onPress = nullptr;
    KCCallback* m_onClick = nullptr;

private:
    enum class Walk { Down, Up, Move, Update };
    KS_GUI_EVENT* WalkTree(Walk walk);
};

// One GUI tree under a root node (id 0, never drawn itself) with its draw
// levels: level 0 holds the root's children, level k the nodes k+1 steps
// below the root.
class KCGuiRoot {
public:
    KCGuiRoot();
    ~KCGuiRoot();  // deletes the whole tree
    KCGuiRoot(const KCGuiRoot&) = delete;
    KCGuiRoot& operator=(const KCGuiRoot&) = delete;

    void AddObject(KC_GUI_OBJECT* node);
    void AddObjectKeepTransform(KC_GUI_OBJECT* node);
    // Detaches the root's children without deleting them and drops the draw
    // levels that point at them.
    void Clear();
    KC_GUI_OBJECT* FindById(int32_t id);

    // The walks from the root; the result is also kept as the last event.
    KS_GUI_EVENT* OnButtonDown();
    KS_GUI_EVENT* OnButtonUp();
    KS_GUI_EVENT* OnMouseMove();
    KS_GUI_EVENT* Update();

    // Level 0 upward, each node's own Draw (each widget tests its own flag).
    void Draw();
    // Rebuilds the draw levels from the tree as it is now.
    void Rebuild();

    void LoadResources();
    void UnloadResources();
    void SetEnable(bool enable);

    // Reads a GUI description into the tree (gui_reader.cpp): the children
    // that hung here before are deleted, the node's widget elements are
    // attached in document order, and the draw levels are rebuilt.
    void LoadXml(const pugi::xml_node& node);

    KC_GUI_OBJECT* GetRoot() const { return m_root; }
    KS_GUI_EVENT* GetLastEvent() const { return m_lastEvent; }
    const std::vector<std::vector<KC_GUI_OBJECT*>>& GetDrawLevels() const { return m_levels; }

private:
    void AddToLevels(KC_GUI_OBJECT* node, size_t level);

    KS_GUI_EVENT* m_lastEvent = nullptr;
    KC_GUI_OBJECT* m_root = nullptr;  // owned
    std::vector<std::vector<KC_GUI_OBJECT*>> m_levels;
};

// By id, acting only on a KC_GUI_BUTTON5 (any other node, or none, is left
// alone): disable or enable it (SetEnable, its subtree included), hide it
// (invisible and disabled) or show it (visible and enabled).
void DisableGuiButton(KCGuiRoot* root, int32_t id);
void EnableGuiButton(KCGuiRoot* root, int32_t id);
void HideGuiButton(KCGuiRoot* root, int32_t id);
void ShowGuiButton(KCGuiRoot* root, int32_t id);

}  // namespace KSM
