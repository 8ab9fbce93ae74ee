#pragma once
// Holds the process-wide audio lock for a scope while an action retypes connectors or rewires
// wireless primitives, so that the audio thread never meets a half-changed connector or receiver
// list. Without a view or engine it holds nothing.
#include "editor/view/SchematicView.h"
#include "engine/synth/Synth.h"

class CActionAudioHold {
 public:
  explicit CActionAudioHold(const CSchematicView* view) : m_pEngine(view ? view->GetEngine() : nullptr) {
    if (m_pEngine) m_pEngine->LockAudio();
  }
  ~CActionAudioHold() {
    if (m_pEngine) m_pEngine->UnlockAudio();
  }
  CActionAudioHold(const CActionAudioHold&) = delete;
  CActionAudioHold& operator=(const CActionAudioHold&) = delete;

 private:
  CSynth* m_pEngine;
};
