// The two information windows: the help pages ("help"), turned with two
// arrows, and the credits ("credits").
#pragma once

#include <cstdint>

#include "engine/gui/pages.h"
#include "engine/gui/window.h"

class SG_WINDOW_HELP : public KSM::KCWindow {
public:
    enum : int32_t { kClose = 2, kPrevious = 3, kNext = 4 };

    ~SG_WINDOW_HELP() override;

    void OnLoadXml(const pugi::xml_node& window) override;
    void OnGuiLoaded(const pugi::xml_node& gui) override;
    void OnGuiEvent(int32_t guiId) override;

    KSM::KCPages* GetPages() { return &m_pages; }

private:
    KSM::KCPages m_pages;
};

class SG_WINDOW_CREDITS : public KSM::KCWindow {
public:
    enum : int32_t { kClose = 1 };

    void OnGuiEvent(int32_t guiId) override;
};
