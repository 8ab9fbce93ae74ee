// Data type adaptation of the wireless primitives: flag bytes, stream queries, the fixed-stream
// test and the narrowing of generic stream types.
#include "tests/engine/modules/wireless/WirelessTestKit.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

void LoadInputState(CInstWirelessIn* in, int type, uint8_t flags) {
  // The last two bytes are the order, 0x4E20 = 20000, low byte first. Loading a record sets type
  // and flags freely, which allows pairs such as Mono with flags 0 that choosing a type does not
  // give.
  const uint8_t bytes[] = {static_cast<uint8_t>(type), flags, 0x20, 0x4E};
  CMemFile file(bytes, sizeof bytes);
  CArchive ar(&file, CArchive::load);
  in->LoadState(ar, 161);
}

TEST_F(WirelessTest, InputNarrowsGenericStreamsTestingBit2InAllThreeCases) {
  struct Case {
    int type;
    uint8_t flags;
    int given;
    int result;  // -1: nothing happens
  };
  // Flags 3, 5 and 9 are bit 0x01 plus 0x02, 0x04 or 0x08. StreamBoolean and StreamDouble narrow
  // even without 0x02, but a concrete type such as MonoDouble needs it: with 3 it turns into
  // Mono4Double, with 9 it stays.
  const Case cases[] = {
      {CT_Stream, 3, CT_Poly, CT_Poly},
      {CT_Stream, 3, CT_None, -1},
      {CT_Mono, 0, CT_Mono4, CT_Mono4},
      {CT_Mono, 1, CT_Poly, -1},  // fixed Mono stays
      {CT_StreamBoolean, 5, CT_Poly, CT_PolyBoolean},
      {CT_StreamBoolean, 5, CT_Mono, CT_MonoBoolean},
      {CT_StreamBoolean, 5, CT_MonoBoolean, CT_MonoBoolean},
      {CT_StreamBoolean, 5, CT_Mono4, CT_StreamBoolean},
      {CT_MonoBoolean, 3, CT_Poly, CT_PolyBoolean},  // bit 0x02 opens a boolean stream
      {CT_MonoBoolean, 5, CT_Poly, -1},              // bit 0x04 does not
      {CT_StreamDouble, 9, CT_Poly, CT_PolyDouble},
      {CT_StreamDouble, 9, CT_Mono, CT_MonoDouble},
      {CT_StreamDouble, 9, CT_Mono4, CT_Mono4Double},
      {CT_StreamDouble, 9, CT_MonoDouble, CT_MonoDouble},
      {CT_StreamDouble, 9, CT_Float, CT_StreamDouble},
      {CT_MonoDouble, 3, CT_Mono4, CT_Mono4Double},
      {CT_MonoDouble, 9, CT_Mono4, -1},
      {CT_Float, 0, CT_Poly, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << int(c.flags) << " <- " << c.given);
    CInstWirelessOut* out = AddOut(root, "s", CT_Stream);
    CInstWirelessIn* in = AddIn(AddModule(root), "s");
    LoadInputState(in, c.type, c.flags);
    in->SetLabel("s");
    engine.collectingRelinks = true;  // take the source whatever its key
    // The source is attached directly, without a search by key, since the loaded type often
    // differs from the output's Stream.
    in->AddSource(out);
    engine.collectingRelinks = false;
    in->R2L_SetInOutType(1, c.given, 0);
    EXPECT_EQ(in->GetKeyType(), c.result < 0 ? c.type : c.result);
    // This tells a refusal from a result equal to the old type. StreamBoolean given Mono4 keeps
    // its type but still sends StreamBoolean to the source, while a refused type leaves the source
    // at Stream.
    EXPECT_EQ(out->GetKeyType(), c.result < 0 ? CT_Stream : c.result);  // the source follows
    // The output leaves the tree before it is deleted, so deleting the root in TearDown does not
    // meet it again.
    root->GetContents()->RemoveChild(out);
    delete out;
  }
}

TEST_F(WirelessTest, OutputTakesANarrowedTypeOnlyWhereItIsGeneric) {
  struct Case {
    int type;
    int fixedAs;  // type given to SetInputDataType first
    int given;
    bool takes;
  };
  const Case cases[] = {
      {CT_Stream, CT_Stream, CT_Mono, true},
      {CT_Mono, CT_Mono, CT_Poly, false},               // fixed float stream
      {CT_MonoBoolean, CT_MonoBoolean, CT_Poly, false},
      {CT_Float, CT_Float, CT_Poly, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto* source = Add(root, new Probe(root));
    source->AddOut(c.type);
    CInstWirelessOut* out = AddOut(root, "t", c.fixedAs);
    Connect(root, source->GetOutputAt(0), out->GetInput(0));
    // Building the link may already have sent types to the probe; only those caused by the next
    // call count.
    source->setTypes.clear();
    out->R2L_SetInOutType(5, c.given, 0);
    EXPECT_EQ(out->GetKeyType(), c.takes ? c.given : c.type);
    // An accepted type travels on to whatever feeds the output, and a refused one stops here.
    EXPECT_EQ(source->setTypes.empty(), !c.takes);
  }
}

TEST_F(WirelessTest, FlagBytesAndQueriesOfChosenTypes) {
  struct Case {
    int type;
    uint8_t flags;
    bool stream, boolean, dbl, fixedStream;
  };
  // Bit 0x02 answers the stream query, 0x04 the boolean one and 0x08 the double one, so 5 is 0x01
  // + 0x04. A concrete stream type with 0x01 alone is fixed; Float with the same flags is not, as
  // it is no stream.
  const Case cases[] = {
      {CT_Template, 0, false, false, false, false}, {CT_Float, 1, false, false, false, false},
      {CT_Stream, 3, true, false, false, false},    {CT_StreamBoolean, 5, false, true, false, false},
      {CT_StreamDouble, 9, false, false, true, false}, {CT_Mono, 1, false, false, false, true},
      {CT_MonoDouble, 1, false, false, false, true},   {CT_PolyBoolean, 1, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CInstWirelessOut* out = AddOut(root, "q", c.type);
    EXPECT_EQ(out->GetFlags(), c.flags);
    EXPECT_EQ(out->IsInputStream(0), c.stream);
    EXPECT_EQ(out->IsInputStreamBoolean(0), c.boolean);
    EXPECT_EQ(out->IsInputStreamDouble(0), c.dbl);
    EXPECT_EQ(out->HasFixedStreamType(), c.fixedStream);
    EXPECT_EQ(out->IsInputTemplate(0), c.flags == 0);
    CInstWirelessIn* in = AddIn(root, "q", c.type);
    EXPECT_EQ(in->GetFlags(), c.flags);
    EXPECT_EQ(in->IsOutputStream(0), c.stream);
  }
  // An unfixed concrete stream type counts as generic.
  CInstWirelessIn* loose = AddIn(root, "q");
  // Flags 0 cannot come from choosing Mono, which gives 1, so the state is loaded.
  LoadInputState(loose, CT_Mono, 0);
  EXPECT_TRUE(loose->IsOutputStream(0));
  EXPECT_TRUE(loose->IsOutputTemplate(0));
  EXPECT_EQ(loose->GetAllowedOutputTypes(0).size(), 39u);
  // There is one output connector, so index 1 has no types to offer.
  EXPECT_THAT(loose->GetAllowedOutputTypes(1), IsEmpty());
}

TEST_F(WirelessTest, ChoosingAGenericStreamRelinksTheReceiversTargets) {
  CInstWirelessOut* out = AddOut(root, "g", CT_Stream);
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* in = AddIn(m, "g", CT_Stream);
  auto* target = Add(m, new Probe(m));
  target->AddIn(CT_Stream);
  Connect(m, in->GetOutputAt(0), target->GetInput(0));
  // Links out and in by key, which opens the way from the output to the probe behind the input.
  UpdateAll();
  target->relinks.clear();
  out->SetInputDataType(0, CT_Stream);
  // The relink has crossed the wireless link: out and target share no connector link.
  EXPECT_EQ(target->relinks.size(), 1u);
  // A fixed stream type sends its type inward instead.
  auto* source = Add(root, new Probe(root));
  source->AddOut(CT_Mono);
  Connect(root, source->GetOutputAt(0), out->GetInput(0));
  source->setTypes.clear();
  out->SetInputDataType(0, CT_Mono);
  EXPECT_THAT(source->setTypes, ElementsAre(CT_Mono));
  EXPECT_TRUE(out->HasFixedStreamType());
  // ... and answers a relink once per TriggerId.
  source->setTypes.clear();
  // Both calls carry id 42. Were the second not dropped, the list would hold CT_Mono twice.
  out->L2R_ReLink2(42, 0);
  out->L2R_ReLink2(42, 0);
  EXPECT_THAT(source->setTypes, ElementsAre(CT_Mono));
}

TEST_F(WirelessTest, TemplateEndsTakeTheTypesOfTheirLinks) {
  auto* source = Add(root, new Probe(root));
  source->AddOut(CT_Int);
  CInstWirelessOut* out = AddOut(root, "t", CT_Template);
  EXPECT_EQ(out->GetKeyType(), CT_Template);
  Connect(root, source->GetOutputAt(0), out->GetInput(0));
  // The output takes its type from the link feeding it, whereas the input further down takes its
  // type from the connector it feeds.
  EXPECT_EQ(out->GetKeyType(), CT_Int);
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* in = AddIn(m, "t", CT_Template);
  auto* target = Add(m, new Probe(m));
  target->AddIn(CT_Int);
  Connect(m, in->GetOutputAt(0), target->GetInput(0));
  EXPECT_EQ(in->GetKeyType(), CT_Int);
  // The type is part of the key, so the ends can match only after both have turned from Template
  // into Int.
  UpdateAll();
  EXPECT_THAT(Receivers(out), ElementsAre(in));
}

}  // namespace
