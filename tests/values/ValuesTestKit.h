#pragma once
// The value test rig: a real engine and its root module in which components are made through the
// factory; source probes of every value kind linked to inputs as the editor links (so link-change
// triggers, merges and conversions run as in the product); a sink probe that records every trigger
// notice in order; and record helpers (round trips at a file version, damaged-record sweeps).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SyncInst.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/window/UiLoop.h"

// A component whose connectors the test adds. As a source it answers the values set here (no
// array while hasArray is false) and records the ids it is pulled with; as a sink it records every
// trigger reaching its inputs. Linking to it triggers nothing.
class Probe : public CInst {
 public:
  explicit Probe(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {}

  CConnectorIn* AddIn(int type) {
    auto* in = new CConnectorIn(this, GetInputCount(), 0, static_cast<int16_t>(2 * GetInputCount() + 1));
    in->SetDataType(type);
    Inputs().push_back(in);
    return in;
  }
  CConnectorOut* AddOut(int type) {
    auto* out = new CConnectorOut(this, GetOutputCount(), 4, static_cast<int16_t>(2 * GetOutputCount() + 1));
    out->SetDataType(type);
    Outputs().push_back(out);
    return out;
  }

  bool TriggerOnLinkChange(int) override { return false; }
  void L2R_TriggerId(TriggerId id, int i) override { fired.push_back({i, id}); }
  float R2L_GetFloat(TriggerId id, int) override { return Pulled(id), value; }
  int32_t R2L_GetInt(TriggerId id, int) override { return Pulled(id), number; }
  bool R2L_GetBoolean(TriggerId id, int) override { return Pulled(id), flag; }
  CString R2L_GetString(TriggerId id, int) override { return Pulled(id), text; }
  ARGBValue* R2L_GetColor(TriggerId id, int) override { return Pulled(id), &colour; }
  AreaValue* R2L_GetArea(TriggerId id, int) override { return Pulled(id), &area; }
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float, int) override { return Pulled(id), pen; }
  Gdiplus::Font* R2L_GetFont(TriggerId id, float, int) override { return Pulled(id), font; }
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int) override { return Pulled(id), format; }
  FloatArray* R2L_GetFloatArray(TriggerId id, int) override { return Pulled(id), hasArray ? &floats : nullptr; }
  IntArray* R2L_GetIntArray(TriggerId id, int) override { return Pulled(id), hasArray ? &ints : nullptr; }
  StringArray* R2L_GetStringArray(TriggerId id, int) override { return Pulled(id), hasArray ? &strings : nullptr; }

  // Indices of the inputs that received triggers, in order.
  std::vector<int> FiredInputs() const {
    std::vector<int> inputs;
    for (const auto& f : fired) inputs.push_back(f.first);
    return inputs;
  }

  float value = 0.0f;
  int32_t number = 0;
  bool flag = false;
  CString text;
  ARGBValue colour = 0xFF000000u;
  AreaValue area{};
  Gdiplus::Pen* pen = nullptr;
  Gdiplus::Font* font = nullptr;
  Gdiplus::StringFormat* format = nullptr;
  FloatArray floats;
  IntArray ints;
  StringArray strings;
  bool hasArray = true;
  std::vector<TriggerId> pulls;
  std::vector<std::pair<int, TriggerId>> fired;  // (input index = watched output, id)

 private:
  void Pulled(TriggerId id) { pulls.push_back(id); }
};

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Little-endian bytes of i32 values, written by hand.
inline void PutI32(std::vector<uint8_t>& out, int32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}
inline void PutF32(std::vector<uint8_t>& out, float v) {
  int32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  PutI32(out, bits);
}
inline std::vector<uint8_t> I32Bytes(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> out;
  for (int32_t v : values) PutI32(out, v);
  return out;
}

// The bytes of a component's state record.
inline std::vector<uint8_t> StateBytes(CInst* inst, int version = 161) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.SetFileVersion(version);
    inst->SaveState(ar);
    ar.Close();
  }
  return file.Bytes();
}

// Reads a state record into a component at a file version; answers the bytes left unread.
inline size_t LoadStateBytes(CInst* inst, const std::vector<uint8_t>& bytes, int version = 161) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  inst->LoadState(ar, version);
  return bytes.size() - static_cast<size_t>(file.GetPosition());
}

// Its helpers are public so that table rows can feed a component through the fixture.
class ValuesTest : public ::testing::Test {
 public:
  ValuesTest() : savedOptions(CTimedEventQueue::DefaultOptions()) {
    CTimedEventQueue::DefaultOptions().tickThread = false;
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
  }
  ~ValuesTest() override {
    synth.reset();
    if (ownsLoop) {
      CSyncEventQueue::Instance().Shutdown();
      UiLoop::Instance().Stop();
    }
    CTimedEventQueue::DefaultOptions() = savedOptions;
  }

  // Runs the UI loop on the real clock (posted work and due timers, the drain of worker
  // events among them) until done() answers true or ms milliseconds have passed; answers done().
  // The first call makes the test thread the UI thread, with the worker-event drain on its loop.
  bool PumpUntil(const std::function<bool()>& done, int ms) {
    UiLoop& loop = UiLoop::Instance();
    if (!loop.IsRunning()) {
      // The virtual clock starts at the real one: timers set before the start keep their due times.
      loop.StartManual(loop.NowMs());
      ownsLoop = true;
      CSyncEventQueue::Instance().Shutdown();
      CSyncEventQueue::Instance().Start();
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    Clock::time_point last = Clock::now();
    for (;;) {
      if (loop.IsManual()) {
        const Clock::time_point now = Clock::now();
        const auto step = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        if (step > 0) {
          loop.AdvanceBy(static_cast<uint64_t>(step));
          last += std::chrono::milliseconds(step);
        }
        loop.RunPending();
      }
      if (done()) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  // A component of the type made by the factory inside the root module.
  template <typename T = CInst>
  T* Make(int typeId) {
    CInst* inst = CreatePrimitive(typeId, synth.get(), root, 20, 20);
    auto* typed = dynamic_cast<T*>(inst);
    EXPECT_NE(typed, nullptr) << "type " << typeId;
    if (!typed) {
      delete inst;
      return nullptr;
    }
    return Adopt(typed);
  }
  template <typename T>
  T* Adopt(T* child) {
    root->GetContents()->AddChild(child);
    return child;
  }

  // Links as the editor does: the link, then both ends told that their links changed.
  CLink* Connect(CConnectorOut* output, CConnectorIn* input) {
    CLink* link = root->LinkConnectors(output, input);
    output->OnLinksChanged();
    input->OnLinksChanged();
    return link;
  }
  CLink* Connect(CInst* source, int o, CInst* target, int i) {
    return Connect(source->GetOutputAt(static_cast<int16_t>(o)), target->GetInput(i));
  }
  // Removes a link as the editor deletes one (both ends are told).
  void Unlink(CLink* link) {
    link->Disconnect(true);
    delete link;
  }

  // A new source probe with one output of the type, its answer set, linked to input i of the
  // component (the link-change rule applies).
  Probe* Feed(CInst* target, int i, int type, const std::function<void(Probe&)>& setup = {}) {
    Probe* probe = Adopt(new Probe(root));
    CConnectorOut* out = probe->AddOut(type);
    if (setup) setup(*probe);
    lastLink = Connect(out, target->GetInput(i));
    return probe;
  }
  Probe* FeedFloat(CInst* t, int i, float v) { return Feed(t, i, CT_Float, [v](Probe& p) { p.value = v; }); }
  Probe* FeedInt(CInst* t, int i, int32_t v) { return Feed(t, i, CT_Int, [v](Probe& p) { p.number = v; }); }
  Probe* FeedBool(CInst* t, int i, bool v) { return Feed(t, i, CT_Boolean, [v](Probe& p) { p.flag = v; }); }
  Probe* FeedString(CInst* t, int i, const char* v) {
    return Feed(t, i, CT_String, [v](Probe& p) { p.text = v; });
  }
  Probe* FeedArray(CInst* t, int i, FloatArray v) {
    return Feed(t, i, CT_FloatArray, [&v](Probe& p) { p.floats = std::move(v); });
  }
  Probe* FeedInts(CInst* t, int i, IntArray v) {
    return Feed(t, i, CT_IntArray, [&v](Probe& p) { p.ints = std::move(v); });
  }
  Probe* FeedStrings(CInst* t, int i, std::initializer_list<const char*> v) {
    return Feed(t, i, CT_StringArray, [v](Probe& p) {
      for (const char* s : v) p.strings.push_back(CString(s));
    });
  }

  // A sink probe with one input per output of the component, output k linked to input k.
  Probe* Watch(CInst* source) {
    Probe* sink = Adopt(new Probe(root));
    for (int k = 0; k < source->GetOutputCount(); ++k) {
      CConnectorOut* out = source->GetOutputAt(static_cast<int16_t>(k));
      Connect(out, sink->AddIn(out->GetDataType()));
    }
    return sink;
  }

  // Triggers input i of the component as a link would, with a fresh id; answers the id.
  TriggerId Fire(CInst* inst, int i) {
    const TriggerId id = synth->NextTriggerId();
    inst->L2R_TriggerId(id, i);
    return id;
  }
  TriggerId NewId() { return synth->NextTriggerId(); }

  static FloatArray Pull(CInst* inst, int o, TriggerId id = 0) {
    const FloatArray* a = inst->R2L_GetFloatArray(id, o);
    return a ? *a : FloatArray{-12345.0f};
  }

  // Saves the state of inst, loads it into a fresh component of the type at the file version and
  // expects the fresh component to save the same bytes.
  void ExpectRoundTrip(CInst* inst, int typeId, int version = 161) {
    const std::vector<uint8_t> bytes = StateBytes(inst);
    CInst* copy = Make(typeId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LoadStateBytes(copy, bytes, version), 0u) << "type " << typeId;
    EXPECT_EQ(StateBytes(copy), bytes) << "type " << typeId;
  }

  // Damaged records: every truncation of a good record, and every i32 count at the given offsets
  // raised past the bytes left, must fail with the archive's exception or "File corrupted!" (the
  // memory archive refuses to read past the record, so nothing past it is read).
  void ExpectDamagedRecordsFail(int typeId, const std::vector<uint8_t>& good, std::vector<size_t> countOffsets,
                                int version = 161) {
    for (size_t n = 0; n < good.size(); ++n) {
      const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
      EXPECT_TRUE(LoadFails(typeId, cut, version)) << "type " << typeId << " cut at " << n;
    }
    for (size_t at : countOffsets) {
      for (int32_t raised : {static_cast<int32_t>(good.size() - at), 0x7FFFFFFF}) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 4; ++k) bad[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(raised) >> (8 * k));
        EXPECT_TRUE(LoadFails(typeId, bad, version)) << "type " << typeId << " count at " << at << " = " << raised;
      }
    }
  }
  bool LoadFails(int typeId, const std::vector<uint8_t>& bytes, int version) {
    CInst* inst = Make(typeId);
    try {
      LoadStateBytes(inst, bytes, version);
    } catch (const CArchiveException&) {
      return true;
    } catch (const CTextException& e) {
      return std::strcmp(e.what(), "File corrupted!") == 0;
    }
    return false;
  }

  CTimedEventQueue::Options savedOptions;
  bool ownsLoop = false;
  std::unique_ptr<CSynth> synth;
  CInstCustom* root = nullptr;
  CLink* lastLink = nullptr;
};
