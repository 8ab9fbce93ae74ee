#pragma once
// UTF-8 <-> UTF-16 at the edge of the drawing layer (GDI+ takes UTF-16 text).
#include <string>
#include <string_view>

namespace Gdiplus {

std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);

}  // namespace Gdiplus
