/*
 * Builds symbols for primitive type ids on demand and keeps them in one process-wide table,
 * together with the helpers that definition functions use to fill a symbol in. A lookup works out
 * which ids are still unbuilt, limits the table to those, and runs the definition functions over
 * it; symbols for other ids land in a throwaway object. Definition functions call AddSymbol, then
 * the Add or Build helpers, and standard symbols end with a layout pass over their finished parts.
 * The labels-drawn flag decides whether drawable parts and measured sizes are produced at all, so
 * it has to be settled before the first lookup.
 */
#include "catalogue/PrimitiveSymbol.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/TextMeasurer.h"
#include "platform/base/StringTable.h"

namespace {

constexpr int kMaxResourceId = 65535;

// Read by every helper that adds drawable parts. The atomic protects only the flag's own value;
// relaxed order publishes no other data with it.
std::atomic<bool> g_labelsDrawn{true};

bool LabelsDrawn() { return g_labelsDrawn.load(std::memory_order_relaxed); }

// The ids a definition function asked about in its last run to the end (a function defines the
// same ids every time it runs): a build of other ids skips it.
struct DefinedIds {
  // False until one run has finished without throwing. Until then ids says nothing and the
  // function has to run for every build.
  bool known = false;
  PrimitiveIdSet ids;
};

struct DefinitionGroup {
  int firstId;
  PrimitiveSymbolDefinitions definitions;
  DefinedIds defined;
};

// A function-local static is constructed on first use, so a registration made from a static
// initializer of another source file still finds a constructed list. The list is kept sorted by
// firstId.
std::vector<DefinitionGroup>& DefinitionGroups() {
  static std::vector<DefinitionGroup> groups;
  return groups;
}

// Hands out the holder rather than the table, so callers can test for or drop the table without
// creating one. SymbolTable() is the accessor that creates it.
std::unique_ptr<CPrimitiveSymbolTable>& TableHolder() {
  static std::unique_ptr<CPrimitiveSymbolTable> table;
  return table;
}

// The measuring graphics of one table build (editor run mode with a measurer only).
class MeasureGraphics {
 public:
  MeasureGraphics() {
    // Get() stays null when labels are off or no measurer is set, and LayoutStdPrimitiveSymbol
    // then does nothing. A non-null m_g implies a non-null m_measurer, which the destructor relies
    // on.
    if (LabelsDrawn() && (m_measurer = GetTextMeasurer())) m_g = m_measurer->CreateMeasureGraphics();
  }
  ~MeasureGraphics() {
    if (m_g) m_measurer->DeleteMeasureGraphics(m_g);
  }
  MeasureGraphics(const MeasureGraphics&) = delete;
  MeasureGraphics& operator=(const MeasureGraphics&) = delete;
  Gdiplus::Graphics* Get() const { return m_g; }

 private:
  ITextMeasurer* m_measurer = nullptr;
  Gdiplus::Graphics* m_g = nullptr;
};

CConnectorInfo* MakeConnectorInfo(CPrimitiveSymbol* s, float x, float y, int type, const CString& label,
                                  const CString& name, const char* direction) {
  // A negative type is caught before the cast, which would otherwise turn it into a huge unsigned
  // index. The check comes before the allocation, so the throw leaves no connector behind. The
  // connector only borrows the type symbol, while the symbol that receives the connector owns it.
  CGOConnectorSymbol* typeSymbol = type < 0 ? nullptr : GetConnectorSymbol(static_cast<unsigned>(type));
  if (!typeSymbol) {
    CString message;
    message.Format("Symbol %d: %s symbol %d not found", s->m_id, direction, type);
    throw message;
  }
  auto* info = new CConnectorInfo;
  info->m_type = typeSymbol;
  info->m_label = label;
  info->m_name = name;
  info->m_x = x;
  info->m_y = y;
  return info;
}

// Label and name of a pin given one or two texts.
void SplitPinTexts(const SymbolText& t1, const SymbolText& t2, CString& label, CString& name) {
  if (t2.Text().IsEmpty()) {
    name = t1.Text();
    label.Empty();
  } else {
    label = t1.Text();
    name = t2.Text();
  }
}

// The label parts that layout measures and positions. Other parts after the title keep the
// rectangle they were created with.
bool IsLayoutPart(int id) {
  return id == GOID_StdPrimitiveInputGroupLabel || id == GOID_StdPrimitiveOutputGroupLabel ||
         id == GOID_StdPrimitiveInputLabel || id == GOID_StdPrimitiveOutputLabel;
}

}  // namespace

SymbolText::SymbolText(int resourceId) {
  // An id outside 1..65535 leaves both members at their defaults, which reads as an empty text.
  if (resourceId > 0 && resourceId <= kMaxResourceId) m_resourceId = resourceId;
}

const CString& SymbolText::Text() const {
  // Clearing the id after the load makes this a one-time lookup; later reads return the stored
  // text, even if that text is empty.
  if (m_resourceId > 0) {
    m_text = LoadResString(static_cast<unsigned>(m_resourceId));
    m_resourceId = 0;
  }
  return m_text;
}

SymbolText::SymbolText(const char* text) : m_text(text) {}

CPrimitiveSymbol::~CPrimitiveSymbol() {
  for (CGraphicsObj* part : m_parts) delete part;
  for (CConnectorInfo* info : m_inputs) delete info;
  for (CConnectorInfo* info : m_outputs) delete info;
}

void CPrimitiveSymbol::AddDescription(const CString& text) {
  if (!text.IsEmpty()) m_descriptions.push_back(text);
}

CGraphicsObj* CPrimitiveSymbol::FindGraphicsObj(int graphicsObjId) const {
  for (CGraphicsObj* part : m_parts)
    if (part->GetId() == graphicsObjId) return part;
  return nullptr;
}

void CPrimitiveSymbol::DrawParts(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin, bool shadowPass) const {
  for (CGraphicsObj* part : m_parts) {
    if (shadowPass) {
      // The static_cast below is valid only while IsBackground() is true solely for parts derived
      // from CGOPrimitiveBackground. Visibility is left to DrawShadowIfVisible in this pass.
      auto* element = dynamic_cast<CGOPrimitivePart*>(part);
      if (element && element->IsBackground()) static_cast<CGOPrimitiveBackground*>(element)->DrawShadowIfVisible(g, scale, origin);
    } else if (part->IsVisible()) {
      part->Draw(g, scale, origin);
    }
  }
}

CPrimitiveSymbol* CPrimitiveSymbolTable::AddSymbol(int id) {
  if (id < 1 || id >= kPrimitiveTypeSlots) throw "Symbols array is too small";
  // An id outside the current build still gets a real object, so definition code needs no special
  // case. That pointer is valid only until the next such call replaces the scratch symbol. Asking
  // Builds() also records the id for RunDefinitions.
  if (!Builds(id)) {
    m_scratch = std::make_unique<CPrimitiveSymbol>();
    m_scratch->m_id = id;
    return m_scratch.get();
  }
  auto* symbol = new CPrimitiveSymbol;
  symbol->m_id = id;
  // Set before the builders run, because resource texts are first looked up inside them.
  StringLookupLog::SetPlace("symbol", id);
  // A later definition of an id stands in the table; the earlier symbol is not referenced by
  // anything yet (the table is still being built), so it is freed here.
  delete m_slots[id];
  m_slots[id] = symbol;
  return symbol;
}

CPrimitiveSymbol* CPrimitiveSymbolTable::Get(int id) const {
  if (id < 1 || id >= kPrimitiveTypeSlots) return nullptr;
  return m_slots[id];
}

// Leaves m_built alone, so the caller must keep it in step. Slot 0 is never filled, so a set that
// includes bit 0 just deletes null there.
void CPrimitiveSymbolTable::Drop(const PrimitiveIdSet& ids) {
  for (size_t id = 0; id < ids.size(); ++id) {
    if (!ids.test(id)) continue;
    delete m_slots[id];
    m_slots[id] = nullptr;
  }
}

void CPrimitiveSymbolTable::Clear() {
  Drop(PrimitiveIdSet().set());
  m_built.reset();
}

namespace {

// Runs every definition group on the table for these ids only. A definition that throws leaves
// them unbuilt (their symbols deleted) and the exception goes on to the caller.
// Runs one definition function for the ids being built, unless it is known to define none of them.
void RunDefinitions(CPrimitiveSymbolTable* table, const PrimitiveIdSet& ids, PrimitiveSymbolDefinitions definitions,
                    DefinedIds& defined, Gdiplus::Graphics* g) {
  // Example: a function known to define only 350 and 401 is skipped when id 5 alone is being
  // built. On its first run nothing is known, so it runs in full and its unwanted symbols go to
  // the scratch object.
  if (defined.known && (defined.ids & ids).none()) return;
  // Detaches the table from the local set on every way out, including a throw; otherwise Builds()
  // would later write through a dangling pointer.
  struct Collect {
    CPrimitiveSymbolTable* table;
    ~Collect() { table->CollectAsked(nullptr); }
  } collect{table};
  PrimitiveIdSet asked;
  table->CollectAsked(&asked);
  definitions(table, g);
  // Reached only when the function returned normally, so a partial list from a failed run is never
  // kept.
  defined.ids = asked;
  defined.known = true;
}

void BuildIds(CPrimitiveSymbolTable* table, const PrimitiveIdSet& ids) {
  static DefinedIds lowerDefined;
  // The table holds only a pointer to ids, so the limit must be lifted before the caller's set
  // goes away.
  struct Limit {
    CPrimitiveSymbolTable* table;
    ~Limit() { table->BuildOnly(nullptr); }
  } limit{table};
  table->BuildOnly(&ids);
  try {
    MeasureGraphics g;
    RunDefinitions(table, ids, DefineLowerPrimitiveSymbols, lowerDefined, g.Get());
    for (DefinitionGroup& group : DefinitionGroups()) RunDefinitions(table, ids, group.definitions, group.defined, g.Get());
  } catch (...) {
    // Ids dropped here were never marked as built, so the next lookup tries them again. Symbols
    // built earlier are untouched because they are not in ids.
    table->Drop(ids);
    throw;
  }
  // Ids that no function defined are marked too, so their lookups return null without running the
  // definitions again.
  table->Built() |= ids;
}

CPrimitiveSymbolTable* SymbolTable() {
  std::unique_ptr<CPrimitiveSymbolTable>& holder = TableHolder();
  if (!holder) holder = std::make_unique<CPrimitiveSymbolTable>();
  return holder.get();
}

}  // namespace

CPrimitiveSymbolTable* GetPrimitiveSymbolTable() {
  CPrimitiveSymbolTable* table = SymbolTable();
  // Builds only the missing ids. If 350 was built alone before, it is outside the limit now, so
  // its symbol and pointers to it stay valid while the others are added.
  if (!table->Built().all()) BuildIds(table, ~table->Built());
  return table;
}

void SetSymbolLabelsDrawn(bool drawn) { g_labelsDrawn.store(drawn, std::memory_order_relaxed); }

CPrimitiveSymbol* GetPrimitiveSymbol(int id) {
  if (id < 1 || id >= kPrimitiveTypeSlots) return nullptr;
  // The editor draws and measures the labels of every symbol at once.
  if (LabelsDrawn()) return GetPrimitiveSymbolTable()->Get(id);
  CPrimitiveSymbolTable* table = SymbolTable();
  // The built bit is tested instead of the slot, since an empty slot can also mean an id without a
  // definition.
  if (!table->Built().test(static_cast<size_t>(id))) {
    PrimitiveIdSet one;
    one.set(static_cast<size_t>(id));
    BuildIds(table, one);
  }
  return table->Get(id);
}

// Invalidates every symbol pointer handed out so far. The registered groups and their known ids
// survive, so a rebuild can still skip functions.
void FreePrimitiveSymbols() { TableHolder().reset(); }

void RegisterPrimitiveSymbolDefinitions(int firstId, PrimitiveSymbolDefinitions definitions) {
  if (!definitions) return;
  std::vector<DefinitionGroup>& groups = DefinitionGroups();
  // The function alone identifies a group, so a repeat is ignored even with a different firstId.
  for (const DefinitionGroup& group : groups)
    if (group.definitions == definitions) return;
  // upper_bound places a group after those with the same firstId, keeping registration order among
  // equals. Order matters because a later definition of an id replaces an earlier one.
  auto at = std::upper_bound(groups.begin(), groups.end(), firstId,
                             [](int id, const DefinitionGroup& group) { return id < group.firstId; });
  groups.insert(at, DefinitionGroup{firstId, definitions, {}});
  // The group runs at once for what is built; the rest takes it in when it is built.
  if (CPrimitiveSymbolTable* table = TableHolder().get(); table && table->Built().any()) {
    // A copy, because the table keeps a pointer to the set during the run. Definitions of unbuilt
    // ids go to the scratch symbol for now.
    const PrimitiveIdSet built = table->Built();
    struct Limit {
      CPrimitiveSymbolTable* table;
      ~Limit() { table->BuildOnly(nullptr); }
    } limit{table};
    table->BuildOnly(&built);
    MeasureGraphics g;
    // Called directly, so the group's defined ids stay unknown and the next build runs it in full
    // to learn them.
    definitions(table, g.Get());
  }
}

void UnregisterPrimitiveSymbolDefinitions(PrimitiveSymbolDefinitions definitions) {
  std::vector<DefinitionGroup>& groups = DefinitionGroups();
  // Symbols the group already put in the table stay there until they are replaced or the table is
  // freed.
  std::erase_if(groups, [&](const DefinitionGroup& group) { return group.definitions == definitions; });
}

void AddSymbolInput(CPrimitiveSymbol* s, float y, int type, const CString& label, const CString& name) {
  s->m_inputs.push_back(MakeConnectorInfo(s, 0, y, type, label, name, "input"));
}

void AddSymbolOutput(CPrimitiveSymbol* s, float y, int type, const CString& label, const CString& name) {
  // Reads the bounds width, so bounds must be set first: width 14 puts the pin at x 12. Standard
  // symbols still have width 0 here, and layout moves their outputs later.
  s->m_outputs.push_back(MakeConnectorInfo(s, s->m_bounds.Width - 2, y, type, label, name, "output"));
}

void AddInputLabel(CPrimitiveSymbol* s, int n, int type, const SymbolText& t1, const SymbolText& t2,
                   float extraWidth) {
  CString label, name;
  SplitPinTexts(t1, t2, label, name);
  // Pins count from 1 but label rows from 0: pin 2 sits at y 5 and its label in row 1.
  AddSymbolInput(s, 2.0f * n + 1, type, label, name);
  if (LabelsDrawn() && !label.IsEmpty()) s->m_parts.push_back(new CGOStdPrimitiveInputLabel(n - 1, label, extraWidth));
}

void AddOutputLabel(CPrimitiveSymbol* s, int n, int type, const SymbolText& t1, const SymbolText& t2,
                    float extraWidth) {
  CString label, name;
  SplitPinTexts(t1, t2, label, name);
  AddSymbolOutput(s, 2.0f * n + 1, type, label, name);
  if (LabelsDrawn() && !label.IsEmpty())
    s->m_parts.push_back(new CGOStdPrimitiveOutputLabel(n - 1, label, extraWidth));
}

void AddInputGroupLabel(CPrimitiveSymbol* s, int n, int count, const SymbolText& text) {
  if (LabelsDrawn()) s->m_parts.push_back(new CGOStdPrimitiveInputGroupLabel(n - 1, count, text));
}

void AddOutputGroupLabel(CPrimitiveSymbol* s, int n, int count, const SymbolText& text) {
  if (LabelsDrawn()) s->m_parts.push_back(new CGOStdPrimitiveOutputGroupLabel(n - 1, count, text));
}

void AddStdBackgroundAndTitle(CPrimitiveSymbol* s, const SymbolText& title, int titleKind) {
  // Height 2 is the title's share and the least height layout starts from. Width 0 is a
  // placeholder that layout replaces.
  s->SetBounds(-1, 0, 0, 2);
  s->SetName(title);
  if (LabelsDrawn()) {
    // Background first and title second is a fixed order: layout addresses them as parts 0 and 1,
    // so this call must precede any label.
    s->m_parts.push_back(new CGOStdPrimitiveBackground(Gdiplus::RectF(0, 0, 9, 11)));
    s->m_parts.push_back(new CGOStdPrimitiveTitle(Gdiplus::RectF(0, 0, 9, 0), title, titleKind));
  }
}

void LayoutStdPrimitiveSymbol(Gdiplus::Graphics* g, CPrimitiveSymbol* s) {
  if (!LabelsDrawn() || !g) return;
  // Checked up front because everything below takes parts 0 and 1 for background and title. The
  // size test comes first so that the indexing is valid.
  if (s->m_parts.size() < 2 || s->m_parts[0]->GetId() != GOID_StdPrimitiveBackground ||
      s->m_parts[1]->GetId() != GOID_StdPrimitiveTitle)
    throw 42;

  float maxY = s->m_bounds.Height;
  for (const CConnectorInfo* info : s->m_inputs) maxY = std::max(maxY, info->m_y);
  for (const CConnectorInfo* info : s->m_outputs) maxY = std::max(maxY, info->m_y);
  // With three pins the lowest is at y 7, giving 7 / 2 = 3 rows, one per pin.
  const int rows = static_cast<int>(maxY) / 2;
  std::vector<float> inW(rows, 0.0f), outW(rows, 0.0f), mid(rows, 0.0f);

  // Rows a group label covers, kept inside the symbol.
  auto groupRows = [rows](const CGOStdPrimitiveGroupLabel* label) {
    // First row 2 with count 5 in a symbol of 4 rows gives rows 2 and 3. Using first as the lower
    // bound for last keeps the range from running backwards.
    int first = std::clamp(label->GetFirstRow(), 0, rows);
    int last = std::clamp(label->GetFirstRow() + label->GetCount(), first, rows);
    return std::make_pair(first, last);
  };

  // First pass: measure each label and add up, per row, the width needed on each side. Positions
  // must wait, since right-aligned parts depend on the final width.
  for (size_t i = 2; i < s->m_parts.size(); ++i) {
    CGraphicsObj* part = s->m_parts[i];
    const int id = part->GetId();
    if (!IsLayoutPart(id)) continue;
    Gdiplus::RectF rect = part->GetRect();
    const float w = part->GetSize(g).Width;
    rect.Width = w;
    part->SetRect(rect);
    if (id == GOID_StdPrimitiveInputGroupLabel || id == GOID_StdPrimitiveOutputGroupLabel) {
      auto* label = static_cast<CGOStdPrimitiveGroupLabel*>(part);
      // A group label without text claims no room here; the second pass stretches it across the
      // whole symbol.
      if (label->GetText().IsEmpty()) continue;
      std::vector<float>& side = id == GOID_StdPrimitiveInputGroupLabel ? inW : outW;
      auto [first, last] = groupRows(label);
      for (int r = first; r < last; ++r) side[r] += w;
    } else {
      auto* label = static_cast<CGOStdPrimitivePinLabel*>(part);
      const int row = label->GetRow();
      if (row < 0 || row >= rows) continue;
      (id == GOID_StdPrimitiveInputLabel ? inW : outW)[row] += w;
      // Extra width from both sides of a row goes into one sum, the gap to keep free between its
      // input and output labels.
      mid[row] += label->GetExtraWidth();
    }
  }

  float W = std::max(s->m_bounds.Width, std::ceil(s->m_parts[1]->GetSize(g).Width));
  // Only ever widens, and drops the fraction: 12.7 against a current width of 9 gives 12.
  auto growTo = [&W](float candidate) {
    if (candidate > W) W = std::trunc(candidate);
  };
  for (int r = 0; r < rows; ++r) {
    // The gap is kept centred, so the wider side counts twice. With input 3, output 2 and gap 4
    // the candidates are 2*3+4+2 = 12 and 2*2+4+2 = 10, against 3+2+2 = 7 without a gap, so the
    // row needs 12.
    if (mid[r] > 0) {
      growTo(2 * inW[r] + mid[r] + 2);
      growTo(2 * outW[r] + mid[r] + 2);
    }
    growTo(inW[r] + outW[r] + 2);
  }

  for (size_t i = 2; i < s->m_parts.size(); ++i) {
    CGraphicsObj* part = s->m_parts[i];
    const int id = part->GetId();
    if (!IsLayoutPart(id)) continue;
    Gdiplus::RectF rect = part->GetRect();
    if (id == GOID_StdPrimitiveInputGroupLabel || id == GOID_StdPrimitiveOutputGroupLabel) {
      auto* label = static_cast<CGOStdPrimitiveGroupLabel*>(part);
      if (label->GetText().IsEmpty()) {
        rect.Width = W;
      } else {
        const std::vector<float>& side = id == GOID_StdPrimitiveInputGroupLabel ? inW : outW;
        auto [first, last] = groupRows(label);
        float widest = 0;
        // side already includes the group label's own width, so rows of 5 and 7 give a rectangle 7
        // wide that spans the pin labels as well.
        for (int r = first; r < last; ++r) widest = std::max(widest, side[r]);
        rect.Width = widest;
      }
    }
    // Right-aligns output texts: at W 12 a label 3 wide starts at x 9.
    if (id == GOID_StdPrimitiveOutputLabel || id == GOID_StdPrimitiveOutputGroupLabel) rect.X = W - rect.Width;
    part->SetRect(rect);
  }

  Gdiplus::RectF background = s->m_parts[0]->GetRect();
  background.Width = W;
  background.Height = maxY + 2;
  s->m_parts[0]->SetRect(background);
  Gdiplus::RectF title = s->m_parts[1]->GetRect();
  title.Width = W;
  s->m_parts[1]->SetRect(title);

  // Keeps the relation AddSymbolOutput uses, output x = bounds width - 2, so the pins below land
  // on the right edge of the body.
  s->m_bounds.Width = W + 2;
  s->m_bounds.Height = maxY + 2;
  for (CConnectorInfo* info : s->m_outputs) info->m_x = W;
}

CSymbolLayoutScope::CSymbolLayoutScope(Gdiplus::Graphics* g, CPrimitiveSymbol* s)
    : m_g(g), m_symbol(s), m_uncaught(std::uncaught_exceptions()) {}

// Layout can throw 42, and a destructor is noexcept by default, which would end the program
// instead. Comparing counts rather than testing for any exception still allows layout when the
// scope itself was opened during an unwind.
CSymbolLayoutScope::~CSymbolLayoutScope() noexcept(false) {
  // No layout while a failed definition unwinds, nor of a symbol not built now.
  if (m_symbol && std::uncaught_exceptions() == m_uncaught) LayoutStdPrimitiveSymbol(m_g, m_symbol);
}

void BuildEditSymbol(CPrimitiveSymbol* s, int type, const SymbolText& name) {
  const float w = type == CT_Boolean ? 10.0f : 14.0f;
  // Set before the pins because the output reads the width. From y -1 with height 4, the pins at y
  // 1 lie on the centre line.
  s->SetBounds(-1, -1, w, 4);
  s->SetName(name);
  AddSymbolInput(s, 1, type, CString(), CString());
  AddSymbolOutput(s, 1, type, CString(), CString());
  if (!LabelsDrawn()) return;
  s->m_parts.push_back(new CGOEditPrimitiveBackground(0, Gdiplus::RectF(0, -0.4f, w - 2, 2.8f)));
  if (type == CT_Float || type == CT_Int) {
    // At w 14 the body is 12 wide: the edit area covers x 1 to 10 and the drag strip 10 to 11,
    // leaving a margin of 1 on the right. Types without a drag strip get that unit as edit area.
    s->m_parts.push_back(new CGOEditPrimitiveEditArea(0, Gdiplus::RectF(1, 0, w - 5, 2)));
    s->m_parts.push_back(new CGOEditPrimitiveDragArea(Gdiplus::RectF(w - 4, 0, 1, 2)));
  } else {
    s->m_parts.push_back(new CGOEditPrimitiveEditArea(0, Gdiplus::RectF(1, 0, w - 4, 2)));
  }
}

void BuildInlineSymbol(CPrimitiveSymbol* s, int inType, int outType, const SymbolText& name, const SymbolText& glyph,
                       float width) {
  s->SetBounds(-1, 0, width, 2);
  s->SetName(name);
  AddSymbolInput(s, 1, inType, CString(), CString());
  AddSymbolOutput(s, 1, outType, CString(), CString());
  if (LabelsDrawn())
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(0, glyph, Gdiplus::RectF(0, 0.125f, width - 2, 1.75f)));
}

void BuildInlineSymbol2(CPrimitiveSymbol* s, int inType, int outType1, int outType2, const SymbolText& name,
                        const SymbolText& glyph, float width) {
  // Height 4 makes room for the second output at y 3, two units below the first.
  s->SetBounds(-1, 0, width, 4);
  s->SetName(name);
  AddSymbolInput(s, 1, inType, CString(), CString());
  AddSymbolOutput(s, 1, outType1, CString(), CString());
  AddSymbolOutput(s, 3, outType2, CString(), CString());
  if (LabelsDrawn())
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(0, glyph, Gdiplus::RectF(0, 0.125f, width - 2, 1.75f)));
}

void BuildOutputOnlySymbol(CPrimitiveSymbol* s, int type, int kind, const SymbolText& name, float width) {
  s->SetBounds(-1, 0, width, 2);
  s->SetName(name);
  AddSymbolOutput(s, 1, type, CString(), CString());
  if (LabelsDrawn())
    s->m_parts.push_back(new CGOInOutPrimitiveBackground(kind, name, Gdiplus::RectF(-1, 0, width - 1, 2)));
}

void BuildInputOnlySymbol(CPrimitiveSymbol* s, int type, int kind, const SymbolText& name, float width) {
  s->SetBounds(-1, 0, width, 2);
  s->SetName(name);
  AddSymbolInput(s, 1, type, CString(), CString());
  if (LabelsDrawn())
    s->m_parts.push_back(new CGOInOutPrimitiveBackground(kind, name, Gdiplus::RectF(0, 0, width - 1, 2)));
}

void BuildRoundSymbol(CPrimitiveSymbol* s, int inType1, int inType2, int outType, int kind, const SymbolText&,
                      const SymbolText& glyph) {
  s->SetBounds(-1, 0, 6, 4);
  AddSymbolInput(s, 1, inType1, CString(), CString());
  AddSymbolInput(s, 3, inType2, CString(), CString());
  AddSymbolOutput(s, 2, outType, CString(), CString());
  // The circle is centred at (2, 2), level with the output at (4, 2) and midway between the inputs
  // at y 1 and 3.
  if (LabelsDrawn()) s->m_parts.push_back(new CGORoundPrimitiveBackground(kind, glyph, Gdiplus::RectF(1, 1, 2, 2)));
}
