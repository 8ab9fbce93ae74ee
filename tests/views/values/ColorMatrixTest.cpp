// Colour matrices parsed from text (the grammar's accepted forms and its failures, the shared
// result table) and single elements written on their way to a consumer.
#include "tests/views/DialogTestKit.h"
#include "views/values/ColorMatrixGrammar.h"
#include "views/values/InstColorMatrix.h"

namespace {

const char* const kIdentity = "1,0,0,0,0, 0,1,0,0,0, 0,0,1,0,0, 0,0,0,1,0, 0,0,0,0,1";

std::string Numbers(int count, int first) {
  std::string text;
  for (int k = 0; k < count; ++k) text += std::to_string(first + k) + ",";
  return text;
}

class ColorMatrixTest : public ViewsTest {
 public:
  ColorMatrixTest() {
    matrix = Make<CInstColorMatrix>(373);
    text = FeedString(matrix, ColorMatrixPins::In::kText, "");
  }
  bool Parse(const std::string& t) {
    text->text = t.c_str();
    matrix->L2R_TriggerId(NewId(), ColorMatrixPins::In::kParse);
    return matrix->R2L_GetBoolean(NewId(), ColorMatrixPins::Out::kValid);
  }
  float At(int k) { return matrix->R2L_GetColorMatrix(NewId(), 0)->m[k / 5][k % 5]; }

  CInstColorMatrix* matrix = nullptr;
  ViewProbe* text = nullptr;
};

TEST_F(ColorMatrixTest, AcceptedTextsGiveTheirMatrix) {
  // Identity until the first parse.
  EXPECT_EQ(At(0), 1.0f);
  EXPECT_EQ(At(1), 0.0f);
  const std::string identity = kIdentity;
  std::string fiveLines = identity;
  for (char& c : fiveLines)
    if (c == ' ') c = '\n';
  const std::string cases[] = {identity, identity + ",", fiveLines, "\t" + identity + " ,\r\n  "};
  for (const std::string& t : cases) {
    Parse(Numbers(25, 7));  // something else first
    EXPECT_TRUE(Parse(t)) << t;
    for (int k = 0; k < 25; ++k) EXPECT_EQ(At(k), k % 6 == 0 ? 1.0f : 0.0f) << t << " @" << k;
  }
  EXPECT_TRUE(Parse("0.5e1, .5, -2., +3.25E-1, 1e2," + Numbers(20, 0)));
  EXPECT_EQ(At(0), 5.0f);
  EXPECT_EQ(At(1), 0.5f);
  EXPECT_EQ(At(2), -2.0f);
  EXPECT_EQ(At(3), 0.325f);
  EXPECT_EQ(At(4), 100.0f);
}

TEST_F(ColorMatrixTest, FailedParsesKeepTheTablesEarlierValues) {
  ASSERT_TRUE(Parse(Numbers(25, 100)));  // table: 100..124
  EXPECT_FALSE(Parse(Numbers(24, 0)));   // 24 numbers
  EXPECT_EQ(ColorMatrixParseCount(), 24);
  EXPECT_EQ(At(23), 23.0f);
  EXPECT_EQ(At(24), 124.0f);

  EXPECT_FALSE(Parse(Numbers(26, 0)));  // 26 numbers: the first 25 are in
  EXPECT_EQ(ColorMatrixParseCount(), 25);
  EXPECT_EQ(At(24), 24.0f);

  ASSERT_TRUE(Parse(Numbers(25, 100)));
  EXPECT_FALSE(Parse("5 6 7"));  // spaces only: fails at the first separator
  EXPECT_EQ(At(0), 5.0f);
  EXPECT_EQ(At(1), 101.0f);

  EXPECT_FALSE(Parse(""));  // nothing parsed: the whole table of the last parse
  EXPECT_EQ(At(0), 5.0f);
  EXPECT_FALSE(Parse("1,2,x,"));
  EXPECT_EQ(At(1), 2.0f);
  EXPECT_EQ(At(2), 102.0f);
}

TEST_F(ColorMatrixTest, OnlyTheParseInputParsesAndValidityFiresBeforeTheCopy) {
  OutputRecorder out(*this, matrix);
  text->text = Numbers(25, 1).c_str();
  matrix->L2R_TriggerId(NewId(), ColorMatrixPins::In::kText);
  EXPECT_EQ(At(0), 1.0f);  // still the identity
  EXPECT_TRUE(out.Take().empty());

  // A consumer pulling while the validity fires sees the matrix of the previous parse.
  float seen = -1.0f;
  class PullOnTrigger : public ViewProbe {
   public:
    PullOnTrigger(CInstCustom* parent, CInstColorMatrix* m, float* seen) : ViewProbe(parent), m_m(m), m_seen(seen) {}
    void L2R_TriggerId(TriggerId id, int) override { *m_seen = m_m->R2L_GetColorMatrix(id, 0)->m[0][1]; }

   private:
    CInstColorMatrix* m_m;
    float* m_seen;
  };
  auto* puller = new PullOnTrigger(module, matrix, &seen);
  module->GetContents()->AddChild(puller);
  Connect(matrix->GetOutputAt(ColorMatrixPins::Out::kValid), puller->AddIn(CT_Boolean));
  matrix->L2R_TriggerId(NewId(), ColorMatrixPins::In::kParse);
  EXPECT_EQ(seen, 0.0f);  // identity's element (0, 1)
  EXPECT_EQ(At(1), 2.0f);
  EXPECT_EQ(out.Take(), (std::vector<int>{ColorMatrixPins::Out::kValid}));

  // After loading, the matrix is rebuilt from the text.
  auto* loaded = Make<CInstColorMatrix>(373);
  FeedString(loaded, ColorMatrixPins::In::kText, kIdentity);
  loaded->RefreshLinks();
  EXPECT_TRUE(loaded->IsValid());
}

TEST_F(ColorMatrixTest, SetComponentsWriteIntoTheCopyAndTheNearerWins) {
  ASSERT_TRUE(Parse(kIdentity));
  auto* far = Make<CInstColorMatrixSet>(374);
  auto* near = Make<CInstColorMatrixSet>(374);
  Connect(matrix->GetOutputAt(ColorMatrixPins::Out::kMatrix), far->GetInput(ColorMatrixSetPins::In::kMatrix));
  Connect(far->GetOutputAt(0), near->GetInput(ColorMatrixSetPins::In::kMatrix));
  using namespace ColorMatrixSetPins::In;
  FeedInt(far, kRow, 3);
  FeedInt(far, kColumn, 3);
  FeedFloat(far, kValue, 0.25f);
  ViewProbe* nearRow = FeedInt(near, kRow, 3);
  FeedInt(near, kColumn, 3);
  FeedFloat(near, kValue, 0.5f);

  const Gdiplus::ColorMatrix* m = near->R2L_GetColorMatrix(NewId(), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m[3][3], 0.5f);
  EXPECT_EQ(matrix->GetMatrix().m[3][3], 1.0f);  // the parsed matrix is unchanged

  nearRow->number = 5;  // out of range: passed through unchanged
  m = near->R2L_GetColorMatrix(NewId(), 0);
  EXPECT_EQ(m->m[3][3], 0.25f);
  nearRow->number = -1;
  EXPECT_EQ(near->R2L_GetColorMatrix(NewId(), 0)->m[3][3], 0.25f);

  auto* alone = Make<CInstColorMatrixSet>(374);
  EXPECT_EQ(alone->R2L_GetColorMatrix(NewId(), 0), nullptr);
}

}  // namespace
