/*
 * Writes toolbox items as script text and turns the words of a drop line back into a catalogue
 * item and a point. ParseDrop checks the position through ParsePixel before it looks for the item,
 * and ListText writes both of its lists through ItemText.
 */
#include "tools/schemfile/ToolboxScript.h"

#include <cerrno>
#include <cstdlib>

#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/toolbox/ToolboxList.h"

namespace ToolboxScript {

std::string ItemText(const CGOToolboxItem* item) {
  const std::string name = "\"" + item->GetName().str() + "\"";
  return item->IsModuleItem() ? "m" + name : "p" + std::to_string(item->GetTypeId()) + name;
}

bool ParsePixel(const std::string& text, float& value) {
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The end check refuses trailing text such as "12px", and errno a number too large for long.
  if (text.empty() || *end != '\0' || errno != 0 || parsed < -100000 || parsed > 100000) return false;
  value = static_cast<float>(parsed);
  return true;
}

std::string ParseDrop(const CToolbox& toolbox, const std::vector<std::string>& w, CGOToolboxItem*& item,
                      Gdiplus::PointF& at) {
  item = nullptr;
  if (w.size() < 5) return "usage: toolbox drop TYPE|NAME X Y";
  if (!ParsePixel(w[w.size() - 2], at.X) || !ParsePixel(w.back(), at.Y))
    return "bad position " + w[w.size() - 2] + " " + w.back();
  std::string name;
  // The last two words are the position, so a name may span several words: "toolbox drop Foo Bar
  // 10 20" joins words 2 and 3 to "Foo Bar".
  for (size_t k = 2; k + 2 < w.size(); ++k) name += (k > 2 ? " " : "") + w[k];
  const std::vector<CGOToolboxItem*>& all = toolbox.GetCatalogue();
  // A single word of digits is tried as a type id first; when no type matches, item stays null and
  // the name search below still runs.
  if (w.size() == 5 && name.find_first_not_of("0123456789") == std::string::npos) {
    const int index = toolbox.FindItemByTypeId(std::atoi(name.c_str()));
    if (index >= 0) item = all[index];
  }
  // Of several items with the same name, the first in catalogue order is taken.
  for (size_t k = 0; !item && k < all.size(); ++k)
    if (all[k]->GetName() == name.c_str()) item = all[k];
  return item ? std::string() : "the toolbox has no item " + name;
}

std::string ListText(const CToolbox& toolbox, const std::function<std::string(const CGOToolboxItem*)>& after) {
  std::string text = "recent";
  for (const CGOToolboxItem* item : toolbox.GetRecentItems()) text += " " + ItemText(item);
  const std::vector<CGOToolboxItem*>& shown = toolbox.GetList()->GetItems();
  text += "; " + std::to_string(shown.size()) + " items;";
  for (const CGOToolboxItem* item : shown) text += " " + ItemText(item) + (after ? after(item) : std::string());
  return text;
}

}  // namespace ToolboxScript
