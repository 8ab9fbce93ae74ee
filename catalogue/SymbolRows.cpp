/*
 * Builds catalogue symbols from chained calls, one statement per symbol. A SymbolRows method asks
 * the table whether it builds the id, adds the symbol, gives it its shape and returns a temporary
 * row that points to it. The chained steps then add parts, pins and texts through that pointer, or
 * do nothing when it is null. The end of the statement destroys the row, which completes the
 * symbol, so a row must not be kept by reference beyond its statement. Pins reach the symbol in
 * the order of the calls.
 */
#include "catalogue/SymbolRows.h"

#include "catalogue/PrimitiveParts.h"
#include "platform/base/Geometry.h"

namespace {

// Both branches have to be a SymbolText. The cast picks the constructor for literal text with a
// null pointer, where a plain 0 could be taken for a resource id.
SymbolText Text(int id) { return id ? SymbolText(id) : SymbolText(static_cast<const char*>(nullptr)); }

}  // namespace

// Runs once per row: rows cannot be copied and the factory methods return them in place. C++
// destroys the members of a StdSymbolRow before this base destructor, so its layout scope has
// already ended when the flags go in. Flags(0) leaves the symbol's flags untouched, and Flags(3)
// adds 3 in place of the default 1.
SymbolRow::~SymbolRow() {
  if (m_symbol && m_flags) m_symbol->AddFlags(m_flags);
}

// Can be repeated, and the texts are added in call order. It returns the base type, which has no
// pin steps, so pins have to be given before the first description.
SymbolRow& SymbolRow::Desc(int textId) {
  if (m_symbol) m_symbol->AddDescription(Text(textId));
  return *this;
}

StdSymbolRow& StdSymbolRow::TriggerButton(const Gdiplus::RectF& rect) {
  if (!m_symbol) return *this;  // a row the table does not build now
  // The new part is handed over to the symbol's list and not deleted here. Its place in the list
  // is the moment of the call, after the background and title added by Std.
  m_symbol->m_parts.push_back(new CGOTriggerPrimitiveButton(rect));
  return *this;
}

StdSymbolRow& StdSymbolRow::InRow(int row, int type, int t1, int t2, float gap) {
  if (!m_symbol) return *this;  // a row the table does not build now
  AddInputLabel(m_symbol, row, type, Text(t1), Text(t2), gap);
  // Later In calls continue below the given row. In symbol 1025 three inputs take rows 1 to 3,
  // InRow(5) leaves row 4 empty and the next In lands on row 6. Only the position jumps; no pin is
  // made for an empty row.
  m_nextIn = row + 1;
  return *this;
}

StdSymbolRow& StdSymbolRow::OutRow(int row, int type, int t1, int t2, float gap) {
  if (!m_symbol) return *this;  // a row the table does not build now
  AddOutputLabel(m_symbol, row, type, Text(t1), Text(t2), gap);
  // Outputs have their own counter, so a jump here does not move the inputs. Symbol 1030 uses
  // OutRow(4), (6), (8) and (10) to put each output level with the first input of a pair.
  m_nextOut = row + 1;
  return *this;
}

StdSymbolRow& StdSymbolRow::InGroup(int first, int last, const SymbolText& text) {
  if (!m_symbol) return *this;  // a row the table does not build now
  // The builder wants a row count, and both ends belong to the group: first 3 and last 6 give 4
  // rows. The row counter stays as it is, so the label can be given before the pins it covers.
  AddInputGroupLabel(m_symbol, first, last - first + 1, text);
  return *this;
}

StdSymbolRow& StdSymbolRow::OutGroup(int first, int last, const SymbolText& text) {
  if (!m_symbol) return *this;  // a row the table does not build now
  // Same inclusive count as InGroup: rows 16 to 19 give 4. Changing the number of pins above a
  // group means shifting its first and last by hand.
  AddOutputGroupLabel(m_symbol, first, last - first + 1, text);
  return *this;
}

HandSymbolRow& HandSymbolRow::RoundBackground(int kind, const SymbolText& glyph, const Gdiplus::RectF& rect) {
  if (!m_symbol) return *this;  // a row the table does not build now
  // The kind is a plain int, and the kind families overlap: kRoundStream and kInlineGreen are both
  // 1. A constant from the wrong family compiles and selects another look.
  m_symbol->m_parts.push_back(new CGORoundPrimitiveBackground(kind, glyph, rect));
  return *this;
}

HandSymbolRow& HandSymbolRow::InlineBackground(int kind, const SymbolText& text, const Gdiplus::RectF& rect) {
  if (!m_symbol) return *this;  // a row the table does not build now
  m_symbol->m_parts.push_back(new CGOInlinePrimitiveBackground(kind, text, rect));
  return *this;
}

HandSymbolRow& HandSymbolRow::EditBackground(int kind, const Gdiplus::RectF& rect) {
  if (!m_symbol) return *this;  // a row the table does not build now
  // The kind comes from the kEdit values, not from the kEditArea ones, although both families
  // contain 1 and 2.
  m_symbol->m_parts.push_back(new CGOEditPrimitiveBackground(kind, rect));
  return *this;
}

HandSymbolRow& HandSymbolRow::EditArea(int kind, const Gdiplus::RectF& rect) {
  if (!m_symbol) return *this;  // a row the table does not build now
  m_symbol->m_parts.push_back(new CGOEditPrimitiveEditArea(kind, rect));
  return *this;
}

HandSymbolRow& HandSymbolRow::In(float y, int type, int name) {
  if (!m_symbol) return *this;  // a row the table does not build now
  // The label is left empty, so the text serves as the name alone. There is no row counter; y is
  // used as given. Symbol 1057 puts its inputs at 1, 3 and 5 and its output at 2, between the
  // first two inputs.
  AddSymbolInput(m_symbol, y, type, CString(), Text(name));
  return *this;
}

HandSymbolRow& HandSymbolRow::Out(float y, int type, int name) {
  if (!m_symbol) return *this;  // a row the table does not build now
  AddSymbolOutput(m_symbol, y, type, CString(), Text(name));
  return *this;
}

StdSymbolRow SymbolRows::Std(int id, const SymbolText& title) {
  // AddSymbol must not run for an id the table does not build now. The row is returned all the
  // same, with a null symbol, so that the rest of the chain can still be called.
  if (!m_table->Builds(id)) return StdSymbolRow(nullptr, m_g);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  // The background and title come before the row is made, because the row's constructor opens the
  // layout scope on a symbol that must already have them.
  AddStdBackgroundAndTitle(s, title, 1);
  return StdSymbolRow(s, m_g);
}

StdSymbolRow SymbolRows::StdBadge32(int id, const SymbolText& title) {
  if (!m_table->Builds(id)) return StdSymbolRow(nullptr, m_g);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  AddStdBackgroundAndTitle(s, title, 0);
  return StdSymbolRow(s, m_g);
}

SymbolRow SymbolRows::Inline(int id, const SymbolText& name, const SymbolText& text, float width, int inType,
                             int outType) {
  if (!m_table->Builds(id)) return SymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  // The builder takes the pin types before the texts and the width last, unlike the parameters of
  // this method, so the arguments are reordered here.
  BuildInlineSymbol(s, inType, outType, name, text, width);
  return SymbolRow(s);
}

SymbolRow SymbolRows::Inline2(int id, const SymbolText& name, const SymbolText& text, float width, int inType,
                              int outType1, int outType2) {
  if (!m_table->Builds(id)) return SymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  // The two output types keep their order: symbol 1112 passes CT_Mono and then CT_String, which
  // become its first and second output.
  BuildInlineSymbol2(s, inType, outType1, outType2, name, text, width);
  return SymbolRow(s);
}

SymbolRow SymbolRows::Round(int id, const SymbolText& name, const SymbolText& glyph, int kind, int inType1,
                            int inType2, int outType) {
  if (!m_table->Builds(id)) return SymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  BuildRoundSymbol(s, inType1, inType2, outType, kind, name, glyph);
  // BuildRoundSymbol is given the name but does not store it, so it is set here; without this line
  // the symbol would be the same as one from RoundUnnamed.
  s->SetName(name);
  return SymbolRow(s);
}

SymbolRow SymbolRows::RoundUnnamed(int id, const SymbolText& name, const SymbolText& glyph, int kind, int inType1,
                                   int inType2, int outType) {
  if (!m_table->Builds(id)) return SymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  BuildRoundSymbol(s, inType1, inType2, outType, kind, name, glyph);
  return SymbolRow(s);
}

SymbolRow SymbolRows::InOutInput(int id, const SymbolText& text, int kind, float width, int type) {
  if (!m_table->Builds(id)) return SymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  // The type is the last parameter here but comes right after the symbol in the builder. Both type
  // and kind can pass as int, so swapping them may go unnoticed by the compiler.
  BuildInputOnlySymbol(s, type, kind, text, width);
  return SymbolRow(s);
}

SymbolRow SymbolRows::InOutOutput(int id, const SymbolText& text, int kind, float width, int type) {
  if (!m_table->Builds(id)) return SymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  BuildOutputOnlySymbol(s, type, kind, text, width);
  return SymbolRow(s);
}

SymbolRow SymbolRows::Edit(int id, const SymbolText& name, int type) {
  if (!m_table->Builds(id)) return SymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  BuildEditSymbol(s, type, name);
  return SymbolRow(s);
}

HandSymbolRow SymbolRows::Hand(int id, const SymbolText& name, const Gdiplus::RectF& bounds) {
  if (!m_table->Builds(id)) return HandSymbolRow(nullptr);
  CPrimitiveSymbol* s = m_table->AddSymbol(id);
  // Name and bounds are set before the row is returned, so the chain only has to add parts and
  // pins. The four bounds values are x, y, width and height: {-1, 0, 6, 4} starts one unit left of
  // the origin and is 6 wide and 4 high.
  s->SetName(name);
  s->SetBounds(bounds.X, bounds.Y, bounds.Width, bounds.Height);
  return HandSymbolRow(s);
}
