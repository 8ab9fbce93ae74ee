#pragma once
// The audio tests' rig: a real engine (the classes come from the program's start-up) in a run
// mode of the test's choice, helpers to place and link components in its root module, and a
// stream component of the test's own whose code is a text.
#include <gtest/gtest.h>

#include <memory>

#include "audio/stream/InstStreamBase.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/TimedEventQueue.h"

// One output and n inputs of one stream type; the code is assembled once per class name.
class CTextStream : public CInstStreamBase {
 public:
  CTextStream(CSynth* synth, CInstCustom* parent, const char* className, const char* text, int inputs,
              int type = CT_Mono)
      : CInstStreamBase(0, synth, parent, 60, 10) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 1));
    Outputs().back()->SetDataType(type);
    for (int k = 0; k < inputs; ++k) {
      Inputs().push_back(new CConnectorIn(this, k, 0, static_cast<int16_t>(2 * k + 1)));
      Inputs().back()->SetDataType(type);
    }
    if (!UseCachedCode(className)) SetCode(className, text);
  }
};

class AudioEngineTest : public ::testing::Test {
 protected:
  explicit AudioEngineTest(ERunMode mode = RunMode) : savedOptions(CTimedEventQueue::DefaultOptions()), savedMode(RunMode) {
    CTimedEventQueue::DefaultOptions().tickThread = false;
    SetRunMode(mode);
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
  }
  ~AudioEngineTest() override {
    synth.reset();
    SetRunMode(savedMode);
    CTimedEventQueue::DefaultOptions() = savedOptions;
  }
  template <class T>
  T* Adopt(T* child) {
    root->GetContents()->AddChild(child);
    return child;
  }
  void Link(CInst* source, int o, CInst* target, int i) {
    ASSERT_NE(root->LinkConnectors(source->GetOutputAt(static_cast<int16_t>(o)), target->GetInput(i)), nullptr);
  }

  CTimedEventQueue::Options savedOptions;
  ERunMode savedMode;
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
};
