/*
 * Shows help pages turned by two arrows, and a credits window whose one button closes it. The
 * pages are set up from the window's XML, while their page number is a gui widget and is joined to
 * them in OnGuiLoaded. Each arrow hides itself and brings back the other, which fits help of two
 * pages.
 */
#include "help_window.h"

#include "engine/base/text.h"
#include "engine/gui/page_number.h"
#include "game/core/app.h"

// ---- SG_WINDOW_HELP ----------------------------------------------------------------

SG_WINDOW_HELP::~SG_WINDOW_HELP() { RemoveBot(&m_pages); }

void SG_WINDOW_HELP::OnLoadXml(const pugi::xml_node& window) {
    const pugi::xml_node node = window.child("gPages");
    if (!node)
        return;
    m_pages.LoadFromNode(node, gcApp::Instance()->GetStrings());
    m_pages.SetParentTransform(&m_current);
    // The position is used only when both attributes are there; otherwise the pages stay where
    // loading put them.
    const pugi::xml_attribute x = node.attribute("pos_x"), y = node.attribute("pos_y");
    if (x && y)
        m_pages.SetPosition(static_cast<float>(KSM::StringToInt(x.as_string())),
                            static_cast<float>(KSM::StringToInt(y.as_string())));
    AddBot(&m_pages);
}

void SG_WINDOW_HELP::OnGuiLoaded(const pugi::xml_node& gui) {
    if (KSM::KC_GUI_OBJECT* previous = m_gui.FindById(kPrevious))
        previous->SetVisible(false);
    // The gPages element stands beside the gui element, so it is reached through their common
    // parent. Its gui attribute holds the id of the page number widget.
    const pugi::xml_node pages = gui.parent().child("gPages");
    if (!pages || !pages.attribute("gui"))
        return;
    if (auto* number = dynamic_cast<KSM::KCGUI_PageNumber*>(m_gui.FindById(pages.attribute("gui").as_int())))
        m_pages.SetPageNumber(number);
}

void SG_WINDOW_HELP::OnGuiEvent(int32_t guiId) {
    KSM::KC_GUI_OBJECT* previous = m_gui.FindById(kPrevious);
    KSM::KC_GUI_OBJECT* next = m_gui.FindById(kNext);
    switch (guiId) {
        case kClose: CloseSelf(); break;
        case kPrevious:
            m_pages.PreviousPage();
            if (previous)
                previous->SetVisible(false);
            if (next)
                next->SetVisible(true);
            break;
        case kNext:
            m_pages.NextPage();
            if (previous)
                previous->SetVisible(true);
            if (next)
                next->SetVisible(false);
            break;
        default: break;
    }
}

// ---- SG_WINDOW_CREDITS -------------------------------------------------------------

void SG_WINDOW_CREDITS::OnGuiEvent(int32_t guiId) {
    if (guiId == kClose)
        CloseSelf();
}
