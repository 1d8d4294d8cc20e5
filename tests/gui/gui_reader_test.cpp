// The GUI description reader: element names and their required attributes,
// letter case, the common keys, CONTEXT nesting, scripts, the registration
// of other widgets' readers, and the localisation of labels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/callback.h"
#include "engine/data/localization.h"
#include "engine/gui/button.h"
#include "engine/gui/gui_reader.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "support/table_names.h"

using namespace KSM;

namespace {

// Keeps the parsed document alive for the nodes taken from it. A pugixml node is a handle into its
// document, so an Xml object must outlive whatever first() returned.
struct Xml {
    pugi::xml_document doc;
    explicit Xml(const std::string& text) { EXPECT_TRUE(doc.load_string(text.c_str())) << text; }
    pugi::xml_node first() const { return doc.first_child(); }
};

// A widget of a registered reader that remembers what the common keys did.
class KCSizeProbe : public KC_GUI_OBJECT {
public:
    using KC_GUI_OBJECT::KC_GUI_OBJECT;
    // Records the call instead of resizing anything, so a test can see both the values the reader
    // passed and whether it called at all.
    void SetSize(int32_t w, int32_t h) override {
        width = w;
        height = h;
        ++sizes;
    }
    // The -1 marks a size that was not set. A real 0 will not do for that, because SIZE with
    // unreadable numbers does set 0 by 0.
    int32_t width = -1, height = -1;
    int sizes = 0;
};

// Has the signature of an element reader, so it can be registered under a GUI name. It hands a new
// widget to the caller, and unlike the real readers it does not insist on an ID: a missing one
// reads as 0.
KC_GUI_OBJECT* ReadProbe(const pugi::xml_node& element) {
    auto* probe = new KCSizeProbe(element.attribute("ID").as_int());
    ReadGuiObjectCommon(probe, element);
    return probe;
}

// Puts a probe reader under a name for one test and restores what was there.
class ProbeRegistration {
public:
    // The previous reader is looked up in the initialiser list, before the body registers the
    // probe. The other way round the lookup would find the probe itself and the destructor would
    // restore the wrong reader.
    explicit ProbeRegistration(const char* name) : m_name(name), m_previous(FindGuiElementReader(name)) {
        EXPECT_TRUE(RegisterGuiElement(name, &ReadProbe));
    }
    // The previous reader may be null when the name had none; registering null then empties the
    // name again. The name is kept as a pointer, so it must outlive this object, as the string
    // literals passed here do.
    ~ProbeRegistration() { RegisterGuiElement(m_name, m_previous); }

private:
    const char* m_name;
    KCGuiElementReader m_previous;
};

// Parses one element and passes it to the dispatcher. The caller owns the widget, or gets null
// when the name is unknown, has no reader or lacks a required attribute. The document is gone on
// return, so the widget may not depend on it.
std::unique_ptr<KC_GUI_OBJECT> Create(const std::string& xml) {
    Xml x(xml);
    return std::unique_ptr<KC_GUI_OBJECT>(CreateGuiObject(x.first()));
}

// ----------------------------------------------------------------------------

struct ElementCase {
    const char* xml;
    int32_t type;  // -1: no widget
    int32_t id;
};
// The XML text itself describes the row, in failure messages as well as for the naming helper
// given to the suite.
void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.xml; }

class GuiReaderElements : public ::testing::TestWithParam<ElementCase> {};

TEST_P(GuiReaderElements, NamesAnyCaseAttributesAsWritten) {
    const ElementCase& c = GetParam();
    auto widget = Create(c.xml);
    // A rejected element has no type or id to compare, so the test ends here for such rows.
    if (c.type < 0) {
        EXPECT_EQ(widget, nullptr) << c.xml;
        return;
    }
    ASSERT_NE(widget, nullptr) << c.xml;
    EXPECT_EQ(widget->GetType(), c.type) << c.xml;
    EXPECT_EQ(widget->GetId(), c.id) << c.xml;
}

// Rows come in groups per element: accepted spellings first, then one required attribute missing
// or in the wrong case. Presence is what counts: an empty FONT is accepted, while a lower-case id
// is the same as no ID. Element names match in any case.
INSTANTIATE_TEST_SUITE_P(
    Table, GuiReaderElements,
    ::testing::Values(
        ElementCase{"<WLABEL ID='1' FONT='f.xml' FONT_TEXTURE='f.png'/>", 13, 1},
        ElementCase{"<wlabel ID='2' FONT='f.xml' FONT_TEXTURE='f.png' TEXT='key'/>", 13, 2},
        ElementCase{"<WLabel ID='3' FONT='' FONT_TEXTURE=''/>", 13, 3},
        ElementCase{"<WLABEL ID='1' FONT='f.xml'/>", -1, 0},
        ElementCase{"<WLABEL ID='1' FONT_TEXTURE='f.png'/>", -1, 0},
        ElementCase{"<WLABEL FONT='f.xml' FONT_TEXTURE='f.png'/>", -1, 0},
        ElementCase{"<WLABEL id='1' FONT='f.xml' FONT_TEXTURE='f.png'/>", -1, 0},
        ElementCase{"<IMAGE ID='4'/>", 9, 4},
        ElementCase{"<image ID='-5'/>", 9, -5},
        ElementCase{"<IMAGE/>", -1, 0},
        ElementCase{"<IMAGE Id='4'/>", -1, 0},
        ElementCase{"<BUTTON5 ID='6' TEXTURE='b.png'/>", 1, 6},
        ElementCase{"<Button5 ID='7' TEXTURE='b.png'/>", 1, 7},
        ElementCase{"<BUTTON5 ID='6'/>", -1, 0},
        ElementCase{"<BUTTON5 TEXTURE='b.png'/>", -1, 0},
        ElementCase{"<BUTTON5 ID='6' texture='b.png'/>", -1, 0},
        ElementCase{"<BUTTON2 ID='8' TEXTURE='b.png'/>", 1, 8},
        ElementCase{"<button2 ID='9' TEXTURE='b.png'/>", 1, 9},
        ElementCase{"<BUTTON2 ID='8'/>", -1, 0},
        // Ids that do not parse read as 0; leading digits are read.
        ElementCase{"<BUTTON5 ID='abc' TEXTURE='b.png'/>", 1, 0},
        ElementCase{"<BUTTON5 ID='12abc' TEXTURE='b.png'/>", 1, 12},
        ElementCase{"<BUTTON5 ID='' TEXTURE='b.png'/>", 1, 0},
        // Not one of the sixteen names.
        ElementCase{"<BUTTON ID='1' TEXTURE='b.png'/>", -1, 0},
        ElementCase{"<LABEL ID='1' FONT='f' FONT_TEXTURE='t'/>", -1, 0},
        ElementCase{"<BUTTON55 ID='1' TEXTURE='b.png'/>", -1, 0},
        ElementCase{"<CONTEXT/>", -1, 0}),
    table_names::ByPrint());

TEST(GuiReader, TheClassMatchesTheElement) {
    // Both buttons report type 1, so the table above cannot tell them apart and the class is
    // checked by a cast. The temporary widget lives until the end of the full expression, long
    // enough for the comparison.
    EXPECT_NE(dynamic_cast<KC_GUI_BUTTON2*>(Create("<BUTTON2 ID='1' TEXTURE='t'/>").get()), nullptr);
    EXPECT_NE(dynamic_cast<KC_GUI_BUTTON5*>(Create("<BUTTON5 ID='1' TEXTURE='t'/>").get()), nullptr);
    // Held in a variable, because the cast pointer is used in the statements that follow.
    auto label = Create("<WLABEL ID='1' FONT='f.xml' FONT_TEXTURE='f.png'/>");
    auto* l = dynamic_cast<KC_GUI_WLABEL*>(label.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetFontName(), "f.xml");
    EXPECT_EQ(l->GetFontTextureName(), "f.png");
    EXPECT_EQ(l->GetText(), L"") << "no TEXT gives an empty text";
}

TEST(GuiReader, LabelKeys) {
    auto widget = Create(
        "<WLABEL ID='1' FONT='f' FONT_TEXTURE='t' TEXT='\xD0\x9F\xD1\x80\xD0\xB8 50%%' LINE_HEIGHT='24' "
        "HOT_SPOT='6' FONT_COLOR='ff102030'/>");
    auto* label = dynamic_cast<KC_GUI_WLABEL*>(widget.get());
    ASSERT_NE(label, nullptr);
    // The UTF-8 pairs D0 9F, D1 80 and D0 B8 become U+041F, U+0440 and U+0438. The doubled percent
    // sign is stored as written; it shrinks only when the label is drawn.
    EXPECT_EQ(label->GetText(), std::wstring(L"\x041F\x0440\x0438 50%%"));
    EXPECT_EQ(label->GetLineHeight(), 24u);
    // A label takes its hot spot as a number, whereas an image takes it by name.
    EXPECT_EQ(label->GetFont().GetAlignment(), 6);
    // The colour is read as hexadecimal digits without a prefix, alpha first.
    EXPECT_EQ(label->GetColor(), 0xff102030u);

    auto plain = Create("<WLABEL ID='1' FONT='f' FONT_TEXTURE='t'/>");
    auto* p = dynamic_cast<KC_GUI_WLABEL*>(plain.get());
    // Zero stands for the font's own line height, and the default colour is opaque white.
    EXPECT_EQ(p->GetLineHeight(), 0u);
    EXPECT_EQ(p->GetColor(), 0xFFFFFFFFu);
}

// ENABLE and VISIBLE read as pugixml booleans: true when the text begins
// with 1, t, T, y or Y.
struct FlagCase {
    const char* value;
    bool on;
};
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << "value ";
    // An empty value and a leading blank would be invisible in the output, so they are spelled
    // out: " 1" prints as "value (blank)1".
    if (!*c.value) *os << "(empty)";
    for (const char* p = c.value; *p; ++p) {
        if (*p == ' ') *os << "(blank)";
        else *os << *p;
    }
}

class GuiReaderFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(GuiReaderFlags, EnableAndVisible) {
    const FlagCase& c = GetParam();
    const std::string v = c.value;
    auto b5 = Create("<BUTTON5 ID='1' TEXTURE='t' ENABLE='" + v + "' VISIBLE='" + v + "'/>");
    auto* button5 = dynamic_cast<KC_GUI_BUTTON5*>(b5.get());
    ASSERT_NE(button5, nullptr);
    EXPECT_EQ(button5->IsEnabled(), c.on) << v;
    EXPECT_EQ(button5->IsVisible(), c.on) << v;
    // This class shows the flag in its state too, so ENABLE has to change both the flag and the
    // state.
    EXPECT_EQ(button5->GetState(), c.on ? KC_GUI_BUTTON5::kNormal : KC_GUI_BUTTON5::kDisabled) << v;

    // A two-frame button is only disabled.
    auto b2 = Create("<BUTTON2 ID='1' TEXTURE='t' ENABLE='" + v + "'/>");
    auto* button2 = dynamic_cast<KC_GUI_BUTTON2*>(b2.get());
    ASSERT_NE(button2, nullptr);
    EXPECT_EQ(button2->IsEnabled(), c.on);
    // The state stays idle for either value, so code that asks whether this button reacts must use
    // IsEnabled and not the state.
    EXPECT_EQ(button2->GetState(), KC_GUI_BUTTON2::kIdle);
}

INSTANTIATE_TEST_SUITE_P(Values, GuiReaderFlags,
                         ::testing::Values(FlagCase{"1", true}, FlagCase{"true", true}, FlagCase{"True", true},
                                           FlagCase{"yes", true}, FlagCase{"Y", true}, FlagCase{"t", true},
                                           FlagCase{"0", false}, FlagCase{"false", false},
                                           FlagCase{"no", false}, FlagCase{"", false},
                                           FlagCase{" 1", false}, FlagCase{"off", false}),
                         table_names::ByPrint());

// A missing attribute differs from an empty one: ENABLE='' disables the button, while no ENABLE
// leaves the defaults of enabled and visible.
TEST(GuiReader, WithoutEnableAButtonStaysEnabled) {
    auto b = Create("<BUTTON5 ID='1' TEXTURE='t'/>");
    EXPECT_TRUE(b->IsEnabled());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(dynamic_cast<KC_GUI_BUTTON5*>(b.get())->GetState(), KC_GUI_BUTTON5::kNormal);
}

TEST(GuiReader, TransformSizeAndPosition) {
    // Borrows a GUI name for the probe, so the common keys can be tested without the side effects
    // of a real widget. The registration is undone when the test ends.
    ProbeRegistration reg("PAGE_NUMBER");
    struct Case {
        const char* children;
        // In the order in which TRANSFORM lists them, three numbers each: "10 20 5 1 2 3 0.5 0 0 2
        // 3 1" is position (10, 20, 5), pivot (1, 2, 3), rotation (0.5, 0, 0) and scale (2, 3, 1).
        KS_VECTOR3 position, pivot, rotation, scale;
        // The count of calls tells a size that was refused from one that was read: "64" makes no
        // call, "w h" makes one call with 0 and 0.
        int32_t width, height, sizes;
    };
    const KS_VECTOR3 one(1, 1, 1), zero;
    // A list that is too short is dropped as a whole: eleven numbers in TRANSFORM do not even set
    // the position. Surplus numbers are ignored, as in "64 32 99". POSITION wins over TRANSFORM
    // whichever of the two comes first.
    const Case cases[] = {
        {"", zero, zero, zero, one, -1, -1, 0},
        {"<TRANSFORM>10 20 5 1 2 3 0.5 0 0 2 3 1</TRANSFORM>", {10, 20, 5}, {1, 2, 3}, {0.5f, 0, 0}, {2, 3, 1}, -1, -1, 0},
        // POSITION overrides the position of TRANSFORM, z included.
        {"<TRANSFORM>10 20 5 0 0 0 0 0 0 1 1 1</TRANSFORM><POSITION>30 40</POSITION>", {30, 40, 0}, zero, zero, one, -1, -1, 0},
        {"<POSITION>30 40</POSITION><TRANSFORM>10 20 5 0 0 0 0 0 0 1 1 1</TRANSFORM>", {30, 40, 0}, zero, zero, one, -1, -1, 0},
        // Too few numbers leave the value alone.
        {"<TRANSFORM>10 20 5 0 0 0 0 0 0 1 1</TRANSFORM>", zero, zero, zero, one, -1, -1, 0},
        {"<POSITION>30</POSITION>", zero, zero, zero, one, -1, -1, 0},
        {"<SIZE>64</SIZE>", zero, zero, zero, one, -1, -1, 0},
        {"<SIZE>64 32</SIZE>", zero, zero, zero, one, 64, 32, 1},
        {"<SIZE>64 32 99</SIZE>", zero, zero, zero, one, 64, 32, 1},
        {"<SIZE>w h</SIZE>", zero, zero, zero, one, 0, 0, 1},
        // Key elements are found in any case too.
        {"<position>7 8</position><size>1 2</size>", {7, 8, 0}, zero, zero, one, 1, 2, 1},
    };
    for (const Case& c : cases) {
        auto widget = Create(std::string("<PAGE_NUMBER ID='1'>") + c.children + "</PAGE_NUMBER>");
        auto* probe = dynamic_cast<KCSizeProbe*>(widget.get());
        ASSERT_NE(probe, nullptr) << c.children;
        const KS_TRANSFORM& t = *probe->GetTransform();
        // Exact comparison is fine here, because the numbers used, 0.5 included, have exact float
        // values.
        EXPECT_EQ(t.position, c.position) << c.children;
        EXPECT_EQ(t.pivot, c.pivot) << c.children;
        EXPECT_EQ(t.rotation, c.rotation) << c.children;
        EXPECT_EQ(t.scale, c.scale) << c.children;
        EXPECT_EQ(probe->width, c.width) << c.children;
        EXPECT_EQ(probe->height, c.height) << c.children;
        EXPECT_EQ(probe->sizes, c.sizes) << c.children;
    }
}

TEST(GuiReader, ContextHoldsTheChildWidgets) {
    auto widget = Create(
        "<IMAGE ID='1'><context>"
        "<BUTTON5 ID='2' TEXTURE='b.png'/>"
        "<PANELX ID='3' TEXTURE='p.png'/>"
        "<!-- a comment -->"
        "<BUTTON5 ID='4'/>"
        "<WLABEL ID='5' FONT='f' FONT_TEXTURE='t'><CONTEXT><BUTTON2 ID='6' TEXTURE='b'/></CONTEXT></WLABEL>"
        "</context>"
        "<BUTTON5 ID='7' TEXTURE='outside CONTEXT: a key, not a widget'/>"
        "</IMAGE>");
    ASSERT_NE(widget, nullptr);
    const auto& children = widget->GetChildren();
    // PANELX yields no widget and button 4 lacks its TEXTURE. Both are skipped and reading goes on
    // with the next element, so 2 and 5 become neighbours. Button 7 stands outside CONTEXT and is
    // not read as a child.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->GetId(), 2);
    EXPECT_EQ(children[1]->GetId(), 5);
    EXPECT_EQ(children[0]->GetParent(), widget.get());
    // The transform is chained along with the widget, which makes a child's position relative to
    // its parent.
    EXPECT_EQ(children[0]->GetTransform()->parent, widget->GetTransform());
    ASSERT_EQ(children[1]->GetChildren().size(), 1u);
    EXPECT_EQ(children[1]->GetChildren()[0]->GetId(), 6);
}

TEST(GuiReader, VisibleAndEnableReachTheChildrenReadBeforeThem) {
    // The common keys are read in order: ENABLE and VISIBLE before CONTEXT,
    // so the children read afterwards keep their own flags.
    auto widget = Create(
        "<IMAGE ID='1' VISIBLE='0' ENABLE='0'><CONTEXT><BUTTON5 ID='2' TEXTURE='b'/></CONTEXT></IMAGE>");
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->IsVisible());
    EXPECT_FALSE(widget->IsEnabled());
    ASSERT_EQ(widget->GetChildren().size(), 1u);
    // IsVisible gives the widget's own flag, so a child of a hidden parent still answers true.
    EXPECT_TRUE(widget->GetChildren()[0]->IsVisible());
}

TEST(GuiReader, ImageHotSpotByName) {
    struct Case {
        // Text pasted into the open IMAGE tag. A row that begins with ">" closes that tag early
        // and turns the rest into a child element: the ">" that follows in the joined text
        // completes its end tag, giving HOT_SPOT as an element instead of an attribute.
        const char* attribute;
        float pivotX, pivotY;
    };
    // A 40 x 20 sprite: pivot by hot-spot name, anything else the centre.
    const Case cases[] = {
        {"HOT_SPOT='HS_UL'", 0, 0},  {"HOT_SPOT='HS_DR'", 40, 20}, {"HOT_SPOT='HS_MU'", 20, 0},
        {"HOT_SPOT='hs_ul'", 20, 10}, {"HOT_SPOT='4'", 20, 10},     {"HOT_SPOT='nowhere'", 20, 10},
        {"><HOT_SPOT>HS_DL</HOT_SPOT", 0, 20}, {"><HOT_SPOT>HS_X</HOT_SPOT", 20, 10},
    };
    for (const Case& c : cases) {
        auto widget = Create(std::string("<IMAGE ID='1' TEXTURE='i.png' ") + c.attribute +
                             "><SIZE>40 20</SIZE><ANIMATION frames='1'/></IMAGE>");
        auto* image = dynamic_cast<KC_GUI_IMAGE*>(widget.get());
        ASSERT_NE(image, nullptr);
        // The pivot is measured in the sprite's size, which is set here because no texture is
        // loaded: HS_DR gives (40, 20) and HS_DL gives (0, 20).
        image->GetAnimation()->SetSize(40, 20);
        EXPECT_FLOAT_EQ(image->GetTransform()->pivot.x, c.pivotX) << c.attribute;
        EXPECT_FLOAT_EQ(image->GetTransform()->pivot.y, c.pivotY) << c.attribute;
        // The animation works on the widget's own transform, which is why the pivot can be read
        // from the widget above.
        EXPECT_EQ(image->GetAnimation()->GetTransform(), image->GetTransform());
    }
}

TEST(GuiReader, LoadXmlReadsEveryElementInOrderAndRebuilds) {
    Xml x(
        "<GUI>"
        "  <BUTTON5 ID='1' TEXTURE='b'/>"
        "  text between"
        "  <UNKNOWN ID='9'/>"
        "  <IMAGE ID='2'><CONTEXT><IMAGE ID='3'/></CONTEXT></IMAGE>"
        "  <WLABEL ID='4'/>"
        "</GUI>");
    KCGuiRoot root;
    root.LoadXml(x.first());
    const auto& top = root.GetRoot()->GetChildren();
    // The text between the elements, the unknown name and the label without its font attributes
    // are passed over, and the order of the rest is kept.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->GetId(), 1);
    EXPECT_EQ(top[1]->GetId(), 2);
    ASSERT_EQ(root.GetDrawLevels().size(), 3u) << "levels for depth 0, 1 and the leaves' empty one";
    // Widgets 1 and 2 share the first level and 3, inside 2, has the second. The levels are there
    // without a call to Rebuild, since LoadXml does that itself.
    EXPECT_EQ(root.GetDrawLevels()[0].size(), 2u);
    EXPECT_EQ(root.GetDrawLevels()[1].size(), 1u);
    EXPECT_EQ(root.FindById(3)->GetTransform()->parent, root.FindById(2)->GetTransform());

    // A second description replaces the first (the old widgets are freed).
    Xml y("<GUI><IMAGE ID='7'/></GUI>");
    root.LoadXml(y.first());
    ASSERT_EQ(root.GetRoot()->GetChildren().size(), 1u);
    // Looks for an id of the first description, to prove that nothing of the old tree can still be
    // found.
    EXPECT_EQ(root.FindById(1), nullptr);
    EXPECT_EQ(root.GetDrawLevels()[0].size(), 1u);

    // An empty node is valid input and clears the tree.
    root.LoadXml(pugi::xml_node());
    EXPECT_TRUE(root.GetRoot()->GetChildren().empty());
}

TEST(GuiReader, DeepNestingIsCutOffWithoutHarm) {
    std::string xml;
    const int depth = 5000;
    // Opens 5000 widgets, each inside the CONTEXT of the one before; the second loop closes them
    // in turn. A reader that recursed without a limit could exhaust the stack on this.
    for (int i = 0; i < depth; ++i) xml += "<IMAGE ID='" + std::to_string(i) + "'><CONTEXT>";
    for (int i = 0; i < depth; ++i) xml += "</CONTEXT></IMAGE>";
    Xml x("<GUI>" + xml + "</GUI>");
    KCGuiRoot root;
    root.LoadXml(x.first());
    int levels = 0;
    // Walks down the first children and counts the steps below the root. The test fixes no exact
    // limit: it must allow at least 16 levels and stop short of 5000.
    for (KC_GUI_OBJECT* n = root.GetRoot(); !n->GetChildren().empty(); n = n->GetChildren()[0]) ++levels;
    EXPECT_GE(levels, 16) << "real GUIs nest a handful of levels deep";
    EXPECT_LT(levels, depth);
    // Only what lies too deep is lost; the outermost widget is still there.
    EXPECT_NE(root.FindById(0), nullptr);
}

TEST(GuiReader, RegistrationAcceptsOnlyTheSixteenNames) {
    for (const char* name : kGuiElementNames) {
        // The registry is shared between tests, so the reader of each name is saved and put back
        // before the next one is tried.
        const KCGuiElementReader previous = FindGuiElementReader(name);
        EXPECT_TRUE(RegisterGuiElement(name, &ReadProbe)) << name;
        EXPECT_EQ(FindGuiElementReader(name), &ReadProbe);
        RegisterGuiElement(name, previous);
    }
    EXPECT_FALSE(RegisterGuiElement("WIDGET", &ReadProbe));
    EXPECT_FALSE(RegisterGuiElement(nullptr, &ReadProbe));
    EXPECT_EQ(FindGuiElementReader("WIDGET"), nullptr);
    // Lookup by name ignores case as well, and the built-in reader is in place without any
    // registration by the test.
    EXPECT_EQ(FindGuiElementReader("button5"), &ReadGuiButton5);

    // A registered reader is dispatched to by its name in any case; a name
    // whose reader is removed yields nothing.
    {
        // Three spellings meet here: registered as slider13, written as Slider13 in the element,
        // and held in the registry under one name.
        ProbeRegistration reg("slider13");
        auto w = Create("<Slider13 ID='3'/>");
        ASSERT_NE(dynamic_cast<KCSizeProbe*>(w.get()), nullptr);
        EXPECT_EQ(w->GetId(), 3);
    }
    const KCGuiElementReader previous = FindGuiElementReader("SLIDER13");
    // Null is accepted as a reader for a known name and removes the current one, unlike a null
    // name, which is refused.
    RegisterGuiElement("SLIDER13", nullptr);
    EXPECT_EQ(Create("<SLIDER13 ID='3'/>"), nullptr);
    RegisterGuiElement("SLIDER13", previous);
}

TEST(GuiReader, ScriptRecords) {
    struct Case {
        const char* scripts;
        const char* event;
        // True compares the event with its case, so 'grab' does not match GRAB. False ignores
        // case, so 'filled' matches FILLED.
        bool exact;
        const char* name;  // null: no record
    };
    // The tag of a script element does not matter, just its EVENT and its text. An entry without
    // text is skipped and does not erase an earlier one: after "first", "second" and an empty
    // entry the record holds "second".
    const Case cases[] = {
        {"<S EVENT='GRAB'>on_grab</S>", "GRAB", true, "on_grab"},
        {"<S EVENT='grab'>on_grab</S>", "GRAB", true, nullptr},
        {"<S EVENT='filled'>done</S>", "FILLED", false, "done"},
        {"<S EVENT='GRAB'></S>", "GRAB", true, nullptr},
        {"<S>on_grab</S>", "GRAB", true, nullptr},
        {"<S EVENT='OTHER'>x</S>", "GRAB", true, nullptr},
        // A repeated script replaces the earlier one.
        {"<S EVENT='GRAB'>first</S><S EVENT='GRAB'>second</S><S EVENT='GRAB'/>", "GRAB", true, "second"},
        {"<S EVENT='VALUE_CHANGED'>a</S><X EVENT='OTHER'>b</X><Y EVENT='VALUE_CHANGED'>c</Y>", "VALUE_CHANGED",
         true, "c"},
    };
    for (const Case& c : cases) {
        Xml x(std::string("<PANEL><SCRIPTS>") + c.scripts + "</SCRIPTS></PANEL>");
        // The last argument is an arbitrary number that must come back unchanged in the user field
        // of the record.
        KCCallback* record = ReadGuiScript(x.first(), c.event, c.exact, 1234);
        if (!c.name) {
            EXPECT_EQ(record, nullptr) << c.scripts;
            continue;
        }
        ASSERT_NE(record, nullptr) << c.scripts;
        EXPECT_EQ(record->name, c.name);
        EXPECT_EQ(record->user, 1234u);
        // Reading stores the name alone; the function stays null at this stage.
        EXPECT_EQ(record->function, nullptr);
        // The record belongs to the caller, so it is deleted here.
        delete record;
    }
    Xml none("<PANEL/>");
    EXPECT_EQ(ReadGuiScript(none.first(), "GRAB", true, 0), nullptr);
}

TEST(GuiReader, CaseInsensitiveNamesAreAscii) {
    EXPECT_TRUE(EqualsNoCase("Button5", "BUTTON5"));
    // A prefix must fail from either side, so both orders are tried; otherwise BUTTON could pass
    // for BUTTON5.
    EXPECT_FALSE(EqualsNoCase("BUTTON", "BUTTON5"));
    EXPECT_FALSE(EqualsNoCase("BUTTON5", "BUTTON"));
    EXPECT_FALSE(EqualsNoCase("a", nullptr));
    EXPECT_TRUE(EqualsNoCase("", ""));
}

// ----------------------------------------------------------------------------

TEST(GuiLocalize, LabelsAnywhereInTheTreeShowTheirTranslation) {
    // Each row holds the key in its first cell and the text in its second. The escaped bytes are
    // UTF-8, and the labels are expected to show them as wide characters.
    Xml table(
        "<Workbook><Worksheet><Table>"
        "<Row><Cell><Data>play</Data></Cell><Cell><Data>\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C</Data></Cell></Row>"
        "<Row><Cell><Data>quit</Data></Cell><Cell><Data>Quit</Data></Cell></Row>"
        "</Table></Worksheet></Workbook>");
    KCLocalization strings;
    strings.Load(table.doc);

    Xml gui(
        "<GUI>"
        "<wlabel ID='1' FONT='f' FONT_TEXTURE='t' TEXT='play'/>"
        "<IMAGE ID='2'><CONTEXT><WLABEL ID='3' FONT='f' FONT_TEXTURE='t' TEXT='quit'/>"
        "<WLABEL ID='4' FONT='f' FONT_TEXTURE='t' TEXT='missing_key'/></CONTEXT></IMAGE>"
        "</GUI>");
    KCGuiRoot root;
    root.LoadXml(gui.first());
    // Needs an id that belongs to a label: the result of the cast is used without a check.
    auto text = [&](int id) { return dynamic_cast<KC_GUI_WLABEL*>(root.FindById(id))->GetText(); };

    // With the table or the root missing the call does nothing, so label 1 still shows its key
    // afterwards.
    LocalizeGuiTree(root.GetRoot(), nullptr);
    LocalizeGuiTree(nullptr, &strings);
    EXPECT_EQ(text(1), L"play");

    LocalizeGuiTree(root.GetRoot(), &strings);
    EXPECT_EQ(text(1), std::wstring(L"\x0418\x0433\x0440\x0430\x0442\x044C"));
    // Label 3 sits in the CONTEXT of an image, which shows that the walk goes through widgets that
    // are not labels themselves.
    EXPECT_EQ(text(3), L"Quit");
    // A key without an entry stays on screen as it is, instead of turning into an empty text.
    EXPECT_EQ(text(4), L"missing_key");
}

TEST(GuiLocalize, OnlyTrueLabelsAreTranslated) {
    // A widget that merely claims the label's type is left alone.
    class Impostor : public KC_GUI_OBJECT {
    public:
        // Sets the type field alone, so the object passes a check of GetType without being a
        // KC_GUI_WLABEL. Code that trusted the type and cast statically would then use label
        // members that do not exist.
        Impostor() : KC_GUI_OBJECT(1) { m_type = KS_GUI_TYPE_WLABEL; }
    };
    KCLocalization strings;
    Impostor impostor;
    // There is no value to compare: the test passes if the call returns without touching the
    // object as a label.
    LocalizeGuiTree(&impostor, &strings);
    SUCCEED();
}

}  // namespace
