/*
 * Announces the device, network, media, vision and system components to the primitive factory
 * through a single function. A large table goes over first, tying each class name to a function
 * that makes the component and to its input and output pin counts. Short calls then follow, one
 * for each group of components that leans on an outside library, plus one for external DLLs. No
 * component is built and no state is kept here: the function only passes descriptions on to the
 * registries behind those calls.
 */
#include "io/IoPrimitives.h"

#include "catalogue/PrimitiveFactory.h"
#include "io/board/BrackModules.h"
#include "io/daq/InstLabJack.h"
#include "io/daq/InstMcDaq.h"
#include "io/daq/LabJackUD.h"
#include "io/board/InstBrackenbox.h"
#include "io/gsmio/InstEmacsys.h"
#include "io/gsmio/InstEmacsysGSM.h"
#include "io/gameinput/InstGameControllers.h"
#include "io/hid/InstHID.h"
#include "io/media/InstVlcAudioStreamIn.h"
#include "io/media/InstVlcVideoStreamIn.h"
#include "io/media/VlcLibrary.h"
#include "io/net/InstHttpGet.h"
#include "io/net/InstHttpPost.h"
#include "io/net/InstNetworkClient.h"
#include "io/net/InstNetworkServer.h"
#include "io/serial/DmxPort.h"
#include "io/serial/InstComPortString.h"
#include "io/phidgets/InstPhidgetsIfKit.h"
#include "io/phidgets/InstPhidgetsIR.h"
#include "io/phidgets/InstPhidgetsLCD.h"
#include "io/phidgets/InstPhidgetsMotion.h"
#include "io/phidgets/InstPhidgetsSensors.h"
#include "io/phidgets/InstPhidgetsSpatial.h"
#include "io/phidgets/PhidgetsLibrary.h"
#include "io/serial/InstDMX.h"
#include "io/wii/InstWiiRemotes.h"
#include "io/system/InstCustomTimer.h"
#include "io/system/InstFindFiles.h"
#include "io/system/InstFrameDll.h"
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
#include "io/energy/EnergyBridge.h"
#include "io/energy/InstOWL.h"
#include "io/telemetry/InstRacing.h"
#include "io/userlib/InstExternalDll.h"
#include "io/zigbee/InstNetvoxDevices.h"
#include "io/zigbee/InstNetvoxUSB.h"
#include "io/zigbee/ZigBeeLibrary.h"

// Runs straight through with no condition and no result, so a component is entered in the table
// whether or not its device or library is present on the machine; absence has to be dealt with
// later, outside this function. A new component needs its header included above and a row in the
// table, and a call at the end only if it belongs to a library group that is not listed yet.
void RegisterIoPrimitives() {
  // Each row reads: name, maker, inputs, outputs. Pins are numbered from zero, so the last pin's
  // enumerator plus one is the count: a last input numbered 3 gives 4 inputs. A pin appended to an
  // enumeration must therefore replace the enumerator named here, or the count stays one short.
  // Rows with plain numbers, such as 3 and 1 for CInstBrack7SegLED, follow no enumeration and are
  // changed by hand. CInstExternalDll passes kFirstRow without adding one, because the index of
  // the first row equals the number of fixed pins before it. The compiler does not check the
  // quoted name against the class in the template argument.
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
      {"CInstPhidgets0_0_4", &MakePrimitive<CInstPhidgets0_0_4>, Phidgets004Pins::In::kOutput3 + 1, 1},
      {"CInstPhidgets0_0_8", &MakePrimitive<CInstPhidgets0_0_8>, Phidgets008Pins::In::kOutput7 + 1, 1},
      {"CInstPhidgets0_16_16", &MakePrimitive<CInstPhidgets0_16_16>, Phidgets01616Pins::In::kOutput15 + 1,
       Phidgets01616Pins::Out::kInput15 + 1},
      {"CInstPhidgets2_2_2", &MakePrimitive<CInstPhidgets2_2_2>, Phidgets222Pins::In::kOutput1 + 1,
       Phidgets222Pins::Out::kInput1 + 1},
      {"CInstPhidgets8_8_8", &MakePrimitive<CInstPhidgets8_8_8>, Phidgets888Pins::In::kOutput7 + 1,
       Phidgets888Pins::Out::kInput7 + 1},
      {"CInstPhidgetsTouch", &MakePrimitive<CInstPhidgetsTouch>, PhidgetsPins::In::kOpenText + 1,
       PhidgetsTouchPins::Out::kSensor0 + 1},
      {"CInstPhidgets8_8_8LCD", &MakePrimitive<CInstPhidgets8_8_8LCD>, PhidgetsLcdPins::In::kScreenSize + 1,
       PhidgetsLcdPins::Out::kAttached + 1},
      {"CInstPhidgetsAdvServo", &MakePrimitive<CInstPhidgetsAdvServo>, PhidgetsServoPins::In::kPositionMax + 1,
       PhidgetsServoPins::Out::kPositionMax + 1},
      {"CInstPhidgetsMotorControl", &MakePrimitive<CInstPhidgetsMotorControl>,
       PhidgetsMotorPins::In::kBackEmfSensing + 1, PhidgetsMotorPins::Out::kBackEmf + 1},
      {"CInstPhidgetsStepper", &MakePrimitive<CInstPhidgetsStepper>, PhidgetsStepperPins::In::kZero + 1,
       PhidgetsStepperPins::Out::kInput3 + 1},
      {"CInstPhidgetsAnalog", &MakePrimitive<CInstPhidgetsAnalog>, PhidgetsAnalogPins::In::kVoltage3 + 1, 1},
      {"CInstPhidgetsLED", &MakePrimitive<CInstPhidgetsLED>, PhidgetsLedPins::In::kCurrentLimit + 1,
       PhidgetsLedPins::Out::kBrightness + 1},
      {"CInstPhidgetsAccel", &MakePrimitive<CInstPhidgetsAccel>, PhidgetsAccelPins::In::kTrigger2 + 1,
       PhidgetsAccelPins::Out::kAxis2 + 1},
      {"CInstPhidgetsBridge", &MakePrimitive<CInstPhidgetsBridge>, PhidgetsBridgePins::In::kGain3 + 1,
       PhidgetsBridgePins::Out::kValue3 + 1},
      {"CInstPhidgetsTemp", &MakePrimitive<CInstPhidgetsTemp>, PhidgetsTempPins::In::kTrigger3 + 1,
       PhidgetsTempPins::Out::kChannel3 + 1},
      {"CInstPhidgetsFreqCtr", &MakePrimitive<CInstPhidgetsFreqCtr>, PhidgetsFreqPins::In::kReset1 + 1,
       PhidgetsFreqPins::Out::kCount1 + 1},
      {"CInstPhidgetsEncoder", &MakePrimitive<CInstPhidgetsEncoder>, PhidgetsEncoderPins::In::kSetPosition + 1,
       PhidgetsEncoderPins::Out::kInput3 + 1},
      {"CInstPhidgetsGPS", &MakePrimitive<CInstPhidgetsGPS>, PhidgetsPins::In::kOpenText + 1,
       PhidgetsGpsPins::Out::kHeading + 1},
      {"CInstPhidgetsRFID", &MakePrimitive<CInstPhidgetsRFID>, PhidgetsRfidPins::In::kOutput1 + 1,
       PhidgetsRfidPins::Out::kTag + 1},
      {"CInstDirectInputJoystick", &MakePrimitive<CInstDirectInputJoystick>, JoystickPins::In::kOn + 1,
       JoystickPins::Out::kPov3 + 1},
      {"CInstDirectInputJoystickList", &MakePrimitive<CInstDirectInputJoystickList>,
       JoystickListPins::In::kRefresh + 1, JoystickListPins::Out::kGuids + 1},
      {"CInstXBox360", &MakePrimitive<CInstXBox360>, PadPins::In::kRumbleRight + 1, PadPins::Out::kRightTrigger + 1},
      {"CInstWiimote", &MakePrimitive<CInstWiimote>, WiimotePins::In::kRumble + 1, WiimotePins::Out::kNumber + 1},
      {"CInstWiimoteIR", &MakePrimitive<CInstWiimoteIR>, WiiIrPins::In::kRemote + 1, WiiIrPins::Out::kLastDotY + 1},
      {"CInstWiiNunchuck", &MakePrimitive<CInstWiiNunchuck>, WiiNunchukPins::In::kRemote + 1,
       WiiNunchukPins::Out::kAcceleration2 + 1},
      {"CInstPhidgetsIR", &MakePrimitive<CInstPhidgetsIR>, PhidgetsIrPins::In::kTransmit + 1,
       PhidgetsIrPins::Out::kRepeat + 1},
      {"CInstPhidgetsSpatial", &MakePrimitive<CInstPhidgetsSpatial>, PhidgetsSpatialPins::In::kZeroGyro + 1,
       PhidgetsSpatialPins::Out::kHeading + 1},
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
      {"CInstVlcAudioStreamIn", &MakePrimitive<CInstVlcAudioStreamIn>, VlcAudioPins::In::kBufferSeconds + 1,
       VlcAudioPins::Out::kPosition + 1},
      {"CInstFrameDll", &MakePrimitive<CInstFrameDll>, FrameDllPins::In::kParameters + 1, FrameDllPins::Out::kFrames + 1},
      {"CInstLabJack", &MakePrimitive<CInstLabJack>, LabJackPins::kInputs, LabJackPins::kOutputs},
      {"CInstLabJackLV", &MakePrimitive<CInstLabJackLV>, LabJackPins::kInputsLV, LabJackPins::kOutputs},
      {"CInstMCDAQ1208FS", &MakePrimitive<CInstMCDAQ1208FS>, Mc1208Pins::In::kCounterReset + 1,
       Mc1208Pins::Out::kCounter + 1},
      {"CInstMCDAQ1608FS", &MakePrimitive<CInstMCDAQ1608FS>, Mc1608Pins::In::kCounterReset + 1,
       Mc1608Pins::Out::kCounter + 1},
      {"CInstMCDAQUSBTEMP", &MakePrimitive<CInstMCDAQUSBTEMP>, McTempPins::In::kLastBit + 1,
       McTempPins::Out::kLastBit + 1},
      {"CInstNetvoxUSB", &MakePrimitive<CInstNetvoxUSB>, NetvoxUsbPins::In::kSetting2 + 1,
       NetvoxUsbPins::Out::kNetworkStatus + 1},
      {"CInstNetvoxPowerOutlet", &MakePrimitive<CInstNetvoxPowerOutlet>, NetvoxOutletPins::In::kToggle + 1,
       NetvoxOutletPins::Out::kEnergy + 1},
      {"CInstNetvoxTempSensor", &MakePrimitive<CInstNetvoxTempSensor>, NetvoxReportPins::In::kChange + 1,
       NetvoxTempPins::Out::kUltraViolet + 1},
      {"CInstNetvoxAlarmSecurity", &MakePrimitive<CInstNetvoxAlarmSecurity>, NetvoxAlarmPins::In::kHeartBeat + 1,
       NetvoxAlarmPins::Out::kAlarm3 + 1},
      {"CInstNetvoxLightSensor", &MakePrimitive<CInstNetvoxLightSensor>, NetvoxReportPins::In::kChange + 1,
       NetvoxLightPins::Out::kBrightness + 1},
      {"CInstOWL", &MakePrimitive<CInstOWL>, OwlPins::In::kSensor + 1, OwlPins::Out::kReading + 1},
      {"CInstRacing", &MakePrimitive<CInstRacing>, RacingPins::In::kRun + 1, RacingPins::Out::kText + 1},
      {"CInstExternalDll", &MakePrimitive<CInstExternalDll>, ExternalDllPins::In::kFirstRow,
       ExternalDllPins::Out::kFirstRow},
  });
  // The library each family's components need, looked for when the optional-library checks ask.
  RegisterPhidgetsFamily();
  // These calls take no arguments and hand nothing back, so this function passes nothing from one
  // group to the next. A group left out would still have its components in the table above, but
  // its own registration would not take place.
  RegisterGameInputFamily();
  // The plural fits the two VLC rows in the table, the video and the audio stream component, which
  // have separate classes and separate pin enumerations; one call covers the library for both.
  RegisterVlcFamilies();
  RegisterFtdiFamily();
  // OpenCV is the computer vision library, and its group is registered apart from that of the
  // Ximea camera, which follows with its own call. Support for one can thus be looked for and
  // found without the other.
  RegisterOpenCVFamily();
  RegisterXimeaFamily();
  // Both LabJack rows, CInstLabJack and CInstLabJackLV, come under this one call. They share the
  // output count kOutputs and differ in their inputs, kInputs against kInputsLV, so a change to
  // the outputs reaches both rows while a change to the inputs has to be made for each.
  RegisterLabJackFamily();
  RegisterZigBeeFamily();
  RegisterEnergyFamily();
  // Differs from the calls before it in registering hooks instead of a library family: the DLL
  // behind CInstExternalDll is not one fixed library that could be named here in advance. The
  // matching table row likewise counts only the pins before the first row.
  RegisterExternalDllHooks();
}
