/*
 * Enters both wireless classes in the factory table, giving each its maker function and counts
 * worked out as the last pin index plus one.
 */
#include "engine/panels/WirelessPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"

void RegisterWirelessPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstWirelessOut", &MakePrimitive<CInstWirelessOut>, WirelessOutPins::In::kSent + 1, 0},
      {"CInstWirelessIn", &MakePrimitive<CInstWirelessIn>, 0, WirelessInPins::Out::kReceived + 1},
  });
}
