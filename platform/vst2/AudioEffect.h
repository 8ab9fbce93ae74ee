#pragma once
// Plug-in base class: owns the AEffect record handed to the host, turns the host's opcodes into
// virtual operations with the usual VST 2.4 defaults, and wraps the audioMaster callback.
// Every entry the host calls (dispatcher, process, processReplacing, setParameter, getParameter)
// catches every exception: nothing thrown inside a plug-in reaches the host.
#include "platform/vst2/Vst2Abi.h"

class AEffEditor;

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;
  // Deletes the editor.
  virtual ~AudioEffect();

  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  // State
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(VstInt32 size) { blockSize = size; }
  virtual float getSampleRate() { return sampleRate; }
  virtual VstInt32 getBlockSize() { return blockSize; }

  // Audio: processReplacing overwrites the outputs, process (the older form) adds to them.
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
  virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
  virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/) {}

  // Parameters
  virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
  virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
  // Calls setParameter, then tells the host (audioMasterAutomate).
  virtual void setParameterAutomated(VstInt32 index, float value);
  virtual void getParameterLabel(VstInt32 /*index*/, char* label) { if (label) *label = 0; }
  virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { if (text) *text = 0; }
  virtual void getParameterName(VstInt32 /*index*/, char* text) { if (text) *text = 0; }

  // Programs and chunks
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char* /*name*/) {}
  virtual void getProgramName(char* name) { if (name) *name = 0; }
  virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
  virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

  virtual VstInt32 getVstVersion() { return kVstVersion; }

  // Setup of the AEffect record
  virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  virtual void canProcessReplacing(bool state = true) { SetFlag(effFlagsCanReplacing, state); }
  virtual void canDoubleReplacing(bool state = true);
  virtual void programsAreChunks(bool state = true) { SetFlag(effFlagsProgramChunks, state); }
  virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }

  // Editor: takes ownership; sets or clears the has-editor flag.
  virtual void setEditor(AEffEditor* newEditor);
  virtual AEffEditor* getEditor() { return editor; }
  virtual AEffect* getAeffect() { return &cEffect; }

  // Host queries
  virtual VstInt32 getMasterVersion();
  virtual VstInt32 getCurrentUniqueId();
  virtual void masterIdle();
  audioMasterCallback getAudioMaster() const { return audioMaster; }

  // The instance behind an AEffect record made by this class, or null.
  static AudioEffect* FromEffect(AEffect* effect);

 protected:
  // Calls the host; 0 when there is no host callback.
  VstIntPtr CallHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  void SetFlag(VstInt32 flag, bool state);

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.0f;
  VstInt32 blockSize = 1024;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  AEffect cEffect;
};

// The identifier effIdentify answers, and the unique id of a plug-in that never sets one.
constexpr VstInt32 kEffectIdentify = CCONST('N', 'v', 'E', 'f');
constexpr VstInt32 kDefaultUniqueId = CCONST('N', 'o', 'E', 'f');
