/*
 * Answers the opcodes beyond the basic set and passes the rest to AudioEffect::dispatcher. Bool
 * results of the virtual methods become 1 or 0 for the host, while numeric answers pass through
 * unchanged. The second half goes the other way: a service method wraps one CallHost request and
 * converts the pointer-sized answer to the type the plug-in wants. Both directions meet in resume,
 * which the base dispatcher calls when processing is switched on and which may then ask the host
 * for events.
 */
#include "platform/vst2/AudioEffectX.h"

#include "platform/vst2/AEffEditor.h"

namespace {

// For opcodes that carry two pointers: ptr holds one and value the other. VstIntPtr is as wide as
// a pointer, so nothing is lost.
template <typename T>
T* PointerFromValue(VstIntPtr value) {
  return reinterpret_cast<T*>(value);
}

}  // namespace

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effProcessEvents:
      return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
      return string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
      // The category travels in value and the program number in index.
      return getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetInputProperties:
      return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
      return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effSetSpeakerArrangement:
      return setSpeakerArrangement(PointerFromValue<VstSpeakerArrangement>(value),
                                   static_cast<VstSpeakerArrangement*>(ptr)) ? 1 : 0;
    case effSetBlockSizeAndSampleRate:
      // The default method stores both numbers directly, so this opcode does not run overrides of
      // setBlockSize or setSampleRate.
      setBlockSizeAndSampleRate(static_cast<VstInt32>(value), opt);
      return 0;
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      // The null test comes first, so when called from here the overrides of the three text
      // getters get a buffer they can write to without checking.
      return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
      return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
      return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      // Passed on unconverted, since -1 and 0 mean different things to the host.
      return canDo(static_cast<char*>(ptr));
    case effGetTailSize:
      return getGetTailSize();
    case effGetParameterProperties:
      return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
      if (!editor) return 0;
      // The key is spread over the general arguments: index 97, value 0 and opt 2.0 become
      // character 97, virt 0 and modifier 2.
      VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
      bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
      return used ? 1 : 0;
    }
    case effSetEditKnobMode:
      return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effBeginSetProgram:
      return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
      return endSetProgram() ? 1 : 0;
    case effGetSpeakerArrangement: {
      auto** input = PointerFromValue<VstSpeakerArrangement*>(value);
      auto** output = static_cast<VstSpeakerArrangement**>(ptr);
      // Both addresses are required because even the default method, which answers false, writes
      // through each of them.
      if (!input || !output) return 0;
      return getSpeakerArrangement(input, output) ? 1 : 0;
    }
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

void AudioEffectX::resume() {
  // canDo takes a non-const char pointer, hence a writable local array instead of a literal.
  char text[] = "receiveVstMidiEvent";
  // Only a definite 1 counts; -1 and 0 send no request. An override of resume has to call this one
  // to keep the request.
  if ((cEffect.flags & effFlagsIsSynth) || canDo(text) == 1) wantEvents();
}

VstPlugCategory AudioEffectX::getPlugCategory() {
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) {
  *input = nullptr;
  *output = nullptr;
  return false;
}

void AudioEffectX::wantEvents(VstInt32 filter) { CallHost(audioMasterWantMidi, 0, filter); }

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  // Null when there is no host callback or the host answers 0, so callers must test it before
  // reading.
  return reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, filter));
}

VstInt32 AudioEffectX::getCurrentProcessLevel() {
  return static_cast<VstInt32>(CallHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState() { return static_cast<VstInt32>(CallHost(audioMasterGetAutomationState)); }

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  // Only an answer of exactly 1 counts as accepted, unlike the nonzero tests below.
  return CallHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::ioChanged() { return CallHost(audioMasterIOChanged) != 0; }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  // Width travels in index and height in value.
  return CallHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay() { return CallHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::beginEdit(VstInt32 index) { return CallHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return CallHost(audioMasterEndEdit, index) != 0; }

bool AudioEffectX::getHostVendorString(char* text) {
  if (!text) return false;
  // Emptied before the call, so the caller has a terminated string even when the host writes
  // nothing.
  text[0] = 0;
  return CallHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
  if (!text) return false;
  text[0] = 0;
  return CallHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() { return static_cast<VstInt32>(CallHost(audioMasterGetVendorVersion)); }

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 lArg1, VstIntPtr lArg2, void* ptrArg, float floatArg) {
  return CallHost(audioMasterVendorSpecific, lArg1, lArg2, ptrArg, floatArg);
}

VstInt32 AudioEffectX::canHostDo(char* text) {
  return CallHost(audioMasterCanDo, 0, 0, text) != 0 ? 1 : 0;
}

VstInt32 AudioEffectX::getHostLanguage() { return static_cast<VstInt32>(CallHost(audioMasterGetLanguage)); }

void* AudioEffectX::getDirectory() { return reinterpret_cast<void*>(CallHost(audioMasterGetDirectory)); }
