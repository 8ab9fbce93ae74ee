// Input of the schematic window: the pictures of the editor's cursor ids. Shapes a window system
// has among its standard cursors are shown as those; the others are drawn here, 20 pixels square:
// '#' black, '.' white, anything else clear.
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "editor/input/PointerFeedback.h"

namespace ec = editorcursor;

namespace {

// Builds a picture for each of the editor's cursor ids and hands the pictures to the window layer.
// An id gets either a standard shape, with no pixels of its own, or a canvas on which pixel rows
// and computed shapes are laid one after another. Drawing order matters: stamped pixels and white
// cells replace what lies under them, while computed outlines fill only clear cells. The shape
// helpers just gather cell lists, which CCanvas::Outlined turns into pixels.
constexpr int kSide = 20;

// The grid must stay kSide by kSide: the writing methods check coordinates against kSide, not
// against the real row lengths.
class CCanvas {
 public:
  CCanvas() : m_rows(kSide, std::string(kSide, ' ')) {}
  void Put(int x, int y, char c) {
    if (x >= 0 && y >= 0 && x < kSide && y < kSide) m_rows[y][x] = c;
  }
  // Rows drawn over the canvas at (x, y); spaces leave what is there.
  void Stamp(int x, int y, const std::vector<std::string>& rows) {
    // Each row is walked to its own length, so rows may be ragged or empty.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
        if (rows[r][c] != ' ') Put(x + c, y + r, rows[r][c]);
  }
  // A white shape with a black outline: every marked cell white, every clear neighbour black.
  void Outlined(const std::vector<std::pair<int, int>>& cells) {
    // This pass may blacken marked cells too; the second pass whitens them, so a cell listed twice
    // does no harm. Pixels of an earlier shape are never blackened here, which lets crossing white
    // shapes merge.
    for (auto [x, y] : cells)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (x + dx >= 0 && y + dy >= 0 && x + dx < kSide && y + dy < kSide && m_rows[y + dy][x + dx] == ' ')
            m_rows[y + dy][x + dx] = '#';
    for (auto [x, y] : cells) Put(x, y, '.');
  }
  CursorPicture Picture(int hotX, int hotY) const {
    CursorPicture p;
    p.rows = m_rows;
    p.hotX = hotX;
    p.hotY = hotY;
    return p;
  }

 private:
  std::vector<std::string> m_rows;
};

// The tip is the first character of the first row, so stamped at (0, 0) it matches the hot spot
// (0, 0).
const std::vector<std::string> kArrow = {
    "#",           "##",          "#.#",         "#..#",        "#...#",       "#....#",
    "#.....#",     "#......#",    "#.......#",   "#........#",  "#.....#####", "#..#..#",
    "#.# #..#",    "##  #..#",    "#    #..#",   "      ##",
};

// A barred circle of radius r around (cx, cy).
void BarredCircle(CCanvas& c, int cx, int cy, int r) {
  std::vector<std::pair<int, int>> cells;
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const double d = std::sqrt(double(x * x + y * y));
      // The band is two cells thick along the axes: for r = 8 it takes distances from 6.4 to 8, so
      // cells 7 and 8.
      const bool ring = d <= r && d >= r - 1.6;
      // Only x == y passes, giving a one-cell diagonal from upper left to lower right.
      const bool bar = std::abs(x - y) <= 0 && d < r;
      if (ring || bar) cells.emplace_back(cx + x, cy + y);
    }
  c.Outlined(cells);
}

void Block(CCanvas& c, int x, int y, int w, int h) {
  std::vector<std::pair<int, int>> cells;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) cells.emplace_back(x + i, y + j);
  c.Outlined(cells);
}

// A four-headed arrow centred at (cx, cy) reaching r pixels out.
void Fleur(CCanvas& c, int cx, int cy, int r) {
  std::vector<std::pair<int, int>> cells;
  for (int k = -r; k <= r; ++k) {
    cells.emplace_back(cx + k, cy);
    cells.emplace_back(cx, cy + k);
  }
  // Each head widens from the shaft's single end cell to 3 cells (k = 1) and then 5 (k = 2).
  for (int k = 1; k <= 2; ++k)
    for (int s = -k; s <= k; ++s) {
      cells.emplace_back(cx - r + k, cy + s);
      cells.emplace_back(cx + r - k, cy + s);
      cells.emplace_back(cx + s, cy - r + k);
      cells.emplace_back(cx + s, cy + r - k);
    }
  c.Outlined(cells);
}

// A double-headed arrow along one axis.
void DoubleArrow(CCanvas& c, int cx, int cy, int r, bool horizontal) {
  std::vector<std::pair<int, int>> cells;
  // Maps a position along and across the arrow to x and y, so one set of loops serves both
  // directions.
  auto at = [&](int along, int across) {
    cells.push_back(horizontal ? std::make_pair(cx + along, cy + across) : std::make_pair(cx + across, cy + along));
  };
  for (int k = -r; k <= r; ++k) at(k, 0);
  for (int k = 1; k <= 2; ++k)
    for (int s = -k; s <= k; ++s) {
      at(-r + k, s);
      at(r - k, s);
    }
  c.Outlined(cells);
}

const std::vector<std::string> kOpenHand = {
    "      ##          ", "   ## #..### ",     "  #..##..#..#",     "  #..##..#..# #",   "   #..#..#..##.#",
    "   #..#..#..#..#",   " ## #.......#..#",   "#..##..........#",   "#...#.........#",    " #............#",
    "  #...........#",    "  #..........#",     "   #.........#",     "    #.......#",      "     #......#",
};
// The two empty leading rows push the fist down, so it can share the open hand's stamp position
// and hot spot without the picture jumping between the two.
const std::vector<std::string> kClosedHand = {
    "",                "",                "    ## ## ##",      "   #..#..#..##",    "   #..........#",
    "  ##..........#",  " #............#",   " #...........#",   "  #..........#",    "   #.........#",
    "    #.......#",    "     #......#",     "     ########",
};
const std::vector<std::string> kPointingHand = {
    "  ##",       " #..#",       " #..#",      " #..###",     " #..#..##",
    "##..#..#.#", "#.#.......#", "#.........#", " #........#", "  #......#", "   ######",
};
const std::vector<std::string> kPage = {
    "######",  "#...#.#", "#...#..#", "#...####", "#......#", "#......#", "#......#", "########",
};
const std::vector<std::string> kLinkMark = {
    " ###  ", "#...#", "#.#.#####", "#...#...#", " ###  #.#", "    #...#", "     ###",
};
const std::vector<std::string> kSmallMark = {
    " ### ", "#...#", "#...#", "#...#", " ### ",
};

std::vector<std::pair<CursorId, CursorPicture>> EditorCursorPictures() {
  std::vector<std::pair<CursorId, CursorPicture>> out;
  // Only the standard shape is set here; rows and hot spot keep their defaults.
  auto standard = [&](CursorId id, CursorId shape) {
    CursorPicture p;
    p.standard = shape;
    out.emplace_back(id, std::move(p));
  };
  standard(ec::kIBeam, IDC_IBEAM);
  standard(ec::kSmallMove, IDC_SIZEALL);
  standard(ec::kCrossHair, IDC_CROSS);
  standard(ec::kArrow, IDC_ARROW);
  standard(ec::kMove, IDC_SIZEALL);
  standard(ec::kArrowPlain, IDC_ARROW);
  // An arrow with a badge at its lower right.
  auto arrowWith = [&](CursorId id, auto badge) {
    CCanvas c;
    // This is the local pixel table; the cursor id of the same name is reached through ec::.
    c.Stamp(0, 0, kArrow);
    badge(c);
    out.emplace_back(id, c.Picture(0, 0));
  };
  // The ring reaches column and row 19, so its outline at 20 is clipped.
  arrowWith(ec::kArrowNo, [](CCanvas& c) { BarredCircle(c, 14, 14, 5); });
  arrowWith(ec::kArrowLink, [](CCanvas& c) { c.Stamp(10, 12, kLinkMark); });
  arrowWith(ec::kArrowMark, [](CCanvas& c) { c.Stamp(12, 13, kSmallMark); });
  arrowWith(ec::kArrowPage, [](CCanvas& c) { c.Stamp(11, 11, kPage); });
  arrowWith(ec::kArrowLeftRight, [](CCanvas& c) { DoubleArrow(c, 14, 15, 5, true); });
  arrowWith(ec::kArrowSquare, [](CCanvas& c) { Block(c, 12, 12, 6, 6); });
  {
    CCanvas c;
    BarredCircle(c, 9, 9, 8);
    out.emplace_back(ec::kNotAllowed, c.Picture(9, 9));
  }
  {
    CCanvas c;
    c.Stamp(1, 2, kClosedHand);
    out.emplace_back(ec::kGrabbing, c.Picture(8, 8));
  }
  {
    CCanvas c;
    c.Stamp(1, 2, kOpenHand);
    out.emplace_back(ec::kOpenHand, c.Picture(8, 8));
  }
  {
    CCanvas c;
    Fleur(c, 9, 9, 8);
    // Covers 7 to 11 both ways, centred on the arrows' middle at 9. The arms stay white where they
    // meet its edge.
    Block(c, 7, 7, 5, 5);
    out.emplace_back(ec::kMoveSquare, c.Picture(9, 9));
  }
  {
    CCanvas c;
    Fleur(c, 7, 7, 6);
    c.Stamp(8, 8, kPointingHand);
    out.emplace_back(ec::kMoveHand, c.Picture(7, 7));
  }
  {
    CCanvas c;
    Block(c, 3, 2, 1, 15);
    Block(c, 15, 2, 1, 15);
    // The tips at columns 5 and 13 leave one black column, 4 and 14, shared with the outlines of
    // the bars at 3 and 15.
    DoubleArrow(c, 9, 9, 4, true);
    out.emplace_back(ec::kSizeWE, c.Picture(9, 9));
  }
  {
    CCanvas c;
    Block(c, 2, 9, 15, 1);
    // Drawn after the bar, the shaft whitens the bar's outline at (9, 8) and (9, 10), joining the
    // two.
    DoubleArrow(c, 9, 9, 7, false);
    out.emplace_back(ec::kSizeNS, c.Picture(9, 9));
  }
  return out;
}

}  // namespace

void RegisterEditorCursors() {
  static std::once_flag once;
  // Concurrent callers wait until the first one finishes; if it throws, a later call tries again.
  std::call_once(once, [] {
    for (auto& [id, picture] : EditorCursorPictures()) RegisterCursorResource(id, std::move(picture));
  });
}
