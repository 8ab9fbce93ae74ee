#include "io/IoPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "io/net/InstHttpGet.h"
#include "io/net/InstHttpPost.h"
#include "io/net/InstNetworkClient.h"
#include "io/net/InstNetworkServer.h"
#include "io/serial/InstComPortString.h"
#include "io/serial/InstDMX.h"
#include "io/vision/InstCamShift.h"
#include "io/vision/InstColorDetect.h"
#include "io/vision/InstHaarFace.h"
#include "io/vision/InstImShow.h"
#include "io/vision/InstMotionDetect.h"
#include "io/vision/InstVideoFrames.h"
#include "io/vision/InstVisionFilters.h"
#include "io/vision/InstWebCam.h"
#include "io/vision/InstXimea.h"
#include "io/vision/XimeaApi.h"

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
      {"CInstDMX", &MakePrimitive<CInstDMX>, DmxPins::In::kSend + 1, DmxPins::Out::kStatus + 1},
      {"CInstCamShift", &MakePrimitive<CInstCamShift>, CamShiftPins::In::kMinValue + 1,
       CamShiftPins::Out::kTracking + 1},
      {"CInstCannyEdge", &MakePrimitive<CInstCannyEdge>, CannyEdgePins::In::kAperture + 1,
       CannyEdgePins::Out::kEdges + 1},
      {"CInstColorDetect", &MakePrimitive<CInstColorDetect>, ColorDetectPins::In::kMinArea + 1,
       ColorDetectPins::Out::kCentreY + 1},
      {"CInstGaussianBlur", &MakePrimitive<CInstGaussianBlur>, GaussianBlurPins::In::kSigmaY + 1,
       GaussianBlurPins::Out::kImage + 1},
      {"CInstHaarFace", &MakePrimitive<CInstHaarFace>, HaarFacePins::In::kUnused + 1, HaarFacePins::Out::kCount + 1},
      {"CInstMotionDetect", &MakePrimitive<CInstMotionDetect>, MotionDetectPins::In::kMaxDelta + 1,
       MotionDetectPins::Out::kDirection + 1},
      {"CInstImShow", &MakePrimitive<CInstImShow>, ImShowPins::In::kName + 1, ImShowPins::Out::kImage + 1},
      {"CInstWebCam", &MakePrimitive<CInstWebCam>, WebCamPins::In::kMirror + 1, WebCamPins::Out::kFrame + 1},
      {"CInstXimea", &MakePrimitive<CInstXimea>, XimeaPins::In::kDownsampling + 1, XimeaPins::Out::kFrame + 1},
      {"CInstVideoDelay", &MakePrimitive<CInstVideoDelay>, VideoDelayPins::In::kDelay + 1,
       VideoDelayPins::Out::kImage + 1},
      {"CInstVideoSave", &MakePrimitive<CInstVideoSave>, VideoSavePins::In::kStop + 1,
       VideoSavePins::Out::kRecording + 1},
  });
  RegisterOpenCVFamily();
  RegisterXimeaFamily();
}
