#pragma once
// CRubyInterpreter: the process-wide host of the embedded interpreter. One thread (the Ruby
// thread) runs every interpreter call; any other thread hands it a work item with PostAndWait and
// blocks until the item has run. Events that scripts queue during a run are handed to the served
// component's engine by the poster afterwards, the timed list first.
// Each copy of this library in the process has its own host object; the first to start serves
// the others (ruby/host/RubyServer.h), whose hosts then pass their work on to it and keep only
// their own classes, settings and message boxes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/component/TimedEventBase.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyServer.h"
#include "ruby/host/RubyTypes.h"

class CInst;
class CBitmapPool;

// The classes whose objects the host and the script API make values from.
enum class ERubyClass : int {
  RubyEdit,
  View,
  Bitmap,
  LineFormat,
  Pen,
  StringFormat,
  Font,
  Color,
  Midi,
  Frame,
  RubyEditConnector,
  Count
};

// Kinds of CreateGlobalValue: a Float 0.0, an empty Array, a Frame over an empty sample record.
enum ERubyGlobalKind : int16_t {
  RGK_Float = 0,
  RGK_Array = 1,
  RGK_Frame = 2,
};

class CRubyInterpreter : public ITimedEventDisposer, private IRubyServer {
 public:
  // The process-wide host, created on the first call and never destroyed.
  static CRubyInterpreter* GetInstance();
  // The function that defines the script classes on the Ruby thread when the interpreter starts
  // (set once at start-up by the script folder; without it scripts get no classes of ours).
  static void SetClassDefiner(void (*definer)());

  // Starts the Ruby thread once and waits (at most 20 s) until the interpreter is up; later calls
  // return at once. When another copy of this library serves the process's interpreter already,
  // joins it instead (its start-up waited for, this copy's classes defined there), or fails when
  // that copy speaks another work-item interface. The process's exit waits for a start-up still under way, and for an item's
  // script (at most 20 s), before the static objects that they read are destroyed; posts are
  // refused from then on.
  void Start();
  bool IsStarted() const;
  // True once the interpreter came up and serves items.
  bool IsRunning() const;
  // The text of a failed start, empty otherwise: "Failed to start Ruby interpreter", that the
  // interpreter library was brought up by a library that does not share it, or that another
  // build's copy serves it.
  CString GetStartError() const;

  // Runs item on the Ruby thread and waits for it; true when it ran to its end within the wait.
  // The host takes the item over in every case: it is destroyed when the post is over, on the Ruby
  // thread when its release-on-Ruby-thread flag is set (then it is never executed), and by the Ruby
  // thread after its run when the poster's wait timed out. Results travel through addresses the
  // item carries, which must outlive only a post that returned true.
  // Refused (false at once): before Start, when "ADV Ruby Interpreter On" is off, when the start
  // failed, and when the interpreter is still busy after 10 ms (the target is then halted).
  bool PostAndWait(CTimedEventBase* item);
  // As PostAndWait, but a busy interpreter is waited for as the item itself would be (without
  // limit, or the editor's negative "Ruby timeout") instead of being refused after 10 ms; for
  // work that must not be lost to a busy moment (saving and loading a script's state).
  bool PostAndWait(CTimedEventBase* item, bool waitWhenBusy);
  // Ruby thread: items write their results to the poster's addresses only through this, which
  // runs write unless the poster of the running item has given up waiting (then the addresses
  // may be gone and false is returned).
  bool DeliverResult(const std::function<void()>& write);
  // Destroys an event on the right thread: flagged events that are not discarded go to the Ruby
  // thread, all others are deleted at once.
  void DisposeEvent(CTimedEventBase* item, bool discard);
  void DisposeOnScriptThread(CTimedEventBase* event) override { DisposeEvent(event, false); }

  // Posts a CTimedEventCreateGlobalValue of kind into slot; true when it ran.
  bool CreateGlobalValue(VALUE* slot, int16_t kind);

  // Ruby thread only, during a run: events for the served component's engine.
  void QueueTimedEvent(CTimedEventBase* event);
  void QueueGuiEvent(CTimedEventBase* event);
  // Ruby thread: destroys every event of both lists (a script's clearEvents).
  void ClearQueuedEvents();
  // Ruby thread: a full collection between items (or in a pause) once kCollectDelay has passed
  // since the first ask (one for every ask meanwhile): a closed schematic's script objects are
  // freed soon, and a process that ends first (a host's scan) spends nothing on them. False when
  // the caller must collect itself: this copy does not serve the interpreter, or the build's leak
  // check at the process's end would count what a pending collection had not freed yet.
  bool CollectSoon();
  // Any thread: removes every queued item and listed event of component (by GetInst or
  // GetConcernedInst) and destroys it, on the Ruby thread when it holds interpreter values. The
  // item of a post under way stays with its poster.
  void PurgeEventsFor(CInst* component);

  // The bitmap pool of the current target's engine, else the process-wide pool.
  CBitmapPool* GetBitmapPool();
  // The component whose item the Ruby thread is running; null between items.
  CInst* GetCurrentTarget() const;
  bool IsRubyThread() const;

  VALUE GetClass(ERubyClass which) const;
  void SetClass(ERubyClass which, VALUE klass);

  struct SState;

 private:
  CRubyInterpreter();
  static void* ThreadProc(void* host);
  void ServeForever();
  void RunQueuedEvents();
  // Ruby thread, between items: the collection CollectSoon asked for, once it is due.
  void CollectIfDue();
  // A refused item: destroyed, or (holding interpreter values) left for the Ruby thread.
  void Refuse(CTimedEventBase* item);
  // Process exit: waits until the Ruby thread is idle, then keeps it from running anything more.
  static void CloseAtExit();
  bool Closing() const;
  // The host that runs this copy's items: the serving copy's, or this one.
  IRubyServer* Server() const;
  void JoinServer(const SRubyServerRecord& record);

  // The serving side (called through IRubyServer, by this copy and by the copies it serves).
  ERubyPost Post(CTimedEventBase* item, bool waitWhenBusy, int64_t boundMs, const SRubyClient* client,
                 std::vector<CTimedEventBase*>* timed, std::vector<CTimedEventBase*>* gui) override;
  bool Deliver(void (*write)(void*), void* context) override;
  void Dispose(CTimedEventBase* item, bool discard) override;
  void Purge(CInst* component) override;
  void Queue(CTimedEventBase* event, bool gui) override;
  void ClearQueued() override;
  CInst* Target() const override;
  bool OnRubyThread() const override;
  bool Running() const override;
  const char* Join(const SRubyClient* client) override;
  void CloseForExit() override;
  // Ruby thread: installs client's classes when another copy's are installed.
  void InstallCopySet(const SRubyClient* client);
  std::unique_ptr<SState> m_state;
};
