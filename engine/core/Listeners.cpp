/*
 * Forwards each listener to its registry in the engine. The services are looked up from m_pSynth
 * on every call, not remembered from registration, so unregister before SetListenerEngine changes
 * the engine; otherwise the removal goes to the new one and the old registry keeps its pointer.
 */
#include "engine/core/Listeners.h"

#include "engine/core/EngineServices.h"

// Op is a prefix pasted onto both method names; left empty, as below, it gives plain Register and
// Unregister. The class must declare both.
#define TW_LISTENER_REGISTRATION(Class, Op, AddOp, RemoveOp)               \
  void Class::Op##Register() {                                              \
    if (IEngineServices* engine = GetEngineServices(m_pSynth)) engine->AddOp(this);    \
  }                                                                         \
  void Class::Op##Unregister() {                                            \
    if (IEngineServices* engine = GetEngineServices(m_pSynth)) engine->RemoveOp(this); \
  }

TW_LISTENER_REGISTRATION(IStreamEndPoint, , AddStreamEndPoint, RemoveStreamEndPoint)
TW_LISTENER_REGISTRATION(IBufferedInput, , AddBufferedInput, RemoveBufferedInput)
TW_LISTENER_REGISTRATION(IMainSoundProcessListener, , AddMainSoundProcessListener, RemoveMainSoundProcessListener)
TW_LISTENER_REGISTRATION(IAudioDeviceListener, , AddAudioDeviceListener, RemoveAudioDeviceListener)
TW_LISTENER_REGISTRATION(ISampleRateListener, , AddSampleRateListener, RemoveSampleRateListener)
TW_LISTENER_REGISTRATION(IMidiInputListener, , AddMidiInputPortListener, RemoveMidiInputPortListener)
TW_LISTENER_REGISTRATION(IMidiOutputListener, , AddMidiOutputPortListener, RemoveMidiOutputPortListener)
TW_LISTENER_REGISTRATION(IPreCompileListener, , AddPreCompileListener, RemovePreCompileListener)
TW_LISTENER_REGISTRATION(IAfterLoadListener, , AddAfterLoadListener, RemoveAfterLoadListener)

void IAboutToCloseListener::Subscribe() {
  if (IEngineServices* engine = GetEngineServices(m_pSynth)) engine->AddAboutToCloseListener(this);
}

// Needs the same engine that Subscribe used, and must come before the listener is destroyed, since
// the registry was handed a bare pointer.
void IAboutToCloseListener::Unsubscribe() {
  if (IEngineServices* engine = GetEngineServices(m_pSynth)) engine->RemoveAboutToCloseListener(this);
}
