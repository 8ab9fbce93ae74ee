#pragma once
// Lane packing and the double-to-float conversion: lane k of a packed value is lane 0 of input
// k; a double stream becomes a float stream lane by lane (rounded to nearest).
#include "audio/stream/InstStreamBase.h"

enum StreamPackPin { kPackIn0 = 0, kPackIn1 = 1, kPackIn2 = 2, kPackIn3 = 3, kPackOut = 0 };
enum StreamDoubleToStreamPin { kDoubleIn = 0, kFloatOut = 0 };

// A stream component of one fixed text and string ids, cached under its class name.
class CInstStreamFixed : public CInstStreamBase {
 public:
  CString GetTypeName() override;
  CString GetTypeHelp() override;

 protected:
  CInstStreamFixed(const char* className, const char* text, int nameId, int helpId, int typeId, CSynth* synth,
                   CInstCustom* parent, int x, int y);

 private:
  int m_nameId;
  int m_helpId;
};

class CInstStreamPack : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamPack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamPackDouble : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamPackDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamDoubleToStream : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamDoubleToStream(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
