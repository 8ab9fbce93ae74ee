#pragma once
// The value holder of the holding any-type primitives: one value of any kind, made to fit the data
// type of the component's input 0, with the GDI+ pen and font last served from it. Also the stored
// forms of the font and pen value records.
#include <cstdint>
#include <memory>
#include <variant>

#include "engine/core/ProtocolTypes.h"
#include "platform/mfc/CString.h"

// The kind of value held; the order is that of the holder's alternatives.
enum AllValueKind : int32_t {
  AVK_None = 0,
  AVK_Float = 1,
  AVK_Int = 2,
  AVK_String = 3,
  AVK_Bool = 4,
  AVK_Colour = 5,
  AVK_Pen = 6,
  AVK_Font = 7,
  AVK_StringFormat = 8,
  AVK_Area = 9,
  AVK_FloatArray = 10,
  AVK_IntArray = 11,
  AVK_StringArray = 12,
};

// A font value: face name, size in pixels at scale 1, GDI+ style bits.
struct CFontSpec {
  CString face = "Arial";
  float size = 1.0f;
  int32_t style = 0;
  bool operator==(const CFontSpec&) const = default;
};

// A pen value: width at scale 1, ARGB colour, GDI+ dash style.
struct CPenSpec {
  float width = 0.2f;
  ARGBValue colour = 0xFF000000u;
  int32_t dashStyle = 0;
  bool operator==(const CPenSpec&) const = default;
};

// Stored forms: face as an archive string, size f32, style i32 / width f32, colour u32, dash i32.
void SaveFontSpec(CArchive& ar, const CFontSpec& font);
void LoadFontSpec(CArchive& ar, CFontSpec& font);
void SavePenSpec(CArchive& ar, const CPenSpec& pen);
void LoadPenSpec(CArchive& ar, CPenSpec& pen);

// The kind held for a connector data type (AVK_None for types that hold nothing).
AllValueKind ValueKindOfType(int dataType);

class AllValueHolder {
 public:
  // A string format with the last GDI+ status of an operation on it.
  struct Format {
    std::unique_ptr<Gdiplus::StringFormat> format;
    int32_t status = 0;
  };
  using Value = std::variant<std::monostate, float, int32_t, CString, bool, ARGBValue, CPenSpec, CFontSpec, Format,
                             AreaValue, FloatArray, IntArray, StringArray>;

  AllValueHolder();
  ~AllValueHolder();
  AllValueHolder(const AllValueHolder&) = delete;
  AllValueHolder& operator=(const AllValueHolder&) = delete;

  // Makes the held value fit the data type of input 0: a value of another kind is released first,
  // a missing value is made with its starting content; a type that holds nothing releases it.
  void Ensure(int inputType);
  void Release();
  AllValueKind GetKind() const { return static_cast<AllValueKind>(m_value.index()); }

  // The held value of kind T, null when the holder holds another kind.
  template <typename T>
  T* Get() {
    return std::get_if<T>(&m_value);
  }

  // Pulls the input's value with the id in the kind the holder holds (after Ensure) and keeps it;
  // an input that yields nothing leaves the kind's empty value (pen: width 1, opaque black, solid;
  // font: "Arial", 1, regular). A string format takes the source's flags and alignments, or with
  // cloneFormat becomes a clone of it. False when the value could not be stored (memory).
  bool TakeFrom(CConnectorIn* in, TriggerId id, bool cloneFormat = false);

  // The held value's record for a connector data type (the value of the kind that type holds, or
  // that kind's empty value when another kind is held): string, f32, i32, four f32 (area), u32
  // (colour), one byte (bool), the pen and font records, three i32 (string format: flags, alignment,
  // line alignment), or an i32 count and the elements (arrays).
  // Types that hold nothing write nothing.
  void SaveValue(CArchive& ar, int dataType);
  // Makes the holder fit the type and reads its record. Array counts larger than the bytes left
  // throw "File corrupted!" before anything is allocated.
  void LoadValue(CArchive& ar, int dataType);

  // A new pen (font) made from the held pen (font) value at the scale; it replaces the one served
  // before and stays the holder's until the next request. Null when no pen (font) is held.
  Gdiplus::Pen* ServePen(float scale);
  Gdiplus::Font* ServeFont(float scale);

 private:
  Value m_value;
  std::unique_ptr<Gdiplus::Pen> m_pen;
  std::unique_ptr<Gdiplus::Font> m_font;
};
