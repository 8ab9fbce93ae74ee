/*
 * Holds one value whose kind follows a connector data type, fills it from a connector or an
 * archive, writes it out and builds GDI+ pens and fonts from it. Ensure chooses the variant
 * alternative; TakeFrom then works on whatever kind is held, so Ensure has to run before it, while
 * LoadValue calls Ensure itself. Pens and fonts are kept as plain records and become GDI+ objects
 * only when served, so each request can bring its own scale. The archive record carries no kind
 * tag, so SaveValue and LoadValue must be given the same data type and keep the same field order.
 */
#include "values/support/AllValueHolder.h"

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "values/support/FloatListSupport.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "platform/mfc/CArchive.h"
#include "theme/drawing/DrawingText.h"

// The order of the fields is the stored layout, so the save and load functions of a record have to
// change together.
void SaveFontSpec(CArchive& ar, const CFontSpec& font) { ar << font.face << font.size << font.style; }
void LoadFontSpec(CArchive& ar, CFontSpec& font) { ar >> font.face >> font.size >> font.style; }
void SavePenSpec(CArchive& ar, const CPenSpec& pen) { ar << pen.width << pen.colour << pen.dashStyle; }
void LoadPenSpec(CArchive& ar, CPenSpec& pen) { ar >> pen.width >> pen.colour >> pen.dashStyle; }

// A type that reaches the default stores nothing; a new kind needs a case here, an alternative in
// the variant at the matching position, and cases in the switches below.
AllValueKind ValueKindOfType(int dataType) {
  switch (dataType) {
    case CT_Float: return AVK_Float;
    case CT_Int: return AVK_Int;
    case CT_String: return AVK_String;
    case CT_Boolean: return AVK_Bool;
    case CT_Colour: return AVK_Colour;
    case CT_Pen: return AVK_Pen;
    case CT_Font: return AVK_Font;
    case CT_StringFormat: return AVK_StringFormat;
    case CT_Area: return AVK_Area;
    case CT_FloatArray: return AVK_FloatArray;
    case CT_IntArray: return AVK_IntArray;
    case CT_StringArray: return AVK_StringArray;
    default: return AVK_None;
  }
}

AllValueHolder::AllValueHolder() = default;
AllValueHolder::~AllValueHolder() = default;

// Resets the value alone. A pen or font served earlier stays alive in m_pen or m_font until a
// later serve replaces it or the holder is destroyed.
void AllValueHolder::Release() { m_value = std::monostate{}; }

void AllValueHolder::Ensure(int inputType) {
  const AllValueKind kind = ValueKindOfType(inputType);
  // A value of the right kind is left as it is, so repeated calls with the same type do not reset
  // it.
  if (kind == GetKind()) return;
  Release();
  switch (kind) {
    case AVK_None: break;
    case AVK_Float: m_value.emplace<float>(0.0f); break;
    case AVK_Int: m_value.emplace<int32_t>(0); break;
    case AVK_String: m_value.emplace<CString>(); break;
    case AVK_Bool: m_value.emplace<bool>(false); break;
    case AVK_Colour: m_value.emplace<ARGBValue>(0xFF000000u); break;
    case AVK_Pen: m_value.emplace<CPenSpec>(); break;
    case AVK_Font: m_value.emplace<CFontSpec>(); break;
    case AVK_StringFormat: {
      Format& f = m_value.emplace<Format>();
      f.format = std::make_unique<Gdiplus::StringFormat>(0, 0);
      // A constructor cannot return a status, so the result of the creation is fetched and kept
      // beside the object.
      f.status = f.format->GetLastStatus();
      break;
    }
    case AVK_Area: m_value.emplace<AreaValue>(0.0f, 0.0f, 0.0f, 0.0f); break;
    case AVK_FloatArray: m_value.emplace<FloatArray>(); break;
    case AVK_IntArray: m_value.emplace<IntArray>(); break;
    case AVK_StringArray: m_value.emplace<StringArray>(); break;
  }
}

Gdiplus::Pen* AllValueHolder::ServePen(float scale) {
  const CPenSpec* spec = Get<CPenSpec>();
  if (!spec) return nullptr;
  // The new pen is complete before the assignment below destroys the old one, so an exception
  // while making it leaves the previous pen in place. A held width of 0.2 at scale 5 gives a pen
  // 1.0 wide.
  auto pen = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(spec->colour), spec->width * scale);
  pen->SetDashStyle(static_cast<Gdiplus::DashStyle>(spec->dashStyle));
  m_pen = std::move(pen);
  return m_pen.get();
}

Gdiplus::Font* AllValueHolder::ServeFont(float scale) {
  const CFontSpec* spec = Get<CFontSpec>();
  if (!spec) return nullptr;
  // m_font takes ownership of the created font. A held size of 12 at scale 1.5 asks for 18.
  m_font.reset(CreateFontFromName(spec->face, spec->size * scale, spec->style));
  return m_font.get();
}

namespace {

// Copies the held value, or gives the fallback when another kind is held, so that SaveValue can
// write a full record either way.
template <typename V>
V ValueOr(AllValueHolder& holder, V fallback) {
  const V* v = holder.Get<V>();
  return v ? *v : fallback;
}

// elementSize is the smallest stored size of one element: 1000 floats need 4000 bytes left. The
// check comes before the callers size their arrays; zero and negative counts read as an empty
// array.
int32_t ReadArrayCount(CArchive& ar, uint64_t elementSize) {
  int32_t count = 0;
  ar >> count;
  if (count <= 0) return 0;
  ar.CheckAvailable(static_cast<uint64_t>(count), elementSize);
  return count;
}

}  // namespace

void AllValueHolder::SaveValue(CArchive& ar, int dataType) {
  // Switches on the requested type rather than the held kind, so the layout of the record depends
  // on the type alone and a later load with that type stays in step.
  switch (ValueKindOfType(dataType)) {
    case AVK_None: break;
    case AVK_Float: ar << ValueOr(*this, 0.0f); break;
    case AVK_Int: ar << ValueOr<int32_t>(*this, 0); break;
    case AVK_String: ar << ValueOr(*this, CString()); break;
    case AVK_Bool: ar << static_cast<uint8_t>(ValueOr(*this, false) ? 1 : 0); break;
    case AVK_Colour: ar << ValueOr<ARGBValue>(*this, 0xFF000000u); break;
    case AVK_Pen: SavePenSpec(ar, ValueOr(*this, CPenSpec{})); break;
    case AVK_Font: SaveFontSpec(ar, ValueOr(*this, CFontSpec{})); break;
    case AVK_StringFormat: {
      const Format* f = Get<Format>();
      // Without a format three zeros are still written, which keeps the record at three integers.
      const bool held = f && f->format;
      ar << static_cast<int32_t>(held ? f->format->GetFormatFlags() : 0)
         << static_cast<int32_t>(held ? f->format->GetAlignment() : 0)
         << static_cast<int32_t>(held ? f->format->GetLineAlignment() : 0);
      break;
    }
    case AVK_Area: {
      const AreaValue a = ValueOr(*this, AreaValue(0.0f, 0.0f, 0.0f, 0.0f));
      ar << a.X << a.Y << a.Width << a.Height;
      break;
    }
    case AVK_FloatArray: {
      const FloatArray* v = Get<FloatArray>();
      // The count goes first because the loader sizes its array from it; when no array is held, a
      // count of 0 is the whole record.
      ar << static_cast<int32_t>(v ? v->size() : 0);
      if (v) for (float x : *v) ar << x;
      break;
    }
    case AVK_IntArray: {
      const IntArray* v = Get<IntArray>();
      ar << static_cast<int32_t>(v ? v->size() : 0);
      if (v) for (int32_t x : *v) ar << x;
      break;
    }
    case AVK_StringArray: {
      const StringArray* v = Get<StringArray>();
      ar << static_cast<int32_t>(v ? v->size() : 0);
      if (v) for (const CString& x : *v) ar << x;
      break;
    }
  }
}

void AllValueHolder::LoadValue(CArchive& ar, int dataType) {
  // After this call the held kind matches the case chosen below, so the cases dereference Get
  // without a null test.
  Ensure(dataType);
  switch (GetKind()) {
    case AVK_None: break;
    case AVK_Float: ar >> *Get<float>(); break;
    case AVK_Int: ar >> *Get<int32_t>(); break;
    case AVK_String: ar >> *Get<CString>(); break;
    case AVK_Bool: {
      uint8_t b = 0;
      ar >> b;
      *Get<bool>() = b != 0;
      break;
    }
    case AVK_Colour: ar >> *Get<ARGBValue>(); break;
    case AVK_Pen: LoadPenSpec(ar, *Get<CPenSpec>()); break;
    case AVK_Font: LoadFontSpec(ar, *Get<CFontSpec>()); break;
    case AVK_StringFormat: {
      int32_t flags = 0, align = 0, lineAlign = 0;
      ar >> flags >> align >> lineAlign;
      Format& f = *Get<Format>();
      // Each setter runs only if the one before succeeded, so status keeps the first failure.
      f.status = f.format->SetFormatFlags(flags);
      if (f.status == 0) f.status = f.format->SetAlignment(static_cast<Gdiplus::StringAlignment>(align));
      if (f.status == 0) f.status = f.format->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(lineAlign));
      break;
    }
    case AVK_Area: {
      AreaValue& a = *Get<AreaValue>();
      ar >> a.X >> a.Y >> a.Width >> a.Height;
      break;
    }
    case AVK_FloatArray: {
      FloatArray& v = *Get<FloatArray>();
      // Ensure keeps an array that is already there; assign replaces its old elements as well as
      // setting the new length.
      v.assign(static_cast<size_t>(ReadArrayCount(ar, 4)), 0.0f);
      for (float& x : v) ar >> x;
      break;
    }
    case AVK_IntArray: {
      IntArray& v = *Get<IntArray>();
      v.assign(static_cast<size_t>(ReadArrayCount(ar, 4)), 0);
      for (int32_t& x : v) ar >> x;
      break;
    }
    case AVK_StringArray: {
      StringArray& v = *Get<StringArray>();
      const int32_t count = ReadArrayCount(ar, 1);  // each text takes at least its length byte
      // Items of an array held before would otherwise stay in front of the loaded ones. The count
      // is read first, so a rejected count leaves them untouched.
      v.clear();
      for (int32_t k = 0; k < count; ++k) {
        CString text;
        ar >> text;
        v.push_back(text);
      }
      break;
    }
  }
}

bool AllValueHolder::TakeFrom(CConnectorIn* in, TriggerId id, bool cloneFormat) {
  // Without an input the held value stays as it was, and this counts as success.
  if (!in) return true;
  return TryGrow([&] {
    switch (GetKind()) {
      case AVK_None: break;
      case AVK_Float: *Get<float>() = in->GetFloat(id); break;
      case AVK_Int: *Get<int32_t>() = in->GetInt(id); break;
      case AVK_String: *Get<CString>() = in->GetString(id); break;
      case AVK_Bool: *Get<bool>() = in->GetBoolean(id); break;
      case AVK_Colour: {
        const ARGBValue* c = in->GetColor(id);
        *Get<ARGBValue>() = c ? *c : 0xFF000000u;
        break;
      }
      case AVK_Pen: {
        // These values stay when the input yields no pen. The width is 1 here, unlike the 0.2 of a
        // freshly made CPenSpec. The pen is asked for at scale 1, so the record stays unscaled and
        // ServePen can apply the scale once.
        CPenSpec spec{1.0f, 0xFF000000u, 0};
        if (const Gdiplus::Pen* pen = in->R2L_GetPen(id, 1.0f)) {
          Gdiplus::Color colour;
          pen->GetColor(&colour);
          spec = CPenSpec{pen->GetWidth(), colour.GetValue(), static_cast<int32_t>(pen->GetDashStyle())};
        }
        *Get<CPenSpec>() = spec;
        break;
      }
      case AVK_Font: {
        CFontSpec spec{"Arial", 1.0f, 0};
        if (const Gdiplus::Font* font = in->R2L_GetFont(id, 1.0f)) {
          // An empty family name is replaced by Arial, while the size and style are still taken
          // from the font.
          const std::string face = font->GetFamilyName();
          spec = CFontSpec{face.empty() ? CString("Arial") : CString(face), font->GetSize(), font->GetStyle()};
        }
        *Get<CFontSpec>() = spec;
        break;
      }
      case AVK_StringFormat: {
        Format& f = *Get<Format>();
        const Gdiplus::StringFormat* source = in->R2L_GetStringFormat(id);
        if (cloneFormat) {
          f.format.reset(source ? source->Clone() : nullptr);
          // The pointer must not stay null, because the copying path below and LoadValue use it
          // without a test.
          if (!f.format) f.format = std::make_unique<Gdiplus::StringFormat>(0, 0);
          f.status = f.format->GetLastStatus();
          break;
        }
        // Without cloning, the held object stays the same one and only its flags and two
        // alignments change; a missing source sets all three to 0. As in LoadValue, the first
        // failure ends the sequence.
        f.status = f.format->SetFormatFlags(source ? source->GetFormatFlags() : 0);
        if (f.status == 0)
          f.status = f.format->SetAlignment(source ? source->GetAlignment() : Gdiplus::StringAlignment(0));
        if (f.status == 0)
          f.status = f.format->SetLineAlignment(source ? source->GetLineAlignment() : Gdiplus::StringAlignment(0));
        break;
      }
      case AVK_Area: {
        const AreaValue* a = in->R2L_GetArea(id);
        *Get<AreaValue>() = a ? *a : AreaValue(0.0f, 0.0f, 0.0f, 0.0f);
        break;
      }
      case AVK_FloatArray: {
        // The elements are copied, so the holder does not depend on the source's array after the
        // call; a null array empties the held one.
        const FloatArray* a = in->GetFloatArray(id);
        *Get<FloatArray>() = a ? *a : FloatArray{};
        break;
      }
      case AVK_IntArray: {
        const IntArray* a = in->GetIntArray(id);
        *Get<IntArray>() = a ? *a : IntArray{};
        break;
      }
      case AVK_StringArray: {
        const StringArray* a = in->GetStringArray(id);
        *Get<StringArray>() = a ? *a : StringArray{};
        break;
      }
    }
  });
}
