// The facade's settings side: the edition list, the user's folder and copy
// of the settings, the window mode, the letterbox art, the card-face table
// and the language resources.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <typeinfo>

#include "engine/app/application.h"
#include "engine/base/types.h"
#include "engine/base/xml_check.h"
#include "engine/files/archive_password.h"
#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/files/save_file.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "game/core/app.h"
#include "game/core/settings_values.h"

namespace fs = std::filesystem;

// ---- tolerant reads ---------------------------------------------------------

namespace settings_values {

// The stored type is checked before the typed read, so a missing key and a value of another type,
// such as the text "true", both read as false.
bool Flag(const KSM::gPlist& list, const char* key) {
    const KSM::gAny* value = list.getValue(key);
    return value && value->type() == typeid(bool) && list.getBool(key);
}

// Follows the same rule as Flag: a missing key or a value that is not a string gives empty text,
// so callers cannot tell a missing entry from an empty one.
std::string Text(const KSM::gPlist& list, const char* key) {
    const KSM::gAny* value = list.getValue(key);
    return value && value->type() == typeid(std::string) ? list.getString(key) : std::string();
}

// Null or empty data is refused before the codec sees it. A standard exception from the codec
// becomes false, so callers have one failure result to test, whether the codec returned false or
// threw.
bool LoadList(KSM::gPlist& list, const void* data, unsigned size) {
    if (!data || size == 0)
        return false;
    try {
        return list.loadBuffer(data, size);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace settings_values

// ---- KCEditions -------------------------------------------------------------

bool KCEditions::Load(const void* data, unsigned size) {
    // Both lists are reset before anything is read, so a second load cannot leave an edition
    // selected from the earlier data. Until Select succeeds, GetEdition gives an empty dictionary.
    m_all = KSM::gPlist();
    m_selected = KSM::gPlist();
    // No file at all is an empty list; so is one the codec refuses, which
    // then ends in the same "not found" box.
    if (!data || size == 0)
        return true;
    return settings_values::LoadList(m_all, data, size);
}

bool KCEditions::Select(const std::string& name) {
    const KSM::gAny* edition = m_all.getValue(name.c_str());
    // An entry that is not a dictionary counts as not found. The test comes before the assignment,
    // so a failed call leaves the earlier selection as it was.
    if (!edition || edition->type() != typeid(KSM::gDictionary))
        return false;
    m_selected = m_all.getPlist(name.c_str());
    return true;
}

// ---- the user's folder and settings -----------------------------------------


std::string gcApp::GetUserDataPath() {
    // Needs the selected edition for the last two folder names, so Init selects it before it calls
    // LoadUserSettings. With the folder "/home/x/share", company "A" and product "B" the result is
    // "/home/x/share/A/B/"; the closing slash lets callers append a file name directly.
    const std::string appData = KSM::KCFileSystem::Instance().GetAppDataFolder();
    if (appData.empty()) {
        // Loading and every save come through here, so the flag limits the message to one; Init
        // clears it again.
        if (!m_noUserFolderReported) {
            std::fprintf(stderr, "No application-data folder (neither XDG_DATA_HOME nor HOME is set): "
                                 "nothing is saved\n");
            m_noUserFolderReported = true;
        }
        return std::string();
    }
    const KSM::gPlist& edition = *GetEdition();
    return appData + "/" + settings_values::Text(edition, "company") + "/" +
           settings_values::Text(edition, "product") + "/";
}

bool gcApp::SaveSettings() {
    const std::string folder = GetUserDataPath();
    if (folder.empty())
        return false;
    pugi::xml_document document;
    // The name of this element does not matter for reading back: LoadUserSettings takes whatever
    // the document element is.
    m_settings.saveXml(document.append_child("root"));
    // Made in memory and written through the checked stream: pugixml's own
    // file save does not see a failure that only shows when it closes.
    std::ostringstream text;
    pugi::xml_writer_stream writer(text);
    document.save(writer, "\t", pugi::format_default | pugi::format_write_bom, pugi::encoding_utf8);
    const std::string bytes = text.str();
    return KSM::save_file::WriteBytes(folder + kSettingsFile, bytes.data(), bytes.size());
}

bool gcApp::LoadUserSettings(const char* fileName) {
    const std::string folder = GetUserDataPath();
    if (folder.empty())
        return false;
    const std::string path = folder + fileName;
    std::error_code error;
    // The overload with an error code does not throw. A missing copy is an ordinary case, as on a
    // first start, and so is not passed to KeepDamaged as an unreadable one is.
    if (!fs::is_regular_file(path, error))
        return false;
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) {
        KSM::save_file::KeepDamaged(path);
        return false;
    }
    // The user's copy is read into a list of its own, so one that the codec refuses halfway leaves
    // m_settings untouched.
    KSM::gPlist copy;
    try {
        copy.loadXml(document.document_element());
    } catch (const std::exception&) {
        // The codec refused it: "fullscreen" stays as "game.plist" gives it.
        KSM::save_file::KeepDamaged(path);
        return false;
    }
    // Only this key is carried over. A copy that lacks it, or holds it as another type, sets
    // fullscreen to false, whatever the main settings file said.
    m_settings.setBool("fullscreen", settings_values::Flag(copy, "fullscreen"));
    return true;
}

bool gcApp::IsFullscreen() { return settings_values::Flag(m_settings, "fullscreen"); }

void gcApp::SetFullscreen(bool fullscreen) { m_settings.setBool("fullscreen", fullscreen); }

// ---- window mode and letterbox art ------------------------------------------

void gcApp::ApplyWindowMode() {
    KSM::KCApplication* app = KSM::KCApplication::instance();
    // Uses the design size that Init stores just before. The forced value goes into m_settings, so
    // a later SaveSettings writes it as if the player had chosen it.
    if (app->screenWidth < m_designWidth || app->screenHeight < m_designHeight)
        SetFullscreen(true);
    app->setVideoMode(m_designWidth, m_designHeight, IsFullscreen(), true);
    m_sideBars = false;
    m_topBottomBars = false;
    // The side with the larger scale has room to spare. A 1920x1080 screen gives tall 1.41 and
    // wide 1.88, so the bars go at the sides; 1280x1024 gives 1.33 and 1.25, so they go above and
    // below. Equal scales count as side bars.
    const float tall = static_cast<float>(app->screenHeight) / static_cast<float>(kDesignHeight);
    const float wide = static_cast<float>(app->screenWidth) / static_cast<float>(kDesignWidth);
    if (tall > wide)
        m_topBottomBars = true;
    else
        m_sideBars = true;
    KSM::KS_TRANSFORM3_AUTO::SetReferenceSize(app->width, app->height);
}

void gcApp::LoadEars() {
    if (!KSM::gResourceRepository)
        return;
    pugi::xml_document* document = KSM::gResourceRepository->GetXml(kEarsFile);
    KSM::checkXmlLoad(document, kEarsFile);
    const pugi::xml_node root = document->document_element();
    m_earTile = std::make_unique<KSM::G_SPRITE>(root.child("ear_tile"));
    m_earLine = std::make_unique<KSM::G_SPRITE>(root.child("ear_line"));
    // The tile repeats both ways; the line repeats down and is clamped across.
    m_earTile->state.SetAddressMode(3);
    m_earLine->state.SetAddressMode(2);
    m_earTile->Reload();
    m_earLine->Reload();
    // The nodes belong to the document, so it is released only after both sprites have been built
    // from them.
    KSM::gResourceRepository->Release(kEarsFile);
}

namespace {

// Draws the sprite with the corner given by the hot spot at (x, y).
void DrawAt(KSM::G_SPRITE& sprite, int32_t hotSpot, float x, float y) {
    sprite.SetHotSpot(hotSpot);
    sprite.SetPosition(x, y, 0.0f);
    sprite.Draw();
}

// A sprite without a texture measures 0, so the line art gets no width instead of a null texture
// being read.
float TextureWidth(const KSM::G_SPRITE& sprite) {
    const KSM::KS_TEXTURE* texture = sprite.GetTexture();
    return texture ? static_cast<float>(texture->width) : 0.0f;
}

float TextureHeight(const KSM::G_SPRITE& sprite) {
    const KSM::KS_TEXTURE* texture = sprite.GetTexture();
    return texture ? static_cast<float>(texture->height) : 0.0f;
}

}  // namespace

void gcApp::LayoutEars() {
    // ApplyWindowMode sets one of the bar flags even for a window, so this test is what keeps the
    // art out of windowed mode on the desktop.
    if (!IsFullscreen() && !IsMobilePlatform())
        return;
    if (!m_earTile || !m_earLine)
        return;
    const KSM::KCApplication* app = KSM::KCApplication::instance();
    const int screenWidth = app->screenWidth;
    const int screenHeight = app->screenHeight;
    // Also guards the division by the screen height below.
    if (screenWidth <= 0 || screenHeight <= 0)
        return;
    KSM::G_SPRITE& tile = *m_earTile;
    KSM::G_SPRITE& line = *m_earLine;
    const float width = static_cast<float>(m_designWidth);
    const float height = static_cast<float>(m_designHeight);
    if (m_sideBars) {
        // The screen's width in design units, less the design width, is shared by two bars. For
        // 1920x1080 that is 1.778 * 768 = 1365, less 1024 = 341, halved to 170; the tile is then
        // made 510 wide, three times the bar.
        const int bar =
            (static_cast<int>(static_cast<float>(screenWidth) / static_cast<float>(screenHeight) * height) -
             m_designWidth) / 2;
        tile.SetSize(3.0f * static_cast<float>(bar), height);
        line.SetSize(TextureWidth(line), height);
        tile.SetTexelFromSize();
        line.SetTexelFromSize();
        // Each sprite is drawn twice, at x = 1024 and at x = 0, the two edges of the design area,
        // with the opposite hot spot so that it extends outwards. The line follows the tile at the
        // same edges.
        DrawAt(tile, KSM::HS_UL, width, 0.0f);
        DrawAt(tile, KSM::HS_UR, 0.0f, 0.0f);
        DrawAt(line, KSM::HS_UL, width, 0.0f);
        DrawAt(line, KSM::HS_UR, 0.0f, 0.0f);
    } else if (m_topBottomBars) {
        const int bar = (screenHeight - m_designHeight) / 2;
        tile.SetSize(width, static_cast<float>(bar));
        line.SetSize(static_cast<float>(screenWidth), TextureHeight(line));
        tile.SetTexelFromSize();
        line.SetTexelFromSize();
        DrawAt(tile, KSM::HS_UL, 0.0f, height);
        DrawAt(tile, KSM::HS_DL, 0.0f, 0.0f);
        DrawAt(line, KSM::HS_UL, 0.0f, height);
        DrawAt(line, KSM::HS_DL, 0.0f, 0.0f);
    }
}

// ---- card faces -------------------------------------------------------------

void gcApp::LoadCardFaces() {
    if (!KSM::gResourceRepository)
        return;
    // The card-face option cannot work without its table: a required file.
    pugi::xml_document* document = KSM::gResourceRepository->GetXml(kCardFacesFile);
    KSM::checkXmlLoad(document, kCardFacesFile);
    // The entries lie two levels down: the root element's first child is the list, and its
    // children are the faces. An entry without an "id" is filed under 0.
    const pugi::xml_node list = document->document_element().first_child();
    for (pugi::xml_node face : list.children()) {
        if (face.type() != pugi::node_element)
            continue;
        // emplace keeps an id's first file.
        m_cardFaces.emplace(face.attribute("id").as_int(0), face.attribute("file").as_string());
    }
    KSM::gResourceRepository->Release(kCardFacesFile);
}

// An unknown id looked up before LoadCardFaces keeps its empty text afterwards, because emplace
// does not replace an existing entry.
std::string gcApp::GetCardFacesFile(int id) { return m_cardFaces[id]; }

// ---- language resources -----------------------------------------------------

bool gcApp::MountLanguage(const char* listFile) {
    if (!KSM::gResourceRepository)
        return false;
    pugi::xml_document* document = KSM::gResourceRepository->GetXml(listFile);
    if (!document)
        return false;
    // The old groups are unloaded only once the new list has been obtained, so a missing list
    // leaves the current mounts in place.
    if (!m_languageMounts.empty())
        UnmountLanguage();
    for (pugi::xml_node group : document->document_element().first_child().children()) {
        const pugi::xml_attribute value = group.attribute("value");
        if (group.type() != pugi::node_element || !value)
            continue;
        // Only groups that loaded are recorded, so UnmountLanguage does not unload one that failed
        // here.
        if (KSM::gResourceRepository->Load(value.as_string(), KSM::kArchivePassword) != -1)
            m_languageMounts.push_back(value.as_string());
    }
    KSM::gResourceRepository->Release(listFile);
    // The letterbox art's images lie in these groups, mounted only now that
    // the art's description has been read.
    if (m_earTile)
        m_earTile->Reload();
    if (m_earLine)
        m_earLine->Reload();

    // "lang" may be the system's language (Init), which falls back to the
    // one the settings file names.
    std::string language = settings_values::Text(m_settings, "lang");
    // With "lang" set to "fr" and only "data/en" present, a settings language of "en" is used;
    // "lang" itself stays "fr". If neither exists the result is false, but the groups above stay
    // mounted and recorded until UnmountLanguage.
    if (!ShipsLanguage(language)) {
        language = m_settingsLanguage;
        if (!ShipsLanguage(language))
            return false;
    }
    m_languageFolder = "data/" + language;
    KSM::gResourceRepository->Load(m_languageFolder, KSM::kArchivePassword);
    return true;
}

bool gcApp::ShipsLanguage(const std::string& language) {
    KSM::KCFileSystem& files = KSM::KCFileSystem::Instance();
    // The parts are joined without a separator, so the resource path has to end with its own.
    return files.Exists(files.GetResourcePath() + "data/" + language) != 0;
}

void gcApp::UnmountLanguage() {
    if (KSM::gResourceRepository) {
        for (const std::string& group : m_languageMounts)
            KSM::gResourceRepository->Unload(group);
        if (!m_languageFolder.empty())
            KSM::gResourceRepository->Unload(m_languageFolder);
    }
    // The records are cleared even without a repository, so the next MountLanguage starts from an
    // empty list.
    m_languageMounts.clear();
    m_languageFolder.clear();
}
