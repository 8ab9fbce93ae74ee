/*
 * Connects the C function pointers of an AEffect record to the virtual methods of the AudioEffect
 * object that contains it. A host call enters one of the local entry functions, which recovers the
 * object through FromEffect and runs the method inside vst2::GuardEntry. Opcodes then fan out in
 * dispatcher, while audio and parameter calls go straight to their methods. Calls in the other
 * direction pass through CallHost, which hands over the same record so the host knows who is
 * asking.
 */
#include "platform/vst2/AudioEffect.h"

#include <cstring>
#include <exception>
#include <string>

#include "platform/base/DebugOutput.h"
#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/EntryGuard.h"

namespace {

VstIntPtr DispatcherEntry(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  AudioEffect* self = AudioEffect::FromEffect(e);
  if (!self) return 0;
  return vst2::GuardEntry<VstIntPtr>("dispatcher", 0, [&] { return self->dispatcher(opcode, index, value, ptr, opt); });
}

void ProcessEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  AudioEffect* self = AudioEffect::FromEffect(e);
  if (!self) return;
  // GuardEntry needs a value type for its fallback, so the bodies of void entries return a dummy
  // 0.
  vst2::GuardEntry<int>("process", 0, [&] { self->process(inputs, outputs, frames); return 0; });
}

void ProcessReplacingEntry(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
  AudioEffect* self = AudioEffect::FromEffect(e);
  if (!self) return;
  vst2::GuardEntry<int>("processReplacing", 0, [&] { self->processReplacing(inputs, outputs, frames); return 0; });
}

void ProcessDoubleReplacingEntry(AEffect* e, double** inputs, double** outputs, VstInt32 frames) {
  AudioEffect* self = AudioEffect::FromEffect(e);
  if (!self) return;
  vst2::GuardEntry<int>("processDoubleReplacing", 0, [&] {
    self->processDoubleReplacing(inputs, outputs, frames);
    return 0;
  });
}

void SetParameterEntry(AEffect* e, VstInt32 index, float value) {
  AudioEffect* self = AudioEffect::FromEffect(e);
  if (!self) return;
  vst2::GuardEntry<int>("setParameter", 0, [&] { self->setParameter(index, value); return 0; });
}

float GetParameterEntry(AEffect* e, VstInt32 index) {
  AudioEffect* self = AudioEffect::FromEffect(e);
  if (!self) return 0.0f;
  return vst2::GuardEntry<float>("getParameter", 0.0f, [&] { return self->getParameter(index); });
}

}  // namespace

namespace vst2 {

void ReportEntryException(const char* entry, const char* what) noexcept {
  try {
    // Building the string can allocate and throw. The function is noexcept and runs inside
    // GuardEntry's handlers, so a second exception has to be swallowed here or the process would
    // terminate.
    DebugOutput(std::string("VST 2 entry ") + entry + ": exception caught: " + (what ? what : "unknown"));
  } catch (...) {
  }
}

}  // namespace vst2

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster(master), numPrograms(programs), numParams(params) {
  // Zeroing first gives the fields not set below a defined 0. Flags start empty, so
  // processReplacing is filled in here but announced only once canProcessReplacing sets its bit.
  std::memset(&cEffect, 0, sizeof cEffect);
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = DispatcherEntry;
  cEffect.process = ProcessEntry;
  cEffect.setParameter = SetParameterEntry;
  cEffect.getParameter = GetParameterEntry;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = kDefaultUniqueId;
  cEffect.version = 1;
  cEffect.processReplacing = ProcessReplacingEntry;
  cEffect.processDoubleReplacing = nullptr;
}

AudioEffect::~AudioEffect() {
  // The derived plug-in's destructor has already run at this point, so an editor's destructor must
  // not rely on that part of its effect.
  delete editor;
  editor = nullptr;
  cEffect.object = nullptr;
}

AudioEffect* AudioEffect::FromEffect(AEffect* effect) {
  // The magic is tested before object is read, so the object field of a foreign record is not
  // interpreted; the entries then answer 0 or do nothing.
  if (!effect || effect->magic != kEffectMagic) return nullptr;
  return static_cast<AudioEffect*>(effect->object);
}

void AudioEffect::SetFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}

void AudioEffect::canDoubleReplacing(bool state) {
  // Flag and pointer change together: a host that sees the bit finds an entry to call, and
  // clearing the bit takes the entry away.
  SetFlag(effFlagsCanDoubleReplacing, state);
  cEffect.processDoubleReplacing = state ? ProcessDoubleReplacingEntry : nullptr;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
  editor = newEditor;
  SetFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr AudioEffect::CallHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (!audioMaster) return 0;
  return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  // The plug-in's own state changes first, so a host that reads the parameter back while handling
  // the notification already gets the new value.
  setParameter(index, value);
  CallHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion() {
  VstInt32 version = static_cast<VstInt32>(CallHost(audioMasterVersion));
  // A 0 covers both a host that gives no version and an absent callback; either is reported as
  // version 1.
  return version ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(CallHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { CallHost(audioMasterIdle); }

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      // The object must come from new. No member may be touched after this line; the constant 1
      // travels back through DispatcherEntry, which does not use self again.
      delete this;
      return 1;
    case effSetProgram:
      // Compared at pointer width before narrowing: with 8 programs, 7 is passed on, 8 is ignored,
      // and 0x100000000 is ignored too instead of turning into program 0.
      if (value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
      return editor && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor) editor->close();
      return 0;
    case effEditIdle:
      if (editor) editor->idle();
      return 0;
    case effIdentify:
      return kEffectIdentify;
    case effGetChunk:
      if (!ptr) return 0;
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
      return 0;
  }
}
