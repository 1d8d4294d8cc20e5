// The title (main menu): the menu window "title" with its companions, the
// greeting bar "title_top" and the logo "title_logo", and the first-run name
// entry that every road into the game takes while there is no player.
//
// The title's buttons, by GUI id: 1 play, 2 options, 3 exit, 4 trophies,
// 5 help (over the title), 6 players, 7 shop, 8 the offer wall. The window
// names below are the contract with the window files.
#pragma once

#include <cstdint>
#include <string>

#include "engine/gui/window.h"

class SG_WINDOW_TITLE : public KSM::KCWindow {
public:
    enum : int32_t {
        kPlay = 1,
        kOptions = 2,
        kExit = 3,
        kTrophies = 4,
        kHelp = 5,
        kPlayers = 6,
        kShop = 7,
        kOfferwall = 8,
    };
    // The ad provider whose offer wall button 8 asks for.
    static constexpr int32_t kOfferwallProvider = 6;

    // Opens "title_top", then "title_logo".
    void OnShowBegin() override;
    // Closes "title_top", then "title_logo".
    void OnHideStarted() override;
    void OnGuiEvent(int32_t guiId) override;

    // The title itself (by its own name), then its two companions.
    void CloseTitleGroup();
    // With a player: the title closes and "mode_select" opens. Without one:
    // the name entry, whose OK leads on to "mode_select".
    void OnPlay();
    // With a player the screen opens and brings the title back when it
    // closes; without one the name entry comes first.
    void OpenOptions();
    void OpenShop();
    // The exit confirm.
    void AskExit();

    // Results of the name entry (context: the title window).
    static void OnNameForPlay(void* context, int32_t accepted, const std::wstring& name);
    static void OnNameForOptions(void* context, int32_t accepted, const std::wstring& name);
    static void OnNameForShop(void* context, int32_t accepted, const std::wstring& name);

private:
    // "player_enter_name" with the result callback and the new-name check;
    // nothing further when it does not open as a name entry.
    void AskName(KSM::KCWindow_Editbox::ResultFunc onResult);
    // Opens the screen and, when it is of the screen class that takes close
    // listeners, has it bring the title back when it closes.
    void OpenScreenWithReturn(const char* windowName);
    // Options or shop after the name entry: a new player opens the screen;
    // a cancel brings the title group back.
    void OnNameForScreen(int32_t accepted, const std::wstring& name, const char* screen);
    // An accepted name: the new player, selected and saved; false when no
    // player was made (the name exists).
    static bool MakePlayer(const std::wstring& name);
    KSM::KCWindowManager* Windows();
};

// The name-entry validator: true when no player has that name.
bool IsNewPlayerName(void* context, const std::wstring& name);
// A close listener and hidden callback of the screens reached from the
// title: the title comes back, without an ad.
void ShowTitleOnClose(void* context);
// The exit confirm's result: yes ends the main loop after its current pass.
void OnExitConfirmed(void* context, bool yes);
// Opens "title_exit" on the manager with OnExitConfirmed as its result.
void AskExitOn(KSM::KCWindowManager* windows);
