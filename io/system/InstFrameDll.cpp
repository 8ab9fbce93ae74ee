#include "io/system/InstFrameDll.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/core/UserLibrary.h"
#include "io/base/IoPins.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/FrameFeed.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyWorkItems.h"

namespace FD = FrameDllPins;

static_assert(std::is_same_v<VALUE, uintptr_t>, "the header keeps the Frame as a uintptr_t");

namespace {

// Stored parameter counts above this are taken as damage: the record is not read further.
constexpr int32_t kMaxStoredParameters = 1 << 20;

}  // namespace

CInstFrameDll::CInstFrameDll(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_frameSlot(new VALUE(Qnil)), m_feed(std::make_shared<CFrameFeed>()) {
  // Room for the largest frame an event carries: frames on the audio thread allocate nothing.
  m_samples.reserve(static_cast<size_t>(CTimedEventValue::kMaxSamples));
  // The output Frame is made when the first Frame arrives, so that a component nothing feeds
  // never starts the interpreter; with the interpreter up already it is made here.
  if (CRubyInterpreter::GetInstance()->IsRunning()) MakeOutputFrame();
}

// A Frame can only arrive from a running interpreter, so making the output Frame then starts
// nothing; it waits for the Ruby thread once. Refused (a busy interpreter), the next Frame tries
// again; one that the interpreter made after its poster stopped waiting is taken then. The feed
// is attached before the Frame is sent anywhere.
bool CInstFrameDll::MakeOutputFrame() {
  if (m_frameMade) return true;
  if (NIL_P(*m_frameSlot) && !CRubyInterpreter::GetInstance()->CreateGlobalValue(m_frameSlot, RGK_Frame)) return false;
  if (NIL_P(*m_frameSlot)) return false;
  AttachFrameFeed(*m_frameSlot, m_feed);
  m_frameMade = true;
  return true;
}

CInstFrameDll::~CInstFrameDll() {
  if (IEngineServices* engine = GetEngine()) {
    CSingleLock audio(&AudioLock(), true);
    engine->CancelTimedEvents(this, true);
  }
  if (NIL_P(*m_frameSlot)) {
    delete m_frameSlot;
    return;
  }
  if (CRubyInterpreter::GetInstance()->PostAndWait(new CTimedEventFreeGlobalValue(m_frameSlot))) {
    delete m_frameSlot;
  } else {
    // Still a collector root: the slot stays behind holding nil, so the Frame can go.
    *m_frameSlot = Qnil;
  }
}

void CInstFrameDll::OnRemove() {
  if (IEngineServices* engine = GetEngine()) {
    CSingleLock audio(&AudioLock(), true);
    engine->CancelTimedEvents(this, true);
  }
  CInst::OnRemove();
}

bool CInstFrameDll::HasFunction() {
  std::lock_guard<std::mutex> hold(m_parameterMutex);
  return m_call != nullptr;
}

void CInstFrameDll::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case FD::In::kPath:
      m_path = InString(this, FD::In::kPath, id);
      Bind();
      return;
    case FD::In::kFunction:
      m_function = InString(this, FD::In::kFunction, id);
      Bind();
      return;
    case FD::In::kParameters: {
      CConnectorIn* in = GetInput(FD::In::kParameters);
      const FloatArray* values = in ? in->GetFloatArray(id) : nullptr;
      std::vector<float> copy;
      if (values) copy.assign(values->begin(), values->end());
      std::lock_guard<std::mutex> hold(m_parameterMutex);
      m_parameters.swap(copy);
      return;
    }
    default:
      return;
  }
}

// The library is loaded once per change of its resolved path or of the function name, here on
// the UI thread; it stays loaded, as a function of it may still be referenced by a frame in flight
// elsewhere. An empty or unresolvable path, or a missing function, leaves no function to call.
void CInstFrameDll::Bind() {
  IEngineServices* engine = GetEngine();
  const std::string path = ResolveUserLibraryPath(m_path, engine ? engine->GetSchematicFolder() : CString());
  if (path == m_boundPath && m_function == m_boundFunction) return;
  m_boundPath = path;
  m_boundFunction = m_function;
  FrameFunction call = nullptr;
  if (!path.empty() && !m_function.IsEmpty()) {
    ++m_loads;
    if (void* library = LoadUserLibrary(path))
      call = reinterpret_cast<FrameFunction>(::dlsym(library, m_function.GetString()));
  }
  std::lock_guard<std::mutex> hold(m_parameterMutex);
  m_call = call;
}

void CInstFrameDll::T_Event(CTimedEventBase* event, int i) {
  if (i != FD::In::kFrames || !event || event->GetTypeCode() != TET_ScriptValue) return;
  auto* valueEvent = dynamic_cast<CTimedEventValue*>(event);
  if (!valueEvent) return;
  const VALUE value = valueEvent->GetValue();
  if (!RTEST(value) || !IsFrameValue(value)) return;
  // A Frame's samples are read on the Ruby thread only: a script's Frame carries them in its
  // event; one that came without them is read here only when this is the Ruby thread.
  if (!valueEvent->GetSamples() && CRubyInterpreter::GetInstance()->IsRubyThread()) valueEvent->TakeSamples();
  const std::vector<float>* incoming = valueEvent->GetSamples();
  if (!incoming || !MakeOutputFrame()) return;
  const size_t n = std::min(incoming->size(), static_cast<size_t>(CFrameFeed::kCapacity));
  m_samples.assign(incoming->begin(), incoming->begin() + static_cast<std::ptrdiff_t>(n));
  {
    std::lock_guard<std::mutex> hold(m_parameterMutex);
    if (m_call) {
      m_call(static_cast<int32_t>(n), m_samples.data(), static_cast<int32_t>(m_parameters.size()),
             m_parameters.empty() ? nullptr : m_parameters.data());
    }
  }
  float* out = m_feed->WriteBuffer();
  std::copy(m_samples.begin(), m_samples.end(), out);
  m_feed->Publish(static_cast<int32_t>(n));
  IEngineServices* engine = GetEngine();
  if (!engine || GetOutputCount() <= FD::Out::kFrames) return;
  auto* sent = new CTimedEventValue(nullptr, *m_frameSlot);
  // The samples go with the event, so that a receiver on the audio thread (a stream bridge) can
  // play them without the interpreter.
  sent->CarrySamples(m_samples.data(), static_cast<int32_t>(n));
  sent->SetSource(GetOutputAt(FD::Out::kFrames));
  sent->SetTime(engine->GetEventTime());
  engine->PostTimedEvent(sent);
}

void CInstFrameDll::LoadState(CArchive& ar, int version) {
  CInst::LoadState(ar, version);
  int32_t count = 0;
  ar >> m_path >> m_function >> count;
  std::vector<float> parameters;
  if (count > 0 && count <= kMaxStoredParameters) {
    parameters.resize(static_cast<size_t>(count));
    for (float& p : parameters) ar >> p;
  }
  {
    std::lock_guard<std::mutex> hold(m_parameterMutex);
    m_parameters.swap(parameters);
  }
  Bind();
}

void CInstFrameDll::SaveState(CArchive& ar) {
  CInst::SaveState(ar);
  std::vector<float> parameters;
  {
    std::lock_guard<std::mutex> hold(m_parameterMutex);
    parameters = m_parameters;
  }
  ar << m_path << m_function << static_cast<int32_t>(parameters.size());
  for (float p : parameters) ar << p;
}
