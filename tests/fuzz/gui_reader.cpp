// Fuzzes the GUI description reader: the input is parsed as XML and its root
// element read into a GUI tree, which is then localised, searched, walked and
// rebuilt. Nothing is drawn and no texture is loaded, so no GPU is needed.

#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "engine/data/localization.h"
#include "engine/gui/gui_object.h"
#include "engine/gui/gui_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) return 0;
    static KSM::KCLocalization* strings = new KSM::KCLocalization();

    KSM::KCGuiRoot root;
    root.LoadXml(document.document_element());
    KSM::LocalizeGuiTree(root.GetRoot(), strings);
    root.FindById(0);
    root.FindById(1);
    root.OnMouseMove();
    root.OnButtonDown();
    root.OnButtonUp();
    root.Update();
    root.LoadResources();
    root.UnloadResources();
    root.SetEnable(false);
    root.SetEnable(true);
    root.Rebuild();
    // A second description into the same tree replaces the first.
    root.LoadXml(document.document_element());
    return 0;
}
