/*
 * A null document carries no reason for the failure, so the one message built here names the file
 * and both causes, absence and bad syntax.
 */
#include "xml_check.h"

namespace KSM {

std::string XmlLoadErrorCaption(const std::string& fileName) { return fileName; }

std::string XmlLoadErrorText(const std::string& fileName) {
    return "Ошибка загрузки \"" + fileName + "\".\n" +
           "Файл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел";
}

void checkXmlLoad(const pugi::xml_document* document, const std::string& fileName) {
    if (document) return;
    FatalExit(XmlLoadErrorCaption(fileName), XmlLoadErrorText(fileName), -1);
}

}  // namespace KSM
