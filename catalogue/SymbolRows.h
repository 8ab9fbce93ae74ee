#pragma once
// Row helpers for the symbol definitions: one statement per symbol, so that the definition files
// read like the tables of facts they hold.
//
//   rows.Std(326, 21132).In(CT_Trigger, 21135, 21136).Out(CT_Int, 21139).Desc(19115);
//
// Each helper makes the symbol with CPrimitiveSymbolTable::AddSymbol and builds its shape with
// the builder operations of the symbol table; the returned row object takes the pins, flags,
// description texts and the type's name and help ids (TypeTexts) in that order. The row's flags
// are 1 unless Flags() says otherwise, and are ORed into the symbol when the statement ends; a
// standard row is laid out at that moment too.
// Texts are string-resource ids (0: no text) or literals. A row of an id the table does not build
// now (a lookup builds only its own symbol) has no symbol, and its steps cost nothing.
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"

// Background kinds used by the rows.
enum SymbolRowKind : int {
  kInlineGray = 0,
  kInlineGreen = 1,
  kInlineRule = 2,
  kRoundGreen = 0,
  kRoundStream = 1,
  kRoundRule = 2,
  kInOutGray = 0,
  kInOutGreen = 1,
  kInOutSequencer = 2,
  // Edit backgrounds (kind 0 is the edit box that BuildEditSymbol makes) and edit areas.
  kEditMultiLine = 1,
  kEditAssembler = 2,
  kEditDsp = 3,
  kEditRubyEnabled = 4,
  kEditAreaMultiLine = 1,
  kEditAreaCode = 2,
};

// The common tail of every row: flags and description texts.
class SymbolRow {
 public:
  explicit SymbolRow(CPrimitiveSymbol* symbol) : m_symbol(symbol) {}
  SymbolRow(const SymbolRow&) = delete;
  SymbolRow& operator=(const SymbolRow&) = delete;
  ~SymbolRow();

  // Replaces the default flags 1.
  SymbolRow& Flags(int flags) {
    m_flags = flags;
    return *this;
  }
  // Appends a description text (an empty text is not appended).
  SymbolRow& Desc(int textId);
  // The string ids of the type's name and help text, read by the component base.
  SymbolRow& TypeTexts(int nameId, int helpId) {
    if (m_symbol) {
      m_symbol->m_typeNameId = nameId;
      m_symbol->m_typeHelpId = helpId;
    }
    return *this;
  }

  CPrimitiveSymbol* Symbol() const { return m_symbol; }

 protected:
  CPrimitiveSymbol* m_symbol;
  int m_flags = 1;
};

// A standard symbol: background and title, pins in rows with their labels, laid out at the end.
// A pin goes to the row after the previous pin of its side unless a row is given (InRow/OutRow).
class StdSymbolRow : public SymbolRow {
 public:
  // Opens the layout scope on a symbol that has its standard background and title.
  StdSymbolRow(CPrimitiveSymbol* symbol, Gdiplus::Graphics* g) : SymbolRow(symbol), m_layout(g, symbol) {}

  // A trigger button part, made in every run mode; given before the pins, it follows the standard parts.
  StdSymbolRow& TriggerButton(const Gdiplus::RectF& rect);

  // A pin with texts t1/t2 as AddInputLabel takes them: one text is the name, two are label and name.
  StdSymbolRow& In(int type, int t1 = 0, int t2 = 0, float gap = 0) { return InRow(m_nextIn, type, t1, t2, gap); }
  StdSymbolRow& Out(int type, int t1 = 0, int t2 = 0, float gap = 0) { return OutRow(m_nextOut, type, t1, t2, gap); }
  StdSymbolRow& InRow(int row, int type, int t1 = 0, int t2 = 0, float gap = 0);
  StdSymbolRow& OutRow(int row, int type, int t1 = 0, int t2 = 0, float gap = 0);
  // A group label beside the rows first..last (counted from 1).
  StdSymbolRow& InGroup(int first, int last, const SymbolText& text);
  StdSymbolRow& OutGroup(int first, int last, const SymbolText& text);

 private:
  CSymbolLayoutScope m_layout;  // ends after the row's flags and descriptions: lays the symbol out
  int m_nextIn = 1;
  int m_nextOut = 1;
};

// A symbol set up directly: name, bounds, its parts in the order given (made in every run mode) and
// pins at given y positions; a pin's one text is its name.
class HandSymbolRow : public SymbolRow {
 public:
  using SymbolRow::SymbolRow;
  HandSymbolRow& RoundBackground(int kind, const SymbolText& glyph, const Gdiplus::RectF& rect);
  HandSymbolRow& InlineBackground(int kind, const SymbolText& text, const Gdiplus::RectF& rect);
  HandSymbolRow& EditBackground(int kind, const Gdiplus::RectF& rect);
  HandSymbolRow& EditArea(int kind, const Gdiplus::RectF& rect);
  HandSymbolRow& In(float y, int type, int name = 0);
  HandSymbolRow& Out(float y, int type, int name = 0);
};

// Makes the rows of one definition group in a table.
class SymbolRows {
 public:
  SymbolRows(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g) : m_table(table), m_g(g) {}

  // Standard symbol; StdBadge32 gives the title the "32" badge (title kind 0).
  StdSymbolRow Std(int id, const SymbolText& title);
  StdSymbolRow StdBadge32(int id, const SymbolText& title);
  SymbolRow Inline(int id, const SymbolText& name, const SymbolText& text, float width, int inType, int outType);
  SymbolRow Inline2(int id, const SymbolText& name, const SymbolText& text, float width, int inType, int outType1,
                    int outType2);
  // Round operator symbol; unlike the bare builder it keeps the name.
  SymbolRow Round(int id, const SymbolText& name, const SymbolText& glyph, int kind, int inType1, int inType2,
                  int outType);
  // Round operator symbol as the bare builder makes it: the name is written in the row but not
  // stored (the round symbols of ids 1..295 have none).
  SymbolRow RoundUnnamed(int id, const SymbolText& name, const SymbolText& glyph, int kind, int inType1,
                         int inType2, int outType);
  SymbolRow InOutInput(int id, const SymbolText& text, int kind, float width, int type);
  SymbolRow InOutOutput(int id, const SymbolText& text, int kind, float width, int type);
  SymbolRow Edit(int id, const SymbolText& name, int type);
  HandSymbolRow Hand(int id, const SymbolText& name, const Gdiplus::RectF& bounds);

 private:
  CPrimitiveSymbolTable* m_table;
  Gdiplus::Graphics* m_g;
};
