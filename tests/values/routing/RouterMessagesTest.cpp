// What the selector, multiplexer, modulation matrix and bus pass on besides values: the View
// chain's redraw requests and mouse capture, colour matrices (also by bus name), and the sound
// initialisation record of a poly section, whose first flag only routed sources may see and whose
// second flag keeps the other sources out of the pass.
#include <string>
#include <utility>

#include "asm/code/AsmVar.h"
#include "engine/support/SoundContext.h"
#include "platform/gdiplus/base/GdiplusEnums.h"
#include "tests/values/ValuesTestKit.h"
#include "values/routing/InstBus.h"
#include "values/routing/InstModMatrix.h"
#include "values/routing/InstMultiplexer.h"
#include "values/routing/InstSelector.h"

namespace router_messages_test {

// A source that records the messages reaching it, and the first flag of each sound record.
class Recorder : public Probe {
 public:
  using Probe::Probe;
  void R2L_RedrawView(TriggerId, int) override { log.push_back("redraw"); }
  void R2L_RedrawViewArea(TriggerId, Gdiplus::RectF*, int) override { log.push_back("redraw area"); }
  void R2L_CaptureMouse(TriggerId, CLink*, int) override { log.push_back("capture"); }
  int32_t R2L_ReleaseMouse(TriggerId, int) override { return log.push_back("release"), 7; }
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId, int) override { return log.push_back("matrix"), &matrix; }
  ARGBValue* R2L_BusGetColor(const CString& name, TriggerId, int) override {
    return log.push_back("bus colour " + name.str()), &colour;
  }
  Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, TriggerId, int) override {
    return log.push_back("bus matrix " + name.str()), &matrix;
  }
  void R2L_InitSound(TriggerId, CSoundContext* context, int) override {
    sounds.push_back(context ? context->collecting : -1);
  }
  Gdiplus::ColorMatrix matrix{};
  std::vector<std::string> log;
  std::vector<int> sounds;  // the first flag seen by each sound pass
};

// A poly section's record that counts the variables registered with it.
class Record : public CSoundContext {
 public:
  Record(bool routedPass, int32_t pass) {
    collecting = 1;
    firstPass = routedPass ? 1 : 0;
    passId = pass;
  }
  void AddVariable(CAsmMem*, CVar* var) override { variables.push_back(var); }
  std::vector<CVar*> variables;
};

using Messages = std::vector<std::string>;

// Sends each View-chain and colour message to one output of a router.
Messages SendViewMessages(ValuesTest& t, CInst* router, int output) {
  Messages answered;
  Gdiplus::RectF area(0, 0, 1, 1);
  router->R2L_RedrawView(t.NewId(), output);
  router->R2L_RedrawViewArea(t.NewId(), &area, output);
  router->R2L_CaptureMouse(t.NewId(), nullptr, output);
  if (router->R2L_ReleaseMouse(t.NewId(), output) == 7) answered.push_back("release answered");
  if (router->R2L_GetColorMatrix(t.NewId(), output)) answered.push_back("matrix answered");
  if (router->R2L_BusGetColor("tint", t.NewId(), output)) answered.push_back("bus colour answered");
  if (router->R2L_BusGetColorMatrix("tint", t.NewId(), output)) answered.push_back("bus matrix answered");
  return answered;
}

const Messages kAllReceived = {"redraw", "redraw area", "capture", "release", "matrix", "bus colour tint",
                               "bus matrix tint"};
const Messages kAllAnswered = {"release answered", "matrix answered", "bus colour answered",
                               "bus matrix answered"};

TEST_F(ValuesTest, SelectorPassesViewAndColourMessagesToTheSelectedInputOnly) {
  auto* sel = Make<CInstSelector>(137);
  FeedInt(sel, 0, 1);
  Recorder* sources[2];
  for (int k = 0; k < 2; ++k) {
    sources[k] = Adopt(new Recorder(root));
    Connect(sources[k]->AddOut(CT_View), sel->GetInputAt(static_cast<int16_t>(k + 1)));
  }
  EXPECT_EQ(SendViewMessages(*this, sel, 0), kAllAnswered);
  EXPECT_TRUE(sources[0]->log.empty());
  EXPECT_EQ(sources[1]->log, kAllReceived);
}

TEST_F(ValuesTest, MultiplexerPassesViewAndColourMessagesOfTheSelectedOutput) {
  auto* mux = Make<CInstMultiplexer>(149);
  Probe* index = FeedInt(mux, MultiplexerPins::In::kIndex, 0);
  auto* source = Adopt(new Recorder(root));
  Connect(source->AddOut(CT_View), mux->GetInput(MultiplexerPins::In::kValue));
  Probe* sink = Adopt(new Probe(root));
  for (int k = 0; k < 2; ++k) Connect(mux->GetOutputAt(static_cast<int16_t>(k)), sink->AddIn(CT_View));
  index->number = 1;
  Fire(mux, MultiplexerPins::In::kIndex);
  // An output that is not selected answers nothing; a release reaches the value input anyway.
  EXPECT_EQ(SendViewMessages(*this, mux, 0), Messages{"release answered"});
  EXPECT_EQ(source->log, Messages{"release"});
  source->log.clear();
  EXPECT_EQ(SendViewMessages(*this, mux, 1), kAllAnswered);
  EXPECT_EQ(source->log, kAllReceived);
}

TEST_F(ValuesTest, BusCarriesColourMatricesByName) {
  auto* create = Make<CInstBusCreate>(134);
  FeedString(create, BusCreatePins::In::kNames, "tone,tint");
  auto* extract = Make<CInstBusExtract>(200);
  FeedString(extract, BusExtractPins::In::kNames, "tint,none");
  Connect(create, 0, extract, BusExtractPins::In::kBus);
  auto* source = Adopt(new Recorder(root));
  Connect(source->AddOut(CT_ColourMatrix), create->GetInput(2));
  EXPECT_EQ(extract->R2L_GetColorMatrix(NewId(), 0), &source->matrix);
  EXPECT_EQ(extract->R2L_GetColorMatrix(NewId(), 1), nullptr);  // no element of that name
  EXPECT_EQ(extract->R2L_GetColorMatrix(NewId(), 2), nullptr);  // beyond the names
  EXPECT_EQ(source->log, Messages{"matrix"});
}

// --- Sound records -------------------------------------------------------------------------------

// Two passes as a poly section runs them: the routed pass, then the pass for every source with the
// record's pass id kept. What each source saw, and that the flag is back after each call.
struct Passes {
  std::vector<int> routed[2];
  std::vector<int> every[2];
};

template <typename Send>
Passes RunPasses(ValuesTest& t, Recorder* const (&sources)[2], Send send) {
  Passes seen;
  const TriggerId first = t.NewId();
  Record routed(true, first);
  send(first, &routed);
  EXPECT_EQ(routed.collecting, 1);
  for (int k = 0; k < 2; ++k) seen.routed[k] = std::exchange(sources[k]->sounds, {});
  Record every(false, first);
  send(t.NewId(), &every);
  EXPECT_EQ(every.collecting, 1);
  for (int k = 0; k < 2; ++k) seen.every[k] = std::exchange(sources[k]->sounds, {});
  return seen;
}

// Source 0 is the routed one in every case: it sees both passes with the flag; source 1 stays out
// of the routed pass and sees the other with the flag cleared.
void ExpectRoutedFirst(const Passes& seen) {
  EXPECT_EQ(seen.routed[0], std::vector<int>{1});
  EXPECT_EQ(seen.routed[1], std::vector<int>{});
  EXPECT_EQ(seen.every[0], std::vector<int>{1});
  EXPECT_EQ(seen.every[1], std::vector<int>{0});
}

TEST_F(ValuesTest, SelectorHonoursTheFlagsOfTheSoundRecord) {
  auto* sel = Make<CInstSelector>(137);
  FeedInt(sel, 0, 0);
  Recorder* sources[2];
  for (int k = 0; k < 2; ++k) {
    sources[k] = Adopt(new Recorder(root));
    Connect(sources[k]->AddOut(CT_Stream), sel->GetInputAt(static_cast<int16_t>(k + 1)));
  }
  ExpectRoutedFirst(RunPasses(*this, sources, [&](TriggerId id, CSoundContext* r) { sel->R2L_InitSound(id, r, 0); }));
}

TEST_F(ValuesTest, ModMatrixHonoursTheFlagsOfTheSoundRecord) {
  auto* m = Make<CInstModMatrix>(541);
  FeedString(m, ModMatrixPins::In::kRouting, "0,0");
  Recorder* sources[2];
  for (int k = 0; k < 2; ++k) {
    sources[k] = Adopt(new Recorder(root));
    Connect(sources[k]->AddOut(CT_Stream), m->GetInputAt(static_cast<int16_t>(ModMatrixPins::In::kFirstSource + k)));
  }
  Probe* sink = Adopt(new Probe(root));
  Connect(m->GetOutputAt(0), sink->AddIn(CT_Stream));
  Fire(m, ModMatrixPins::In::kRouting);
  ExpectRoutedFirst(RunPasses(*this, sources, [&](TriggerId id, CSoundContext* r) { m->R2L_InitSound(id, r, 0); }));
}

TEST_F(ValuesTest, BusHonoursTheFlagsOfTheSoundRecord) {
  auto* create = Make<CInstBusCreate>(134);
  FeedString(create, BusCreatePins::In::kNames, "a,b");
  auto* extract = Make<CInstBusExtract>(200);
  FeedString(extract, BusExtractPins::In::kNames, "a,b");
  Connect(create, 0, extract, BusExtractPins::In::kBus);
  Recorder* sources[2];
  for (int k = 0; k < 2; ++k) {
    sources[k] = Adopt(new Recorder(root));
    Connect(sources[k]->AddOut(CT_Stream), create->GetInput(BusCreatePins::In::kFirstElement + k));
  }
  Probe* sink = Adopt(new Probe(root));
  Connect(extract->GetOutputAt(0), sink->AddIn(CT_Stream));
  ExpectRoutedFirst(
      RunPasses(*this, sources, [&](TriggerId id, CSoundContext* r) { extract->R2L_InitSound(id, r, 0); }));
}

TEST_F(ValuesTest, MultiplexerHonoursTheFlagsOfTheSoundRecordAndRegistersItsZeros) {
  auto* mux = Make<CInstMultiplexer>(149);
  FeedInt(mux, MultiplexerPins::In::kIndex, 0);
  Recorder* sources[2] = {Adopt(new Recorder(root)), Adopt(new Recorder(root))};
  Connect(sources[0]->AddOut(CT_Stream), mux->GetInput(MultiplexerPins::In::kValue));
  Probe* sink = Adopt(new Probe(root));
  for (int k = 0; k < 2; ++k) Connect(mux->GetOutputAt(static_cast<int16_t>(k)), sink->AddIn(CT_Stream));
  ASSERT_EQ(mux->GetComponentType(), CT_Stream);
  // The selected output 0 routes the source, output 1 reads the zeros.
  const Passes selected =
      RunPasses(*this, sources, [&](TriggerId id, CSoundContext* r) { mux->R2L_InitSound(id, r, 0); });
  EXPECT_EQ(selected.routed[0], std::vector<int>{1});
  EXPECT_EQ(selected.every[0], std::vector<int>{1});
  const Passes other =
      RunPasses(*this, sources, [&](TriggerId id, CSoundContext* r) { mux->R2L_InitSound(id, r, 1); });
  EXPECT_EQ(other.routed[0], std::vector<int>{});
  EXPECT_EQ(other.every[0], std::vector<int>{0});
  Record record(true, NewId());
  mux->R2L_InitSound(NewId(), &record, 1);
  ASSERT_EQ(record.variables.size(), 1u);
  EXPECT_EQ(record.variables[0]->GetName(), CString("zero"));
}

}  // namespace router_messages_test
