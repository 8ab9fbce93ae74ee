#pragma once
// Connector data types: the closed set of types a connector carries, the groups the rest of the
// system tests them by, and the order in which types are offered to the user.
#include <vector>

// Stored in schematics as a number; the gaps (10, 11, 19, 22, 26, 40) are types of old files
// that have no symbol today.
enum ConnectorDataType : int {
  CT_None = 0,
  CT_String = 1,
  CT_Float = 2,
  CT_Int = 3,
  CT_Midi = 4,
  CT_Poly = 5,
  CT_Mono = 6,
  CT_View = 7,
  CT_Area = 8,
  CT_Trigger = 9,
  CT_LegacyFloatArray = 10,  // read as CT_FloatArray
  CT_Unused11 = 11,
  CT_Mouse = 12,
  CT_Colour = 13,
  CT_Pen = 14,
  CT_Boolean = 15,
  CT_Bitmap = 16,
  CT_Font = 17,
  CT_StringFormat = 18,
  CT_LegacyNone = 19,  // read as CT_None
  CT_Template = 20,
  CT_Bus = 21,
  CT_Unused22 = 22,
  CT_FloatArray = 23,
  CT_IntArray = 24,
  CT_PolyBoolean = 25,
  CT_LegacyPoly = 26,  // read as CT_Poly
  CT_Preset = 27,
  CT_Mono4 = 28,
  CT_PointArray = 29,
  CT_Rule = 30,
  CT_MonoBoolean = 31,
  CT_BitmapArray = 32,
  CT_StringArray = 33,
  CT_MonoInt = 34,
  CT_Mem = 35,
  CT_MemArray = 36,
  CT_MemStereo = 37,
  CT_MemMono = 38,
  CT_Stream = 39,
  CT_Unused40 = 40,
  CT_Invisible = 41,
  CT_Voices = 42,
  CT_ColourMatrix = 43,
  CT_StreamBoolean = 44,
  CT_StreamDouble = 45,
  CT_PolyDouble = 46,
  CT_MonoDouble = 47,
  CT_Mono4Double = 48,
  CT_FloatDisabled = 49,    // a second Float, drawn disabled
  CT_BooleanDisabled = 50,  // a second Boolean, drawn disabled
  CT_Value = 51,
};

// Number of type slots (ids 0..51).
constexpr int kConnectorDataTypeCount = 52;

// The sixteen groups tested by ConnectorTypeInGroup.
enum ConnectorTypeGroup : int {
  CTG_AllStreams = 0,          // every stream type
  CTG_FloatStreams = 1,        // Poly, Mono, Mono4, Stream
  CTG_DoubleStreams = 2,       // StreamDouble, PolyDouble, MonoDouble, Mono4Double
  CTG_BooleanStreams = 3,      // PolyBoolean, MonoBoolean, StreamBoolean
  CTG_MonoFamily = 4,          // Mono, Mono4, MonoBoolean, MonoInt, MonoDouble, Mono4Double
  CTG_PolyFamily = 5,          // Poly, PolyBoolean, PolyDouble
  CTG_StreamFamily = 6,        // Stream, StreamBoolean, StreamDouble
  CTG_PolyMonoFloat = 7,       // Poly, Mono, Mono4
  CTG_PolyMonoDouble = 8,      // PolyDouble, MonoDouble, Mono4Double
  CTG_PolyMonoBoolean = 9,     // PolyBoolean, MonoBoolean
  CTG_FloatOrBooleanStreams = 10,
  CTG_DoubleStreams2 = 11,     // same members as CTG_DoubleStreams
  CTG_MonoOrPolyFamily = 12,
  CTG_MemTypes = 13,           // Mem, MemArray, MemStereo, MemMono
  CTG_PlainValues = 14,        // String, Float, Int, Trigger, Boolean, FloatArray, IntArray, StringArray
  CTG_PlainValues2 = 15,       // same members as CTG_PlainValues
};

constexpr int kConnectorTypeGroupCount = 16;

// Membership of a type in a group; false for any group above 15 and any unknown type.
bool ConnectorTypeInGroup(unsigned type, unsigned group);

// Sort test for lists of types: Template and none come first, the rest ascend by id.
bool ConnectorTypeOrderLess(int a, int b);

// The types in the order they are offered to the user (39 ids).
std::vector<int> GetConnectorTypeDisplayOrder();
