// twschem edit's "place" and "toolbox" lines.
#include "tools/twschem/SchematicEditToolbox.h"

#include <cerrno>
#include <cstdlib>

#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"
#include "editor/undo/ActionRunner.h"
#include "editor/view/SchematicView.h"

namespace {

// A coordinate in pixels, or false.
bool ParsePixel(const std::string& text, float& value) {
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || parsed < -100000 || parsed > 100000) return false;
  value = static_cast<float>(parsed);
  return true;
}

// The rest of the line after the first `skip` words.
std::string RestOfLine(const std::string& line, size_t skip) {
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
  rest.erase(rest.find_last_not_of(" \t") + 1);
  return rest;
}

// m"NAME" for a module item, pTYPE"NAME" for a primitive item.
std::string DescribeItem(const CGOToolboxItem* item) {
  const std::string name = "\"" + item->GetName().str() + "\"";
  return item->IsModuleItem() ? "m" + name : "p" + std::to_string(item->GetTypeId()) + name;
}

}  // namespace

CSchematicEditToolbox::CSchematicEditToolbox(CSchematicView* view, CActionRunner* runner)
    : m_view(view), m_runner(runner), m_toolbox(std::make_unique<CToolbox>()) {
  // A batch tool has no reason to pause between the modules it adds.
  m_toolbox->SetAddModulesWait(0);
}

CSchematicEditToolbox::~CSchematicEditToolbox() = default;

bool CSchematicEditToolbox::Handles(const std::vector<std::string>& words) {
  return !words.empty() && (words[0] == "place" || words[0] == "toolbox");
}

bool CSchematicEditToolbox::NeedsToolbox(const std::vector<std::string>& words) {
  return !words.empty() && words[0] == "toolbox";
}

void CSchematicEditToolbox::Fill() { m_toolbox->FillCatalogue(false); }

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
    const size_t before = m_toolbox->GetCatalogue().size();
    const HandleList& selection = m_view->GetSelection();
    m_toolbox->AddModules(std::vector<CInstHandle>(selection.begin(), selection.end()));
    if (m_toolbox->GetCatalogue().size() == before) return "no module is selected";
    return std::string();
  }
  if (w[1] == "drop") return Drop(w, line);
  return "unknown command toolbox " + w[1];
}

std::string CSchematicEditToolbox::Place(const std::vector<std::string>& w) {
  Gdiplus::PointF at;
  if (w.size() != 4) return "usage: place FILE X Y";
  if (!ParsePixel(w[2], at.X) || !ParsePixel(w[3], at.Y)) return "bad position " + w[2] + " " + w[3];
  CModule file;
  if (!file.Load(w[1].c_str())) return "no module in " + w[1];
  const CInstHandle h = m_view->AddModuleAt(at, &file, nullptr);
  if (h.IsEmpty()) return "the module of " + w[1] + " cannot be placed";
  if (!m_runner->DropHandles({h})) return "the editor did not take the edit";
  return std::string();
}

std::string CSchematicEditToolbox::Drop(const std::vector<std::string>& w, const std::string& line) {
  if (w.size() < 5) return "usage: toolbox drop TYPE|NAME X Y";
  Gdiplus::PointF at;
  if (!ParsePixel(w[w.size() - 2], at.X) || !ParsePixel(w.back(), at.Y))
    return "bad position " + w[w.size() - 2] + " " + w.back();
  // The item: a type id, else the name between "drop" and the position (it may hold blanks).
  std::string name = RestOfLine(line, 2);
  name = name.substr(0, name.rfind(w[w.size() - 2]));
  name.erase(name.find_last_not_of(" \t") + 1);
  CGOToolboxItem* item = nullptr;
  const std::vector<CGOToolboxItem*>& all = m_toolbox->GetCatalogue();
  if (w.size() == 5 && name.find_first_not_of("0123456789") == std::string::npos) {
    const int index = m_toolbox->FindItemByTypeId(std::atoi(name.c_str()));
    if (index >= 0) item = all[index];
  }
  for (size_t k = 0; !item && k < all.size(); ++k)
    if (all[k]->GetName() == name.c_str()) item = all[k];
  if (!item) return "the toolbox has no item " + name;
  CInstHandle h;
  if (CModule* module = item->GetModule()) {
    h = m_view->AddModuleAt(at, module, nullptr);
  } else {
    if (m_view->CanAddPrimitive(static_cast<int16_t>(item->GetTypeId())) == 0)
      return "type " + std::to_string(item->GetTypeId()) + " may not be added to the shown module";
    h = m_view->AddPrimitiveAt(at, static_cast<int16_t>(item->GetTypeId()), nullptr);
  }
  if (h.IsEmpty()) return "the item " + name + " cannot be placed";
  if (!m_runner->DropHandles({h})) return "the editor did not take the edit";
  if (item->IsPrimitiveItem()) m_toolbox->AddRecentType(item->GetTypeId());
  return std::string();
}

void CSchematicEditToolbox::List(FILE* out) {
  std::string text = "toolbox: recent";
  for (const CGOToolboxItem* item : m_toolbox->GetRecentItems()) text += " " + DescribeItem(item);
  const std::vector<CGOToolboxItem*>& shown = m_toolbox->GetList()->GetItems();
  text += "; " + std::to_string(shown.size()) + " items;";
  for (const CGOToolboxItem* item : shown) text += " " + DescribeItem(item);
  std::fprintf(out, "%s\n", text.c_str());
}
