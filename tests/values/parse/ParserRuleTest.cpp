// Grammars drawn with the rule components and run by the custom parser.
#include "tests/values/ValuesTestKit.h"
#include "values/parse/InstCustomParser.h"
#include "values/parse/InstParserRules.h"

namespace parser_rule_test {

enum Type { kReal = 244, kInt = 245, kOr = 246, kString = 247, kStar = 248, kAction = 250, kAlnum = 251,
            kSequence = 252, kAlpha = 254, kPlus = 255, kOptional = 264, kRange = 265 };
namespace ParserOut = CustomParserPins::Out;

// Helpers are public so that table rows can build networks through the fixture.
class ParserRuleTest : public ValuesTest {
 public:
  void SetUp() override {
    ValuesTest::SetUp();
    parser = Make<CInstCustomParser>(243);
    text = FeedString(parser, CustomParserPins::In::kText, "");
    // Watches outputs 1 to 3 (a link at output 0 would become the grammar's entry).
    sink = Adopt(new Probe(root));
    for (int k = 0; k < parser->GetOutputCount(); ++k) {
      CConnectorIn* in = sink->AddIn(parser->GetOutputAt(static_cast<int16_t>(k))->GetDataType());
      if (k != ParserOut::kRule) Connect(parser->GetOutputAt(static_cast<int16_t>(k)), in);
    }
  }
  // A fresh engine with a new parser in it, for the next network of a test.
  void StartOver() {
    synth.reset();
    synth = std::make_unique<CSynth>();
    root = synth->GetRootModule();
    SetUp();
  }
  // Links output o of a rule component (or the parser) to the Rule input of another.
  CLink* Rule(CInst* from, int o, CInst* to) { return Connect(from, o, to, RulePins::In::kRule); }
  CInst* Entry(int type) {
    CInst* first = Make(type);
    Rule(parser, ParserOut::kRule, first);
    return first;
  }
  CInst* WithText(int type, const char* literal) {
    CInst* inst = Make(type);
    FeedString(inst, RulePins::In::kText, literal);
    return inst;
  }
  // Fetches the rule (as after loading) and parses each text; answers the results.
  std::vector<bool> ParseAll(std::initializer_list<const char*> texts) {
    parser->RefreshLinks();
    std::vector<bool> results;
    for (const char* t : texts) {
      text->text = t;
      Fire(parser, 0);
      results.push_back(parser->GetResult());
    }
    return results;
  }

  CInstCustomParser* parser = nullptr;
  Probe* text = nullptr;
  Probe* sink = nullptr;
};

using Results = std::vector<bool>;

TEST_F(ParserRuleTest, RepetitionsClassesAndLiterals) {
  CInst* plus = Entry(kPlus);
  Rule(plus, 0, Make(kAlnum));
  EXPECT_EQ(ParseAll({"abc", "  abc", "abc ", "ab-c", "", "a\xE9"}), (Results{true, true, false, false, false, false}));
}

TEST_F(ParserRuleTest, GrammarTable) {
  struct Case {
    const char* name;
    std::function<void(ParserRuleTest&)> build;
    std::vector<std::pair<const char*, bool>> texts;
  } cases[] = {
      {"star of alnum", [](ParserRuleTest& t) { t.Rule(t.Entry(kStar), 0, t.Make(kAlnum)); },
       {{"", true}, {"a1 b2", true}, {"a,", false}}},
      {"literal ending in a space", [](ParserRuleTest& t) { t.Rule(t.parser, 0, t.WithText(kString, "abc ")); },
       {{"abc ", true}, {"  abc ", true}, {"abc", false}, {"a bc ", false}}},
      {"empty literal", [](ParserRuleTest& t) { t.Rule(t.parser, 0, t.WithText(kString, "")); },
       {{"", true}, {"   ", true}, {"x", false}}},
      {"alpha then alnum", [](ParserRuleTest& t) { t.Rule(t.Entry(kAlpha), 0, t.Make(kAlnum)); },
       {{"ab", true}, {"a b", true}, {"a", false}, {"1b", false}}},
      {"range az", [](ParserRuleTest& t) { t.Rule(t.parser, 0, t.WithText(kRange, "az")); },
       {{"q", true}, {"Q", false}, {"qq", false}}},
      {"range za", [](ParserRuleTest& t) { t.Rule(t.parser, 0, t.WithText(kRange, "za")); }, {{"q", false}}},
      {"range a-z", [](ParserRuleTest& t) { t.Rule(t.parser, 0, t.WithText(kRange, "a-z")); }, {{"b", false}}},
      {"range of one character holds no parser", [](ParserRuleTest& t) { t.Rule(t.parser, 0, t.WithText(kRange, "a")); },
       {{"a", false}, {"", false}}},
      {"signed byte range", [](ParserRuleTest& t) { t.Rule(t.parser, 0, t.WithText(kRange, "\x80\xFF")); },
       {{"\xE9", true}, {"a", false}}},
      {"int", [](ParserRuleTest& t) { t.Entry(kInt); },
       {{"-12", true}, {"+7", true}, {"- 5", false}, {"2147483647", true}, {"2147483648", false}}},
      {"real", [](ParserRuleTest& t) { t.Entry(kReal); }, {{"-1.5e3", true}, {".5", true}, {"1.", true}, {"e3", false}}},
      {"optional then alpha", [](ParserRuleTest& t) {
         CInst* seq = t.Entry(kSequence);
         CInst* opt = t.Make(kOptional);
         t.Rule(seq, 0, opt);
         t.Rule(opt, 0, t.WithText(kString, "-"));
         t.Rule(seq, 1, t.Make(kAlpha));
       }, {{"-a", true}, {"a", true}, {"--a", false}}},
      // A repetition of something that can match nothing used to loop for ever.
      {"star of an optional", [](ParserRuleTest& t) {
         CInst* opt = t.Make(kOptional);
         t.Rule(t.Entry(kStar), 0, opt);
         t.Rule(opt, 0, t.WithText(kString, "-"));
       }, {{"", true}, {"- -", true}, {"-x", false}}},
      {"plus of an empty literal", [](ParserRuleTest& t) { t.Rule(t.Entry(kPlus), 0, t.WithText(kString, "")); },
       {{"", true}, {"x", false}}},
      {"operators without operands match nothing", [](ParserRuleTest& t) { t.Entry(kStar); }, {{"", false}}},
      {"sequence without operands", [](ParserRuleTest& t) { t.Entry(kSequence); }, {{"", false}}},
      {"action with next only passes next through", [](ParserRuleTest& t) { t.Rule(t.Entry(kAction), 0, t.Make(kAlpha)); },
       {{"x", true}, {"1", false}}},
      {"or cycle", [](ParserRuleTest& t) {
         CInst* choice = t.Entry(kOr);
         CInst* looping = t.Make(kAlnum);
         t.Rule(choice, 0, looping);
         t.Rule(looping, 0, choice);
         t.Rule(choice, 1, t.Make(kAlnum));
       }, {{"ab1", true}, {"a", true}, {"", false}, {"a-", false}}},
      {"alnum linked to itself", [](ParserRuleTest& t) {
         CInst* self = t.Entry(kAlnum);
         t.Rule(self, 0, self);
       }, {{"a", false}, {"abc", false}}},
      {"left recursion is bounded", [](ParserRuleTest& t) {
         CInst* seq = t.Entry(kSequence);
         t.Rule(seq, 0, seq);
         t.Rule(seq, 1, t.Make(kAlnum));
       }, {{"a", false}, {"ab", false}}},
      {"left recursion through an or", [](ParserRuleTest& t) {
         CInst* choice = t.Entry(kOr);
         CInst* seq = t.Make(kSequence);
         t.Rule(choice, 0, seq);
         t.Rule(seq, 0, choice);
         t.Rule(seq, 1, t.Make(kAlpha));
         t.Rule(choice, 1, t.Make(kAlpha));
       }, {{"abc", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    c.build(*this);
    parser->RefreshLinks();
    for (auto [t, expected] : c.texts) {
      text->text = t;
      Fire(parser, 0);
      EXPECT_EQ(parser->GetResult(), expected) << "'" << t << "'";
    }
  }
}

// The bound on rule entries grows with the text: a star over a chain of 25 alternatives enters
// about 50 rules for each 'z', so 20,000 of them need more than the base bound allows. A network
// that backtracks exponentially (either branch of an or is a letter followed by the or again, so
// every branch fails at the end) gives up instead of trying 2^40 ways.
TEST_F(ParserRuleTest, ALongTextParsesInFullWhileExponentialBacktrackingGivesUp) {
  CInst* link = Entry(kStar);
  for (char c = 'a'; c < 'z'; ++c) {
    CInst* choice = Make(kOr);
    Rule(link, c == 'a' ? 0 : 1, choice);
    Rule(choice, 0, WithText(kString, std::string(1, c).c_str()));
    link = choice;
  }
  Rule(link, 1, WithText(kString, "z"));
  const std::string zs(20000, 'z');
  EXPECT_EQ(ParseAll({zs.c_str(), "abc xyz", "z-"}), (Results{true, true, false}));

  StartOver();
  CInst* choice = Entry(kOr);
  for (int branch = 0; branch < 2; ++branch) {
    CInst* seq = Make(kSequence);
    Rule(choice, branch, seq);
    Rule(seq, 0, Make(kAlpha));
    Rule(seq, 1, choice);
  }
  EXPECT_EQ(ParseAll({std::string(40, 'x').c_str()}), (Results{false}));
}

TEST_F(ParserRuleTest, ActionsFireInTextOrderBetweenTheParsersOutputs) {
  CInst* star = Entry(kStar);
  CInst* number = Make(kInt);
  Rule(star, 0, number);
  Probe* values = Adopt(new Probe(root));
  values->AddIn(CT_Rule);
  Connect(number->GetOutputAt(RulePins::Out::kValue), values->AddIn(CT_Int));
  text->text = "1 2 3";
  parser->RefreshLinks();
  const TriggerId id = Fire(parser, 0);
  EXPECT_TRUE(parser->GetResult());
  ASSERT_EQ(values->fired.size(), 3u);
  std::vector<int32_t> seen;
  for (const auto& [input, firedId] : values->fired) {
    EXPECT_EQ(input, RulePins::Out::kValue);
    EXPECT_NE(firedId, id);
  }
  EXPECT_NE(values->fired[0].second, values->fired[1].second);
  EXPECT_EQ(number->R2L_GetInt(0, 1), 3);
  // The parser fires 2 (begin), then 1 (result), then 3 (end), all with the incoming id.
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{2, id}, {1, id}, {3, id}}));
  // A prefix match fails but its action has fired.
  values->fired.clear();
  text->text = "12abc";
  Fire(parser, 0);
  EXPECT_FALSE(parser->GetResult());
  EXPECT_EQ(number->R2L_GetInt(0, 1), 12);
  EXPECT_EQ(values->fired.size(), 1u);
  EXPECT_FALSE(parser->R2L_GetBoolean(0, 2));
}

TEST_F(ParserRuleTest, ActionReportsTheTrimmedTextOfItsWatchedRule) {
  CInst* action = Entry(kAction);
  CInst* let = WithText(kString, "let");
  CLink* watched = Rule(action, RulePins::ActionOut::kWatched, let);
  Rule(let, 0, Make(kAlpha));
  Probe* matched = Adopt(new Probe(root));
  Connect(action->GetOutputAt(RulePins::ActionOut::kText), matched->AddIn(CT_String));
  text->text = "  let x  ";
  parser->RefreshLinks();
  Fire(parser, 0);
  EXPECT_FALSE(parser->GetResult());  // white space after the match is not skipped
  EXPECT_EQ(action->R2L_GetString(0, 0), CString("let x"));
  EXPECT_EQ(matched->fired.size(), 1u);
  // Real numbers too.
  CInst* real = Make(kReal);
  Unlink(watched);
  Rule(action, RulePins::ActionOut::kWatched, real);
  text->text = "2.5e-1";
  parser->RefreshLinks();
  Fire(parser, 0);
  EXPECT_TRUE(parser->GetResult());
  EXPECT_EQ(real->R2L_GetFloat(0, 1), 0.25f);
  EXPECT_EQ(action->R2L_GetString(0, 0), CString("2.5e-1"));
}

TEST_F(ParserRuleTest, RulesChangeOnlyAtAFetchAndDeletedComponentsAreNeverReached) {
  // Nothing linked at the fetch: false on output 1 only, even after a link is drawn.
  parser->RefreshLinks();
  CInst* alnum = Entry(kAlnum);
  text->text = "a";
  Fire(parser, 0);
  EXPECT_FALSE(parser->GetResult());
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{1});
  parser->OnRecompileRequest();
  Fire(parser, 0);
  EXPECT_TRUE(parser->GetResult());
  // The first element is deleted: the parser still holds its holder, which now matches nothing.
  Unlink(lastLink);
  root->GetContents()->RemoveChild(alnum);
  delete alnum;
  sink->fired.clear();
  Fire(parser, 0);
  EXPECT_FALSE(parser->GetResult());
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{2, 1, 3}));
}

TEST_F(ParserRuleTest, OperatorsKeepTheirRuleWhenUnlinkedAndCopyASingleOperand) {
  CInst* plus = Entry(kPlus);
  CLink* operand = Rule(plus, 0, Make(kAlpha));
  EXPECT_EQ(ParseAll({"ab"}), Results{true});
  Unlink(operand);
  EXPECT_EQ(ParseAll({"ab", "1"}), (Results{true, false}));
  // A sequence with one operand copies that operand's rule as it was at the request: a later
  // rebuild of the operand (a new text) is not seen through the copy.
  CInst* seq = Make(kSequence);
  CInst* literal = Make(kString);
  Probe* literalText = FeedString(literal, RulePins::In::kText, "x");
  Rule(seq, 1, literal);
  seq->L2R_GetRule(NewId(), 0);
  literalText->text = "y";
  literal->L2R_GetRule(NewId(), 0);
  EXPECT_TRUE(static_cast<CInstRuleBase*>(seq)->GetRule()->ParseWhole("x"));
  EXPECT_FALSE(static_cast<CInstRuleBase*>(seq)->GetRule()->ParseWhole("y"));
  EXPECT_TRUE(static_cast<CInstRuleBase*>(literal)->GetRule()->ParseWhole("y"));
}

}  // namespace parser_rule_test
