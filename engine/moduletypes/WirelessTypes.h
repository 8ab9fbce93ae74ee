#pragma once
// Type facts shared by the wireless output and input: the stream queries, which also count a
// concrete stream type that is not fixed, the fixed-stream test, the label rectangles and the
// label that marks the carrier of a module's properties panel.
#include <cstdint>

#include "engine/moduletypes/BoundaryTypes.h"

// Label given to a wireless primitive linked to a properties panel.
extern const char* const kWirelessPropertiesLabel;
// Type ids of the properties panel and of the superseded module panel.
constexpr int kPropertiesPanelTypeId = 1192;
constexpr int kSupersededPanelTypeId = 400;

bool WirelessIsTemplate(int type, uint8_t flags);
bool WirelessIsStream(int type, uint8_t flags);
bool WirelessIsStreamBoolean(int type, uint8_t flags);
bool WirelessIsStreamDouble(int type, uint8_t flags);
// Fixed bit set and the type a float, boolean or double stream type not marked generic.
bool WirelessHasFixedStreamType(int type, uint8_t flags);
// Connector types whose value is re-sent when the wireless wiring changes: none of the stream
// types, View, Trigger or Preset.
bool WirelessCarriesValue(int type);
// The flag byte of a chosen type: 0 Template, 1 concrete, 3 / 5 / 9 for 39 / 44 / 45.
uint8_t WirelessFlagsFor(int type);
