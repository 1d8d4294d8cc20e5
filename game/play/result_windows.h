// What the level asks of the two windows that announce its results. The
// screens' window classes implement them; the level finds the windows by
// name in the main window manager and uses them only when they do.
#pragma once

#include <cstdint>
#include <string>

// The level-score popup, "gameplay_score".
class KILevelScoreWindow {
public:
    virtual ~KILevelScoreWindow() = default;
    // kind: 0 strike, 1 spare, 2 other; count: special cards removed.
    virtual void SetResult(int32_t kind, int32_t count) = 0;
    virtual void SetBonusText(const std::wstring& text) = 0;
};

// The finish panel, "gameplay_finish".
class KIFinishPanel {
public:
    virtual ~KIFinishPanel() = default;
    virtual void SetResultWord(int32_t kind, int32_t count) = 0;
    // The stored result's score line and this run's.
    virtual void FillLabels(const std::wstring& storedLine, const std::wstring& runLine) = 0;
};
