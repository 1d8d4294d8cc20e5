// The windows over a level in play: the pause ("gameplay_pause"), the finish
// panel ("gameplay_finish") and the level score popup ("gameplay_score").
// Each blocks or pauses the level while it shows and, once hidden, sends the
// command that decides what the level does next.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "engine/gui/window.h"
#include "game/play/result_windows.h"

class SG_WINDOW_PAUSE : public KSM::KCWindow {
public:
    void OnShowBegin() override;
    void OnHidden() override;
    void OnGuiEvent(int32_t guiId) override;

    void AskRestart() { Ask("gameplay_restart_confirm"); }
    void AskLevels() { Ask("gameplay_levels_confirm"); }
    void AskMenu() { Ask("gameplay_menu_confirm"); }
    void OpenOptions();
    // A yes closes the pause; a no keeps it open.
    static void OnConfirmClose(void* context, bool yes);

    int32_t GetLastButton() const { return m_lastButton; }

private:
    void Ask(const char* confirmName);

    int32_t m_lastButton = 0;
};

// The "key"/"value" children of a window's settings; the first child of a
// key wins and a missing key reads as empty.
class KCResultWords {
public:
    void Read(const pugi::xml_node& settings);
    const std::string& Get(const std::string& key) const;
    // The strike, spare or counted text of kind 0, 1 or 2; empty otherwise.
    std::wstring ResultText(int32_t kind, int32_t count) const;

private:
    std::map<std::string, std::string> m_values;
};

class SG_FINISH_PANEL : public KSM::KCWindow, public KIFinishPanel {
public:
    ~SG_FINISH_PANEL() override = default;

    void ReadSettings(const pugi::xml_node& settings) override;
    void OnShowBegin() override;
    void OnHidden() override;
    void OnGuiEvent(int32_t guiId) override;

    // Label 4: the result word of kind 0 strike, 1 spare, 2 other (count).
    void SetResultWord(int32_t kind, int32_t count) override;
    // Labels 5 (level number), 6 (stored line) and 7 (this run's line); a
    // showing that was given none hides them.
    void FillLabels(const std::wstring& storedLine, const std::wstring& runLine) override;

    int32_t GetMode() const { return m_mode; }
    const KCResultWords& GetWords() const { return m_words; }

private:
    void ShowLines(bool show);

    int32_t m_mode = 0;
    bool m_linesGiven = false;
    std::wstring m_levelFormat;
    std::wstring m_storedFormat;
    std::wstring m_runFormat;
    std::wstring m_missingFormat;
    KCResultWords m_words;
};

class SG_WINDOW_LEVEL_SCORE : public KSM::KCWindow, public KILevelScoreWindow {
public:
    ~SG_WINDOW_LEVEL_SCORE() override = default;

    void ReadSettings(const pugi::xml_node& settings) override;
    void OnShowBegin() override;
    void OnShowStarted() override;
    void OnShown() override;
    void OnHidden() override;
    void OnGuiEvent(int32_t guiId) override;

    void SetResult(int32_t kind, int32_t count) override;
    void SetBonusText(const std::wstring& text) override;

    const std::string& GetSoundName() const { return m_sound; }
    const KCResultWords& GetWords() const { return m_words; }

private:
    KCResultWords m_words;
    std::string m_sound;
};
