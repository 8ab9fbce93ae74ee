#pragma once
// The work items that run a Ruby component's routines on the Ruby thread. Each is posted through
// the component's RunOnRubyThread; results go to the poster's addresses only through the host's
// DeliverResult, so an item whose poster gave up writes nothing.
#include <cstdint>
#include <vector>

#include "engine/component/TimedEventBase.h"
#include "platform/mfc/CString.h"
#include "ruby/host/RubyTypes.h"
#include "ruby/host/RubyValues.h"

class CInstRubyEdit;

// Base: the target as a Ruby component (null for any other target).
class CRubyComponentItem : public CTimedEventBase {
 public:
  explicit CRubyComponentItem(CInst* target) : CTimedEventBase(target, 0.0) {}
  int32_t GetTypeCode() const override { return TET_ScriptWork; }

 protected:
  CInstRubyEdit* Component() const;
};

class CTimedEventSetupGlobalAndInputVars : public CRubyComponentItem {
 public:
  using CRubyComponentItem::CRubyComponentItem;
  int32_t GetTypeCode() const override { return TET_ScriptSetup; }
  CString GetTypeName() const override { return "SetupGlobalAndInputVars"; }
  void ExecuteOnRubyThread() override;
};

class CTimedEventCleanupRuby : public CRubyComponentItem {
 public:
  using CRubyComponentItem::CRubyComponentItem;
  CString GetTypeName() const override { return "CleanupRuby"; }
  void ExecuteOnRubyThread() override;
  bool collect = true;  // a full collection after the clean-up
};

// Sets an input's element (index 0 or more) and runs the whole code.
class CTimedEventRunRuby : public CRubyComponentItem {
 public:
  using CRubyComponentItem::CRubyComponentItem;
  CString GetTypeName() const override { return "RunRuby"; }
  void ExecuteOnRubyThread() override;
  int16_t inputIndex = -1;
  SRubyValueRecord record;
  bool init = true;
  bool system = false;
};

// Sets the input's element and calls event(input reference, value, time).
class CTimedEventRunRubyEventMethod : public CRubyComponentItem {
 public:
  using CRubyComponentItem::CRubyComponentItem;
  CString GetTypeName() const override { return "RunRubyEventMethod"; }
  void ExecuteOnRubyThread() override;
  SRubyValueRecord reference;
  SRubyValueRecord value;
  SRubyValueRecord time;
};

// Saves (doSave into *bytes) or loads (doLoad from *bytes) the script's state.
class CTimedEventRunRubyLoadSave : public CRubyComponentItem {
 public:
  CTimedEventRunRubyLoadSave(CInst* target, std::vector<uint8_t>* bytes, bool load)
      : CRubyComponentItem(target), m_bytes(bytes), m_load(load) {}
  CString GetTypeName() const override { return "RunRubyLoadSave"; }
  void ExecuteOnRubyThread() override;
  // The stored bytes to load (the item keeps its own copy).
  void SetLoadBytes(std::vector<uint8_t> bytes) { m_loadBytes = std::move(bytes); }

 private:
  std::vector<uint8_t>* m_bytes;
  std::vector<uint8_t> m_loadBytes;  // a copy, so that a late run never reads the poster's buffer
  bool m_load;
};

class CTimedEventRunRubyMethod : public CRubyComponentItem {
 public:
  static constexpr int kMaxArgs = 8;
  CTimedEventRunRubyMethod(CInst* target, const CString& name) : CRubyComponentItem(target), name(name) {}
  CString GetTypeName() const override { return "RunRubyMethod-" + name; }
  void ExecuteOnRubyThread() override;
  CString name;
  std::vector<SRubyValueRecord> args;
  SRubyValueRecord* result = nullptr;
};

// Sets output index to value (or the kept value under keptId when lookUp), then releases keptId.
class CTimedEventRunRubySetOutValue : public CRubyComponentItem {
 public:
  using CRubyComponentItem::CRubyComponentItem;
  CString GetTypeName() const override { return "SetOutValue"; }
  void ExecuteOnRubyThread() override;
  int32_t outputIndex = 0;
  int32_t keptId = 0;
  VALUE value = Qnil;
  bool lookUp = false;
};

// Removes an entry of the kept-value table (for events that ran off the Ruby thread).
class CTimedEventReleaseKeptValue : public CRubyComponentItem {
 public:
  CTimedEventReleaseKeptValue(CInst* target, int32_t id) : CRubyComponentItem(target), m_id(id) {}
  CString GetTypeName() const override { return "ReleaseKeptValue"; }
  void ExecuteOnRubyThread() override;

 private:
  int32_t m_id;
};

class CTimedEventRunRubyScheduledMethod : public CRubyComponentItem {
 public:
  CTimedEventRunRubyScheduledMethod(CInst* target, const CString& name, VALUE args, int32_t keptId)
      : CRubyComponentItem(target), name(name), args(args), keptId(keptId) {}
  CString GetTypeName() const override { return "RunRubyScheduledMethod-" + name; }
  void ExecuteOnRubyThread() override;
  CString name;
  VALUE args;
  int32_t keptId;
};

// Calls the script's draw for the paint under way (the component's panel events hold its context).
class CTimedEventRunRubyDraw : public CRubyComponentItem {
 public:
  CTimedEventRunRubyDraw(CInst* target, int inputIndex, const CString& inputName)
      : CRubyComponentItem(target), inputIndex(inputIndex), inputName(inputName) {}
  CString GetTypeName() const override { return "RunRubyDraw"; }
  void ExecuteOnRubyThread() override;
  int inputIndex;
  CString inputName;
};
