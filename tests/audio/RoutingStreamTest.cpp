// Streams through the routing components of the value subsystem, end to end on the stream rig:
// a bus create and extract pass a stream unchanged, a multiplexer output reads zeros until the
// index selects it, and the modulation matrix mixes sources into destinations.
#include <array>

#include "tests/audio/StreamPrimRig.h"
#include "values/routing/InstBus.h"
#include "values/routing/InstModMatrix.h"
#include "values/routing/InstMultiplexer.h"

namespace routing_stream_test {

using F4 = std::array<float, 4>;

// A source of a text or an int on one output.
class ValueSource : public CInst {
 public:
  ValueSource(CInstCustom* parent, int type) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    Outputs().push_back(new CConnectorOut(this, 0, 4, 1));
    Outputs().back()->SetDataType(type);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  CString R2L_GetString(TriggerId, int) override { return text; }
  int32_t R2L_GetInt(TriggerId, int) override { return number; }
  CString text;
  // Both fields are read when a linked component pulls, and assigning them fires nothing, so after
  // a change the test has to trigger the reader itself.
  int32_t number = 0;
};

class RoutingStreamTest : public ::testing::Test {
 public:
  // Links as the editor does: both ends are told.
  void Connect(CInst* source, int o, CInst* target, int i) {
    CConnectorOut* out = source->GetOutputAt(static_cast<int16_t>(o));
    CConnectorIn* in = target->GetInputAt(static_cast<int16_t>(i));
    // A failed ASSERT leaves only this helper: neither end is told and the calling test carries
    // on.
    ASSERT_NE(rig.root->LinkConnectors(out, in), nullptr);
    out->OnLinksChanged();
    in->OnLinksChanged();
  }
  ValueSource* Text(const char* text) {
    auto* source = rig.Adopt(new ValueSource(rig.root, CT_String));
    source->text = text;
    return source;
  }
  // Compiles as soon as the capture is linked, so the links upstream of the source are made before
  // the call.
  streamrig::CCapture* Capture(CInst* source, int o) {
    auto* capture = rig.Adopt(new streamrig::CCapture(rig.root, CT_Mono));
    Connect(source, o, capture, 0);
    capture->CompileAndInit();
    EXPECT_TRUE(capture->IsReady());
    return capture;
  }
  F4 Frame(streamrig::CCapture* capture) {
    capture->RunFrames(0, 1, 1);
    return capture->Last<float>();
  }

  streamrig::Rig rig;
};

TEST_F(RoutingStreamTest, BusCarriesAStreamUnchanged) {
  rig.feed = rig.Adopt(new streamrig::CFeed(rig.synth.get(), rig.root, 2, false));
  CInst* create = rig.Make(134);
  CInst* extract = rig.Make(200);
  // The text names the signals in input order: "other" goes with input 1 and "wave" with input 2,
  // so the extract asking for "wave" is expected to yield feed output 1.
  Connect(Text("other, wave"), 0, create, 0);
  Connect(Text("wave"), 0, extract, 0);
  Connect(rig.feed, 0, create, 1);
  Connect(rig.feed, 1, create, 2);
  Connect(create, 0, extract, 1);
  streamrig::CCapture* capture = Capture(extract, 0);
  // Nines on the signal not asked for would show up if the extract picked the wrong one.
  rig.feed->Set(0, F4{9.0f, 9.0f, 9.0f, 9.0f});
  for (const F4& lanes : {F4{1.0f, -2.0f, 0.5f, 3e30f}, F4{-0.0f, 7.0f, 1e-30f, -4.0f}}) {
    rig.feed->Set(1, lanes);
    EXPECT_EQ(Frame(capture), lanes);
  }
}

TEST_F(RoutingStreamTest, MultiplexerOutputReadsZerosUntilSelected) {
  rig.feed = rig.Adopt(new streamrig::CFeed(rig.synth.get(), rig.root, 1, false));
  auto* mux = static_cast<CInstMultiplexer*>(rig.Make(149));
  auto* index = rig.Adopt(new ValueSource(rig.root, CT_Int));
  Connect(index, 0, mux, 0);
  Connect(rig.feed, 0, mux, 1);
  auto* other = rig.Adopt(new streamrig::CCapture(rig.root, CT_Mono));
  Connect(mux, 0, other, 0);
  streamrig::CCapture* capture = Capture(mux, 1);
  const F4 lanes{1.0f, 2.0f, 3.0f, 4.0f};
  rig.feed->Set(0, lanes);
  // The index source still holds 0, so output 1 is unselected and reads zeros although the feed
  // already carries 1 to 4.
  EXPECT_EQ(Frame(capture), (F4{0.0f, 0.0f, 0.0f, 0.0f}));
  index->number = 1;
  // The mux takes up the new index on this trigger; the test runs the same capture again without
  // another CompileAndInit.
  mux->L2R_TriggerId(rig.synth->NextTriggerId(), MultiplexerPins::In::kIndex);
  ASSERT_EQ(mux->GetSelected(), 1);
  EXPECT_EQ(Frame(capture), lanes);
}

TEST_F(RoutingStreamTest, MatrixMixesSourcesIntoDestinations) {
  for (int destination : {0, 1, 2}) {
    streamrig::Rig local;
    rig.synth.swap(local.synth);  // a fresh engine per destination
    // Adopt and Make place components through root, so it has to follow the engine after each
    // swap.
    rig.root = rig.synth->GetRootModule();
    rig.feed = rig.Adopt(new streamrig::CFeed(rig.synth.get(), rig.root, 2, false));
    CInst* matrix = rig.Make(541);
    // Source,destination pairs: 0 to 0, 1 to 0 and 1 to 1. Destination 0 sums both feeds (1 + 10 =
    // 11 in the first lane), destination 1 takes feed 1 alone (10) and destination 2 gets nothing
    // (0).
    Connect(Text("0,0,1,0,1,1"), 0, matrix, 0);
    Connect(rig.feed, 0, matrix, 1);
    Connect(rig.feed, 1, matrix, 2);
    auto* sink = rig.Adopt(new streamrig::CCapture(rig.root, CT_Mono));
    for (int d = 0; d < 3; ++d)
      if (d != destination) Connect(matrix, d, sink, 0);
    streamrig::CCapture* capture = Capture(matrix, destination);
    rig.feed->Set(0, F4{1.0f, 2.0f, 3.0f, 4.0f});
    rig.feed->Set(1, F4{10.0f, 20.0f, 30.0f, 40.0f});
    const F4 expected[] = {{11.0f, 22.0f, 33.0f, 44.0f}, {10.0f, 20.0f, 30.0f, 40.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    EXPECT_EQ(Frame(capture), expected[destination]) << "destination " << destination;
    // Swapping back lets the fresh engine die with local at the end of the round, while the
    // fixture keeps its own.
    rig.synth.swap(local.synth);
    rig.root = rig.synth->GetRootModule();
  }
}

}  // namespace routing_stream_test
