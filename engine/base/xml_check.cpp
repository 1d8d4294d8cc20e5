#include "xml_check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace KSM {

namespace {

std::atomic<KCFatalMessageHook> gFatalMessageHook{nullptr};

}  // namespace

void SetFatalMessageHook(KCFatalMessageHook hook) { gFatalMessageHook.store(hook); }

KCFatalMessageHook GetFatalMessageHook() { return gFatalMessageHook.load(); }

std::string XmlLoadErrorCaption(const std::string& fileName) { return fileName; }

std::string XmlLoadErrorText(const std::string& fileName) {
    return "Ошибка загрузки \"" + fileName + "\".\n" +
           "Файл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел";
}

void checkXmlLoad(const pugi::xml_document* document, const std::string& fileName) {
    if (document) return;
    const std::string caption = XmlLoadErrorCaption(fileName);
    const std::string text = XmlLoadErrorText(fileName);
    if (KCFatalMessageHook hook = gFatalMessageHook.load()) {
        hook(caption, text);
    } else {
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
    }
    std::exit(-1);
}

}  // namespace KSM
