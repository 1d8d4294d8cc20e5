/*
 * Fetches shared objects from the application singleton on each call and keeps no copy.
 */
#include "screen_support.h"

#include "engine/app/core/globals.h"
#include "engine/base/property_map.h"
#include "engine/base/text.h"
#include "engine/data/localization.h"
#include "game/core/app.h"
#include "game/core/settings_values.h"

namespace screen_support {

KSM::KCWindowManager* Windows() { return gcApp::Instance()->GetWindows(); }

gcGame* Game() { return gcApp::Instance()->GetGame(); }

bool EditionFlag(const char* key) {
    const KSM::gPlist* edition = gcApp::Instance()->GetEdition();
    // A null edition answers false before it is dereferenced.
    return edition && settings_values::Flag(*edition, key);
}

bool SingleLevelMode() { return KSM::gCommandLine && KSM::gCommandLine->Has("level"); }

std::wstring Text(const std::string& key) {
    const KSM::KCLocalization* table = gcApp::Instance()->GetStrings();
    // With no string table loaded, the key itself is widened from UTF-8.
    return table ? table->GetTextW(key) : KSM::Utf8ToWide(key);
}

}  // namespace screen_support
