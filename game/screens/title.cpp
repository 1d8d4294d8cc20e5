/*
 * Turns the main menu's button events into window changes and makes sure a player exists before
 * play, options or shop goes on. OnGuiEvent dispatches a button id; those three routes check for a
 * player and, without one, go through AskName, whose result arrives later in a static callback
 * with this window as its context. The callback creates, selects and saves the player through
 * MakePlayer, then opens the screen that was asked for. Options and shop close the title first, so
 * they need a way back: a close listener on the screen, or an explicit return when the name entry
 * is cancelled.
 */
#include "title.h"

#include "options_window.h"
#include "shop_window.h"

#include "engine/app/application.h"
#include "engine/gui/window_manager.h"
#include "engine/services/ads.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"

namespace {

// These strings are the keys handed to the window manager's Open and Close, so a changed spelling
// here must be matched where the window is defined.
const char* const kTitleWindow = "title";
const char* const kTitleTopWindow = "title_top";
const char* const kTitleLogoWindow = "title_logo";
const char* const kExitWindow = "title_exit";
const char* const kModeSelectWindow = "mode_select";
const char* const kOptionsWindow = "options";
const char* const kNameEntryWindow = "player_enter_name";
const char* const kTrophyWindow = "trophy";
const char* const kHelpWindow = "help";
const char* const kPlayersWindow = "player_list";
const char* const kShopWindow = "shop";

bool HasPlayer() { return gcApp::Instance()->GetPlayer() != nullptr; }

// A static_cast from void* checks nothing, so the context must be the SG_WINDOW_TITLE pointer that
// AskName registers together with the callback.
SG_WINDOW_TITLE* Title(void* context) { return static_cast<SG_WINDOW_TITLE*>(context); }

}  // namespace

// --- the title group -----------------------------------------------------------

KSM::KCWindowManager* SG_WINDOW_TITLE::Windows() { return GetManager(); }

void SG_WINDOW_TITLE::OnShowBegin() {
    if (KSM::KCWindowManager* windows = Windows()) {
        windows->Open(kTitleTopWindow);
        windows->Open(kTitleLogoWindow);
    }
}

// Closing the title by its own name is enough for callers such as OnPlay, because the companions
// follow from here.
void SG_WINDOW_TITLE::OnHideStarted() {
    if (KSM::KCWindowManager* windows = Windows()) {
        windows->Close(kTitleTopWindow);
        windows->Close(kTitleLogoWindow);
    }
}

// Names the companions explicitly instead of leaving them to OnHideStarted, so their closing is
// requested at once, before the caller opens the next screen.
void SG_WINDOW_TITLE::CloseTitleGroup() {
    KSM::KCWindowManager* windows = Windows();
    if (!windows) return;
    windows->Close(GetName());
    windows->Close(kTitleTopWindow);
    windows->Close(kTitleLogoWindow);
}

// Without a manager no button does anything, the offer wall included. Trophies and players open
// directly, with no check for a player.
void SG_WINDOW_TITLE::OnGuiEvent(int32_t guiId) {
    KSM::KCWindowManager* windows = Windows();
    if (!windows) return;
    switch (guiId) {
        case kPlay:
            OnPlay();
            break;
        case kOptions:
            // The group closes before it is known whether a name is needed, which is why a
            // cancelled name entry has to bring the title back in OnNameForScreen.
            CloseTitleGroup();
            OpenOptions();
            break;
        case kExit:
            AskExit();
            break;
        case kTrophies:
            CloseTitleGroup();
            windows->Open(kTrophyWindow);
            break;
        case kHelp:
            // The group is left open here, so help needs no listener to restore the title.
            windows->Open(kHelpWindow);
            break;
        case kPlayers:
            CloseTitleGroup();
            windows->Open(kPlayersWindow);
            break;
        case kShop:
            CloseTitleGroup();
            OpenShop();
            break;
        case kOfferwall:
            KSM::KCAdManager::Instance().ShowOfferwall(kOfferwallProvider);
            break;
        default:
            break;
    }
}

// --- roads into the game ---------------------------------------------------------

void SG_WINDOW_TITLE::OnPlay() {
    KSM::KCWindowManager* windows = Windows();
    if (!windows) return;
    if (!HasPlayer()) {
        // The title stays open beneath the name entry on this route. A cancel therefore has
        // nothing to restore, and OnNameForPlay closes the title itself once a player exists.
        AskName(&SG_WINDOW_TITLE::OnNameForPlay);
        return;
    }
    windows->Close(GetName());
    windows->Open(kModeSelectWindow);
}

void SG_WINDOW_TITLE::OpenOptions() {
    if (HasPlayer())
        OpenScreenWithReturn(kOptionsWindow);
    else
        AskName(&SG_WINDOW_TITLE::OnNameForOptions);
}

void SG_WINDOW_TITLE::OpenShop() {
    if (HasPlayer())
        OpenScreenWithReturn(kShopWindow);
    else
        AskName(&SG_WINDOW_TITLE::OnNameForShop);
}

void SG_WINDOW_TITLE::OpenScreenWithReturn(const char* windowName) {
    KSM::KCWindowManager* windows = Windows();
    if (!windows) return;
    KSM::KCWindow* screen = windows->Open(windowName);
    // A failed cast gives null, and so does casting a null screen, so a window of another class,
    // or none, simply gets no listener.
    if (auto* options = dynamic_cast<SG_WINDOW_OPTIONS*>(screen))
        options->AddCloseListener(this, &ShowTitleOnClose);
    else if (auto* shop = dynamic_cast<SG_WINDOW_SHOP*>(screen))
        shop->AddCloseListener(this, &ShowTitleOnClose);
}

void SG_WINDOW_TITLE::AskName(KSM::KCWindow_Editbox::ResultFunc onResult) {
    KSM::KCWindowManager* windows = Windows();
    if (!windows) return;
    // The entry must be open before it can be hooked up, since the callback and validator are set
    // on the window that Open returns.
    auto* entry = dynamic_cast<KSM::KCWindow_Editbox*>(windows->Open(kNameEntryWindow));
    if (!entry) return;
    // Passing this as the context ties the entry to the title window, which must still exist when
    // the result arrives.
    entry->SetResultCallback(this, onResult);
    entry->SetValidator(this, &IsNewPlayerName);
}

bool SG_WINDOW_TITLE::MakePlayer(const std::wstring& name) {
    gcGame* game = gcApp::Instance()->GetGame();
    if (!game) return false;
    // The order matters: the player is created, then selected, then everything is saved, so the
    // save runs with the new player already current. A null player leaves both the selection and
    // the saved state untouched.
    gPlayer_Solitaire* player = game->CreatePlayer(name);
    if (!player) return false;
    game->SelectPlayer(player);
    game->SaveAll();
    return true;
}

void SG_WINDOW_TITLE::OnNameForPlay(void* context, int32_t accepted, const std::wstring& name) {
    SG_WINDOW_TITLE* title = Title(context);
    // MakePlayer runs only for an accepted name, because the test stops at the first failure. On
    // either failure the title is simply left as it was.
    if (!accepted || !MakePlayer(name)) return;
    if (KSM::KCWindowManager* windows = title->Windows()) {
        windows->Open(kModeSelectWindow);
        windows->Close(kTitleWindow);
    }
}

void SG_WINDOW_TITLE::OnNameForOptions(void* context, int32_t accepted, const std::wstring& name) {
    Title(context)->OnNameForScreen(accepted, name, kOptionsWindow);
}

void SG_WINDOW_TITLE::OnNameForShop(void* context, int32_t accepted, const std::wstring& name) {
    Title(context)->OnNameForScreen(accepted, name, kShopWindow);
}

void SG_WINDOW_TITLE::OnNameForScreen(int32_t accepted, const std::wstring& name, const char* screen) {
    if (!accepted) {
        // The title group closed before the name entry opened.
        if (KSM::KCWindowManager* windows = Windows()) windows->Close(kNameEntryWindow);
        // The argument only fits the listener signature; ShowTitleOnClose ignores it and goes
        // through the game object.
        ShowTitleOnClose(this);
        return;
    }
    // The player exists by now, so this joins the route OpenOptions and OpenShop take directly,
    // including the close listener.
    if (MakePlayer(name)) OpenScreenWithReturn(screen);
}

// --- leaving -------------------------------------------------------------------

void SG_WINDOW_TITLE::AskExit() { AskExitOn(Windows()); }

// A free function, so that the title and the bar above it raise the same confirm. The context is
// null because OnExitConfirmed does not use one.
void AskExitOn(KSM::KCWindowManager* windows) {
    if (!windows) return;
    windows->OpenConfirm(kExitWindow, nullptr, &OnExitConfirmed);
}

void OnExitConfirmed(void*, bool yes) {
    // Only the flag is cleared and nothing is torn down here; a "no" changes nothing.
    if (yes) KSM::KCApplication::instance()->running = false;
}

// --- shared with other screens -------------------------------------------------

bool IsNewPlayerName(void*, const std::wstring& name) {
    KCPlayerList* players = gcApp::Instance()->GetPlayers();
    // With no player list there is nothing to clash with, so any name counts as new.
    return !players || players->Find(name) == nullptr;
}

void ShowTitleOnClose(void*) {
    if (gcGame* game = gcApp::Instance()->GetGame()) game->ShowTitle(false);
}
