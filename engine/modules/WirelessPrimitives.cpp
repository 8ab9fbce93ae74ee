/*
 * Registers the wireless output and input classes with the primitive factory, each name paired
 * with its MakePrimitive creator.
 */
#include "engine/modules/WirelessPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"

void RegisterWirelessPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstWirelessOut", &MakePrimitive<CInstWirelessOut>},
      {"CInstWirelessIn", &MakePrimitive<CInstWirelessIn>},
  });
}
