#pragma once
// The toolbox lines twschem edit and twedit share: how a listed item is written (m"NAME" for a
// module, pTYPE"NAME" for a primitive), which item "toolbox drop TYPE|NAME X Y" names and where,
// and the listing "recent ITEM...; N items; ITEM...".
#include <functional>
#include <string>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"

class CGOToolboxItem;
class CToolbox;

namespace ToolboxScript {

std::string ItemText(const CGOToolboxItem* item);

// A whole number of pixels within +-100000, or false.
bool ParsePixel(const std::string& text, float& value);

// The words of "toolbox drop TYPE|NAME X Y": the catalogue item (a type id when the words between
// "drop" and the position are digits only, else the item of that name, its words joined by one
// blank) and the point. Returns why the line names none, empty when it does.
std::string ParseDrop(const CToolbox& toolbox, const std::vector<std::string>& words, CGOToolboxItem*& item,
                      Gdiplus::PointF& at);

// The recent items and the list's items for the present search, with what `after` gives (if
// anything) after each listed item.
std::string ListText(const CToolbox& toolbox, const std::function<std::string(const CGOToolboxItem*)>& after = {});

}  // namespace ToolboxScript
