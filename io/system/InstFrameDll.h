#pragma once
// The frame DLL component: each Frame that arrives on input 0 is copied into the component's own
// Frame (made when the first Frame arrives), handed to a function of a user library for
// processing in place, and sent on from output 0. The library is resolved to an absolute path
// (never looked up through a search path) and loaded on the UI thread when its path or the
// function name changes; frames, which arrive on the thread that runs timed events (the audio
// thread while audio runs), only call the function found.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/component/Inst.h"

class CFrameFeed;

namespace FrameDllPins {
namespace In {
enum : int { kFrames, kPath, kFunction, kParameters };
}
namespace Out {
enum : int { kFrames };
}
}  // namespace FrameDllPins

class CInstFrameDll : public CInst {
 public:
  // cdecl: sample count, samples processed in place, parameter count, parameters (null for none).
  using FrameFunction = void (*)(int32_t, float*, int32_t, float*);

  CInstFrameDll(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstFrameDll() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void OnRemove() override;

  const CString& GetDllPath() const { return m_path; }
  const CString& GetFunctionName() const { return m_function; }
  // How often a library was loaded for a change of path or name, and the samples last sent.
  int GetLoadCount() const { return m_loads; }
  bool HasFunction();
  const std::vector<float>& GetSentSamples() const { return m_samples; }
  // The script value of the output Frame (an interpreter VALUE, which is a uintptr_t here); nil
  // until the first Frame arrived.
  uintptr_t GetOutputFrame() const { return *m_frameSlot; }

 private:
  // UI thread: resolves the path, loads the library and looks up the function.
  void Bind();
  // The output Frame, made on first need; false while there is none.
  bool MakeOutputFrame();

  uintptr_t* m_frameSlot;  // a collector root of the interpreter
  bool m_frameMade = false;  // the slot holds the output Frame, its feed attached
  std::shared_ptr<CFrameFeed> m_feed;
  std::vector<float> m_samples;  // the output Frame's samples, sent through its feed
  std::vector<float> m_parameters;
  CString m_path;
  CString m_function;
  std::string m_boundPath;
  CString m_boundFunction;
  std::mutex m_parameterMutex;  // the parameters and the function against the call
  FrameFunction m_call = nullptr;
  int m_loads = 0;
};
