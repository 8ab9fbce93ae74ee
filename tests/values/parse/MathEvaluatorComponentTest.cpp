// The expression component on the value rig: variable inputs that grow, trim to a spare list and
// come back as the same connectors, evaluation on every trigger, the record and its limits, and
// the shortened input names.
#include <string>

#include "platform/gdiplus/classes/Graphics.h"
#include "tests/values/ValuesTestKit.h"
#include "values/parse/InstMathEvaluator.h"
#include "values/support/PinLabelFit.h"
#include "catalogue/TextMeasurer.h"

namespace math_evaluator_component_test {

namespace In = MathEvaluatorPins::In;
namespace Out = MathEvaluatorPins::Out;
constexpr int kType = 663;

class MathEvaluatorComponentTest : public ValuesTest {
 public:
  // The component with its formula on a linked source (the link runs it once) and a sink.
  CInstMathEvaluator* MakeWithFormula(const char* formula) {
    auto* eval = Make<CInstMathEvaluator>(kType);
    formulaSource = FeedString(eval, In::kFormula, formula);
    sink = Watch(eval);
    return eval;
  }
  // Changes the formula and triggers input 0.
  void SetFormula(CInstMathEvaluator* eval, const char* formula) {
    formulaSource->text = formula;
    Fire(eval, In::kFormula);
  }
  static std::vector<std::string> InputNames(CInst* inst) {
    std::vector<std::string> names;
    for (int k = In::kFirstVariable; k < inst->GetInputCount(); ++k) names.push_back(inst->GetInputs()[k]->GetOwnName().str());
    return names;
  }

  Probe* formulaSource = nullptr;
  Probe* sink = nullptr;
};

TEST_F(MathEvaluatorComponentTest, EvaluatesOnEveryTriggerWithTheArrivingId) {
  auto* eval = MakeWithFormula("a+b");
  ASSERT_EQ(InputNames(eval), (std::vector<std::string>{"a", "b"}));
  FeedFloat(eval, 1, 2.0f);
  Probe* b = FeedFloat(eval, 2, 3.0f);
  EXPECT_EQ(eval->GetResult(), 5.0f);
  b->value = 10.5f;
  const TriggerId id = Fire(eval, 2);
  EXPECT_EQ(eval->R2L_GetFloat(0, Out::kResult), 12.5f);
  ASSERT_FALSE(sink->fired.empty());
  EXPECT_EQ(sink->fired.back().second, id);
  // The same id again is passed on again: nothing is filtered.
  const size_t before = sink->fired.size();
  eval->L2R_TriggerId(id, 1);
  EXPECT_EQ(sink->fired.size(), before + 1);
}

TEST_F(MathEvaluatorComponentTest, InputsFollowTheVariablesInNameOrder) {
  const struct {
    const char* formula;
    std::vector<std::string> names;
    float result;
  } rows[] = {
      {"b*x + A", {"a", "b", "x"}, 0.0f},
      {"pi*r^2", {"r"}, 0.0f},
      {"sin(x)", {"x"}, 0.0f},
      {"x10 + x2 + x1", {"x1", "x10", "x2"}, 0.0f},
      {"foo(x)", {}, 0.0f},    // fails at the unknown function before its argument
      {"2*", {}, 2.0f},        // the item parsed before the failure is evaluated
      {"", {}, 0.0f},
      {"0x10+1", {}, 17.0f},
  };
  for (const auto& row : rows) {
    auto* eval = MakeWithFormula(row.formula);
    EXPECT_EQ(InputNames(eval), row.names) << row.formula;
    EXPECT_EQ(eval->GetResult(), row.result) << row.formula;
    for (int k = 1; k < eval->GetInputCount(); ++k) EXPECT_EQ(eval->GetInputs()[k]->GetDataType(), CT_Float);
  }
}

TEST_F(MathEvaluatorComponentTest, TrimmedInputsComeBackAsTheSameConnectors) {
  auto* eval = MakeWithFormula("a+b+c");
  ASSERT_EQ(eval->GetInputCount(), 4);
  CConnectorIn* b = eval->GetInputs()[2];
  CConnectorIn* c = eval->GetInputs()[3];
  SetFormula(eval, "a");
  EXPECT_EQ(eval->GetInputCount(), 2);
  EXPECT_EQ(eval->GetSpareCount(), 2u);
  EXPECT_EQ(eval->GetInput(2), b);  // spares answer by index after the visible inputs
  SetFormula(eval, "a+b+c");
  ASSERT_EQ(eval->GetInputCount(), 4);
  EXPECT_EQ(eval->GetInputs()[2], b);
  EXPECT_EQ(eval->GetInputs()[3], c);
  EXPECT_EQ(c->GetPinY(), 2 * 3 + 3);
  EXPECT_EQ(c->GetIndex(), 3);
  EXPECT_EQ(eval->GetSpareCount(), 0u);

  // A linked last input stops the trim, and keeps the unlinked one before it; both feed nothing.
  Probe* cSource = FeedFloat(eval, 3, 7.0f);
  SetFormula(eval, "a");
  EXPECT_EQ(InputNames(eval), (std::vector<std::string>{"a", "*n/a", "*n/a"}));
  EXPECT_EQ(eval->GetResult(), 0.0f);
  // Once the link goes, the next formula trigger trims both.
  Unlink(cSource->GetOutputs()[0]->GetLinks()[0]);
  SetFormula(eval, "a");
  EXPECT_EQ(eval->GetInputCount(), 2);
  // An empty formula trims every unlinked variable input and gives 0.
  SetFormula(eval, "");
  EXPECT_EQ(eval->GetInputCount(), 1);
  EXPECT_EQ(eval->GetResult(), 0.0f);
}

TEST_F(MathEvaluatorComponentTest, AFailedParseIsRetriedOnEveryTrigger) {
  auto* eval = MakeWithFormula("x*");
  EXPECT_FALSE(eval->IsParsed());
  ASSERT_EQ(InputNames(eval), (std::vector<std::string>{"x"}));
  FeedFloat(eval, 1, 4.0f);
  EXPECT_EQ(eval->GetResult(), 4.0f);
  formulaSource->text = "x*3";  // no trigger on input 0: the next trigger anywhere parses again
  Fire(eval, 1);
  EXPECT_TRUE(eval->IsParsed());
  EXPECT_EQ(eval->GetResult(), 12.0f);
}

TEST_F(MathEvaluatorComponentTest, VariableInputsStopAtTheStoredLimit) {
  std::string formula;
  for (int k = 0; k < 300; ++k) formula += (k ? "+v" : "v") + std::to_string(1000 + k);
  auto* eval = MakeWithFormula(formula.c_str());
  ASSERT_EQ(eval->GetInputCount(), 1 + CInstMathEvaluator::kMaxVariableInputs);
  FeedFloat(eval, 1, 1.5f);
  FeedFloat(eval, CInstMathEvaluator::kMaxVariableInputs, 2.0f);
  EXPECT_EQ(eval->GetResult(), 3.5f);  // the 45 variables without an input read 0
  EXPECT_EQ(StateBytes(eval)[0], 255);
}

TEST_F(MathEvaluatorComponentTest, RecordRestoresInputsWidthAndResult) {
  const float minWidth = Make<CInstMathEvaluator>(kType)->GetInnerWidth();
  std::vector<uint8_t> record{2};
  PutF32(record, minWidth + 5.0f);
  PutF32(record, 42.5f);
  auto* loaded = Make<CInstMathEvaluator>(kType);
  EXPECT_EQ(LoadStateBytes(loaded, record), 0u);
  EXPECT_EQ(loaded->GetInputCount(), 3);  // links restored by index find inputs 1 and 2
  EXPECT_EQ(loaded->GetInputs()[2]->GetPinY(), 7);
  EXPECT_EQ(loaded->R2L_GetFloat(0, Out::kResult), 42.5f);
  EXPECT_EQ(loaded->GetOutputs()[0]->GetPinX(), static_cast<int16_t>(minWidth + 5.0f));
  EXPECT_EQ(StateBytes(loaded), record);
  ExpectRoundTrip(loaded, kType);

  // A narrow stored width is raised to the symbol's; so is a narrow requested size.
  std::vector<uint8_t> narrow{0};
  PutF32(narrow, minWidth - 1.0f);
  PutF32(narrow, 0.0f);
  auto* small = Make<CInstMathEvaluator>(kType);
  LoadStateBytes(small, narrow);
  EXPECT_EQ(small->GetInnerWidth(), minWidth);
  small->SetSize(Gdiplus::SizeF(minWidth + 12.0f, 4.0f));
  EXPECT_EQ(small->GetInnerWidth(), minWidth + 10.0f);
  small->SetSize(Gdiplus::SizeF(minWidth + 1.0f, 4.0f));
  EXPECT_EQ(small->GetInnerWidth(), minWidth);
  ExpectDamagedRecordsFail(kType, StateBytes(loaded), {});
}

TEST_F(MathEvaluatorComponentTest, RefreshAfterLoadingKeepsStoredInputs) {
  std::vector<uint8_t> record{3};
  PutF32(record, 0.0f);
  PutF32(record, 0.0f);
  auto* eval = Make<CInstMathEvaluator>(kType);
  LoadStateBytes(eval, record);
  Probe* source = Adopt(new Probe(root));
  source->text = "y";
  root->LinkConnectors(source->AddOut(CT_String), eval->GetInput(0));  // as loading links: no trigger
  eval->RefreshLinks();
  EXPECT_EQ(InputNames(eval), (std::vector<std::string>{"y", "*n/a", "*n/a"}));
  EXPECT_EQ(eval->GetResult(), 0.0f);
}

// Every character 0.5 of the font size wide: label widths are known in advance.
class FixedWidthMeasurer : public ITextMeasurer {
 public:
  Gdiplus::Graphics* CreateMeasureGraphics() override { return nullptr; }
  void DeleteMeasureGraphics(Gdiplus::Graphics*) override {}
  Gdiplus::SizeF MeasureText(Gdiplus::Graphics*, const CString& text, int, float fontPixels, float) override {
    return Gdiplus::SizeF(0.5f * fontPixels * static_cast<float>(text.GetLength()), fontPixels);
  }
};

TEST_F(MathEvaluatorComponentTest, LongNamesAreShortenedToFit) {
  Gdiplus::GdiplusStartupOnce();
  FixedWidthMeasurer measurer;
  ITextMeasurer* previous = GetTextMeasurer();
  SetTextMeasurer(&measurer);
  Gdiplus::Bitmap bitmap(200, 50, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  // A label is 0.55 units per character (font size 1.1) plus 1.75: 6 units hold 7 characters.
  const struct {
    const char* text;
    float room;
    const char* fitted;
  } rows[] = {
      {"frequency", 6.0f, "freq..."},
      {"freqenc", 6.0f, "freqenc"},  // the whole name fits, no dots
      {"freqency", 6.0f, "freq..."},
      {"frequency", 20.0f, "frequency"},
      {"frequency", 4.0f, "f..."},
      {"frequency", 3.5f, ""},         // not even one character with its dots
      {"", 20.0f, ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(FitPinLabelText(&g, true, 1, row.text, row.room), row.fitted) << row.text << " in " << row.room;

  // The component draws its input names (a drawing run over the shortened names).
  auto* eval = MakeWithFormula("frequencymodulation + b");
  eval->SetSize(Gdiplus::SizeF(8.0f, 4.0f));
  eval->Draw(&g, Gdiplus::PointF(10, 0), 4.0f, nullptr);
  SetTextMeasurer(previous);
}

}  // namespace math_evaluator_component_test
