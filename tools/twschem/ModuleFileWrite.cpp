/*
 * Picks one module out of a loaded schematic file, gives it the requested name and tags, and saves
 * it as a module file.
 */
#include "tools/twschem/ModuleFileWrite.h"

#include <memory>

#include "editor/modulefile/Module.h"
#include "engine/modules/InstCustom.h"
#include "tools/schemfile/SchematicFile.h"

void WriteModuleFileOf(const CSchematicFile& file, const std::string& path, const SModuleFileOptions& options) {
  // Owns only a CModule built here; module may instead point at the one the file handed out, which
  // the name and tag changes below then alter in place.
  std::unique_ptr<CModule> made;
  CModule* module = file.GetModuleFile();
  if (!module) {
    CInst* top = file.GetEditedModule();
    if (!top) top = file.GetTopComponent();
    if (!top || !top->IsModule()) throw CSchematicFileError("the file holds no module");
    made = std::make_unique<CModule>(top->GetLabel(), top);
    module = made.get();
    if (!module->GetInstance()) throw CSchematicFileError("the module cannot be copied");
  }
  if (options.hasName) module->SetName(CString(options.name));
  if (!options.tags.empty()) {
    module->Tags().clear();
    for (const std::string& tag : options.tags) module->Tags().push_back(CString(tag));
  }
  if (!module->SaveAs(CString(path))) throw CSchematicFileError("cannot write the module file");
}
