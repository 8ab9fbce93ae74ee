#include "io/IoPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "io/board/BrackModules.h"
#include "io/board/InstBrackenbox.h"
#include "io/gsmio/InstEmacsys.h"
#include "io/gsmio/InstEmacsysGSM.h"
#include "io/hid/InstHID.h"
#include "io/net/InstHttpGet.h"
#include "io/net/InstHttpPost.h"
#include "io/net/InstNetworkClient.h"
#include "io/net/InstNetworkServer.h"
#include "io/serial/InstComPortString.h"
#include "io/serial/InstDMX.h"

void RegisterIoPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstNetworkClient", &MakePrimitive<CInstNetworkClient>, NetworkClientPins::In::kClearLog + 1,
       NetworkClientPins::Out::kLog + 1},
      {"CInstNetworkServer", &MakePrimitive<CInstNetworkServer>, NetworkServerPins::In::kClear + 1,
       NetworkServerPins::Out::kLog + 1},
      {"CInstHttpGet", &MakePrimitive<CInstHttpGet>, HttpGetPins::In::kStart + 1, HttpGetPins::Out::kBitmap + 1},
      {"CInstHttpPost", &MakePrimitive<CInstHttpPost>, HttpPostPins::In::kPost + 1, HttpPostPins::Out::kReply + 1},
      {"CInstComPortString", &MakePrimitive<CInstComPortString>, ComPortPins::In::kClearQueue + 1,
       ComPortPins::Out::kQueued + 1},
      {"CInstHID", &MakePrimitive<CInstHID>, HidPins::In::kRefresh + 1, HidPins::Out::kReport + 1},
      {"CInstBrackenbox", &MakePrimitive<CInstBrackenbox>, BoardPins::In::kP + 1, BoardPins::Out::kZuver4 + 1},
      {"CInstBrack7SegLED", &MakePrimitive<CInstBrack7SegLED>, 3, 1},
      {"CInstBrackBuzzer", &MakePrimitive<CInstBrackBuzzer>, 4, 1},
      {"CInstBrackCapSense", &MakePrimitive<CInstBrackCapSense>, 1, 4},
      {"CInstBrack8x8LED", &MakePrimitive<CInstBrack8x8LED>, 4, 1},
      {"CInstBrackProximity", &MakePrimitive<CInstBrackProximity>, 1, 2},
      {"CInstBrackTempIR", &MakePrimitive<CInstBrackTempIR>, 1, 3},
      {"CInstBrackRelay", &MakePrimitive<CInstBrackRelay>, 3, 1},
      {"CInstBrackAccel", &MakePrimitive<CInstBrackAccel>, 1, 4},
      {"CInstBrackDigitalIO", &MakePrimitive<CInstBrackDigitalIO>, 5, 4},
      {"CInstBrackSpeakup", &MakePrimitive<CInstBrackSpeakup>, 1, 2},
      {"CInstBrackGyro", &MakePrimitive<CInstBrackGyro>, 1, 4},
      {"CInstBrackRFID", &MakePrimitive<CInstBrackRFID>, 1, 2},
      {"CInstBrackSegway", &MakePrimitive<CInstBrackSegway>, 14, 2},
      {"CInstBrackLEDStrip", &MakePrimitive<CInstBrackLEDStrip>, 7, 1},
      {"CInstEmacsys", &MakePrimitive<CInstEmacsys>, 17, 26},
      {"CInstEmacsysGSM", &MakePrimitive<CInstEmacsysGSM>, 6, 6},
      {"CInstDMX", &MakePrimitive<CInstDMX>, DmxPins::In::kSend + 1, DmxPins::Out::kStatus + 1},
  });
}
