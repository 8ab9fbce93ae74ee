/*
 * Translates the ids of legacy boundary components and stored data types into current data types,
 * and handles the flag byte that goes with a boundary's type. FlagsForChosenType and
 * StreamFlagBitsOf produce the generic stream bits, while GenericStreamTypeOf and
 * IsFixedStreamType read them back. The functions depend only on their arguments and the constant
 * tables.
 */
#include "engine/moduletypes/BoundaryTypes.h"

#include "catalogue/ConnectorDataType.h"
#include "platform/mfc/CString.h"

namespace {

struct LegacyBoundary {
  int id;
  int type;
};

const LegacyBoundary kLegacyInputs[] = {
    {2, CT_String}, {3, CT_Float}, {91, CT_Int},     {73, CT_Midi},    {23, CT_Poly},   {75, CT_Mono},  {60, CT_View},
    {82, CT_Area},  {112, CT_Trigger}, {80, CT_Colour}, {114, CT_Bitmap}, {135, CT_Bus}, {122, CT_None},
};

const LegacyBoundary kLegacyOutputs[] = {
    {4, CT_String}, {5, CT_Float},  {92, CT_Int},      {74, CT_Midi},   {24, CT_Poly},    {9, CT_Mono},
    {10, CT_Mono},  {76, CT_Mono},  {61, CT_View},     {83, CT_Area},   {113, CT_Trigger}, {81, CT_Colour},
    {115, CT_Bitmap}, {136, CT_Bus}, {123, CT_None},
};

template <size_t N>
int Find(const LegacyBoundary (&table)[N], int id) {
  for (const LegacyBoundary& row : table)
    if (row.id == id) return row.type;
  return -1;
}

bool InGroup(int type, int group) { return ConnectorTypeInGroup(static_cast<unsigned>(type), static_cast<unsigned>(group)); }

}  // namespace

int LegacyInputBoundaryType(int typeId) { return Find(kLegacyInputs, typeId); }
int LegacyOutputBoundaryType(int typeId) { return Find(kLegacyOutputs, typeId); }

// An id without a legacy mapping passes through unchanged, so current ids can be given here too.
int MapStoredDataType(int type) {
  switch (type) {
    case CT_LegacyPoly: return CT_Poly;
    case CT_LegacyNone: return CT_None;
    case CT_LegacyFloatArray: return CT_FloatArray;
    default: return type;
  }
}

uint8_t StreamFlagBitsOf(int type) {
  if (InGroup(type, CTG_FloatStreams)) return BF_GenericStream;
  if (InGroup(type, CTG_BooleanStreams)) return BF_GenericStreamBoolean;
  if (InGroup(type, CTG_DoubleStreams)) return BF_GenericStreamDouble;
  return 0;
}

uint8_t FlagsForChosenType(int type) {
  switch (type) {
    case CT_Template: return 0;
    case CT_Stream: return BF_FixedType | BF_GenericStream;
    case CT_StreamBoolean: return BF_FixedType | BF_GenericStreamBoolean;
    case CT_StreamDouble: return BF_FixedType | BF_GenericStreamDouble;
    default: return BF_FixedType;
  }
}

// The bits are tested in a fixed order, so the float bit wins if several are set. Flags 0x05 fail
// the 0x02 test, pass the 0x04 test and give CT_StreamBoolean.
int GenericStreamTypeOf(uint8_t flags) {
  if (flags & BF_GenericStream) return CT_Stream;
  if (flags & BF_GenericStreamBoolean) return CT_StreamBoolean;
  if (flags & BF_GenericStreamDouble) return CT_StreamDouble;
  return 0;
}

// Each group is checked only against its own generic bit: a float type with flags 0x01 gives true,
// with 0x03 false.
bool IsFixedStreamType(int type, uint8_t flags) {
  if (!(flags & BF_FixedType)) return false;
  if (InGroup(type, CTG_PolyMonoFloat) && !(flags & BF_GenericStream)) return true;
  if (InGroup(type, CTG_PolyMonoBoolean) && !(flags & BF_GenericStreamBoolean)) return true;
  if (InGroup(type, CTG_PolyMonoDouble) && !(flags & BF_GenericStreamDouble)) return true;
  return false;
}

void SplitBoundaryLabel(const char* text, CString& label, CString& description) {
  const CString whole(text);
  // The separator is two characters, a backslash and an n, hence the skip of 2 below: in
  // "Gain\nLevel" it is found at 4 and the description starts at 6.
  const int at = whole.Find("\\n");
  if (at < 0) {
    label = whole;
    description.Empty();
    return;
  }
  label = whole.Left(at);
  description = whole.Mid(at + 2, whole.GetLength() - at - 2);
  // Only a separator with nothing after it gives "<0>"; text without a separator leaves the
  // description empty.
  if (description.IsEmpty()) description = "<0>";
}
