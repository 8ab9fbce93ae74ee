/*
 * Gives components with one fixed text their common construction and string lookup, and defines
 * three that move values between lanes or precisions. The text is compiled only when nothing is
 * cached under the class name; later instances take the code already there.
 */
#include "audio/primitives/InstStreamPack.h"

#include "platform/base/StringTable.h"

// Type id and coordinates are narrowed to 16 bits for the base, so larger values would be cut.
CInstStreamFixed::CInstStreamFixed(const char* className, const char* text, int nameId, int helpId, int typeId,
                                   CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_nameId(nameId),
      m_helpId(helpId) {
  // The class name is the whole key, so classes with different texts must not share one.
  if (!UseCachedCode(className)) SetCode(className, text);
}

CString CInstStreamFixed::GetTypeName() { return LoadResString(m_nameId); }
CString CInstStreamFixed::GetTypeHelp() { return LoadResString(m_helpId); }

const char* const CInstStreamPack::kCodeText =
    "fld in0[0];fstp out0[0];fld in1[0];fstp out0[1];fld in2[0];fstp out0[2];fld in3[0];fstp out0[3];";

CInstStreamPack::CInstStreamPack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamPack", kCodeText, 25821, 25820, typeId, synth, parent, x, y) {}

// Loads and stores are both 64-bit, so nothing is rounded to float.
const char* const CInstStreamPackDouble::kCodeText =
    "streamdoublein in0;streamdoublein in1;streamdoublein in2;streamdoublein in3;streamdoubleout out0;"
    "dfld in0[0];dfstp out0[0];dfld in1[0];dfstp out0[1];dfld in2[0];dfstp out0[2];dfld in3[0];dfstp out0[3];";

CInstStreamPackDouble::CInstStreamPackDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamPackDouble", kCodeText, 25829, 25828, typeId, synth, parent, x, y) {}

// The narrowing happens in fstp, which stores each loaded double as a 32-bit float.
const char* const CInstStreamDoubleToStream::kCodeText =
    "streamdoublein in0;streamout out0;"
    "dfld in0[0];fstp out0[0];dfld in0[1];fstp out0[1];dfld in0[2];fstp out0[2];dfld in0[3];fstp out0[3];";

CInstStreamDoubleToStream::CInstStreamDoubleToStream(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamFixed("CInstStreamDoubleToStream", kCodeText, 21207, 21206, typeId, synth, parent, x, y) {}
