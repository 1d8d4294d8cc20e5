/*
 * Runs the widget tree: input, update and resource calls enter at KCGuiRoot and travel down from
 * parent to child, while an event travels back up as a return value. Input and update share
 * WalkTree, which stops at the first event, so at most one event comes out of each call. Drawing
 * from the root uses m_levels, a flattened copy of the tree that Rebuild must refresh after
 * widgets are added. Nodes own their children and their transform.
 */
#include "gui_object.h"

#include "button.h"
#include "engine/app/core/callback.h"
#include "engine/platform/input.h"

namespace KSM {

namespace {

// Codes after which the path to the reporting widget takes the focus.
bool TakesFocus(int32_t code) {
    // Enter and leave are not listed, so hovering a widget takes no focus from its siblings.
    return code == KS_GUI_FOCUS || code == KS_GUI_PRESS || code == KS_GUI_CLICK ||
           code == KS_GUI_FOCUS_CLICK;
}

}  // namespace

// --- KC_GUI_OBJECT -------------------------------------------------------------

KC_GUI_OBJECT::KC_GUI_OBJECT(int32_t id) : m_transform(new KS_TRANSFORM()) { m_event.id = id; }

KC_GUI_OBJECT::~KC_GUI_OBJECT() {
    // A widget does not take itself out of its parent's list. One deleted elsewhere must be
    // detached first, or it would be deleted again here.
    for (KC_GUI_OBJECT* child : m_children) delete child;
    m_children.clear();
    delete m_transform;
}

KS_GUI_EVENT* KC_GUI_OBJECT::Update() { return nullptr; }
void KC_GUI_OBJECT::Draw() {}
KS_GUI_EVENT* KC_GUI_OBJECT::OnButtonUp() { return nullptr; }
KS_GUI_EVENT* KC_GUI_OBJECT::OnButtonDown() { return nullptr; }
KS_GUI_EVENT* KC_GUI_OBJECT::OnMouseMove() { return nullptr; }
float KC_GUI_OBJECT::GetWidth() { return 0.0f; }
float KC_GUI_OBJECT::GetHeight() { return 0.0f; }
KS_TEXTURE* KC_GUI_OBJECT::GetTexture() { return nullptr; }
void KC_GUI_OBJECT::SetPosition(float x, float y, float z) { m_transform->SetPosition(x, y, z); }
void KC_GUI_OBJECT::SetSize(int32_t, int32_t) {}

void KC_GUI_OBJECT::SetEnable(bool enable) {
    m_enabled = enable;
    // SetEnable is virtual, so a child button also changes its look.
    for (KC_GUI_OBJECT* child : m_children) child->SetEnable(enable);
}

void KC_GUI_OBJECT::OnLoadResources() {}
void KC_GUI_OBJECT::OnUnloadResources() {}

void KC_GUI_OBJECT::AddChild(KC_GUI_OBJECT* child) {
    if (!child) return;
    child->m_parent = this;
    child->m_transform->parent = m_transform;
    m_children.push_back(child);
}

// The child's transform keeps whatever parent it had.
void KC_GUI_OBJECT::AddChildKeepTransform(KC_GUI_OBJECT* child) {
    if (!child) return;
    child->m_parent = this;
    m_children.push_back(child);
}

// Nothing is deleted: whoever detaches the children has to delete them.
void KC_GUI_OBJECT::DetachChildren() { m_children.clear(); }

KC_GUI_OBJECT* KC_GUI_OBJECT::FindById(int32_t id) {
    for (KC_GUI_OBJECT* child : m_children) {
        // Depth first, so for equal ids the earlier branch wins; the node it is called on is not
        // tested.
        if (child->GetId() == id) return child;
        if (KC_GUI_OBJECT* found = child->FindById(id)) return found;
    }
    return nullptr;
}

void KC_GUI_OBJECT::SetVisible(bool visible) {
    m_visible = visible;
    // Overwrites the flag of each descendant: showing a parent also shows a child hidden on its
    // own.
    for (KC_GUI_OBJECT* child : m_children) child->SetVisible(visible);
}

void KC_GUI_OBJECT::SetFocusTree(bool focused) {
    m_focused = focused;
    for (KC_GUI_OBJECT* child : m_children) child->SetFocusTree(focused);
}

KS_GUI_EVENT* KC_GUI_OBJECT::WalkTree(Walk walk) {
    // A disabled node shuts out its whole subtree, whatever the children's own flags.
    if (!m_enabled) return nullptr;
    if (walk == Walk::Move && gPointerPosition) {
        m_pointer.x = static_cast<float>(gPointerPosition->x);
        m_pointer.y = static_cast<float>(gPointerPosition->y);
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        // Children are asked in the order they were added and before the node itself. The first
        // event ends the walk, so later siblings miss this call, and in a move walk keep their old
        // m_pointer.
        KS_GUI_EVENT* event = m_children[i]->WalkTree(walk);
        if (!event) continue;
        if (TakesFocus(event->code)) {
            m_focused = true;
            // The update walk has not visited the children after this one.
            const size_t end = walk == Walk::Update ? i : m_children.size();
            // With children A, B, C and a press from B, the down walk clears A and C, the update
            // walk A alone. As the event returns, each enabled ancestor does the same at its
            // level.
            for (size_t j = 0; j < end; ++j)
                if (j != i) m_children[j]->SetFocusTree(false);
        }
        return event;
    }
    switch (walk) {
        case Walk::Down: return OnButtonDown();
        case Walk::Up: return OnButtonUp();
        case Walk::Move: return OnMouseMove();
        case Walk::Update: return Update();
    }
    return nullptr;
}

KS_GUI_EVENT* KC_GUI_OBJECT::OnButtonDownTree() { return WalkTree(Walk::Down); }
KS_GUI_EVENT* KC_GUI_OBJECT::OnButtonUpTree() { return WalkTree(Walk::Up); }
KS_GUI_EVENT* KC_GUI_OBJECT::OnMouseMoveTree() { return WalkTree(Walk::Move); }
KS_GUI_EVENT* KC_GUI_OBJECT::UpdateTree() { return WalkTree(Walk::Update); }

void KC_GUI_OBJECT::DrawTree() {
    if (!m_visible) return;
    Draw();
    for (KC_GUI_OBJECT* child : m_children) child->DrawTree();
}

void KC_GUI_OBJECT::LoadResources() {
    OnLoadResources();
    for (KC_GUI_OBJECT* child : m_children) child->LoadResources();
}

void KC_GUI_OBJECT::UnloadResources() {
    OnUnloadResources();
    for (KC_GUI_OBJECT* child : m_children) child->UnloadResources();
}

void KC_GUI_OBJECT::InvokeEnter() {
    if (m_onEnter) KCCallback::Invoke(m_onEnter, reinterpret_cast<uintptr_t>(this));
}
void KC_GUI_OBJECT::InvokeLeave() {
    if (m_onLeave) KCCallback::Invoke(m_onLeave, reinterpret_cast<uintptr_t>(this));
}
void KC_GUI_OBJECT::InvokePress() {
    if (m_onPress) KCCallback::Invoke(m_onPress, reinterpret_cast<uintptr_t>(this));
}
void KC_GUI_OBJECT::InvokeClick() {
    if (m_onClick) KCCallback::Invoke(m_onClick, reinterpret_cast<uintptr_t>(this));
}

// --- KCGuiRoot -----------------------------------------------------------------

KCGuiRoot::KCGuiRoot() : m_root(new KC_GUI_OBJECT(0)) {}

KCGuiRoot::~KCGuiRoot() {
    m_levels.clear();
    delete m_root;
}

void KCGuiRoot::AddObject(KC_GUI_OBJECT* node) { m_root->AddChild(node); }
void KCGuiRoot::AddObjectKeepTransform(KC_GUI_OBJECT* node) { m_root->AddChildKeepTransform(node); }

void KCGuiRoot::Clear() {
    // The widgets are left undeleted. m_levels and m_lastEvent hold borrowed pointers, so they are
    // dropped as well.
    m_root->DetachChildren();
    m_levels.clear();
    m_lastEvent = nullptr;
}

KC_GUI_OBJECT* KCGuiRoot::FindById(int32_t id) { return m_root->FindById(id); }

KS_GUI_EVENT* KCGuiRoot::OnButtonDown() { return m_lastEvent = m_root->OnButtonDownTree(); }
KS_GUI_EVENT* KCGuiRoot::OnButtonUp() { return m_lastEvent = m_root->OnButtonUpTree(); }
KS_GUI_EVENT* KCGuiRoot::OnMouseMove() { return m_lastEvent = m_root->OnMouseMoveTree(); }
KS_GUI_EVENT* KCGuiRoot::Update() { return m_lastEvent = m_root->UpdateTree(); }

void KCGuiRoot::Draw() {
    // No visibility test here: that is left to each widget's Draw.
    for (const auto& level : m_levels)
        for (KC_GUI_OBJECT* node : level) node->Draw();
}

void KCGuiRoot::AddToLevels(KC_GUI_OBJECT* node, size_t level) {
    if (m_levels.size() <= level) m_levels.resize(level + 1);
    for (KC_GUI_OBJECT* child : node->GetChildren()) {
        // The root's children form level 0, its grandchildren level 1. m_levels is indexed anew
        // each time because the recursion may resize it, which would invalidate a kept reference.
        m_levels[level].push_back(child);
        AddToLevels(child, level + 1);
    }
}

void KCGuiRoot::Rebuild() {
    m_levels.clear();
    AddToLevels(m_root, 0);
    // Equal textures side by side, in the order of each texture's first
    // occurrence, so the renderer batches them into one draw.
    for (auto& level : m_levels) {
        // Slots before free are already grouped. For textures A B C A, the first pass swaps the
        // last A into slot 1, giving A A C B: a swap can change the order of the others.
        size_t free = 0;
        for (size_t i = 0; i < level.size(); ++i) {
            KS_TEXTURE* texture = level[i]->GetTexture();
            for (size_t j = free; j < level.size(); ++j) {
                if (level[j]->GetTexture() != texture) continue;
                std::swap(level[j], level[free]);
                ++free;
            }
        }
    }
}

void KCGuiRoot::LoadResources() { m_root->LoadResources(); }
void KCGuiRoot::UnloadResources() { m_root->UnloadResources(); }
void KCGuiRoot::SetEnable(bool enable) { m_root->SetEnable(enable); }

// --- button operations ---------------------------------------------------------

namespace {

KC_GUI_BUTTON5* FindButton5(KCGuiRoot* root, int32_t id) {
    if (!root) return nullptr;
    // Null also when the id belongs to another kind of widget, such as KC_GUI_BUTTON2, so the
    // operations below do nothing for it.
    return dynamic_cast<KC_GUI_BUTTON5*>(root->FindById(id));
}

}  // namespace

void DisableGuiButton(KCGuiRoot* root, int32_t id) {
    if (KC_GUI_BUTTON5* button = FindButton5(root, id)) button->SetEnable(false);
}

void EnableGuiButton(KCGuiRoot* root, int32_t id) {
    if (KC_GUI_BUTTON5* button = FindButton5(root, id)) button->SetEnable(true);
}

void HideGuiButton(KCGuiRoot* root, int32_t id) {
    if (KC_GUI_BUTTON5* button = FindButton5(root, id)) {
        button->SetVisible(false);
        // Hiding is not enough: WalkTree tests m_enabled and not m_visible, so an enabled hidden
        // button would still take input.
        button->SetEnable(false);
    }
}

void ShowGuiButton(KCGuiRoot* root, int32_t id) {
    if (KC_GUI_BUTTON5* button = FindButton5(root, id)) {
        button->SetVisible(true);
        // This also resets the button to kNormal.
        button->SetEnable(true);
    }
}

}  // namespace KSM
