// twschem edit's "place" and "toolbox" lines.
#include "tools/twschem/SchematicEditToolbox.h"

#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/undo/ActionRunner.h"
#include "editor/view/SchematicView.h"
#include "tools/schemfile/ToolboxScript.h"

namespace {

// The rest of the line after the first `skip` words.
std::string RestOfLine(const std::string& line, size_t skip) {
  // Each round steps over blanks and then one word, so at ends just behind the skipped words. With
  // skip 2, "toolbox search  low pass " gives "low pass"; blanks inside the rest are kept, which
  // rejoining split words would lose.
  size_t at = 0;
  for (size_t k = 0; k < skip; ++k) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return std::string();
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return std::string();
  }
  at = line.find_first_not_of(" \t", at);
  if (at == std::string::npos) return std::string();
  std::string rest = line.substr(at);
  // The rest starts with a non-blank character, so the search always finds one and erase gets a
  // valid position.
  rest.erase(rest.find_last_not_of(" \t") + 1);
  return rest;
}

}  // namespace

// The view and the runner are borrowed and must outlive this object; the toolbox is its own.
CSchematicEditToolbox::CSchematicEditToolbox(CSchematicView* view, CActionRunner* runner)
    : m_view(view), m_runner(runner), m_toolbox(std::make_unique<CToolbox>()) {
  // A batch tool has no reason to pause between the modules it adds.
  m_toolbox->SetAddModulesWait(0);
}

// Defined here because the header only forward-declares CToolbox, and unique_ptr needs the full
// type to delete it.
CSchematicEditToolbox::~CSchematicEditToolbox() = default;

bool CSchematicEditToolbox::Handles(const std::vector<std::string>& words) {
  return !words.empty() && (words[0] == "place" || words[0] == "toolbox");
}

// "place" loads its module straight from the named file, so a script without "toolbox" lines can
// skip the fill.
bool CSchematicEditToolbox::NeedsToolbox(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == "toolbox";
}

void CSchematicEditToolbox::Fill() { m_toolbox->FillCatalogue(false); }

// Expects at least one word, which Handles has checked, and takes every first word other than
// "place" as "toolbox".
std::string CSchematicEditToolbox::Run(const std::vector<std::string>& w, const std::string& line, FILE* out) {
  if (w[0] == "place") return Place(w);
  if (w.size() == 1) {
    List(out);
    return std::string();
  }
  if (w[1] == "search") {
    m_toolbox->SetSearchText(RestOfLine(line, 2).c_str());
    m_toolbox->RebuildList(true);
    return std::string();
  }
  if (w[1] == "add") {
    if (w.size() != 2) return "usage: toolbox add";
    if (m_view->GetSelection().empty()) return "nothing is selected";
    // The catalogue's size before and after the call shows whether the selection added anything;
    // an unchanged size is reported as holding no module.
    const size_t before = m_toolbox->GetCatalogue().size();
    const HandleList& selection = m_view->GetSelection();
    m_toolbox->AddModules(std::vector<CInstHandle>(selection.begin(), selection.end()));
    if (m_toolbox->GetCatalogue().size() == before) return "no module is selected";
    return std::string();
  }
  if (w[1] == "drop") return Drop(w);
  return "unknown command toolbox " + w[1];
}

std::string CSchematicEditToolbox::Place(const std::vector<std::string>& w) {
  Gdiplus::PointF at;
  if (w.size() != 4) return "usage: place FILE X Y";
  if (!ToolboxScript::ParsePixel(w[2], at.X) || !ToolboxScript::ParsePixel(w[3], at.Y))
    return "bad position " + w[2] + " " + w[3];
  // Lives until the function returns, so the module outlasts both the placing and the drop.
  CModule file;
  if (!file.Load(w[1].c_str())) return "no module in " + w[1];
  const CInstHandle h = m_view->AddModuleAt(at, &file, nullptr);
  if (h.IsEmpty()) return "the module of " + w[1] + " cannot be placed";
  // Adding only yields a handle; the line succeeds once the runner has accepted the drop as well.
  if (!m_runner->DropHandles({h})) return "the editor did not take the edit";
  return std::string();
}

std::string CSchematicEditToolbox::Drop(const std::vector<std::string>& w) {
  CGOToolboxItem* item = nullptr;
  Gdiplus::PointF at;
  // Either an error text comes back, or item and at are filled in for the code below.
  if (std::string error = ToolboxScript::ParseDrop(*m_toolbox, w, item, at); !error.empty()) return error;
  const std::string name = item->GetName().str();
  CInstHandle h;
  if (CModule* module = item->GetModule()) {
    h = m_view->AddModuleAt(at, module, nullptr);
  } else {
    // Only an item without a module is checked against its type here, before anything is added.
    if (m_view->CanAddPrimitive(static_cast<int16_t>(item->GetTypeId())) == 0)
      return "type " + std::to_string(item->GetTypeId()) + " may not be added to the shown module";
    h = m_view->AddPrimitiveAt(at, static_cast<int16_t>(item->GetTypeId()), nullptr);
  }
  if (h.IsEmpty()) return "the item " + name + " cannot be placed";
  if (!m_runner->DropHandles({h})) return "the editor did not take the edit";
  // Reached only after an accepted drop, so refused items do not enter the recent types.
  if (item->IsPrimitiveItem()) m_toolbox->AddRecentType(item->GetTypeId());
  return std::string();
}

void CSchematicEditToolbox::List(FILE* out) {
  std::fprintf(out, "toolbox: %s\n", ToolboxScript::ListText(*m_toolbox).c_str());
}
