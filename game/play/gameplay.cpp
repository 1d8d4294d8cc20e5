/*
 * Runs a level: it opens the level from XML, passes frames and input to the board and the HUD, and
 * turns text commands and game events into moves. A chosen pair, a chain match, a joker, a shuffle
 * or a take becomes a command object run through m_commands, which reports back so that the action
 * count follows and the move can be undone. Pauses are counted, and while one stands Update does
 * nothing and presses are ignored. Tutorial steps narrow the input until level_unblock_input opens
 * it again. Render draws only after OpenLevel has succeeded.
 */
#include "game/play/gameplay.h"

#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "engine/base/text.h"
#include "engine/data/localization.h"
#include "engine/files/resource_repository.h"
#include "engine/render/sprite.h"
#include "engine/services/trophy.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/packs.h"
#include "game/core/player.h"
#include "game/core/tutorial.h"
#include "game/play/commands.h"
#include "game/play/gameplay_settings.h"
#include "game/play/play_env.h"
#include "game/play/player_counters.h"

namespace {

gcGame* Game() { return gcApp::Instance()->GetGame(); }

void SaveAll() {
    if (gcGame* game = Game())
        game->SaveAll();
}

KCWindowManager* MainWindows() { return gcApp::Instance()->GetWindows(); }

// compare clips the count to the text's length, so a text shorter than the prefix is simply
// unequal.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// A trophy handed the value it is judged by.
void Earn(const char* trophy, int32_t value) {
    KSM::KS_TROPHY_VALUE stat;
    stat.intValue = value;
    // The type must name the field filled above, since it tells the receiver which one to read.
    stat.valueType = KSM::KS_TROPHY_INT;
    gcApp::Instance()->OnTrophyEarned(trophy, stat);
}

void EarnBool(const char* trophy, bool value) {
    KSM::KS_TROPHY_VALUE stat;
    stat.boolValue = value;
    stat.valueType = KSM::KS_TROPHY_BOOL;
    gcApp::Instance()->OnTrophyEarned(trophy, stat);
}

}  // namespace

// ---------------------------------------------------------------- construction

KIGameplay* gcGameplay::Make() {
    gcGame* game = Game();
    return new gcGameplay(game ? game->GetCardAtlas() : nullptr);
}

namespace {
// The controller makes the level at the end of its data initialisation.
[[maybe_unused]] const bool kMakerRegistered = (gcGame::SetGameplayMaker(&gcGameplay::Make), true);
}  // namespace

gcGameplay::gcGameplay(gcCardAtlas* atlas) : m_board(atlas) {
    gcApp* app = gcApp::Instance();
    if (gcGame* game = app->GetGame())
        m_hud.SetEventCallback(game->GetTutorialObject(), &gcTutorialObject::OnWindowReport);
    const std::string windows = play_env::EditionText("gameplay_windows");
    // An edition that names no windows gets no HUD scenes.
    if (!windows.empty())
        m_hud.LoadScenes(windows);
    LoadSettings();

    // From here on the events drive the moves: PairChosen and ChainMatch start a command, and the
    // removal that this command makes comes back as PairRemoved or ChainCardRemoved.
    BindGameEvent<GameEvent::CardSelected, &gcGameplay::OnCardClicked>(this);
    BindGameEvent<GameEvent::PairChosen, &gcGameplay::OnPairChosen>(this);
    BindGameEvent<GameEvent::ChainClick, &gcGameplay::OnChainClick>(this);
    BindGameEvent<GameEvent::ChainMatch, &gcGameplay::OnChainStart>(this);
    BindGameEvent<GameEvent::ChainCardRemoved, &gcGameplay::OnCardRemoved>(this);
    BindGameEvent<GameEvent::PairRemoved, &gcGameplay::OnPairRemoved>(this);
    BindGameEvent<GameEvent::PairRestored, &gcGameplay::OnPairUndone>(this);
    BindGameEvent<GameEvent::StockEmpty, &gcGameplay::OnAddDeckEmpty>(this);
    BindGameEvent<GameEvent::GoalReached, &gcGameplay::OnFrameEnd>(this);
    BindGameEvent<GameEvent::LevelStarted, &gcGameplay::OnLevelStarted>(this);
    BindGameEvent<GameEvent::NextLevel, &gcGameplay::OpenNextLevel>(this);
    BindGameEvent<GameEvent::VariableChanged, &gcGameplay::CheckCounterTrophies>(this);
    BindGameEvent<GameEvent::DealBegins, &gcGameplay::OnAddDeckTake>(this);
    BindGameEvent<GameEvent::BonusBarFull, &gcGameplay::OnBonusReached>(this);
    BindGameEvent<GameEvent::TutorialStepStarted, &gcGameplay::OnTutorialStep>(this);
    BindGameEvent<GameEvent::TutorialFinished, &gcGameplay::OnTutorialFinished>(this);
    BindGameEvent<GameEvent::ChainCardRestored, &gcGameplay::OnChainCardRestored>(this);

    // Subscribed only after the handlers are bound and the settings are read, so an event cannot
    // meet a half-prepared level.
    if (KSM::gEventBus* bus = app->GetEventBus())
        bus->Subscribe(this);
    if (gcGame* game = app->GetGame())
        m_stats.setObserver(game, &gcGame::ChangeCallback);
    m_hud.SetLevelStats(&m_stats);
    m_commands.SetDelegate(this);
}

gcGameplay::~gcGameplay() {
    // The delegate goes first, so that clearing the commands cannot call back into an object being
    // destroyed.
    m_commands.SetDelegate(nullptr);
    m_commands.Clear();
    if (m_background)
        m_background->Release();
}

void gcGameplay::LoadSettings() {
    // The members change only inside this callback; if it is not called, the timer and the tables
    // stay as they were.
    play_env::ReadGameplaySettings([this](const pugi::xml_node& root) {
        gcGameprocessSettings settings;
        settings.Load(root.child("gameprocess"), play_env::Strings());
        m_timer.Init(settings.multiplier.actionsPerLevel, settings.multiplier.timeDecrease,
                     settings.multiplier.timeReduction);
        m_scoreTable = settings.score;
        m_bonusTable = settings.bonusTable;
        m_bonusValues = settings.bonusValues;
        m_bonusTexts = settings.bonusTexts;
    });
}

// ---------------------------------------------------------------- levels

bool gcGameplay::OpenLevel(const std::string& resource) {
    // Dropped first, so that a level which fails to open leaves Render with nothing to draw.
    m_levelLoaded = false;
    pugi::xml_document* document = KSM::gResourceRepository ? KSM::gResourceRepository->GetXml(resource) : nullptr;
    if (!document)
        return false;
    // The reset must come before InitLevelStats, which copies the timer's fraction and level into
    // the stats.
    m_timer.Reset();
    InitLevelStats();
    m_levelLoaded = m_board.StartLevel(document->child("level"));
    // Released only after StartLevel has read the level node; the document must not be touched
    // after this.
    KSM::gResourceRepository->Release(resource);
    m_hud.OpenAll();
    return m_levelLoaded;
}

void gcGameplay::SetBackground(const std::string& sprite) {
    if (m_background)
        m_background->Release();
    m_background = std::make_unique<KSM::G_SPRITE>(sprite);
    // The sprite is centred by whole-number halves: a window 1365 wide gives 682, not 682.5.
    m_background->GetTransform()->SetPosition(static_cast<float>(play_env::WindowWidth() / 2),
                                              static_cast<float>(play_env::WindowHeight() / 2), 0.0f);
    m_background->Reload();
}

void gcGameplay::InitLevelStats() {
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (!player)
        return;
    // A joker armed in one level must not turn the first card clicked in the next.
    m_jokerArmed = false;
    const KSM::KCLocalization* strings = play_env::Strings();
    const gcPacks* packs = gcApp::Instance()->GetPacks();

    const std::wstring format = strings ? strings->GetTextW("hud_frame_name") : L"hud_frame_name";
    std::wstring name;
    // The level index counts from 0, so index 0 is shown as 1. Without packs the name also shows
    // 1.
    KSM::FormatWString(name, format, (packs ? packs->GetCurrentLevel() : 0) + 1);
    if (name.size() > 256)
        name.resize(256);
    m_stats.setString("name_level", KSM::WideToUtf8(name).c_str());

    const gcPack* pack = packs ? packs->GetCurrentPack() : nullptr;
    const std::string packName = pack ? pack->GetName() : std::string();
    // The pack's name serves as the key of its translated text, and is shown as it is when there
    // are no strings.
    m_stats.setString("name_pack", strings ? strings->GetText(packName.c_str()) : packName.c_str());
    m_stats.setInt("score_start", player->GetCounter("player_money"));
    m_stats.setInt("score_earned", 0);
    m_stats.setInt("actions", 0);
    m_stats.setFloat("multipler_percent", m_timer.GetFraction());
    m_stats.setInt("multipler_value", static_cast<int>(m_timer.GetLevel()));

    // The HUD and the add deck take the player's stocks from these.
    KSM::gEventBus* bus = gcApp::Instance()->GetEventBus();
    // Nothing has changed yet; the events are sent to hand out the starting amounts. As
    // CheckCounterTrophies listens too, the slots and the money are also put to their trophies
    // here.
    for (const char* key : {"player_joker_amount", "player_shuffle_amount", "player_slots_amount", "player_money",
                            "player_undo_amount"})
        SendGameEvent<GameEvent::VariableChanged>(bus, key, static_cast<const KSM::gPlist*>(player->GetProperties()));
}

void gcGameplay::LoadResources() {
    m_board.LoadResources();
    m_hud.PrepareAll();
}

void gcGameplay::UnloadResources() {
    if (m_background)
        m_background->Release();
    m_board.UnloadResources();
    m_hud.UnloadAll(true);
}

void gcGameplay::Update() {
    if (IsPaused())
        return;
    m_board.Update();
    m_hud.Update();
    // The multiplier stats are rewritten only when the timer reports true, not on each frame.
    if (m_timer.Update())
        UpdateMultiplierStats();
}

void gcGameplay::Render() {
    // Unlike Update this does not ask about pauses, so a paused level stays on screen. The drawing
    // order puts the board over the background and the HUD over both.
    if (!m_levelLoaded)
        return;
    if (m_background)
        m_background->DrawWorld();
    m_board.Render();
    m_hud.DrawAll();
}

// ---------------------------------------------------------------- input

int gcGameplay::OnPointerDown(int button) {
    if (IsPaused() || m_board.IsAnimating())
        return 0;
    // Both get the press, the HUD first; a press taken by a HUD window is not held back from the
    // board here.
    m_hud.OnPress(button);
    m_board.OnMouseDown(button);
    return 0;
}

int gcGameplay::OnPointerUp(int button) {
    if (IsPaused() || m_board.IsAnimating())
        return 0;
    m_hud.OnRelease(button);
    return 0;
}

int gcGameplay::OnPointerMove() {
    if (!IsPaused() && !m_board.IsAnimating())
        m_hud.OnMouseMove();
    // The board follows the pointer even during a pause or an animation, when the HUD does not.
    m_board.OnPointerMove();
    return 0;
}

// ---------------------------------------------------------------- commands

int gcGameplay::OnCommand(const char* text) {
    // Only a null text answers 0; an unknown command also ends in 1, so the result does not tell
    // whether anything was done.
    if (!text)
        return 0;
    const std::string command = text;
    gcAddDeck& addDeck = m_board.GetAddDeck();
    if (command == "level_use_joker") {
        // The chain edition turns the current card into a joker at once. Otherwise the joker is
        // only armed, and the next selected card takes it.
        if (play_env::EditionFlag("chain"))
            UseJoker();
        else
            ArmJoker();
    } else if (command == "level_use_shuffle") {
        m_commands.Execute(std::make_unique<sgCommand_ShuffleUse>(&m_board));
    } else if (command == "level_take_from_add_deck") {
        m_commands.Execute(std::make_unique<sgCommand_TakeFromAddDeck>(&m_board));
    } else if (command == "level_close_levels" || command == "level_close_main_menu") {
        // Update stands still while a pause is counted, so the pause is lifted before the board is
        // asked to leave.
        Resume();
        const bool toLevels = command == "level_close_levels";
        if (Leave(toLevels ? KSM::MakeClosure<&gcGameplay::ShowLevels>(this).function
                           : KSM::MakeClosure<&gcGameplay::ShowMainMenu>(this).function)) {
            // Done only when Leave agreed; a refused leave keeps the tutorial step running.
            if (KCTutorial* tutorial = gcApp::Instance()->GetTutorial())
                tutorial->CancelStep();
        }
    } else if (command == "level_pause") {
        Pause();
    } else if (command == "level_resume") {
        Resume();
    } else if (command == "level_restart") {
        Restart();
    } else if (command == "level_block_input" || command == "level_unblock_input") {
        const bool block = command == "level_block_input";
        m_hud.SetWindowsFlag(block);
        addDeck.SetInputBlocked(block);
        m_board.SetInputBlocked(block);
        // Opening the input also drops the ids a tutorial step let through, or the deck would go
        // on refusing other cards.
        if (!block)
            m_board.GetDeck().ClearAllowedIds();
    } else if (command == "level_next_level") {
        NextLevel();
    } else if (command == "level_undo") {
        // Undo stands last in the condition, so it is not tried without stock or during an
        // animation. The stock is charged only when it reports success.
        if (play_env::PlayerCounter("player_undo_amount") > 0 && !m_board.IsAnimating() && m_commands.Undo()) {
            SubPlayerCounter("player_undo_amount", 1);
            AddPlayerCounter("player_undo_counter", 1);
        }
    } else if (command.compare(0, 10, "level_open") == 0) {
        // The command carries the window's name after one space: "level_open levels" splits in two
        // and opens "levels". With any other number of parts nothing opens.
        const std::vector<std::string> parts = KSM::SplitString(command, ' ');
        if (parts.size() == 2) {
            if (KCWindowManager* windows = MainWindows())
                windows->Open(parts[1]);
        }
    }
    return 1;
}

void gcGameplay::OnCommandExecuted(KICommandBase*) { AddStat("actions", 1); }

// Takes back what OnCommandExecuted added, so three moves and one undo leave 2 actions.
void gcGameplay::OnCommandUndone(KICommandBase*) { AddStat("actions", -1); }

// ---------------------------------------------------------------- pause and restart

void gcGameplay::Pause() {
    // Pauses nest: after two calls, one Resume leaves the count at 1 and the level still stands.
    ++m_pauseCount;
    if (KCTutorial* tutorial = gcApp::Instance()->GetTutorial())
        tutorial->Pause();
}

void gcGameplay::Resume() {
    // The count stops at 0, so a Resume without a pause cannot cancel a later one. It still closes
    // the pause window and resumes the tutorial.
    if (m_pauseCount > 0)
        --m_pauseCount;
    if (m_pauseCount != 0)
        return;
    if (KCWindowManager* windows = MainWindows())
        windows->Close("gameplay_pause");
    if (KCTutorial* tutorial = gcApp::Instance()->GetTutorial())
        tutorial->Resume();
}

void gcGameplay::Restart() {
    // Cards frozen in mid-air by a pause cannot be gathered: the level goes
    // on unrestarted rather than staying paused with no pause window.
    if (!m_board.IsAnimating())
        m_board.RestartLevel();
    Resume();
}

// ---------------------------------------------------------------- jokers and moves

void gcGameplay::ArmJoker() {
    if (play_env::PlayerCounter("player_joker_amount") == 0)
        return;
    // With no card selected, the next allowed click takes the path of OnPairClick that sends
    // CardSelected. Were a card still selected, a matching click would send PairChosen and remove
    // the pair instead of placing the joker.
    m_board.GetDeck().ClearSelection();
    play_env::PlaySound("joker_click");
    // Nothing is spent yet; sgCommand_JokerUse takes the joker from the stock when a card receives
    // it.
    m_jokerArmed = true;
}

void gcGameplay::UseJoker() {
    gcDeck& deck = m_board.GetDeck();
    if (play_env::PlayerCounter("player_joker_amount") == 0)
        return;
    // Nothing to turn into a joker: nothing is spent.
    gcCard* current = deck.GetCurrentCard();
    if (!current)
        return;
    deck.ClearSelection();
    play_env::PlaySound("joker_click");
    m_commands.Execute(std::make_unique<sgCommand_JokerUse>(current));
}

void gcGameplay::OnCardClicked(gcCard* card) {
    if (!m_jokerArmed) {
        play_env::PlaySound("card_select");
        return;
    }
    // A refused command, as for a card that is already a joker, leaves the joker armed for the
    // next click.
    if (m_commands.Execute(std::make_unique<sgCommand_JokerUse>(card)))
        m_jokerArmed = false;
}

void gcGameplay::OnPairChosen(gcCard* a, gcCard* b) {
    m_commands.Execute(std::make_unique<sgCommand_RemovePair>(&m_board.GetDeck(), a, b));
}

void gcGameplay::OnChainClick(gcCard*) {}

void gcGameplay::OnChainStart(gcCard* card) {
    // The deck has already matched this card against its current one; the command removes it and
    // makes it the new current card.
    m_commands.Execute(std::make_unique<sgCommand_RemoveChain>(&m_board.GetDeck(), card));
}

void gcGameplay::OnLevelStarted() {
    // The commands hold plain pointers to cards and values of the play before, so none may be
    // undone once a level has started.
    m_commands.Clear();
    m_timer.Reset();
    UpdateMultiplierStats();
}

void gcGameplay::OnAddDeckTake() {
    // A match the player missed: the first table card that a slot's top card
    // would have paired with shakes.
    for (gcCard* top : m_board.GetAddDeck().GetSlotTops()) {
        // The search follows the order of the slots and stops at the first hit, so at most one
        // card shakes for a take.
        if (gcCard* match = m_board.FindMatchingFreeCard(top)) {
            match->Shake();
            return;
        }
    }
}

// ---------------------------------------------------------------- tutorial

void gcGameplay::OnTutorialStep(KCTutorialStep* step) {
    // A step starts with everything blocked and opens only what its names allow; a null step or an
    // empty list leaves it all blocked.
    bool cardsBlocked = true;
    bool addDeckBlocked = true;
    m_hud.SetWindowsFlag(true);
    gcDeck& deck = m_board.GetDeck();
    gcAddDeck& addDeck = m_board.GetAddDeck();
    gcCard* pending = nullptr;
    const std::vector<std::string> names = step ? step->GetEnabledElements() : std::vector<std::string>();
    for (const std::string& name : names) {
        if (StartsWith(name, "card_")) {
            // Ids come in pairs; -1 as the second is the first slot's top
            // card, made to match the first.
            cardsBlocked = false;
            // "card_12" gives 12, the text after the five characters of the prefix.
            int32_t id = KSM::StringToInt(name.substr(5));
            bool named = true;
            if (id == -1 && pending) {
                if (gcCard* top = addDeck.GetFirstSlotTop()) {
                    // For "card_12" followed by "card_-1" the top card takes the value of card 12,
                    // so their difference is 0 and CanPair accepts them. Its own id then replaces
                    // -1 and is let through.
                    top->SetValue(pending->GetValue());
                    id = top->GetId();
                } else {
                    // With no card on the first slot there is no id to let through, but the pair
                    // still ends here.
                    named = false;
                }
            }
            if (pending) {
                if (named)
                    deck.FindCardById(id);
                pending = nullptr;
            } else {
                // A card not found leaves pending null, so the next name is taken as the first of
                // a pair again.
                pending = deck.FindCardById(id);
            }
        } else if (StartsWith(name, "HUD_")) {
            m_hud.SetWindowsFlag(false, name.c_str());
        } else if (name == "add_deck") {
            addDeckBlocked = false;
        } else if (name == "all_card") {
            // Opens the board without noting any id; with no "card_" names and no ids left over,
            // the deck then accepts all cards.
            cardsBlocked = false;
        }
    }
    // Set once after the loop, so the order of the names does not matter for the blocks.
    m_board.SetInputBlocked(cardsBlocked);
    addDeck.SetInputBlocked(addDeckBlocked);
}

void gcGameplay::OnTutorialFinished() {
    // Takes the same path as the text command, so the HUD, the add deck, the board and the allowed
    // ids are all freed before saving.
    OnCommand("level_unblock_input");
    SaveAll();
}

// ---------------------------------------------------------------- trophies

void gcGameplay::CheckCounterTrophies(const char* key, const KSM::gPlist*) {
    struct Row {
        const char* key;
        std::initializer_list<const char*> trophies;
    };
    // A key must appear once only, as the search ends at its first row. A new trophy for a known
    // counter goes into that row's list.
    static const Row kRows[] = {
        {"player_joker_counter", {"trophy_joker_01", "trophy_joker_02", "trophy_joker_03"}},
        {"player_shuffle_counter", {"trophy_reshuffle_01", "trophy_reshuffle_02", "trophy_reshuffle_03"}},
        {"player_slots_amount", {"trophy_slots"}},
        {"player_strike_counter_max", {"trophy_scores_max_01", "trophy_scores_max_02", "trophy_scores_max_03"}},
        {"player_money", {"trophy_scores_01", "trophy_scores_02", "trophy_scores_03"}},
        {"player_undo_bought", {"trophy_mulligan"}},
    };
    const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    if (!key || !player)
        return;
    for (const Row& row : kRows) {
        if (std::strcmp(row.key, key) != 0)
            continue;
        // Each trophy of the row gets the same counter value; how much is needed for each is not
        // decided here.
        for (const char* trophy : row.trophies)
            Earn(trophy, player->GetCounter(key));
        return;
    }
}

void gcGameplay::CheckPackTrophies() {
    const gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    const gcPacks* packs = gcApp::Instance()->GetPacks();
    if (!player)
        return;
    const int normal = gPlayer_Solitaire::kNormal;
    const int hard = gPlayer_Solitaire::kHard;
    for (const char* trophy : {"trophy_packs_normalmode_01", "trophy_packs_normalmode_02", "trophy_packs_normalmode_03"})
        Earn(trophy, player->CountPacksAbove(300, normal));
    for (const char* trophy : {"trophy_packs_hardmode_01", "trophy_packs_hardmode_02", "trophy_packs_hardmode_03"})
        Earn(trophy, player->CountPacksAbove(300, hard));
    for (const char* trophy :
         {"trophy_packs_max_normalmode_01", "trophy_packs_max_normalmode_02", "trophy_packs_max_normalmode_03"})
        Earn(trophy, player->CountPerfectPacks(normal));
    for (const char* trophy :
         {"trophy_packs_max_hardmode_01", "trophy_packs_max_hardmode_02", "trophy_packs_max_hardmode_03"})
        Earn(trophy, player->CountPerfectPacks(hard));
    // Without packs the value handed over is false, while the counts above come from the player
    // alone.
    EarnBool("trophy_levels_all_normalmode", packs && packs->AllComplete(normal));
    EarnBool("trophy_levels_all_hardmode", packs && packs->AllComplete(hard));
}

// ---------------------------------------------------------------- leaving

bool gcGameplay::Leave(KSM::KCWindow::TransitionFunc then) {
    // Cards in flight (a pause freezes them) keep the level; so does its HUD.
    if (!m_board.LeaveLevel(this, then))
        return false;
    // Reached only when the board has agreed to leave and has been handed the follow-up,
    // ShowLevels or ShowMainMenu. A refusal leaves the HUD open, so play can go on.
    m_hud.CloseAll();
    return true;
}

void gcGameplay::ShowLevels() {
    // m_levelLoaded stays set here, so Render still draws the level; ShowMainMenu clears it.
    m_board.SetActive(false);
    if (KCWindowManager* windows = MainWindows())
        windows->Open("levels");
}

void gcGameplay::ShowMainMenu() {
    m_board.SetActive(false);
    if (gcGame* game = Game())
        game->ShowTitle(play_env::EditionFlag("free"));
    // From now on Render draws nothing until OpenLevel succeeds again.
    m_levelLoaded = false;
}
