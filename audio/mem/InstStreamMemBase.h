#pragma once
// The base of the stream components that read or write wave memory: connector 0 carries a Mem or
// MemArray value that reaches the code through its reference variable "mem" (48 or 64 bytes in
// every sound process, rewritten in all of them at once whenever the value changes).
#include <memory>

#include "audio/stream/InstStreamBase.h"

class CMemRefInput;

class CInstStreamMemBase : public CInstStreamBase {
 public:
  CInstStreamMemBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamMemBase() override;
  CString GetTypeName() override;

  // The x86_32 section of a text written for x86_64: 32-bit registers, labels of its own.
  static CString WithBothSections(const char* declarations, const char* body64);

 protected:
  // Takes the class's code (its text made only when no engine has assembled it yet) and binds
  // "mem" to input connector 0.
  void SetMemCode(const CString& className, CString (*text)());
  // Rewrites the reference in every sound process that runs the code, under the audio lock.
  void RefreshMemRef(TriggerId id);

 private:
  std::unique_ptr<CMemRefInput> m_memInput;
};
