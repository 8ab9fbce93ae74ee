#pragma once
// Primitive symbols: what a built-in component type looks like and which connectors it has.
// One table of 1200 slots indexed by PrimitiveTypeId, built once from definitions written as
// code, read-only afterwards.
#include <bitset>
#include <memory>
#include <vector>

#include "catalogue/ConnectorSymbol.h"
#include "catalogue/GraphicsObj.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Graphics;
}

// Number of primitive type slots; valid type ids are 1..1199.
constexpr int kPrimitiveTypeSlots = 1200;

// Flag bits of a primitive symbol.
enum PrimitiveSymbolFlags : int {
  PSF_ListedInToolbox = 1,
  PSF_Flag2 = 2,  // carried as data
  PSF_Flag4 = 4,  // carried as data (module and boundary primitives)
  PSF_Superseded = 8,
  PSF_ListedMarked = 16,  // offered by the toolbox with a marker
};

// A display text given either as a string resource id (up to 65535) or as characters; null is empty.
// A resource is looked up when the text is first read, inside the builder that takes it, so the
// lookup belongs to the symbol being built.
class SymbolText {
 public:
  SymbolText(int resourceId);
  SymbolText(const char* text);
  SymbolText(const CString& text) : m_text(text) {}
  const CString& Text() const;
  operator const CString&() const { return Text(); }

 private:
  mutable CString m_text;
  mutable int m_resourceId = 0;
};

// One input or output of a symbol.
class CConnectorInfo {
 public:
  CGOConnectorSymbol* m_type = nullptr;  // the symbol of the connector's data type
  CString m_label;                       // short text beside the pin
  CString m_name;                        // the connector's default name
  float m_x = 0;                         // pin position in grid units, relative to the component
  float m_y = 0;

  int GetDataType() const { return m_type ? m_type->GetType() : CT_None; }
};

class CPrimitiveSymbol {
 public:
  CPrimitiveSymbol() = default;
  CPrimitiveSymbol(const CPrimitiveSymbol&) = delete;
  CPrimitiveSymbol& operator=(const CPrimitiveSymbol&) = delete;
  ~CPrimitiveSymbol();

  void SetName(const CString& name) { m_name = name; }
  void SetBounds(float x, float y, float width, float height) { m_bounds = Gdiplus::RectF(x, y, width, height); }
  void AddFlags(int flags) { m_flags |= flags; }
  // Appends the text when it is not empty.
  void AddDescription(const CString& text);
  // The first part with that GraphicsObjId, or null.
  CGraphicsObj* FindGraphicsObj(int graphicsObjId) const;
  // Draws the parts in list order at origin (grid units): in the shadow pass the shadows of the
  // visible bodies, otherwise every visible part.
  void DrawParts(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin, bool shadowPass) const;

  int m_id = 0;
  CString m_name;
  Gdiplus::RectF m_bounds;
  std::vector<CGraphicsObj*> m_parts;  // owned, drawn in order
  std::vector<CConnectorInfo*> m_inputs;   // owned, in connector order
  std::vector<CConnectorInfo*> m_outputs;  // owned, in connector order
  std::vector<CString> m_descriptions;
  std::vector<CString> m_tags;
  int m_flags = 0;
  // String ids of the type's name and help text as the component base reports them (0: none).
  int m_typeNameId = 0;
  int m_typeHelpId = 0;
};

using PrimitiveIdSet = std::bitset<kPrimitiveTypeSlots>;

class CPrimitiveSymbolTable {
 public:
  CPrimitiveSymbolTable() = default;
  CPrimitiveSymbolTable(const CPrimitiveSymbolTable&) = delete;
  CPrimitiveSymbolTable& operator=(const CPrimitiveSymbolTable&) = delete;
  ~CPrimitiveSymbolTable() { Clear(); }

  // A new symbol of that id in its slot (a later definition of an id replaces the earlier one).
  // Throws the text "Symbols array is too small" for ids above 1199. While the table builds only
  // some ids, the symbol of another id is a scratch one that goes with the next.
  CPrimitiveSymbol* AddSymbol(int id);
  // Whether a definition of id runs into the table now (every id unless BuildOnly limits it).
  bool Builds(int id) const {
    const bool inRange = id > 0 && id < kPrimitiveTypeSlots;
    if (m_asked && inRange) m_asked->set(static_cast<size_t>(id));
    return !m_only || (inRange && m_only->test(static_cast<size_t>(id)));
  }
  // Limits the definitions that run to these ids (null: every id); the set outlives the build.
  void BuildOnly(const PrimitiveIdSet* ids) { m_only = ids; }
  // Collects the ids that definitions ask about into the set (null: none collected).
  void CollectAsked(PrimitiveIdSet* ids) { m_asked = ids; }
  // The slot of id, null outside 1..1199 or without a definition.
  CPrimitiveSymbol* Get(int id) const;
  // Deletes the symbols of these ids, or every symbol.
  void Drop(const PrimitiveIdSet& ids);
  void Clear();

  // The ids whose definitions have run to the end (the lookups that build on first use).
  PrimitiveIdSet& Built() { return m_built; }

 private:
  CPrimitiveSymbol* m_slots[kPrimitiveTypeSlots] = {};
  const PrimitiveIdSet* m_only = nullptr;
  PrimitiveIdSet* m_asked = nullptr;
  std::unique_ptr<CPrimitiveSymbol> m_scratch;
  PrimitiveIdSet m_built;
};

// The symbol of a primitive type id; null outside 1..1199 or without a definition. In the editor
// (labels drawn) the first call builds the whole table; in the run times the first call for an id
// builds that symbol alone. Exceptions of a broken definition reach the caller and what the call
// would have built stays unbuilt.
CPrimitiveSymbol* GetPrimitiveSymbol(int id);
// True (the default) in the editing application: symbols are built with their drawn labels and
// measured text. The exported run times build symbols without them. Set before the table is built.
void SetSymbolLabelsDrawn(bool drawn);
// The table with every symbol built.
CPrimitiveSymbolTable* GetPrimitiveSymbolTable();
// Deletes every symbol; the next lookup builds the table again. Runs at exit.
void FreePrimitiveSymbols();

// A group of symbol definitions, given the table and the measuring graphics (null outside the
// editor run mode).
using PrimitiveSymbolDefinitions = void (*)(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g);

// The groups run in ascending order of their first id when the table is built, after the
// definitions of ids 1..295. Registering the same function twice does nothing; a group
// registered after the table was built runs on it at once.
void RegisterPrimitiveSymbolDefinitions(int firstId, PrimitiveSymbolDefinitions definitions);
void UnregisterPrimitiveSymbolDefinitions(PrimitiveSymbolDefinitions definitions);

// The definitions of ids 1..295.
void DefineLowerPrimitiveSymbols(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g);

// Builder operations used by the definitions.
// Appends an input {type symbol, label, name, x 0, y}; throws "Symbol %d: input symbol %d not found"
// (as a CString) when the type has no symbol.
void AddSymbolInput(CPrimitiveSymbol* s, float y, int type, const CString& label, const CString& name);
// Appends an output at x = bounds width - 2; throws "Symbol %d: output symbol %d not found".
void AddSymbolOutput(CPrimitiveSymbol* s, float y, int type, const CString& label, const CString& name);
// Pin n (from 1) at y 2n + 1. With t2 empty, t1 is the name and there is no label; otherwise t1 is
// the label and t2 the name. In the editor run mode a label part is added for a non-empty label.
void AddInputLabel(CPrimitiveSymbol* s, int n, int type, const SymbolText& t1, const SymbolText& t2,
                   float extraWidth = 0);
void AddOutputLabel(CPrimitiveSymbol* s, int n, int type, const SymbolText& t1, const SymbolText& t2,
                    float extraWidth = 0);
// A text beside count pins from pin n (editor run mode only).
void AddInputGroupLabel(CPrimitiveSymbol* s, int n, int count, const SymbolText& text);
void AddOutputGroupLabel(CPrimitiveSymbol* s, int n, int count, const SymbolText& text);
// Bounds (-1, 0, 0, 2), the title as name, and in the editor run mode the standard background and title parts.
void AddStdBackgroundAndTitle(CPrimitiveSymbol* s, const SymbolText& title, int titleKind);
// Lays out a standard symbol: label widths, inner width, background, title, bounds and output pins.
// Throws the int 42 when the first two parts are not the standard background and title.
void LayoutStdPrimitiveSymbol(Gdiplus::Graphics* g, CPrimitiveSymbol* s);

// Runs LayoutStdPrimitiveSymbol when it ends (after the definition's pins, flags and descriptions).
class CSymbolLayoutScope {
 public:
  CSymbolLayoutScope(Gdiplus::Graphics* g, CPrimitiveSymbol* s);
  ~CSymbolLayoutScope() noexcept(false);
  CSymbolLayoutScope(const CSymbolLayoutScope&) = delete;
  CSymbolLayoutScope& operator=(const CSymbolLayoutScope&) = delete;

 private:
  Gdiplus::Graphics* m_g;
  CPrimitiveSymbol* m_symbol;
  int m_uncaught;
};

void BuildEditSymbol(CPrimitiveSymbol* s, int type, const SymbolText& name);
void BuildInlineSymbol(CPrimitiveSymbol* s, int inType, int outType, const SymbolText& name, const SymbolText& glyph,
                       float width);
void BuildInlineSymbol2(CPrimitiveSymbol* s, int inType, int outType1, int outType2, const SymbolText& name,
                        const SymbolText& glyph, float width);
void BuildOutputOnlySymbol(CPrimitiveSymbol* s, int type, int kind, const SymbolText& name, float width);
void BuildInputOnlySymbol(CPrimitiveSymbol* s, int type, int kind, const SymbolText& name, float width);
// Two inputs at y 1 and 3, output at y 2; the name is not stored.
void BuildRoundSymbol(CPrimitiveSymbol* s, int inType1, int inType2, int outType, int kind, const SymbolText& name,
                      const SymbolText& glyph);
