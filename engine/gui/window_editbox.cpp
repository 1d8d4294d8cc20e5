// The text-entry dialog.
#include "button.h"
#include "label.h"
#include "linebox.h"
#include "window.h"

namespace KSM {

namespace {

// Binds the dialog's controls by id, then keeps the OK button, the hint and the text colour in
// step with the typed text. Validate decides and stores the verdict in m_valid, and ShowValidity
// turns a verdict into what the player sees. The pair runs after each release, and OK checks once
// more before the result goes out.
constexpr int32_t kEditId = 2;
constexpr int32_t kOkId = 3;
constexpr int32_t kCancelId = 4;
constexpr int32_t kHintId = 5;

}  // namespace

const wchar_t* const KCWindow_Editbox::kExcludedChars = L" \\*/.-+=_?&^!@#$%(){}[]|><,`~;:";

void KCWindow_Editbox::OnGuiLoaded(const pugi::xml_node&) {
    // A control that is missing or of another class stays null, so each later use tests its
    // pointer first.
    m_edit = dynamic_cast<KC_GUI_LINEBOX*>(m_gui.FindById(kEditId));
    m_ok = dynamic_cast<KC_GUI_BUTTON5*>(m_gui.FindById(kOkId));
    m_hint = dynamic_cast<KC_GUI_WLABEL*>(m_gui.FindById(kHintId));
    if (m_edit) m_edit->SetExcludedChars(kExcludedChars);
}

void KCWindow_Editbox::ReadSettings(const pugi::xml_node& settings) {
    // An absent attribute keeps the colour already held.
    if (const pugi::xml_attribute a = settings.attribute("text_color"))
        m_textColor = KS_COLOR::FromHex(a.as_string());
    if (const pugi::xml_attribute a = settings.attribute("text_color_error"))
        m_errorColor = KS_COLOR::FromHex(a.as_string());
}

void KCWindow_Editbox::OnShowBegin() {
    if (m_edit) {
        m_edit->SetText(std::wstring());
        m_edit->SetFontColor(m_textColor);
    }
    m_valid = false;
    // Must follow the emptying of the line: ShowValidity reads the text again, and leftover text
    // would bring up the hint.
    ShowValidity(false);
}

void KCWindow_Editbox::OnShown() {
    if (m_edit) m_edit->SetFocused(true);
}

KS_GUI_EVENT* KCWindow_Editbox::OnButtonUp(int32_t code) {
    // The base goes first because it may deliver a click to OnGuiEvent; the check then runs even
    // when the base returned null.
    KS_GUI_EVENT* event = KCWindow::OnButtonUp(code);
    ShowValidity(Validate());
    return event;
}

bool KCWindow_Editbox::Validate() {
    const std::wstring text = GetText();
    if (text.empty()) {
        // Nothing typed is no error: no hint, no error colour; OK waits.
        m_valid = false;
        if (m_edit) m_edit->SetFontColor(m_textColor);
        return m_valid;
    }
    // The validator is asked on every release and again on OK, so it must bear repeated calls; it
    // never sees empty text.
    m_valid = m_validatorFunction ? m_validatorFunction(m_validatorContext, text) : true;
    if (m_edit) m_edit->SetFontColor(m_valid ? m_textColor : m_errorColor);
    return m_valid;
}

void KCWindow_Editbox::ShowValidity(bool valid) {
    if (m_hint) m_hint->SetVisible(false);
    if (valid) {
        if (m_ok) m_ok->Enable();
        return;
    }
    if (m_ok) m_ok->Disable();
    // With "ab" refused, OK is disabled and the hint shows; with empty text OK is disabled but the
    // hint stays hidden.
    if (m_hint && !GetText().empty()) m_hint->SetVisible(true);
}

void KCWindow_Editbox::OnGuiEvent(int32_t guiId) {
    if (guiId == kOkId) {
        // The text may have changed since the last check (a key still held
        // when OK is clicked): it is checked again, and refused when invalid.
        if (!Validate()) {
            ShowValidity(false);
            return;
        }
        if (m_resultFunction) m_resultFunction(m_resultContext, 1, GetText());
        CloseSelf();
    } else if (guiId == kCancelId) {
        // Cancel passes the text on unchecked, so it may be empty or invalid.
        if (m_resultFunction) m_resultFunction(m_resultContext, 0, GetText());
        CloseSelf();
    }
}

void KCWindow_Editbox::SetResultCallback(void* context, ResultFunc function) {
    m_resultContext = context;
    m_resultFunction = function;
}

void KCWindow_Editbox::SetValidator(void* context, ValidatorFunc function) {
    m_validatorContext = context;
    m_validatorFunction = function;
}

void KCWindow_Editbox::SetMaxLength(int32_t length) {
    // Works only once OnGuiLoaded has bound the edit line; an earlier limit is dropped, not
    // remembered.
    if (m_edit) m_edit->SetMaxLength(length);
}

std::wstring KCWindow_Editbox::GetText() const { return m_edit ? m_edit->GetText() : std::wstring(); }

}  // namespace KSM
