#include "io/IoPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "io/media/InstVlcVideoStreamIn.h"
#include "io/media/VlcLibrary.h"
#include "io/net/InstHttpGet.h"
#include "io/net/InstHttpPost.h"
#include "io/net/InstNetworkClient.h"
#include "io/net/InstNetworkServer.h"
#include "io/serial/InstComPortString.h"
#include "io/serial/InstDMX.h"
#include "io/system/InstCustomTimer.h"
#include "io/system/InstFindFiles.h"
#include "io/system/InstFolders.h"
#include "io/system/InstLowLevel.h"
#include "io/system/InstShellExecute.h"
#include "io/system/InstSystemIds.h"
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
      {"CInstCustomTimer", &MakePrimitive<CInstCustomTimer>, CustomTimerPins::In::kStop + 1,
       CustomTimerPins::Out::kTick + 1},
      {"CInstFindFiles", &MakePrimitive<CInstFindFiles>, FindFilesPins::In::kSearch + 1, FindFilesPins::Out::kDone + 1},
      {"CInstGenerateGuid", &MakePrimitive<CInstGenerateGuid>, GenerateGuidPins::In::kGenerate + 1,
       GenerateGuidPins::Out::kGuid + 1},
      {"CInstHDSerial", &MakePrimitive<CInstHDSerial>, HDSerialPins::In::kRead + 1, HDSerialPins::Out::kSerial + 1},
      {"CInstMAC", &MakePrimitive<CInstMAC>, MacPins::In::kRead + 1, MacPins::Out::kAddresses + 1},
      {"CInstPluginFolder", &MakePrimitive<CInstPluginFolder>, PluginFolderPins::In::kEditorFolder + 1,
       PluginFolderPins::Out::kFolder + 1},
      {"CInstSchematicFolder", &MakePrimitive<CInstSchematicFolder>, 0, SchematicFolderPins::Out::kFileName + 1},
      {"CInstShellExecute", &MakePrimitive<CInstShellExecute>, ShellExecutePins::In::kNoWait + 1,
       ShellExecutePins::Out::kDone + 1},
      {"CInstLowLevel", &MakePrimitive<CInstLowLevel>, 0, 0},
      {"CInstVlcVideoStreamIn", &MakePrimitive<CInstVlcVideoStreamIn>, VlcVideoPins::In::kMute + 1,
       VlcVideoPins::Out::kPosition + 1},
  });
  RegisterVlcFamilies();
  RegisterOpenCVFamily();
  RegisterXimeaFamily();
}
