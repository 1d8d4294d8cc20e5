/*
 * Runs the pause, the finish panel and the score popup as windows that act on the level through
 * command strings. A button press is only recorded and closes the window; the command it stands
 * for goes out in OnHidden, when the window is gone. The finish panel and the popup block the
 * level's input as they begin to show and release it once hidden, so the two calls must stay
 * paired. Texts come from the window's settings or from formats first found in the labels.
 */
#include "level_panels.h"

#include <vector>

#include "engine/base/text.h"
#include "engine/fx/particles.h"
#include "engine/fx/particles_registry.h"
#include "engine/gui/label.h"
#include "engine/gui/window_manager.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/screens/screen_support.h"

using screen_support::Game;
using screen_support::Windows;

namespace {

void Send(const char* command) {
    if (gcGame* game = Game())
        game->OnCommand(command);
}

// Label `id` shows its own first text (captured once into `format`) filled
// with the value, in a buffer of 256 wide characters.
template <typename T>
bool FillLabel(KSM::KCGuiRoot* root, int32_t id, std::wstring& format, const T& value) {
    KSM::KC_GUI_WLABEL* label = KSM::FindWLabel(root, id);
    if (!label)
        return false;
    // SetTextW below overwrites the label, so without the kept format a second filling would find
    // the first value's text and no place to put the new one.
    if (format.empty())
        format = label->GetText();
    std::vector<wchar_t> buffer(256, L'\0');
    KSM::FormatW(buffer.data(), buffer.size(), format, value);
    // Closes the text even when the formatted result fills the whole buffer.
    buffer.back() = L'\0';
    label->SetTextW(buffer.data());
    return true;
}

}  // namespace

// ---- SG_WINDOW_PAUSE --------------------------------------------------------

void SG_WINDOW_PAUSE::OnShowBegin() {
    // A showing closed before any press sends nothing, whatever the last one chose.
    m_lastButton = 0;
    Send("level_pause");
}

void SG_WINDOW_PAUSE::OnGuiEvent(int32_t guiId) {
    // Recorded before the switch because OnHidden picks its command by it, even when the closing
    // comes later, from a confirmation.
    m_lastButton = guiId;
    switch (guiId) {
        case 1: CloseSelf(); break;
        case 2: AskRestart(); break;
        case 3: OpenOptions(); break;
        case 4: AskLevels(); break;
        case 5: AskMenu(); break;
        default: break;
    }
}

void SG_WINDOW_PAUSE::OpenOptions() {
    if (KSM::KCWindowManager* windows = Windows())
        windows->Open("options");
}

// In single-level mode nothing is asked and the pause stays open. When the confirmation cannot be
// opened, the pause closes at once as if the answer were yes, so the choice still takes effect.
void SG_WINDOW_PAUSE::Ask(const char* confirmName) {
    if (screen_support::SingleLevelMode())
        return;
    KSM::KCWindowManager* windows = Windows();
    if (!windows || !windows->OpenConfirm(confirmName, this, &SG_WINDOW_PAUSE::OnConfirmClose))
        CloseSelf();
}

// The context is the pause that Ask handed over. After a no the button stays recorded, but the
// pause is still open and the next press replaces it.
void SG_WINDOW_PAUSE::OnConfirmClose(void* context, bool yes) {
    auto* pause = static_cast<SG_WINDOW_PAUSE*>(context);
    if (pause && yes)
        pause->CloseSelf();
}

void SG_WINDOW_PAUSE::OnHidden() {
    switch (m_lastButton) {
        case 1: Send("level_resume"); break;
        case 2: Send("level_restart"); break;
        case 4: Send("level_close_levels"); break;
        case 5: Send("level_close_main_menu"); break;
        // Neither 0 (no press) nor 3 (options) has a command, and the return also keeps them from
        // the ad below.
        default: return;
    }
    // An ad follows only when the player leaves for the level list or the main menu, and not in an
    // edition flagged "free".
    if ((m_lastButton == 4 || m_lastButton == 5) && !screen_support::EditionFlag("free"))
        if (gcGame* game = Game())
            game->ShowNextAd();
}

// ---- KCResultWords ----------------------------------------------------------

void KCResultWords::Read(const pugi::xml_node& settings) {
    for (pugi::xml_node child = settings.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // emplace leaves an existing key alone, which is what makes the first of two equal keys
        // win.
        m_values.emplace(child.attribute("key").as_string(), child.attribute("value").as_string());
    }
}

// The shared static string lets a missing key be returned by reference like a found one.
const std::string& KCResultWords::Get(const std::string& key) const {
    static const std::string kEmpty;
    const auto it = m_values.find(key);
    return it == m_values.end() ? kEmpty : it->second;
}

std::wstring KCResultWords::ResultText(int32_t kind, int32_t count) const {
    switch (kind) {
        case 0: return screen_support::Text(Get("word_strike"));
        case 1: return screen_support::Text(Get("word_spare"));
        case 2: {
            const std::wstring format = screen_support::Text(Get("word_other"));
            // Room for the format and a few digits; a longer result is cut.
            std::vector<wchar_t> buffer(format.size() + 5, L'\0');
            // A format of 8 characters has a buffer of 13, room for 12 characters and the closing
            // zero.
            KSM::FormatW(buffer.data(), buffer.size(), format, count);
            buffer.back() = L'\0';
            return buffer.data();
        }
        default: return std::wstring();
    }
}

// ---- SG_FINISH_PANEL --------------------------------------------------------

void SG_FINISH_PANEL::ReadSettings(const pugi::xml_node& settings) { m_words.Read(settings); }

void SG_FINISH_PANEL::SetResultWord(int32_t kind, int32_t count) {
    KSM::SetWLabelText(&m_gui, 4, m_words.ResultText(kind, count));
}

void SG_FINISH_PANEL::FillLabels(const std::wstring& storedLine, const std::wstring& runLine) {
    gcPacks* packs = gcApp::Instance()->GetPacks();
    // The level index counts from 0, so index 0 is shown as level 1; without packs the label shows
    // 1 too.
    FillLabel(&m_gui, 5, m_levelFormat, (packs ? packs->GetCurrentLevel() : 0) + 1);
    FillLabel(&m_gui, 6, m_storedFormat, storedLine);
    FillLabel(&m_gui, 7, m_runFormat, runLine);
    // Kept until OnHidden, so lines given before the showing are still shown by OnShowBegin; the
    // call after it covers a panel that is already up.
    m_linesGiven = true;
    ShowLines(true);
}

void SG_FINISH_PANEL::ShowLines(bool show) {
    for (int32_t id : {5, 6, 7})
        if (KSM::KC_GUI_WLABEL* label = KSM::FindWLabel(&m_gui, id))
            label->SetVisible(show);
}

void SG_FINISH_PANEL::OnShowBegin() {
    // As the pause: a showing closed before any press sends nothing more.
    m_mode = 0;
    Send("level_block_input");
    // A level without a stored record (one started with "-level") gives the
    // panel no lines: their labels would show their formats as they stand,
    // or the lines of an earlier level.
    ShowLines(m_linesGiven);
    gcApp* app = gcApp::Instance();
    gcPacks* packs = app->GetPacks();
    const gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    // Without a current pack, the missing-points label and the next button keep their state.
    if (!pack)
        return;
    KSM::KC_GUI_WLABEL* missingLabel = KSM::FindWLabel(&m_gui, 8);
    KSM::KC_GUI_OBJECT* next = m_gui.FindById(1);
    if (!missingLabel && !next)
        return;
    int missing = 0;
    // Only a pack's last level can hold the player back: in a pack of 10 that is index 9. On the
    // others missing stays 0, which hides the label and enables the next button.
    if (packs->GetCurrentLevel() + 1 == pack->GetLevelCount()) {
        gPlayer_Solitaire* player = app->GetPlayer();
        const int difficulty = player ? player->GetDifficulty() : gPlayer_Solitaire::kNormal;
        missing = packs->PointsToComplete(pack->GetName(), difficulty);
    }
    // Each of the two is handled on its own: a panel may lack either.
    if (missingLabel) {
        if (missing != 0)
            FillLabel(&m_gui, 8, m_missingFormat, missing);
        missingLabel->SetVisible(missing != 0);
    }
    if (next)
        next->SetEnable(missing == 0);
}

void SG_FINISH_PANEL::OnGuiEvent(int32_t guiId) {
    // Button 2, the restart, works in every mode, while 1 and 3 lead to other levels and do not
    // close the panel in single-level mode.
    m_mode = guiId;
    if (guiId == 2 || ((guiId == 1 || guiId == 3) && !screen_support::SingleLevelMode()))
        CloseSelf();
}

void SG_FINISH_PANEL::OnHidden() {
    m_linesGiven = false;
    // Sent first and whatever was pressed, so a panel closed without a press does not leave the
    // level blocked.
    Send("level_unblock_input");
    switch (m_mode) {
        case 1: Send("level_next_level"); break;
        case 2: Send("level_restart"); break;
        case 3:
            Send("level_resume");
            Send("level_close_levels");
            break;
        default: break;
    }
    // Comes last, so nothing of this panel is used after its unloading is asked for.
    if (KSM::KCWindowManager* windows = Windows())
        windows->Unload("gameplay_finish");
}

// ---- SG_WINDOW_LEVEL_SCORE --------------------------------------------------

void SG_WINDOW_LEVEL_SCORE::ReadSettings(const pugi::xml_node& settings) {
    m_words.Read(settings);
    // The effect is tied to the popup's transform here and started later, in OnShowStarted.
    const std::string& effect = m_words.Get("particles");
    KSM::KCParticlesRegistry* effects = gcApp::Instance()->GetEffects();
    if (!effect.empty() && effects)
        if (KSM::KCParticles* particles = effects->Get(effect))
            particles->SetParentTransform(GetTransform());
}

// The sound is only chosen here and played when the showing starts, so this call has to come
// before that. A kind outside 0 to 2 gives an empty text and leaves the sound as it was.
void SG_WINDOW_LEVEL_SCORE::SetResult(int32_t kind, int32_t count) {
    KSM::SetWLabelText(&m_gui, 1, m_words.ResultText(kind, count));
    static const char* const kSounds[] = {"sound_strike", "sound_spare", "sound_other"};
    if (kind >= 0 && kind <= 2)
        m_sound = m_words.Get(kSounds[kind]);
}

// Shares the label and the sound with SetResult, so the later of the two calls decides both.
void SG_WINDOW_LEVEL_SCORE::SetBonusText(const std::wstring& text) {
    KSM::SetWLabelText(&m_gui, 1, text);
    m_sound = m_words.Get("sound_bonus");
}

void SG_WINDOW_LEVEL_SCORE::OnShowBegin() { Send("level_block_input"); }

void SG_WINDOW_LEVEL_SCORE::OnShowStarted() {
    if (!m_sound.empty())
        if (gcGame* game = Game())
            game->PlaySound(m_sound.c_str());
    const std::string& effect = m_words.Get("particles");
    KSM::KCParticlesRegistry* effects = gcApp::Instance()->GetEffects();
    if (!effect.empty() && effects)
        effects->Start(effect);
}

// The popup closes itself as soon as it is fully shown; OnHidden then releases the input.
void SG_WINDOW_LEVEL_SCORE::OnShown() { CloseSelf(); }

void SG_WINDOW_LEVEL_SCORE::OnHidden() { Send("level_unblock_input"); }

void SG_WINDOW_LEVEL_SCORE::OnGuiEvent(int32_t) {}
