#pragma once
// Builds a GDI+ string format from three texts (flags, alignment, line alignment), each a number
// or keywords found anywhere in the upper-cased text. It can be edited in the properties panel:
// its property module (MODULE 4008) answers a format on output 0 whenever a value leaves it.
#include <cstdint>
#include <memory>

#include "engine/panels/InstProperty.h"

namespace Gdiplus {
class StringFormat;
}

namespace StringFormatPins {
namespace In { enum : int { kFlags, kAlignment, kLineAlignment }; }
namespace Out { enum : int { kFormat }; }
}  // namespace StringFormatPins

class CInstStringFormat : public CInstProperty {
 public:
  static constexpr int kTypeId = 216;
  static constexpr int kEditorResourceId = 4008;
  // First file version with a stored record; older files rebuild the format from the inputs.
  static constexpr int kRecordVersion = 159;

  CInstStringFormat(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStringFormat() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  void SetPropertyValue(int32_t id, int32_t index) override;
  void CreatePropertyModule() override;

  // The three settings of texts as the inputs give them.
  static int32_t ParseFlags(const CString& text);
  static int32_t ParseAlignment(const CString& text);
  static int32_t ParseLineAlignment(const CString& text);

 private:
  void Build(TriggerId id);
  void MakeFormat(int32_t flags, int32_t alignment, int32_t lineAlignment);

  bool m_rebuildAfterLoad = false;
  std::unique_ptr<Gdiplus::StringFormat> m_format;
};
