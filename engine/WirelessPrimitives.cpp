/*
 * Registers the wireless output and input classes with the primitive factory, each name paired
 * with its maker function.
 */
#include "engine/WirelessPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/InstWirelessIn.h"
#include "engine/InstWirelessOut.h"

void RegisterWirelessPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstWirelessOut", &MakePrimitive<CInstWirelessOut>},
      {"CInstWirelessIn", &MakePrimitive<CInstWirelessIn>},
  });
}
