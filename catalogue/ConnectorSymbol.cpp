/*
 * Keeps one symbol object per connector type and works out the colours of connectors and links. A
 * static table of rows supplies name, shape, glyph and base colour ids; on first use a symbol is
 * created for each row and stored in a slot indexed by type id. Symbols hold theme colour ids
 * rather than colours, and these become ARGB values only when asked for, through the lookup
 * function set by SetConnectorThemeColourLookup. Until that is set, every theme colour reads as 0.
 */
#include "catalogue/ConnectorSymbol.h"

namespace {

// The type must be unique among the rows and below kConnectorDataTypeCount, because it indexes the
// slot array directly. Names need not be unique: CT_Float and CT_FloatDisabled are both "Float".
struct ConnectorTypeRow {
  int type;
  const char* name;
  int shape;
  int glyph;
  int backgroundColourId;  // border, icon and shadow follow at +44, +88, +132
  int linkColourId;        // highlight and contrast follow at +44, +88
};

// In creation order. 0 and 41 have symbols but no style (shape none, no colours).
const ConnectorTypeRow kConnectorTypeRows[] = {
    {CT_String, "String", CSK_Plain, CG_S, 595, 449},
    {CT_StringArray, "StringArray", CSK_Array, CG_S, 596, 450},
    {CT_Preset, "Preset", CSK_Plain, CG_P, 597, 451},
    {CT_Float, "Float", CSK_Plain, CG_F, 598, 452},
    {CT_FloatDisabled, "Float", CSK_Plain, CG_None, 605, 453},
    {CT_FloatArray, "FloatArray", CSK_Array, CG_F, 599, 454},
    {CT_Int, "Int", CSK_Plain, CG_I, 600, 455},
    {CT_IntArray, "IntArray", CSK_Array, CG_I, 601, 456},
    {CT_Boolean, "Boolean", CSK_Plain, CG_Pulse, 602, 457},
    {CT_BooleanDisabled, "Boolean", CSK_Plain, CG_None, 604, 458},
    {CT_Trigger, "Trigger", CSK_Plain, CG_T, 603, 459},
    {CT_PointArray, "PointArray", CSK_Array, CG_BigDot, 606, 460},
    {CT_BitmapArray, "BitmapArray", CSK_Array, CG_Square, 607, 461},
    {CT_View, "View", CSK_Plain, CG_V, 608, 462},
    {CT_Area, "Area", CSK_Plain, CG_A, 609, 463},
    {CT_Mouse, "Mouse", CSK_Plain, CG_Mouse, 610, 464},
    {CT_Colour, "Colour", CSK_Plain, CG_C, 611, 465},
    {CT_ColourMatrix, "ColourMatrix", CSK_Plain, CG_Bars, 612, 466},
    {CT_Pen, "Pen", CSK_Plain, CG_Nib, 613, 467},
    {CT_Bitmap, "Bitmap", CSK_Plain, CG_Square, 614, 468},
    {CT_Font, "Font", CSK_Plain, CG_SmallF, 615, 469},
    {CT_StringFormat, "StringFormat", CSK_Plain, CG_Pilcrow, 616, 470},
    {CT_Value, "Value", CSK_Plain, CG_V, 617, 471},
    {CT_Midi, "Midi", CSK_Plain, CG_M, 619, 473},
    {CT_Voices, "Voices", CSK_Plain, CG_V, 620, 474},
    {CT_Mono, "Mono", CSK_Plain, CG_Dot, 621, 475},
    {CT_Mono4, "Mono4", CSK_Plain, CG_FourDots, 622, 476},
    {CT_MonoBoolean, "MonoBoolean", CSK_Plain, CG_Pulse, 623, 477},
    {CT_MonoInt, "MonoInt", CSK_Plain, CG_I, 624, 478},
    {CT_MonoDouble, "MonoDouble", CSK_DoubleStream, CG_Dot, 625, 479},
    {CT_Mono4Double, "Mono4Double", CSK_DoubleStream, CG_FourDots, 626, 480},
    {CT_Poly, "Poly", CSK_Plain, CG_Wave, 627, 481},
    {CT_PolyBoolean, "PolyBoolean", CSK_Plain, CG_Pulse, 628, 482},
    {CT_PolyDouble, "PolyDouble", CSK_DoubleStream, CG_Wave, 629, 483},
    {CT_Template, "Template", CSK_Plain, CG_None, 630, 484},
    {CT_Stream, "Stream", CSK_Plain, CG_Wave, 631, 485},
    {CT_StreamBoolean, "StreamBoolean", CSK_Plain, CG_Pulse, 632, 486},
    {CT_StreamDouble, "StreamDouble", CSK_DoubleStream, CG_Wave, 633, 487},
    {CT_Mem, "Mem", CSK_Mem, CG_None, 634, 488},
    {CT_MemArray, "MemArray", CSK_MemArray, CG_FrontFill, 635, 489},
    {CT_MemStereo, "MemStereo", CSK_Mem, CG_TwoDots, 636, 490},
    {CT_MemMono, "MemMono", CSK_Mem, CG_Dot, 637, 491},
    {CT_Rule, "Rule", CSK_Plain, CG_None, 618, 472},
    {CT_Bus, "Bus", CSK_Plain, CG_B, 638, 492},
    {CT_None, "", CSK_None, CG_None, 0, 0},
    {CT_Invisible, "Invisible", CSK_None, CG_None, 0, 0},
};

// A background id of 0 marks a row without style, so CT_None and CT_Invisible yield null here
// although they have symbols.
const ConnectorTypeRow* FindStyle(int type) {
  for (const ConnectorTypeRow& row : kConnectorTypeRows)
    if (row.type == type && row.backgroundColourId != 0) return &row;
  return nullptr;
}

// Owns the symbols; callers get plain pointers that they must not delete.
class CConnectorTypeTable {
 public:
  CConnectorTypeTable() {
    for (const ConnectorTypeRow& row : kConnectorTypeRows) m_slots[row.type] = new CGOConnectorSymbol(row.type, row.name);
  }
  ~CConnectorTypeTable() {
    for (CGOConnectorSymbol*& slot : m_slots) {
      delete slot;
      slot = nullptr;
    }
  }
  // The id is unsigned, so a negative number converted to it becomes huge and yields null.
  CGOConnectorSymbol* Get(unsigned id) const { return id < kConnectorDataTypeCount ? m_slots[id] : nullptr; }

 private:
  // Zeroed at the start, so ids without a row, such as CT_LegacyFloatArray (10), answer null.
  CGOConnectorSymbol* m_slots[kConnectorDataTypeCount] = {};
};

ThemeColourLookup g_colourLookup = nullptr;

// Id 0 means no colour and never reaches the lookup. The result 0 is fully transparent in ARGB.
uint32_t ThemeColour(int themeId) { return themeId != 0 && g_colourLookup ? g_colourLookup(themeId) : 0; }

// Each ARGB channel moved from c0 toward c1 by t, clamped to 0..255 and truncated.
uint32_t BlendColour(uint32_t c0, uint32_t c1, float t) {
  // Halfway from 0xFF000000 to 0xFFFF8000: blue stays 0, green 128 gives 64, red 255 gives 127.5
  // cut to 127, alpha stays 255, so the result is 0xFF7F4000.
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float a = static_cast<float>((c0 >> shift) & 0xFF), b = static_cast<float>((c1 >> shift) & 0xFF);
    float v = a + (b - a) * t;
    // The clamp must come before the shift: a value above 255 would spill into the next channel.
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    result |= static_cast<uint32_t>(v) << shift;
  }
  return result;
}

uint32_t ColourBetween(int fromId, int toId, float t) {
  // At or beyond either end a single theme colour is returned exactly, with one lookup and no
  // rounding; only a t strictly inside 0 to 1 is blended.
  if (t <= 0) return ThemeColour(fromId);
  if (t >= 1) return ThemeColour(toId);
  return BlendColour(ThemeColour(fromId), ThemeColour(toId), t);
}

// Built on first use, freed at exit.
CConnectorTypeTable& Table() {
  // As a local static it does not depend on the order in which globals of other source files are
  // initialised.
  static CConnectorTypeTable table;
  return table;
}

}  // namespace

// Finds its own row again by type to take the style. Without a styled row, the shape, glyph and
// colour ids keep the values the class gives them initially.
CGOConnectorSymbol::CGOConnectorSymbol(int type, const CString& name)
    : CGraphicsObj(Gdiplus::RectF(-1, -1, 2, 2)), m_type(type), m_name(name) {
  if (const ConnectorTypeRow* style = FindStyle(type)) {
    m_shape = style->shape;
    m_glyph = style->glyph;
    int bg = style->backgroundColourId, link = style->linkColourId;
    // The positions must follow the CCS_ constants used as indexes: background, border, shadow,
    // icon, then link, highlight, contrast. The shadow's +132 therefore stands before the icon's
    // +88. String gives 595, 639, 727, 683, 449, 493, 537.
    int ids[CCS_Count] = {bg, bg + 44, bg + 132, bg + 88, link, link + 44, link + 88};
    for (int i = 0; i < CCS_Count; ++i) m_colourIds[i] = ids[i];
  }
}

// t runs from the plain link colour at 0 to the highlight at 1.
uint32_t CGOConnectorSymbol::GetLinkColour(float t) const {
  return ColourBetween(m_colourIds[CCS_Link], m_colourIds[CCS_LinkHighlight], t);
}

uint32_t CGOConnectorSymbol::GetLinkContrastColour(float t) const {
  return ColourBetween(m_colourIds[CCS_Link], m_colourIds[CCS_LinkContrast], t);
}

// Since symbols keep only ids, a new lookup takes effect at the next colour request, with nothing
// to rebuild. Passing null turns all theme colours back to 0.
void SetConnectorThemeColourLookup(ThemeColourLookup lookup) { g_colourLookup = lookup; }

// Null comes back both for an id out of range and for one without a row, so callers must check.
CGOConnectorSymbol* GetConnectorSymbol(unsigned id) {
  if (id >= kConnectorDataTypeCount) return nullptr;
  return Table().Get(id);
}

// An empty name does not prove that the id is unknown, since CT_None has a symbol whose name is
// empty.
CString GetConnectorTypeName(unsigned id) {
  CGOConnectorSymbol* symbol = GetConnectorSymbol(id);
  return symbol ? symbol->GetName() : CString();
}
