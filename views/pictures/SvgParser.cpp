/*
 * Turns SVG text into an SvgImage. libxml2 builds the document tree, which is then read in two
 * passes: the first gathers the first stop of the gradients by id, so that the second can resolve
 * a url() paint wherever in the document its gradient stands. The second pass goes from the root
 * through groups to shapes, handing a Style and an Affine down, while a shared Context carries the
 * dpi, the gradient table and the image being filled. Shapes and path data both go through
 * PathBuilder, which stores lines, quadratics and arcs as cubics. Geometry stays in user units
 * until EmitShape maps it to px.
 */
#include "views/pictures/SvgParser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/base/DebugOutput.h"
#include "views/pictures/LibXml2Api.h"

namespace svgparse {

constexpr double kPi = 3.14159265358979323846;
// Control-point distance of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847498307936;

// --- Text helpers ----------------------------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The result is a view into the caller's text, so it lives no longer than that text; a string of
// white space alone gives an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Changes ASCII letters only, independent of the locale, and leaves the bytes of UTF-8 sequences
// as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

void SkipSeparators(const char*& p, const char* end) {
  while (p < end && (IsSpace(*p) || *p == ',')) ++p;
}

// Infinity and NaN become 0, not the limit. The test has to come before the clamp, which would let
// NaN through.
double Bounded(double v) {
  if (!std::isfinite(v)) return 0.0;
  return std::clamp(v, -static_cast<double>(kSvgMaxCoordinate), static_cast<double>(kSvgMaxCoordinate));
}

// A number in the C locale (an optional sign, digits, fraction, exponent); moves p past it.
bool ReadNumber(const char*& p, const char* end, double* value) {
  // Works on a copy of the position, so a failed read leaves p where it was.
  const char* q = p;
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading plus.
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  // Requiring a digit or a dot keeps out a second sign and the words "inf" and "nan", which
  // from_chars would otherwise read as numbers.
  if (q >= end || !((*q >= '0' && *q <= '9') || *q == '.')) return false;
  double v = 0.0;
  auto result = std::from_chars(q, end, v, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Keep going past the digits: the magnitude is bounded below anyway.
    v = HUGE_VAL;
  } else if (result.ec != std::errc()) {
    return false;
  }
  // The longest valid number is taken and the rest is left for the caller: "2em" stops at "em",
  // "10-5" reads as 10 and then -5, and "1.5.5" as 1.5 and then .5.
  p = result.ptr;
  *value = Bounded(negative ? -v : v);
  return true;
}

// Numbers of a list separated by white space and commas; stops at the first non-number.
std::vector<double> ReadNumbers(std::string_view text) {
  std::vector<double> out;
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    SkipSeparators(p, end);
    double v = 0.0;
    if (!ReadNumber(p, end, &v)) break;
    out.push_back(v);
  }
  return out;
}

// A length with its unit in px; a percentage is of the reference length. False without a number.
bool ParseLength(std::string_view text, float dpi, double reference, double* px, bool* isPercent = nullptr) {
  // px is written only on success, so a caller's earlier value survives text without a number.
  text = Trim(text);
  const char* p = text.data();
  const char* end = p + text.size();
  double v = 0.0;
  if (!ReadNumber(p, end, &v)) return false;
  const std::string unit = Lower(Trim(std::string_view(p, static_cast<size_t>(end - p))));
  if (isPercent) *isPercent = unit == "%";
  double factor = 1.0;
  // At 96 dpi, 12pt becomes 12 × 96 / 72 = 16 px. Em and ex use fixed sizes, not a font. A bare
  // number, px and a unit not listed here keep the factor 1.
  if (unit == "pt") factor = dpi / 72.0;
  else if (unit == "pc") factor = dpi / 6.0;
  else if (unit == "mm") factor = dpi / 25.4;
  else if (unit == "cm") factor = dpi / 2.54;
  else if (unit == "in") factor = dpi;
  else if (unit == "%") factor = reference / 100.0;
  else if (unit == "em") factor = 16.0;
  else if (unit == "ex") factor = 8.0;
  *px = Bounded(v * factor);
  return true;
}

// --- Colours ---------------------------------------------------------------------------------------

struct NamedColour {
  const char* name;
  uint32_t rgb;  // 0xRRGGBB
};

// The keyword colours of SVG.
constexpr NamedColour kNamedColours[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0}, {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF}, {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA}, {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5}, {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F},
    {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD}, {"powderblue", 0xB0E0E6}, {"purple", 0x800080},
    {"red", 0xFF0000}, {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072}, {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D}, {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4}, {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};

// Returns -1 for anything but a hex digit, which ParseColour takes as a reason to refuse the whole
// colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// #rgb, #rrggbb, rgb(r, g, b) with numbers or percentages, or a keyword, as 0xRRGGBB.
bool ParseColour(std::string_view text, uint32_t* rgb) {
  // rgb is written only when the whole colour has been read. Callers rely on this: a gradient stop
  // with an unreadable colour keeps the one it had before, without looking at the result.
  text = Trim(text);
  if (!text.empty() && text[0] == '#') {
    std::string_view hex = text.substr(1);
    int d[6];
    if (hex.size() != 3 && hex.size() != 6) return false;
    for (size_t i = 0; i < hex.size(); ++i)
      if ((d[i] = HexDigit(hex[i])) < 0) return false;
    // A short form repeats each digit, and d × 17 is the same as d × 16 + d: #f80 gives 255, 136,
    // 0, the same as #ff8800.
    if (hex.size() == 3)
      *rgb = static_cast<uint32_t>(d[0] * 17) << 16 | static_cast<uint32_t>(d[1] * 17) << 8 | static_cast<uint32_t>(d[2] * 17);
    else
      *rgb = static_cast<uint32_t>(d[0] << 20 | d[1] << 16 | d[2] << 12 | d[3] << 8 | d[4] << 4 | d[5]);
    return true;
  }
  const std::string lower = Lower(text);
  if (lower.rfind("rgb(", 0) == 0) {
    const size_t close = lower.find(')');
    if (close == std::string::npos) return false;
    const char* p = lower.data() + 4;
    const char* end = lower.data() + close;
    uint32_t out = 0;
    // Each channel is read on its own, so numbers and percentages may be mixed, and values outside
    // 0 to 255 are clamped before they are packed. For example, rgb(100%, 0, 50%) gives 255, 0 and
    // 127.5 rounded to 128.
    for (int k = 0; k < 3; ++k) {
      SkipSeparators(p, end);
      double v = 0.0;
      if (!ReadNumber(p, end, &v)) return false;
      if (p < end && *p == '%') {
        v = v * 255.0 / 100.0;
        ++p;
      }
      out = out << 8 | static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    }
    *rgb = out;
    return true;
  }
  // The table's names are in lower case and the text has been lowered, so keywords match in any
  // case. Names added to the table have to be in lower case too.
  for (const NamedColour& c : kNamedColours) {
    if (lower == c.name) {
      *rgb = c.rgb;
      return true;
    }
  }
  return false;
}

// Swaps red and blue and puts the opacity in the top byte. 0xFF8000 at opacity 0.5 becomes
// 0x800080FF: alpha 127.5 rounds to 128, blue is 0x00, green 0x80 and red 0xFF.
uint32_t ToAbgr(uint32_t rgb, double opacity) {
  const uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
  return a << 24 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

// --- Transforms ------------------------------------------------------------------------------------

struct Affine {
  // Maps x to a·x + c·y + e and y to b·x + d·y + f, the order in which SVG's matrix() lists its
  // values. The defaults are the identity.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This transform applied after the other one (this × other).
  Affine Then(const Affine& o) const {
    // The order matters: a point goes through o first and then through this transform. A child's
    // transform is therefore always the argument and its parent's the receiver.
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
            b * o.e + d * o.f + f};
  }
  void Apply(double x, double y, float* ox, float* oy) const {
    *ox = static_cast<float>(Bounded(a * x + c * y + e));
    *oy = static_cast<float>(Bounded(b * x + d * y + f));
  }
  // One factor for a length under a transform that may scale the axes differently: the mean of the
  // lengths to which the two unit vectors are mapped. Scale(2, 4) gives 3; for a rotation with
  // uniform scale the result is exact.
  double MeanScale() const { return (std::sqrt(a * a + b * b) + std::sqrt(c * c + d * d)) / 2.0; }
};

// A transform list: matrix, translate, scale, rotate, skewX and skewY, applied left to right.
Affine ParseTransform(std::string_view text) {
  Affine out;
  size_t i = 0;
  // Each round reads one name with its bracketed list and moves i past the closing bracket. An
  // item without a name or a closing bracket ends the reading, and the transforms gathered so far
  // are kept.
  while (i < text.size()) {
    while (i < text.size() && (IsSpace(text[i]) || text[i] == ',')) ++i;
    const size_t nameStart = i;
    while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'))) ++i;
    // The name is lowered, so the comparisons below have to be spelled in lower case, as in
    // "skewx".
    const std::string name = Lower(text.substr(nameStart, i - nameStart));
    const size_t open = text.find('(', i);
    const size_t close = open == std::string_view::npos ? open : text.find(')', open);
    if (name.empty() || close == std::string_view::npos) break;
    const std::vector<double> v = ReadNumbers(text.substr(open + 1, close - open - 1));
    i = close + 1;
    Affine t;
    if (name == "matrix" && v.size() == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && !v.empty()) {
      t.e = v[0];
      t.f = v.size() > 1 ? v[1] : 0.0;
    } else if (name == "scale" && !v.empty()) {
      // A single value scales both axes; with translate, a missing second value means 0 instead.
      t.a = v[0];
      t.d = v.size() > 1 ? v[1] : v[0];
    } else if (name == "rotate" && !v.empty()) {
      const double r = v[0] * kPi / 180.0;
      Affine rot{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
      // Turning about a centre moves the centre to the origin, turns, and moves it back. Since the
      // last transform in a chain meets the point first, "back" stands at the end; rotate(90, 10,
      // 10) leaves the point (10, 10) in place.
      if (v.size() >= 3) {
        const Affine to{1, 0, 0, 1, v[1], v[2]};
        const Affine back{1, 0, 0, 1, -v[1], -v[2]};
        rot = to.Then(rot).Then(back);
      }
      t = rot;
    } else if (name == "skewx" && !v.empty()) {
      t.c = std::tan(v[0] * kPi / 180.0);
    } else if (name == "skewy" && !v.empty()) {
      t.b = std::tan(v[0] * kPi / 180.0);
    } else {
      // An unknown name or a wrong number of values skips this one item. The index has already
      // moved on, so the loop still advances.
      continue;
    }
    // Multiplying on the right makes the last item of the list act first on a point:
    // "translate(10, 0) scale(2)" takes x = 3 to 6 and then to 16.
    out = out.Then(t);
  }
  return out;
}

// --- Paths -----------------------------------------------------------------------------------------

// Builds paths in user units; each move starts a path.
class PathBuilder {
 public:
  // Files the path in progress before starting a new one, and records the start point to which
  // Close returns.
  void MoveTo(double x, double y) {
    Finish();
    m_current.points = {static_cast<float>(x), static_cast<float>(y)};
    m_x = m_startX = x;
    m_y = m_startY = y;
  }
  // A straight line becomes a cubic with its control points at one third and two thirds of the
  // way, so from x = 0 to x = 9 they lie at 3 and 6. This keeps SvgPath to one segment type.
  void LineTo(double x, double y) {
    EnsureStarted();
    CubicTo(m_x + (x - m_x) / 3.0, m_y + (y - m_y) / 3.0, m_x + 2.0 * (x - m_x) / 3.0, m_y + 2.0 * (y - m_y) / 3.0, x, y);
  }
  // Each call adds exactly three points, which keeps the layout of one start point plus three per
  // segment. The other drawing methods end up here, so the current point moves on in one place.
  void CubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    EnsureStarted();
    for (double v : {x1, y1, x2, y2, x, y}) m_current.points.push_back(static_cast<float>(Bounded(v)));
    m_x = x;
    m_y = y;
  }
  // Raises the quadratic to an equal cubic: each control point lies two thirds of the way from its
  // end to the quadratic's control point. From (0, 0) by (3, 6) to (6, 0), they are (2, 4) and (4,
  // 4).
  void QuadTo(double qx, double qy, double x, double y) {
    CubicTo(m_x + 2.0 / 3.0 * (qx - m_x), m_y + 2.0 / 3.0 * (qy - m_y), x + 2.0 / 3.0 * (qx - x), y + 2.0 / 3.0 * (qy - y), x, y);
  }
  void ArcTo(double rx, double ry, double angle, bool large, bool sweep, double x, double y);
  // Adds the closing edge only if the current point is not already at the start, then returns the
  // current point there. The comparison is exact, so callers that end on the very start
  // coordinates get no extra segment. Without a path in progress it does nothing.
  void Close() {
    if (m_current.points.empty()) return;
    if (m_x != m_startX || m_y != m_startY) LineTo(m_startX, m_startY);
    m_current.closed = true;
    const double sx = m_startX, sy = m_startY;
    Finish();
    m_x = sx;
    m_y = sy;
  }
  // Four floats are two points, so a path with a start point alone, from a move that nothing
  // follows, is dropped. The fresh SvgPath also resets the closed flag and replaces the moved-from
  // vector, whose state is unspecified.
  void Finish() {
    if (m_current.points.size() >= 4) m_paths.push_back(std::move(m_current));
    m_current = SvgPath();
  }
  // Moves the finished paths out, so it is the last call on a builder.
  std::vector<SvgPath> Take() {
    Finish();
    return std::move(m_paths);
  }
  double X() const { return m_x; }
  double Y() const { return m_y; }

 private:
  // Lets drawing go on after Close without a move: the new path starts at the current point, which
  // Close has set to the start of the path just closed.
  void EnsureStarted() {
    if (m_current.points.empty()) m_current.points = {static_cast<float>(m_x), static_cast<float>(m_y)};
  }
  SvgPath m_current;
  std::vector<SvgPath> m_paths;
  // The current point is kept in double, apart from the stored floats, so a long run of relative
  // commands does not add up float rounding.
  double m_x = 0, m_y = 0, m_startX = 0, m_startY = 0;
};

// Signed angle from u to v in radians, between -π and π, positive when turning from the x axis
// towards the y axis, which is clockwise on a screen whose y grows downwards.
double VectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// An elliptical arc from the current point, as cubics of at most a quarter turn each.
void PathBuilder::ArcTo(double rx, double ry, double angle, bool large, bool sweep, double x2, double y2) {
  // Works out the centre and the start angle from the two end points. The half chord is turned
  // into the ellipse's own axes (x1p, y1p), the centre is found there (cxp, cyp), and then turned
  // back and shifted to the chord's middle.
  const double x1 = m_x, y1 = m_y;
  // With equal end points the ellipse is not determined, so nothing is drawn.
  if (x1 == x2 && y1 == y2) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // A vanishing radius would be divided by below, so the arc becomes a straight line.
  if (rx < 1e-9 || ry < 1e-9) {
    LineTo(x2, y2);
    return;
  }
  const double phi = angle * kPi / 180.0;
  const double cphi = std::cos(phi), sphi = std::sin(phi);
  const double dx2 = (x1 - x2) / 2.0, dy2 = (y1 - y2) / 2.0;
  const double x1p = cphi * dx2 + sphi * dy2;
  const double y1p = -sphi * dx2 + cphi * dy2;
  const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
  // Lambda above 1 means the radii are too small to span the end points, so both grow by the same
  // factor until they just do. A circle of radius 1 between points 4 apart has lambda 4, and its
  // radius becomes 2.
  if (lambda > 1.0) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // When the chord is a full diameter the numerator is 0 in theory but may come out slightly
  // negative, and the square root would then give NaN; hence the max.
  double coef = den > 0.0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  // Two ellipses of this size pass through both points, and the two flags choose between their
  // centres by this sign.
  if (large == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cphi * cxp - sphi * cyp + (x1 + x2) / 2.0;
  const double cy = sphi * cxp + cphi * cyp + (y1 + y2) / 2.0;
  const double theta1 = VectorAngle(1.0, 0.0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double dtheta = VectorAngle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  // VectorAngle gives the short way round. Adding or taking off a full turn makes the angle grow
  // when sweep is set and shrink when it is not.
  if (!sweep && dtheta > 0) dtheta -= 2.0 * kPi;
  if (sweep && dtheta < 0) dtheta += 2.0 * kPi;
  // The small slack keeps a turn of exactly 90 degrees, slightly off through rounding, from being
  // split into two cubics. A half circle gives 2 segments, 270 degrees gives 3.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(dtheta) / (kPi / 2.0) - 1e-9)));
  const double delta = dtheta / segments;
  // Length of the control arms relative to the tangent, for a cubic that follows the arc through
  // delta. For a quarter turn it is 4/3 × tan(22.5°) ≈ 0.5523, the same figure as kKappa. It is
  // negative for a falling angle, which turns the arms round as needed.
  const double t = 4.0 / 3.0 * std::tan(delta / 4.0);
  auto point = [&](double a, double* px, double* py) {
    *px = cx + rx * std::cos(a) * cphi - ry * std::sin(a) * sphi;
    *py = cy + rx * std::cos(a) * sphi + ry * std::sin(a) * cphi;
  };
  auto tangent = [&](double a, double* tx, double* ty) {
    *tx = -rx * std::sin(a) * cphi - ry * std::cos(a) * sphi;
    *ty = -rx * std::sin(a) * sphi + ry * std::cos(a) * cphi;
  };
  for (int k = 0; k < segments; ++k) {
    const double a1 = theta1 + k * delta, a2 = a1 + delta;
    double p1x, p1y, p2x, p2y, t1x, t1y, t2x, t2y;
    point(a1, &p1x, &p1y);
    point(a2, &p2x, &p2y);
    tangent(a1, &t1x, &t1y);
    tangent(a2, &t2x, &t2y);
    // The last segment ends on the given end point itself, not on one computed through sines, so
    // that following relative commands and the exact comparison in Close do not see a rounding
    // error.
    if (k == segments - 1) p2x = x2, p2y = y2;
    CubicTo(p1x + t * t1x, p1y + t * t1y, p2x - t * t2x, p2y - t * t2y, p2x, p2y);
  }
}

// Path data: every command, absolute and relative, with implicit repeats.
std::vector<SvgPath> ParsePathData(std::string_view d) {
  // Bad data ends the reading at that place, and the paths built up to there are still returned,
  // so a picture with a broken path is drawn as far as it can be read.
  PathBuilder b;
  const char* p = d.data();
  const char* end = p + d.size();
  char command = 0;
  double lastCx = 0, lastCy = 0;  // reflected control point of S and T
  char lastKind = 0;              // 'C' after C/S, 'Q' after Q/T
  for (;;) {
    SkipSeparators(p, end);
    if (p >= end) break;
    const char c = *p;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      command = c;
      ++p;
      if (command == 'Z' || command == 'z') {
        b.Close();
        lastKind = 0;
        // Numbers right after a close belong to no command, so clearing it makes them end the
        // reading.
        command = 0;
        continue;
      }
    } else if (command == 0) {
      break;  // numbers without a command: the rest of the data is in error
    }
    // For a relative command the offset is the current point before the command runs, and it
    // applies to all the coordinate pairs of that command, including both control points of a
    // curve.
    const bool rel = command >= 'a' && command <= 'z';
    const char upper = static_cast<char>(rel ? command - 'a' + 'A' : command);
    const double ox = rel ? b.X() : 0.0, oy = rel ? b.Y() : 0.0;
    int count = 0;
    switch (upper) {
      case 'M': case 'L': case 'T': count = 2; break;
      case 'H': case 'V': count = 1; break;
      case 'C': count = 6; break;
      case 'S': case 'Q': count = 4; break;
      case 'A': count = 7; break;
      default: return b.Take();
    }
    double v[7];
    for (int k = 0; k < count; ++k) {
      SkipSeparators(p, end);
      // Flags are read as single characters because a number would swallow what follows. In "a5 5
      // 0 0110 10" the "0110" is flag 0, flag 1 and then x = 10.
      if (upper == 'A' && (k == 3 || k == 4)) {  // flags may stand without separators
        if (p < end && (*p == '0' || *p == '1')) {
          v[k] = *p++ - '0';
          continue;
        }
        return b.Take();
      }
      if (!ReadNumber(p, end, &v[k])) return b.Take();
    }
    char kind = 0;
    switch (upper) {
      case 'M':
        b.MoveTo(ox + v[0], oy + v[1]);
        // So "M 10 10 20 20" moves to (10, 10) and then draws a line to (20, 20), where a repeated
        // move would drop the first point.
        command = rel ? 'l' : 'L';  // further pairs are lines
        break;
      case 'L': b.LineTo(ox + v[0], oy + v[1]); break;
      case 'H': b.LineTo(ox + v[0], b.Y()); break;
      case 'V': b.LineTo(b.X(), oy + v[0]); break;
      case 'C':
        b.CubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
        lastCx = ox + v[2], lastCy = oy + v[3], kind = 'C';
        break;
      case 'S': {
        // The first control point mirrors the previous one about the current point: at 10 with the
        // last control at 8 it is 2 × 10 - 8 = 12. After anything but C or S there is nothing to
        // mirror, and the current point itself is used.
        const double c1x = lastKind == 'C' ? 2 * b.X() - lastCx : b.X();
        const double c1y = lastKind == 'C' ? 2 * b.Y() - lastCy : b.Y();
        b.CubicTo(c1x, c1y, ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
        lastCx = ox + v[0], lastCy = oy + v[1], kind = 'C';
        break;
      }
      case 'Q':
        b.QuadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
        lastCx = ox + v[0], lastCy = oy + v[1], kind = 'Q';
        break;
      case 'T': {
        const double qx = lastKind == 'Q' ? 2 * b.X() - lastCx : b.X();
        const double qy = lastKind == 'Q' ? 2 * b.Y() - lastCy : b.Y();
        b.QuadTo(qx, qy, ox + v[0], oy + v[1]);
        // The mirrored point is stored in turn, so a chain of T commands goes on mirroring from
        // one to the next.
        lastCx = qx, lastCy = qy, kind = 'Q';
        break;
      }
      case 'A': b.ArcTo(v[0], v[1], v[2], v[3] != 0, v[4] != 0, ox + v[5], oy + v[6]); break;
    }
    // Commands other than curves leave kind at 0, so an S or T after a line or an arc does not
    // mirror an old control point.
    lastKind = kind;
  }
  return b.Take();
}

// Four quarter curves starting at the rightmost point. The last one ends on the same expression cx
// + rx, cy as the start, so Close adds no further line.
void AddEllipse(PathBuilder& b, double cx, double cy, double rx, double ry) {
  const double kx = rx * kKappa, ky = ry * kKappa;
  b.MoveTo(cx + rx, cy);
  b.CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  b.CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  b.CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  b.CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  b.Close();
}

void AddRect(PathBuilder& b, double x, double y, double w, double h, double rx, double ry) {
  // Either radius at zero means square corners; Close supplies the fourth edge.
  if (rx <= 0.0 || ry <= 0.0) {
    b.MoveTo(x, y);
    b.LineTo(x + w, y);
    b.LineTo(x + w, y + h);
    b.LineTo(x, y + h);
    b.Close();
    return;
  }
  // Here kx and ky are measured from the corner, not from the curve's end, hence 1 - kKappa: a
  // radius of 10 puts the control points about 4.48 from the corner. With radii of half the size
  // the straight edges shrink to zero length.
  const double kx = rx * (1.0 - kKappa), ky = ry * (1.0 - kKappa);
  b.MoveTo(x + rx, y);
  b.LineTo(x + w - rx, y);
  b.CubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
  b.LineTo(x + w, y + h - ry);
  b.CubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
  b.LineTo(x + rx, y + h);
  b.CubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
  b.LineTo(x, y + ry);
  b.CubicTo(x, y + ky, x + kx, y, x + rx, y);
  b.Close();
}

// --- Styles ----------------------------------------------------------------------------------------

struct PaintSpec {
  enum Kind { kNone, kColour, kUrl, kCurrent } kind = kNone;
  uint32_t rgb = 0;
  std::string url;
};

// Copied from parent to child, so plain assignment is all that inheritance takes. The defaults are
// what the root starts from: black fill, no stroke, width 1.
struct Style {
  PaintSpec fill{PaintSpec::kColour, 0, {}};
  PaintSpec stroke;
  double strokeWidth = 1.0;
  double fillOpacity = 1.0;
  double strokeOpacity = 1.0;
  double opacity = 1.0;  // product of the element's and its groups' opacities
  uint32_t colour = 0;   // currentColor
  bool visible = true;
  bool displayed = true;  // not inherited
  bool evenOdd = false;
};

// The fallback is returned when there is no number at all; a number is clamped to 0 to 1, and
// "50%" gives 0.5.
double ParseOpacity(std::string_view value, double fallback) {
  const char* p = value.data();
  const char* end = p + value.size();
  SkipSeparators(p, end);
  double v = 0.0;
  if (!ReadNumber(p, end, &v)) return fallback;
  if (p < end && *p == '%') v /= 100.0;
  return std::clamp(v, 0.0, 1.0);
}

bool ParsePaint(std::string_view value, PaintSpec* paint) {
  value = Trim(value);
  const std::string lower = Lower(value);
  if (lower == "none") {
    *paint = PaintSpec{};
    return true;
  }
  if (lower == "currentcolor") {
    *paint = PaintSpec{PaintSpec::kCurrent, 0, {}};
    return true;
  }
  if (lower.rfind("url(", 0) == 0) {
    // The reference is cut from the original text, not the lowered copy, because ids are
    // case-sensitive. Quotes and the leading # are removed, so url('#Sky') yields "Sky", the form
    // in which gradient ids are stored.
    const size_t close = value.find(')');
    std::string_view ref = Trim(value.substr(4, close == std::string_view::npos ? std::string_view::npos : close - 4));
    if (!ref.empty() && (ref.front() == '\'' || ref.front() == '"')) ref = ref.substr(1, ref.size() >= 2 ? ref.size() - 2 : 0);
    if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
    *paint = PaintSpec{PaintSpec::kUrl, 0, std::string(ref)};
    return true;
  }
  uint32_t rgb = 0;
  if (!ParseColour(value, &rgb)) return false;  // an unknown colour keeps the inherited paint
  *paint = PaintSpec{PaintSpec::kColour, rgb, {}};
  return true;
}

// State shared by one parse. The gradient table has to be complete before shapes are emitted, as
// they look their paints up in it. The image pointer does not own; Parse holds the image while
// this is in use.
struct Context {
  float dpi = 96.0f;
  double viewportDiagonal = 100.0;
  std::map<std::string, uint32_t, std::less<>> gradientStops;  // id -> first stop, 0xAARRGGBB
  SvgImage* image = nullptr;
  bool tooDeep = false;  // elements nest deeper than kSvgMaxDepth: the picture is refused
};

// Serves presentation attributes and style text alike. A value that can't be read leaves the
// inherited one in place, and an unknown property name is ignored.
void ApplyProperty(Style& s, const std::string& name, std::string_view value, const Context& ctx) {
  value = Trim(value);
  if (name == "fill") ParsePaint(value, &s.fill);
  else if (name == "stroke") ParsePaint(value, &s.stroke);
  else if (name == "stroke-width") {
    double w = 0.0;
    // Percentages refer to the viewport diagonal, and a negative width is ignored.
    if (ParseLength(value, ctx.dpi, ctx.viewportDiagonal, &w) && w >= 0.0) s.strokeWidth = w;
  } else if (name == "fill-opacity") s.fillOpacity = ParseOpacity(value, s.fillOpacity);
  else if (name == "stroke-opacity") s.strokeOpacity = ParseOpacity(value, s.strokeOpacity);
  else if (name == "opacity") s.opacity *= ParseOpacity(value, 1.0);
  else if (name == "display") s.displayed = Lower(value) != "none";
  else if (name == "visibility") {
    // Can be switched back on, so a visible shape inside a hidden group shows, unlike display,
    // where Walk skips the whole subtree.
    const std::string v = Lower(value);
    if (v == "hidden" || v == "collapse") s.visible = false;
    else if (v == "visible") s.visible = true;
  } else if (name == "fill-rule") {
    const std::string v = Lower(value);
    if (v == "evenodd") s.evenOdd = true;
    else if (v == "nonzero") s.evenOdd = false;
  } else if (name == "color") {
    uint32_t rgb = 0;
    if (ParseColour(value, &rgb)) s.colour = rgb;
  }
}

// --- XML -------------------------------------------------------------------------------------------

std::string_view LocalName(const xmlChar* name) {
  // Cuts off a prefix, so "svg:rect" counts as "rect". The name must not be null, and the view is
  // valid only while the document lives.
  std::string_view n(reinterpret_cast<const char*>(name));
  const size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// An attribute's text from its text children only: entity references are never expanded.
bool GetAttribute(xmlNode* node, std::string_view name, std::string* value) {
  // Compares local names, so "href" also finds xlink:href; the first match wins. An attribute
  // without text gives an empty string and true, while a missing one leaves value as it was.
  for (xmlAttr* a = node->properties; a; a = a->next) {
    if (!a->name || LocalName(a->name) != name) continue;
    value->clear();
    for (xmlNode* c = a->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE && c->content) value->append(reinterpret_cast<const char*>(c->content));
    return true;
  }
  return false;
}

double LengthAttribute(xmlNode* node, std::string_view name, const Context& ctx, double fallback = 0.0) {
  std::string text;
  double v = 0.0;
  // Missing and unreadable attributes look the same to the caller: both give the fallback.
  if (GetAttribute(node, name, &text) && ParseLength(text, ctx.dpi, ctx.viewportDiagonal, &v)) return v;
  return fallback;
}

constexpr const char* kStyledProperties[] = {"fill", "stroke", "stroke-width", "fill-opacity", "stroke-opacity",
                                             "opacity", "display", "visibility", "fill-rule", "color"};

// The element's own properties: presentation attributes first, then its style text.
Style ElementStyle(xmlNode* node, const Style& inherited, const Context& ctx) {
  Style s = inherited;
  // Display is not inherited, so it starts afresh here; a group that is not displayed has already
  // been skipped with its children.
  s.displayed = true;
  std::string value;
  for (const char* name : kStyledProperties)
    if (GetAttribute(node, name, &value)) ApplyProperty(s, name, value, ctx);
  // Applied after the attributes so that the style text wins where both set a property; within it,
  // a later declaration replaces an earlier one.
  if (GetAttribute(node, "style", &value)) {
    std::string_view rest(value);
    while (!rest.empty()) {
      const size_t semi = rest.find(';');
      const std::string_view item = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
      const size_t colon = item.find(':');
      if (colon == std::string_view::npos) continue;
      ApplyProperty(s, Lower(Trim(item.substr(0, colon))), item.substr(colon + 1), ctx);
    }
  }
  return s;
}

SvgPaint ResolvePaint(const PaintSpec& spec, double opacity, const Style& s, const Context& ctx) {
  // Starts as no paint, which is also the answer for an id missing from the gradient table.
  SvgPaint out;
  switch (spec.kind) {
    case PaintSpec::kNone: return out;
    case PaintSpec::kColour:
    case PaintSpec::kCurrent:
      out.kind = SvgPaint::kColour;
      out.colour = ToAbgr(spec.kind == PaintSpec::kCurrent ? s.colour : spec.rgb, opacity);
      return out;
    case PaintSpec::kUrl: {
      // A gradient is painted with its first stop; an undefined paint counts as none.
      auto it = ctx.gradientStops.find(spec.url);
      if (it == ctx.gradientStops.end()) return out;
      out.kind = SvgPaint::kGradient;
      // The stop's own alpha, in the top byte, is multiplied in: alpha 0x80 with opacity 0.5 gives
      // 0.5 × 128 / 255, which is stored as 64.
      out.colour = ToAbgr(it->second & 0xFFFFFF, opacity * static_cast<double>(it->second >> 24) / 255.0);
      return out;
    }
  }
  return out;
}

void EmitShape(std::vector<SvgPath> paths, const Style& s, const Affine& m, Context& ctx) {
  // An element with display none leaves no shape at all, whereas a hidden one is still added with
  // visible set to false.
  if (paths.empty() || !s.displayed) return;
  SvgShape shape;
  shape.fill = ResolvePaint(s.fill, s.opacity * s.fillOpacity, s, ctx);
  shape.stroke = ResolvePaint(s.stroke, s.opacity * s.strokeOpacity, s, ctx);
  // The stroke is drawn in px, so its width is scaled along with the points, by a single factor
  // even if the axes differ.
  shape.strokeWidth = static_cast<float>(Bounded(s.strokeWidth * m.MeanScale()));
  shape.evenOdd = s.evenOdd;
  shape.visible = s.visible;
  for (SvgPath& path : paths) {
    // Points are transformed in place; this works because Apply takes its input by value before it
    // writes the results.
    for (size_t i = 0; i + 1 < path.points.size(); i += 2)
      m.Apply(path.points[i], path.points[i + 1], &path.points[i], &path.points[i + 1]);
  }
  shape.paths = std::move(paths);
  ctx.image->shapes.push_back(std::move(shape));
}

std::vector<SvgPath> ShapePaths(xmlNode* node, std::string_view name, const Context& ctx) {
  PathBuilder b;
  std::string text;
  if (name == "rect") {
    const double x = LengthAttribute(node, "x", ctx), y = LengthAttribute(node, "y", ctx);
    const double w = LengthAttribute(node, "width", ctx), h = LengthAttribute(node, "height", ctx);
    if (w <= 0.0 || h <= 0.0) return {};
    // -1 marks a radius that was not given, which then takes the other's value: rx = 5 alone gives
    // 5 by 5. With both missing the clamp turns -1 into 0 and the corners are square; a radius of
    // 15 on a width of 20 is cut to 10.
    double rx = LengthAttribute(node, "rx", ctx, -1.0), ry = LengthAttribute(node, "ry", ctx, -1.0);
    if (rx < 0.0) rx = ry;
    if (ry < 0.0) ry = rx;
    AddRect(b, x, y, w, h, std::clamp(rx, 0.0, w / 2.0), std::clamp(ry, 0.0, h / 2.0));
  } else if (name == "circle") {
    const double r = LengthAttribute(node, "r", ctx);
    if (r <= 0.0) return {};
    AddEllipse(b, LengthAttribute(node, "cx", ctx), LengthAttribute(node, "cy", ctx), r, r);
  } else if (name == "ellipse") {
    const double rx = LengthAttribute(node, "rx", ctx), ry = LengthAttribute(node, "ry", ctx);
    if (rx <= 0.0 || ry <= 0.0) return {};
    AddEllipse(b, LengthAttribute(node, "cx", ctx), LengthAttribute(node, "cy", ctx), rx, ry);
  } else if (name == "line") {
    b.MoveTo(LengthAttribute(node, "x1", ctx), LengthAttribute(node, "y1", ctx));
    b.LineTo(LengthAttribute(node, "x2", ctx), LengthAttribute(node, "y2", ctx));
  } else if (name == "polyline" || name == "polygon") {
    if (!GetAttribute(node, "points", &text)) return {};
    const std::vector<double> v = ReadNumbers(text);
    // At least two points are needed. In the loop below, a leftover x without its y is ignored.
    if (v.size() < 4) return {};
    b.MoveTo(v[0], v[1]);
    for (size_t i = 2; i + 1 < v.size(); i += 2) b.LineTo(v[i], v[i + 1]);
    if (name == "polygon") b.Close();
  } else if (name == "path") {
    if (!GetAttribute(node, "d", &text)) return {};
    return ParsePathData(text);
  }
  return b.Take();
}

bool IsShape(std::string_view n) {
  return n == "rect" || n == "circle" || n == "ellipse" || n == "line" || n == "polyline" || n == "polygon" || n == "path";
}

// Lets the depth limit refuse a picture only when elements really are nested beyond it, not for
// text or an empty element at the last level.
bool HasElementChildren(const xmlNode* node) {
  for (const xmlNode* child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) return true;
  return false;
}

// A picture nested deeper than the readers follow is refused whole rather than drawn in part.
std::unique_ptr<SvgImage> Refused() {
  DebugOutput("SVG picture refused: elements nested deeper than " + std::to_string(kSvgMaxDepth) + " levels\r\n");
  return nullptr;
}

// Goes through the children in document order, which becomes the order of the shapes. Groups
// recurse and shapes are emitted. The style and transform are changed in local copies, so siblings
// do not affect each other.
void Walk(xmlNode* node, const Style& inherited, const Affine& parent, int depth, Context& ctx) {
  if (depth > kSvgMaxDepth) {
    ctx.tooDeep = ctx.tooDeep || HasElementChildren(node);
    return;
  }
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || !child->name) continue;
    const std::string_view name = LocalName(child->name);
    const bool group = name == "g" || name == "a" || name == "svg";
    if (!group && !IsShape(name)) continue;  // defs, text, use, style, script, ... are not drawn
    const Style s = ElementStyle(child, inherited, ctx);
    if (!s.displayed) continue;
    Affine m = parent;
    std::string text;
    // The parent's transform stays on the outside: a point goes through the child's own transform
    // first.
    if (GetAttribute(child, "transform", &text)) m = m.Then(ParseTransform(text));
    if (name == "svg") {  // a nested drawing: placed at its x, y
      const Affine at{1, 0, 0, 1, LengthAttribute(child, "x", ctx), LengthAttribute(child, "y", ctx)};
      m = m.Then(at);
    }
    if (group)
      Walk(child, s, m, depth + 1, ctx);
    else
      EmitShape(ShapePaths(child, name, ctx), s, m, ctx);
  }
}

// The first stop of every gradient (id -> 0xAARRGGBB), following references for gradients
// without stops of their own.
void CollectGradients(xmlNode* node, int depth, Context& ctx, std::map<std::string, std::string, std::less<>>& links) {
  if (depth > kSvgMaxDepth) {
    ctx.tooDeep = ctx.tooDeep || HasElementChildren(node);
    return;
  }
  for (xmlNode* child = node->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || !child->name) continue;
    const std::string_view name = LocalName(child->name);
    std::string id;
    if ((name == "linearGradient" || name == "radialGradient") && GetAttribute(child, "id", &id)) {
      bool found = false;
      for (xmlNode* stop = child->children; stop && !found; stop = stop->next) {
        if (stop->type != XML_ELEMENT_NODE || !stop->name || LocalName(stop->name) != "stop") continue;
        // A stop without colour or opacity counts as opaque black. Its style text is read after
        // the attributes and overrides them.
        uint32_t rgb = 0;
        double opacity = 1.0;
        std::string value;
        if (GetAttribute(stop, "stop-color", &value)) ParseColour(value, &rgb);
        if (GetAttribute(stop, "stop-opacity", &value)) opacity = ParseOpacity(value, 1.0);
        if (GetAttribute(stop, "style", &value)) {
          std::string_view rest(value);
          while (!rest.empty()) {
            const size_t semi = rest.find(';');
            const std::string_view item = rest.substr(0, semi);
            rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
            const size_t colon = item.find(':');
            if (colon == std::string_view::npos) continue;
            const std::string key = Lower(Trim(item.substr(0, colon)));
            if (key == "stop-color") ParseColour(item.substr(colon + 1), &rgb);
            if (key == "stop-opacity") opacity = ParseOpacity(item.substr(colon + 1), 1.0);
          }
        }
        // Packed as 0xAARRGGBB: red at half opacity is 0x80FF0000. Unlike SvgPaint, red is above
        // blue here; ResolvePaint swaps them. If an id occurs twice, the later gradient with stops
        // replaces the earlier.
        ctx.gradientStops[id] = static_cast<uint32_t>(std::lround(opacity * 255.0)) << 24 | rgb;
        found = true;
      }
      std::string href;
      // Only references within the document count, marked by the leading #. The target may stand
      // further on, so the link is noted now and followed once the pass is complete.
      if (!found && GetAttribute(child, "href", &href) && !href.empty() && href[0] == '#') links[id] = href.substr(1);
    }
    CollectGradients(child, depth + 1, ctx, links);
  }
}

std::unique_ptr<SvgImage> Parse(const char* text, size_t length, float dpi) {
  if (!text) return nullptr;
  // The text ends at its first zero byte or at the given length, whichever comes first. The size
  // limit is checked before the length is narrowed to int for libxml2.
  length = strnlen(text, length);
  if (length == 0 || length > kSvgMaxTextBytes) return nullptr;
  if (!OpenLibXml2Library()) return nullptr;
  const LibXml2Api& xml = LibXml2();
  xml.xmlInitParser();
  // No entity substitution, no DTD loading, no network.
  xmlDoc* doc = xml.xmlReadMemory(text, static_cast<int>(length), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return nullptr;
  // Frees the document on every way out. Nodes and name views point into it, so nothing of theirs
  // may be kept in the image; ids and values are copied into strings.
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> owner(doc, xml.xmlFreeDoc);
  xmlNode* root = xml.xmlDocGetRootElement(doc);
  if (!root || !root->name || LocalName(root->name) != "svg") return nullptr;

  auto image = std::make_unique<SvgImage>();
  Context ctx;
  ctx.dpi = dpi;
  ctx.image = image.get();

  std::string value;
  std::vector<double> viewBox;
  if (GetAttribute(root, "viewBox", &value)) {
    viewBox = ReadNumbers(value);
    if (viewBox.size() != 4 || viewBox[2] <= 0.0 || viewBox[3] <= 0.0) viewBox.clear();
  }
  double width = 0.0, height = 0.0;
  bool percent = false;
  // A percentage has no outer size to refer to here, so it counts as not given and the viewBox
  // decides.
  if (!GetAttribute(root, "width", &value) || !ParseLength(value, dpi, 0.0, &width, &percent) || percent) width = 0.0;
  if (!GetAttribute(root, "height", &value) || !ParseLength(value, dpi, 0.0, &height, &percent) || percent) height = 0.0;
  if (!viewBox.empty()) {
    // A missing side follows from the viewBox's proportions: "0 0 200 100" with width 50 gives
    // height 25, with height 50 gives width 100, and with neither the drawing is 200 by 100. Width
    // is settled first because the height is computed from it.
    if (width <= 0.0) width = height > 0.0 ? height * viewBox[2] / viewBox[3] : viewBox[2];
    if (height <= 0.0) height = width * viewBox[3] / viewBox[2];
  }
  // Written as a negated comparison so that NaN would be refused as well.
  if (!(width > 0.0) || !(height > 0.0)) return nullptr;
  image->width = static_cast<float>(width);
  image->height = static_cast<float>(height);
  // The reference length for percentages in the drawing: the root mean square of the two sides, so
  // 100 for a 100 by 100 picture.
  ctx.viewportDiagonal = std::sqrt((width * width + height * height) / 2.0);

  // The viewBox fills the viewport: stretched with preserveAspectRatio "none", else scaled
  // uniformly to fit and aligned as asked (centred by default).
  Affine base;
  if (!viewBox.empty()) {
    double sx = width / viewBox[2], sy = height / viewBox[3];
    std::string aspect;
    GetAttribute(root, "preserveAspectRatio", &aspect);
    aspect = Lower(Trim(aspect));
    double alignX = 0.5, alignY = 0.5;
    if (aspect.rfind("none", 0) != 0) {
      const bool slice = aspect.find("slice") != std::string::npos;
      // The smaller scale shows the whole viewBox, the larger one fills the viewport. For "0 0 100
      // 50" in 200 by 200 the scales are 2 and 4: fitting takes 2 and leaves 100 px of height, 50
      // above and 50 below; slice takes 4, and the drawing runs 100 px over on the left and on the
      // right.
      const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
      sx = sy = s;
      if (aspect.find("xmin") != std::string::npos) alignX = 0.0;
      if (aspect.find("xmax") != std::string::npos) alignX = 1.0;
      if (aspect.find("ymin") != std::string::npos) alignY = 0.0;
      if (aspect.find("ymax") != std::string::npos) alignY = 1.0;
    }
    base = {sx, 0, 0, sy, (width - viewBox[2] * sx) * alignX - viewBox[0] * sx,
            (height - viewBox[3] * sy) * alignY - viewBox[1] * sy};
  }
  std::map<std::string, std::string, std::less<>> links;
  CollectGradients(root, 0, ctx, links);
  if (ctx.tooDeep) return Refused();
  // Each pass carries stops at least one reference further. The fixed count also ends loops of
  // gradients that refer to each other, which stay without a stop, and a gradient with stops of
  // its own is not overwritten.
  for (int step = 0; step < 8; ++step) {  // references between gradients, a few levels deep
    for (const auto& [id, target] : links) {
      auto it = ctx.gradientStops.find(target);
      if (it != ctx.gradientStops.end() && !ctx.gradientStops.count(id)) ctx.gradientStops[id] = it->second;
    }
  }
  Style rootStyle = ElementStyle(root, Style(), ctx);
  // A root that is not displayed still gives an image with its size, but without shapes; null is
  // kept for text that could not be read as a picture.
  if (!rootStyle.displayed) return image;
  if (GetAttribute(root, "transform", &value)) base = base.Then(ParseTransform(value));
  Walk(root, rootStyle, base, 0, ctx);
  return image;
}

}  // namespace svgparse

// The caller owns the result and has to check it for null: that is returned for missing, empty or
// too long text, when libxml2 can't be opened or gives no document, when the root is not svg, when
// no positive size can be found, and when elements nest too deep.
std::unique_ptr<SvgImage> ParseSvgText(const char* text, size_t length, float dpi) {
  return svgparse::Parse(text, length, dpi);
}
