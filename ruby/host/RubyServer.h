#pragma once
// How the copies of this library in one process share its one interpreter. Every exported plug-in
// is its own copy (loaded RTLD_LOCAL, with its own globals) of the template, but all of them share
// the system's interpreter library, which can be brought up once per process. The first copy to
// start it serves the work items of every other copy on its Ruby thread.
//
// The copies meet in one slot that the dynamic loader keeps once per process: a unique symbol
// (STB_GNU_UNIQUE) that the template exports. The loader answers every lookup of such a symbol,
// whatever the loading flags, with the first definition it was asked for, so each copy asks the
// loader for the slot (its own links to the symbol are bound inside it, -Bsymbolic). The slot
// points at the serving copy's record. The
// record's first fields never move: a tag and the number of the work-item interface, which is
// raised whenever IRubyServer, the work-item base class (CTimedEventBase) or SRubyClient change.
// Copies of different numbers do not share; the later one refuses to run scripts.
// Every copy stays mapped to the end of the process (the template is linked -z nodelete, and the
// loader keeps objects that define unique symbols anyway), so the serving copy keeps serving after
// its dlclose, its thread and code in place, and a closed served copy's classes stay valid.
#include <atomic>
#include <cstdint>
#include <vector>

class CInst;
class CTimedEventBase;

// What a served copy tells the server about itself.
struct SRubyClient {
  // Defines the copy's script classes on the Ruby thread (its own functions and class objects).
  void (*defineClasses)();
};

// The outcome of one post.
enum class ERubyPost : int32_t {
  Ran,       // the item ran to its end; its queued events are handed back
  Refused,   // nothing was run (not started, failed, closing): the item was taken over
  Busy,      // the interpreter was still busy after the short wait: the target is to be halted
  TimedOut,  // the poster's bound passed first: the item is the Ruby thread's, the target halted
};

class IRubyServer {
 public:
  // Runs item on the Ruby thread for client with the client's classes installed, and waits:
  // waitWhenBusy as in CRubyInterpreter::PostAndWait, boundMs > 0 bounds the wait for the item's
  // end. On Ran the events the run queued are moved into timed and gui.
  virtual ERubyPost Post(CTimedEventBase* item, bool waitWhenBusy, int64_t boundMs, const SRubyClient* client,
                         std::vector<CTimedEventBase*>* timed, std::vector<CTimedEventBase*>* gui) = 0;
  // Ruby thread: runs write(context) unless the running item's poster gave up waiting.
  virtual bool Deliver(void (*write)(void*), void* context) = 0;
  virtual void Dispose(CTimedEventBase* item, bool discard) = 0;
  virtual void Purge(CInst* component) = 0;
  virtual void Queue(CTimedEventBase* event, bool gui) = 0;
  virtual void ClearQueued() = 0;
  virtual CInst* Target() const = 0;
  virtual bool OnRubyThread() const = 0;
  virtual bool Running() const = 0;
  // Waits for the server's start-up, then defines client's classes; null when they were defined,
  // else the server's start error (a text that lives as long as the process).
  virtual const char* Join(const SRubyClient* client) = 0;
  // Process exit: waits until the Ruby thread is idle and keeps it from running anything more.
  virtual void CloseForExit() = 0;

 protected:
  ~IRubyServer() = default;
};

// The fixed head of the serving copy's record.
struct SRubyServerRecord {
  char tag[8];           // "TWRUBYWI", not terminated
  uint32_t interface;    // the work-item interface's number
  uint32_t itemSize;     // sizeof(CTimedEventBase) of the serving build
  IRubyServer* server;
};

// The slot's definition in this copy: the serving copy's record, null until a copy claims it.
struct __attribute__((visibility("default"))) TwRubyRendezvous {
  static inline std::atomic<const SRubyServerRecord*> server{nullptr};
};

// The process's slot, as the loader resolves it (this copy's own definition in a program that
// is no loaded library).
std::atomic<const SRubyServerRecord*>& ProcessRubySlot();

// This build's record head (the tag and number read from data, where a test can find them).
SRubyServerRecord ThisBuildsRubyRecord(IRubyServer* server);
// Empty when record speaks this build's interface, else why not.
const char* RubyInterfaceMismatch(const SRubyServerRecord& record);
