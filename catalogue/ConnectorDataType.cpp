/*
 * Answers which connector types belong to a group, and gives the sort test and the display order
 * for lists of types. Group membership is written out as literal lists searched in turn, and the
 * combined groups ask the same function again for their parts. Nothing is stored between calls. A
 * new type therefore has to be added by hand to each list it belongs in, and to the display order
 * if users are to be offered it.
 */
#include "catalogue/ConnectorDataType.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Linear search. An id that is in no list, such as 60, is simply not found, so callers need no
// range check.
bool IsOneOf(unsigned type, std::initializer_list<int> members) {
  return std::find(members.begin(), members.end(), static_cast<int>(type)) != members.end();
}

}  // namespace

bool ConnectorTypeInGroup(unsigned type, unsigned group) {
  switch (group) {
    case CTG_AllStreams:
      // The float, double and boolean stream groups plus CT_MonoInt, which is in none of those
      // three: 4 + 4 + 3 + 1 = 12 types. Keep this list in step with theirs.
      return IsOneOf(type, {CT_Poly, CT_Mono, CT_PolyBoolean, CT_Mono4, CT_MonoBoolean, CT_MonoInt, CT_Stream,
                            CT_StreamBoolean, CT_StreamDouble, CT_PolyDouble, CT_MonoDouble, CT_Mono4Double});
    case CTG_FloatStreams:
      return IsOneOf(type, {CT_Poly, CT_Mono, CT_Mono4, CT_Stream});
    case CTG_DoubleStreams:
    case CTG_DoubleStreams2:
      return IsOneOf(type, {CT_StreamDouble, CT_PolyDouble, CT_MonoDouble, CT_Mono4Double});
    case CTG_BooleanStreams:
      return IsOneOf(type, {CT_PolyBoolean, CT_MonoBoolean, CT_StreamBoolean});
    case CTG_MonoFamily:
      return IsOneOf(type, {CT_Mono, CT_Mono4, CT_MonoBoolean, CT_MonoInt, CT_MonoDouble, CT_Mono4Double});
    case CTG_PolyFamily:
      return IsOneOf(type, {CT_Poly, CT_PolyBoolean, CT_PolyDouble});
    case CTG_StreamFamily:
      return IsOneOf(type, {CT_Stream, CT_StreamBoolean, CT_StreamDouble});
    case CTG_PolyMonoFloat:
      return IsOneOf(type, {CT_Poly, CT_Mono, CT_Mono4});
    case CTG_PolyMonoDouble:
      return IsOneOf(type, {CT_PolyDouble, CT_MonoDouble, CT_Mono4Double});
    case CTG_PolyMonoBoolean:
      return IsOneOf(type, {CT_PolyBoolean, CT_MonoBoolean});
    case CTG_FloatOrBooleanStreams:
      // The recursion is one level deep, since both groups asked for are plain lists. CT_MonoInt
      // and the double streams stay outside.
      return ConnectorTypeInGroup(type, CTG_FloatStreams) || ConnectorTypeInGroup(type, CTG_BooleanStreams);
    case CTG_MonoOrPolyFamily:
      return ConnectorTypeInGroup(type, CTG_MonoFamily) || ConnectorTypeInGroup(type, CTG_PolyFamily);
    case CTG_MemTypes:
      return IsOneOf(type, {CT_Mem, CT_MemArray, CT_MemStereo, CT_MemMono});
    case CTG_PlainValues:
    case CTG_PlainValues2:
      return IsOneOf(type, {CT_String, CT_Float, CT_Int, CT_Trigger, CT_Boolean, CT_FloatArray, CT_IntArray,
                            CT_StringArray});
    default:
      return false;
  }
}

bool ConnectorTypeOrderLess(int a, int b) {
  if (a == CT_Template || a == CT_None) return true;
  if (b == CT_Template || b == CT_None) return false;
  // Reached only when neither side is Template or none, so plain ids decide: Float (2) comes
  // before Int (3).
  return a < b;
}

// Leaves out 13 of the 52 ids: none, the six gap ids, Invisible, the two disabled variants,
// MonoInt, MemStereo and MemMono. Each call builds a new vector that the caller may change.
std::vector<int> GetConnectorTypeDisplayOrder() {
  return {CT_Template, CT_Trigger,      CT_Boolean,     CT_Float,       CT_Int,          CT_String,
          CT_FloatArray, CT_IntArray,   CT_StringArray, CT_Value,       CT_Mem,          CT_MemArray,
          CT_Stream,   CT_Poly,         CT_Mono,        CT_StreamBoolean, CT_PolyBoolean, CT_MonoBoolean,
          CT_StreamDouble, CT_PolyDouble, CT_MonoDouble, CT_Mono4,       CT_Mono4Double,  CT_Midi,
          CT_Voices,   CT_Preset,       CT_Bus,         CT_View,        CT_Area,         CT_Mouse,
          CT_Colour,   CT_ColourMatrix, CT_Pen,         CT_Font,        CT_StringFormat, CT_Bitmap,
          CT_BitmapArray, CT_PointArray, CT_Rule};
}
