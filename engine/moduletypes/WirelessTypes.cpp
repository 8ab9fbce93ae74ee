/*
 * Answers questions about a connector type from its type id and flag byte together. A stream query
 * says yes for the plain stream type, for the matching generic bit, or for a concrete type of the
 * group whose fixed bit is clear.
 */
#include "engine/moduletypes/WirelessTypes.h"

#include "catalogue/ConnectorDataType.h"

const char* const kWirelessPropertiesLabel = "Properties";

namespace {

bool KeyTypeInGroup(int type, int group) {
  return ConnectorTypeInGroup(static_cast<unsigned>(type), static_cast<unsigned>(group));
}

bool Unfixed(uint8_t flags) { return (flags & BF_FixedType) == 0; }

}  // namespace

// A concrete type without the fixed bit still counts as a template here, so one primitive can be
// both template and stream.
bool WirelessIsTemplate(int type, uint8_t flags) { return type == CT_Template || Unfixed(flags); }

bool WirelessIsStream(int type, uint8_t flags) {
  return type == CT_Stream || (flags & BF_GenericStream) || (Unfixed(flags) && KeyTypeInGroup(type, CTG_FloatStreams));
}

bool WirelessIsStreamBoolean(int type, uint8_t flags) {
  return type == CT_StreamBoolean || (flags & BF_GenericStreamBoolean) ||
         (Unfixed(flags) && KeyTypeInGroup(type, CTG_BooleanStreams));
}

bool WirelessIsStreamDouble(int type, uint8_t flags) {
  return type == CT_StreamDouble || (flags & BF_GenericStreamDouble) ||
         (Unfixed(flags) && KeyTypeInGroup(type, CTG_DoubleStreams));
}

bool WirelessHasFixedStreamType(int type, uint8_t flags) {
  // An unfixed type is rejected first; after that each group looks at its own generic bit only, so
  // a float stream type carrying the generic boolean bit still counts as fixed.
  if (Unfixed(flags)) return false;
  if (KeyTypeInGroup(type, CTG_FloatStreams)) return (flags & BF_GenericStream) == 0;
  if (KeyTypeInGroup(type, CTG_BooleanStreams)) return (flags & BF_GenericStreamBoolean) == 0;
  if (KeyTypeInGroup(type, CTG_DoubleStreams)) return (flags & BF_GenericStreamDouble) == 0;
  return false;
}

bool WirelessCarriesValue(int type) {
  return !KeyTypeInGroup(type, CTG_AllStreams) && type != CT_View && type != CT_Trigger && type != CT_Preset;
}

uint8_t WirelessFlagsFor(int type) { return FlagsForChosenType(type); }
