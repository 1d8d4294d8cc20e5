/*
 * Looks up the facade's parts anew on each call and keeps nothing between calls, so a change of
 * edition, player or game shows at the next one. Where a part is missing, its reader falls back to
 * false, an empty string or 0, while Bus and Strings pass on the facade's pointer as it is.
 * ReadGameplaySettings is the exception, since a missing document goes to checkXmlLoad before it
 * returns.
 */
#include "play_env.h"

#include "engine/app/application.h"
#include "engine/base/xml_check.h"
#include "engine/files/resource_repository.h"
#include "engine/data/plist.h"
#include "game/core/app.h"
#include "game/core/game.h"
#include "game/core/player.h"

namespace play_env {

KSM::gEventBus* Bus() { return gcApp::Instance()->GetEventBus(); }

bool EditionFlag(const char* key) {
    const KSM::gPlist* edition = gcApp::Instance()->GetEdition();
    return edition && edition->getBool(key);
}

std::string EditionText(const char* key) {
    const KSM::gPlist* edition = gcApp::Instance()->GetEdition();
    return edition ? edition->getString(key) : std::string();
}

int32_t ChainMode() { return gcApp::Instance()->GetChainMode(); }

int32_t PlayerCounter(const char* key) {
    gPlayer_Solitaire* player = gcApp::Instance()->GetPlayer();
    const KSM::gPlist* counters = player ? player->GetProperties() : nullptr;
    return counters ? counters->getInt(key) : 0;
}

int32_t SendCommand(const char* command) {
    gcGame* game = gcApp::Instance()->GetGame();
    return game ? game->OnCommand(command) : 0;
}

void PlaySound(const char* name) {
    if (gcGame* game = gcApp::Instance()->GetGame()) game->PlaySound(name);
}

const KSM::KCLocalization* Strings() { return gcApp::Instance()->GetStrings(); }

// The document is only borrowed: Release gives it back under the same file name once the callback
// is done, so the callback must copy what it needs and keep no nodes.
void ReadGameplaySettings(const std::function<void(const pugi::xml_node& root)>& read) {
    const std::string file = EditionText("gameplay_settings");
    pugi::xml_document* document = KSM::gResourceRepository ? KSM::gResourceRepository->GetXml(file) : nullptr;
    KSM::checkXmlLoad(document, file);
    if (!document) return;
    read(document->document_element());
    KSM::gResourceRepository->Release(file);
}

int32_t WindowWidth() { return KSM::gApplication ? KSM::gApplication->width : 1024; }
int32_t WindowHeight() { return KSM::gApplication ? KSM::gApplication->height : 768; }

}  // namespace play_env
