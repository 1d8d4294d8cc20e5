// The GUI tree: children-first walks, the focus path, disabled subtrees,
// search by id, visibility, draw levels grouped by texture, and the button
// operations by id.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/core/callback.h"
#include "engine/gui/button.h"
#include "engine/gui/gui_object.h"
#include "engine/gui/label.h"
#include "gui_fixture.h"
#include "support/table_names.h"

using namespace KSM;
using gui_test::KCProbe;

namespace {

// panel(1) { a(2) { a1(21) }, b(3) }, beside it c(4)
struct Tree {
    // The nodes are created here and linked in the constructor. Nothing in this struct deletes
    // them, so a test that detaches one has to free it itself.
    KCGuiRoot root;
    KCProbe* panel = new KCProbe(1);
    KCProbe* a = new KCProbe(2);
    KCProbe* a1 = new KCProbe(21);
    KCProbe* b = new KCProbe(3);
    KCProbe* c = new KCProbe(4);

    // The order of these calls is the walk order the tests count on: a comes before b inside
    // panel, and panel comes before c under the root. Swapping two of them changes which node
    // reports first and which counters stay at zero.
    Tree() {
        a->AddChild(a1);
        panel->AddChild(a);
        panel->AddChild(b);
        root.AddObject(panel);
        root.AddObject(c);
    }
    // Gives every node the focus so that a later loss can be seen; in a fresh tree the nodes start
    // without it.
    void FocusAll() { root.GetRoot()->SetFocusTree(true); }
};

TEST(GuiTree, ChildrenAnswerBeforeTheirParent) {
    Tree t;
    // Both b and its parent are ready to answer, so the id of the event shows which one was asked
    // first.
    t.b->downCode = KS_GUI_PRESS;
    t.panel->downCode = KS_GUI_PRESS;
    KS_GUI_EVENT* e = t.root.OnButtonDown();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, 3);
    EXPECT_EQ(t.panel->downs, 0) << "a parent sees only input no child took";
    EXPECT_EQ(t.c->downs, 0) << "the first reporting child ends the walk";
    EXPECT_EQ(t.root.GetLastEvent(), e);

    // No child reports: the parent's own slot answers; a leaf always does.
    t.b->downCode = 0;
    e = t.root.OnButtonDown();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, 1);
    // a1 is the first leaf on the way, ahead of b and panel, so each of the two walks so far has
    // asked it once.
    EXPECT_EQ(t.a1->downs, 2);
    EXPECT_EQ(t.c->downs, 0);

    // With no code left in the tree, the walk passes panel and reaches c for the first time.
    // Finding nothing also resets the last event to null.
    t.panel->downCode = 0;
    EXPECT_EQ(t.root.OnButtonDown(), nullptr);
    EXPECT_EQ(t.c->downs, 1);
    EXPECT_EQ(t.root.GetLastEvent(), nullptr);
}

// The four codes differ, so a walk that read another walk's slot would return the wrong number.
// The closing sum of 4 is one call for each of the four walks.
TEST(GuiTree, EachWalkUsesItsOwnSlot) {
    Tree t;
    t.c->downCode = 7;
    t.c->upCode = 8;
    t.c->moveCode = 3;
    t.c->updateCode = 10;
    EXPECT_EQ(t.root.OnButtonDown()->code, 7);
    EXPECT_EQ(t.root.OnButtonUp()->code, 8);
    EXPECT_EQ(t.root.OnMouseMove()->code, 3);
    EXPECT_EQ(t.root.Update()->code, 10);
    EXPECT_EQ(t.c->downs + t.c->ups + t.c->moves + t.c->updates, 4);
}

TEST(GuiTree, DisabledNodeCutsOffItsSubtree) {
    Tree t;
    t.b->downCode = KS_GUI_PRESS;
    t.b->updateCode = KS_GUI_CHANGE;
    t.panel->SetEnable(false);
    EXPECT_FALSE(t.b->IsEnabled()) << "SetEnable reaches the whole subtree";
    // With b itself enabled again, a null result can only come from the walk stopping at panel.
    t.b->SetEnable(true);  // an enabled button inside a disabled panel
    EXPECT_EQ(t.root.OnButtonDown(), nullptr);
    EXPECT_EQ(t.root.Update(), nullptr);
    EXPECT_EQ(t.b->downs + t.b->updates, 0);
    // The button-down walk counts here; the update walk has a counter of its own, so the value is
    // 1 and not 2.
    EXPECT_EQ(t.c->downs, 1) << "the siblings of a disabled node still get input";

    // Invisible is not disabled: input still arrives.
    t.panel->SetEnable(true);
    t.panel->SetVisible(false);
    // b still holds its press code from the start of the test, so it answers as soon as panel is
    // enabled.
    EXPECT_NE(t.root.OnButtonDown(), nullptr);

    t.root.SetEnable(false);
    EXPECT_EQ(t.root.OnButtonDown(), nullptr);
}

// Which codes put the focus on the path to the widget, per walk.
struct FocusCase {
    // "down" and "up" pick those walks; any other text runs the mouse-move walk.
    const char* walk;
    int32_t code;
    // True when the nodes off the path are expected to lose their focus.
    bool takesFocus;
};
// GoogleTest finds this overload by the parameter's type and uses it to print the case in its
// messages.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.walk << " with code " << c.code; }

class GuiTreeFocus : public ::testing::TestWithParam<FocusCase> {};

// The reporter is b in every case, so the nodes off its path are a with its child a1, which the
// walk passes first, and c, which it does not reach. Code 7 on a press clears all three; code 3 on
// a move leaves all three focused.
TEST_P(GuiTreeFocus, FocusFollowsThePathOfTheEvent) {
    const FocusCase& fc = GetParam();
    Tree t;
    t.FocusAll();
    KS_GUI_EVENT* e = nullptr;
    const std::string walk = fc.walk;
    if (walk == "down") {
        t.b->downCode = fc.code;
        e = t.root.OnButtonDown();
    } else if (walk == "up") {
        t.b->upCode = fc.code;
        e = t.root.OnButtonUp();
    } else {
        t.b->moveCode = fc.code;
        e = t.root.OnMouseMove();
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, 3);
    EXPECT_EQ(e->code, fc.code);
    // Every node above the widget keeps (or sets) its focus; the other
    // children on the way lose theirs, with their subtrees.
    EXPECT_TRUE(t.panel->IsFocused());
    EXPECT_TRUE(t.root.GetRoot()->IsFocused());
    EXPECT_EQ(t.a->IsFocused(), !fc.takesFocus);
    EXPECT_EQ(t.a1->IsFocused(), !fc.takesFocus);
    // c comes after panel, so the walk ended before visiting it. Its focus must still go, which
    // means the clearing covers later siblings as well as earlier ones.
    EXPECT_EQ(t.c->IsFocused(), !fc.takesFocus);
    EXPECT_TRUE(t.b->IsFocused()) << "the walk does not touch the reporting widget itself";
}

// The code decides as well as the walk: a press with 7 or 2 takes the focus but 9 does not, and a
// release with 8 or 11 takes it but 10 does not.
INSTANTIATE_TEST_SUITE_P(Codes, GuiTreeFocus,
                         ::testing::Values(FocusCase{"down", 7, true}, FocusCase{"up", 8, true},
                                           FocusCase{"down", 2, true}, FocusCase{"up", 11, true},
                                           FocusCase{"move", 3, false}, FocusCase{"move", 4, false},
                                           FocusCase{"down", 9, false}, FocusCase{"up", 10, false}),
                         table_names::ByPrint());

TEST(GuiTree, FocusOnAnEmptyTreeStartsCleared) {
    // FocusAll is left out on purpose: the walk must set the focus on panel and the root by
    // itself, while the reporting b stays without it.
    Tree t;
    t.b->downCode = 7;
    t.root.OnButtonDown();
    EXPECT_TRUE(t.panel->IsFocused());
    EXPECT_TRUE(t.root.GetRoot()->IsFocused());
    EXPECT_FALSE(t.b->IsFocused());
}

// Unlike a press that takes the focus, an update leaves the siblings after the reporter alone. Of
// three focused nodes with the second reporting, only the first loses its focus.
TEST(GuiTree, UpdateWalkClearsOnlyTheChildrenBeforeTheReportingOne) {
    KCGuiRoot root;
    auto* first = new KCProbe(1);
    auto* second = new KCProbe(2);
    auto* third = new KCProbe(3);
    root.AddObject(first);
    root.AddObject(second);
    root.AddObject(third);
    root.GetRoot()->SetFocusTree(true);
    second->updateCode = KS_GUI_CLICK;
    ASSERT_NE(root.Update(), nullptr);
    EXPECT_FALSE(first->IsFocused());
    EXPECT_TRUE(second->IsFocused());
    EXPECT_TRUE(third->IsFocused()) << "the update walk never visited it";
    EXPECT_EQ(third->updates, 0);
}

TEST(GuiTree, FindByIdSearchesDepthFirstChildBeforeItsSubtree) {
    KCGuiRoot root;
    auto* parent = new KCProbe(5);
    auto* grandchild = new KCProbe(5);
    auto* zero = new KCProbe(0);
    auto* later = new KCProbe(0);
    parent->AddChild(grandchild);
    parent->AddChild(zero);
    root.AddObject(parent);
    root.AddObject(later);
    EXPECT_EQ(root.FindById(5), parent);
    EXPECT_EQ(parent->FindById(5), grandchild) << "the node itself is not compared";
    // The search finishes the subtree of parent before it moves on to the next sibling, so zero
    // wins over later although it lies deeper.
    EXPECT_EQ(root.FindById(0), zero) << "id 0 finds the first descendant, never the root";
    EXPECT_EQ(root.FindById(99), nullptr);
}

TEST(GuiTree, ChildTransformsHangOnTheirParent) {
    KCGuiRoot root;
    auto* parent = new KCProbe(1);
    auto* child = new KCProbe(2);
    auto* kept = new KCProbe(3);
    KS_TRANSFORM elsewhere;
    // Set before the node is attached, so there is a link to preserve. AddChild would replace it
    // with the parent's transform, as the check on child shows.
    kept->GetTransform()->parent = &elsewhere;
    parent->AddChild(child);
    parent->AddChildKeepTransform(kept);
    root.AddObject(parent);
    EXPECT_EQ(child->GetParent(), parent);
    EXPECT_EQ(child->GetTransform()->parent, parent->GetTransform());
    EXPECT_EQ(parent->GetTransform()->parent, root.GetRoot()->GetTransform());
    EXPECT_EQ(kept->GetParent(), parent);
    EXPECT_EQ(kept->GetTransform()->parent, &elsewhere);

    parent->SetPosition(100, 50, 3);
    child->SetPosition(10, 5, 0);
    // The world position adds up along the parent links: 100 + 10 = 110 and 50 + 5 = 55, with the
    // root adding no offset.
    const KS_TRANSFORM world = child->GetTransform()->GetWorld();
    EXPECT_FLOAT_EQ(world.position.x, 110);
    EXPECT_FLOAT_EQ(world.position.y, 55);
}

TEST(GuiTree, ClearDetachesWithoutDeleting) {
    auto* node = new KCProbe(1);
    {
        KCGuiRoot root;
        root.AddObject(node);
        // Fills the draw levels first; without this they would be empty anyway and the check after
        // Clear would prove nothing.
        root.Rebuild();
        root.Clear();
        EXPECT_EQ(root.FindById(1), nullptr);
        EXPECT_TRUE(root.GetDrawLevels().empty()) << "no level may point at a detached node";
        root.Draw();
    }
    EXPECT_EQ(node->GetId(), 1) << "still alive after the root went";
    // Clear handed the node back, so the root's destructor no longer reaches it and the test has
    // to free it.
    delete node;
}

TEST(GuiTree, DrawTreeHidesSubtreesWhileRootDrawTestsEachNode) {
    std::vector<int32_t> drawn;
    Tree t;
    // All nodes write to one log, so it records the order across the tree and not just who was
    // drawn.
    for (KCProbe* p : {t.panel, t.a, t.a1, t.b, t.c}) p->drawLog = &drawn;
    t.panel->SetVisible(false);
    EXPECT_FALSE(t.a1->IsVisible()) << "SetVisible reaches the whole subtree";
    t.a->SetVisible(true);  // visible under an invisible parent

    t.root.GetRoot()->DrawTree();
    // DrawTree stops at the invisible panel, so a is skipped in spite of its own flag and only c
    // is left.
    EXPECT_EQ(drawn, (std::vector<int32_t>{4}));

    // The probe draws whatever its flag says; the root's levels call every
    // node, leaving the flag to the widget.
    drawn.clear();
    t.root.Rebuild();
    t.root.Draw();
    // Levels are drawn from the top down: 1 and 4 under the root, then 2 and 3, then 21.
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 4, 2, 3, 21}));
}

TEST(GuiTree, DrawLevelsGroupEqualTextures) {
    // Declared before the root, so they are destroyed after it and the nodes never outlive their
    // textures.
    KS_TEXTURE A, B, C;
    KCGuiRoot root;
    auto* panel = new KCProbe(1, &A);
    auto* label = new KCProbe(2, &B);
    auto* image = new KCProbe(3, &A);
    auto* button = new KCProbe(4, &C);
    panel->AddChild(label);
    panel->AddChild(image);
    root.AddObject(panel);
    root.AddObject(button);
    root.Rebuild();
    const auto& levels = root.GetDrawLevels();
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[0], (std::vector<KC_GUI_OBJECT*>{panel, button}));
    // Grouping stays within a level: image shares texture A with panel but is not pulled up beside
    // it.
    EXPECT_EQ(levels[1], (std::vector<KC_GUI_OBJECT*>{label, image}));

    // The image is drawn after the button, so it covers it.
    std::vector<int32_t> drawn;
    for (KCProbe* p : {panel, label, image, button}) p->drawLog = &drawn;
    root.Draw();
    EXPECT_EQ(drawn, (std::vector<int32_t>{1, 4, 2, 3}));

    // One level: A B A C B A. Each texture in turn gathers its nodes at the
    // next free place by swapping, which moves C before B: A A A C B B.
    KCGuiRoot flat;
    std::vector<KCProbe*> nodes;
    KS_TEXTURE* order[] = {&A, &B, &A, &C, &B, &A};
    for (int i = 0; i < 6; ++i) {
        nodes.push_back(new KCProbe(i, order[i]));
        flat.AddObject(nodes.back());
    }
    flat.Rebuild();
    std::vector<KS_TEXTURE*> textures;
    for (KC_GUI_OBJECT* n : flat.GetDrawLevels()[0]) textures.push_back(n->GetTexture());
    // After the A nodes are gathered the row is A A A C B B, so C is next in turn. A grouping that
    // kept first appearances in order would give A A A B B C and fail here.
    EXPECT_EQ(textures, (std::vector<KS_TEXTURE*>{&A, &A, &A, &C, &B, &B}));
}

TEST(GuiTree, ResourcesReachEveryNodeWhateverTheFlags) {
    struct Counting : KCProbe {
        using KCProbe::KCProbe;
        void OnLoadResources() override { ++loads; }
        void OnUnloadResources() override { ++unloads; }
        int loads = 0, unloads = 0;
    };
    KCGuiRoot root;
    auto* parent = new Counting(1);
    auto* child = new Counting(2);
    parent->AddChild(child);
    root.AddObject(parent);
    parent->SetEnable(false);
    parent->SetVisible(false);
    root.LoadResources();
    root.UnloadResources();
    EXPECT_EQ(parent->loads + child->loads, 2);
    EXPECT_EQ(parent->unloads + child->unloads, 2);
}

TEST(GuiTree, CallbackRecordsBelongToWhoeverSetThem) {
    // One record shared by two buttons outlives both: deleting either button
    // must not free it.
    KCCallback* shared = KCCallback::Create(nullptr, "shared");
    {
        KCGuiRoot root;
        auto* one = new KC_GUI_BUTTON5(1, "a.png");
        auto* two = new KC_GUI_BUTTON5(2, "a.png");
        for (KC_GUI_OBJECT* b : {static_cast<KC_GUI_OBJECT*>(one), static_cast<KC_GUI_OBJECT*>(two)}) {
            // The same record sits in four slots of two buttons, eight references in all, so a
            // button that deleted its callbacks would free it more than once.
            b->SetEnterCallback(shared);
            b->SetLeaveCallback(shared);
            b->SetPressCallback(shared);
            b->SetClickCallback(shared);
        }
        root.AddObject(one);
        root.AddObject(two);
    }
    // Read after the root's scope has closed, when a record freed along with a button would
    // already be gone.
    EXPECT_EQ(shared->name, "shared");
    delete shared;
}

// The button operations by id act on five-frame buttons only.
TEST(GuiTree, ButtonOperationsByIdTouchOnlyFiveFrameButtons) {
    KCGuiRoot root;
    auto* button = new KC_GUI_BUTTON5(1, "b.png");
    auto* inner = new KCProbe(11);
    button->AddChild(inner);
    auto* label = new KC_GUI_WLABEL(2, "font.xml", "font.png", L"text");
    auto* other = new KCProbe(3);
    root.AddObject(button);
    root.AddObject(label);
    root.AddObject(other);

    struct Step {
        void (*op)(KCGuiRoot*, int32_t);
        bool visible, enabled;
        int32_t state;
    };
    // The steps run in this order on one button, each starting from the state the last one left.
    // Hiding also disables and showing also enables, so the button ends visible, enabled and in
    // its normal state.
    const Step steps[] = {
        {&DisableGuiButton, true, false, KC_GUI_BUTTON5::kDisabled},
        {&EnableGuiButton, true, true, KC_GUI_BUTTON5::kNormal},
        {&HideGuiButton, false, false, KC_GUI_BUTTON5::kDisabled},
        {&ShowGuiButton, true, true, KC_GUI_BUTTON5::kNormal},
    };
    for (const Step& s : steps) {
        s.op(&root, 1);
        EXPECT_EQ(button->IsVisible(), s.visible);
        EXPECT_EQ(button->IsEnabled(), s.enabled);
        EXPECT_EQ(inner->IsEnabled(), s.enabled) << "subtrees included";
        EXPECT_EQ(inner->IsVisible(), s.visible);
        EXPECT_EQ(button->GetState(), s.state);

        // The label, the plain probe, an unknown id and a null root must all be ignored by every
        // operation; the checks below run after each step, so a later step cannot undo a stray
        // change unnoticed.
        s.op(&root, 2);
        s.op(&root, 3);
        s.op(&root, 77);
        s.op(nullptr, 1);
        EXPECT_TRUE(label->IsVisible() && label->IsEnabled());
        EXPECT_TRUE(other->IsVisible() && other->IsEnabled());
    }
}

}  // namespace
