// The state machine: descriptions, events, reset and the built-in machine.
#include "tests/values/ValuesTestKit.h"
#include "values/parse/InstStateMachine.h"

namespace state_machine_test {

namespace In = StateMachinePins::In;
namespace Out = StateMachinePins::Out;

// Drives one state machine component through probes: one feeds event numbers, another supplies the
// description text, and a sink records which outputs fire and with which id. SetUp leaves the
// description unlinked, so a test runs on the built-in machine until it calls Describe. Events
// then sends numbers and collects what the state output reports, while StateNumbers shows what the
// parse kept. The machine keeps its state between calls, so the order of descriptions, events and
// resets within a test matters.
class StateMachineTest : public ValuesTest {
 public:
  void SetUp() override {
    machine = Make<CInstStateMachine>(268);
    event = FeedInt(machine, In::kEvent, 0);
    // Watched last, so the event 0 sent by linking the source above is not in the sink's list.
    sink = Watch(machine);
  }
  // Links a description (which loads it at once).
  void Describe(const char* text) {
    // The first call links a source, which triggers the load; later calls change that source's
    // text and must fire the input themselves.
    if (!description) {
      description = FeedString(machine, In::kDescription, text);
    } else {
      description->text = text;
      Fire(machine, In::kDescription);
    }
  }
  // Sends the events; answers the reported number after each, or -99 when nothing fired.
  std::vector<int32_t> Events(const std::vector<int32_t>& values) {
    std::vector<int32_t> reported;
    for (int32_t v : values) {
      event->number = v;
      // Cleared before each event because the state output still answers its old number when no
      // transition is taken; only an empty list tells the two apart.
      sink->fired.clear();
      Fire(machine, In::kEvent);
      reported.push_back(sink->fired.empty() ? -99 : machine->R2L_GetInt(0, Out::kState));
    }
    return reported;
  }
  std::vector<int32_t> StateNumbers() const {
    std::vector<int32_t> numbers;
    for (const auto& s : machine->GetStates()) numbers.push_back(s->number);
    return numbers;
  }

  CInstStateMachine* machine = nullptr;
  Probe* event = nullptr;
  Probe* description = nullptr;
  Probe* sink = nullptr;
};

using Numbers = std::vector<int32_t>;

TEST_F(StateMachineTest, BuiltInMachineAlternatesAndResets) {
  // From state 0, event 1 leads to 2, back to 0 and to 2 again; 3 has no transition there, so the
  // reset below starts from state 2.
  EXPECT_EQ(Events({1, 1, 1, 3}), (Numbers{2, 0, 2, -99}));
  sink->fired.clear();
  const TriggerId id = Fire(machine, In::kReset);
  EXPECT_EQ(sink->fired, (std::vector<std::pair<int, TriggerId>>{{Out::kState, id}}));
  EXPECT_EQ(machine->R2L_GetInt(0, 5), 0);
  EXPECT_FALSE(machine->IsValid());
}

TEST_F(StateMachineTest, Descriptions) {
  struct Case {
    const char* text;
    bool valid;
    Numbers states;
    std::vector<int32_t> events, reported;
  } cases[] = {
      {"s0; 1->2; s2; 1->0;", true, {0, 2}, {1, 1, 5, 1}, {2, 0, -99, 2}},
      {"s0; 1->2; s2; 1->0;\n", false, {0, 2}, {1, 1}, {2, 0}},
      {"s0;1->2;s2;1->0;\r\n", false, {0, 2}, {1}, {2}},
      {"", true, {}, {1}, {-99}},
      {"1->2; s0; 3->4;", true, {0}, {1, 3}, {-99, 4}},
      {"s0; 1->2", false, {0}, {1}, {-99}},
      {"s0; 1 - > 2;", false, {0}, {1}, {-99}},
      {"s 5 ; 7 ->5 ;", true, {5}, {7, 7}, {5, 5}},
      {"s1; 5->2; s2; 5->1; s1; 5->9; s9;", true, {1, 2, 1, 9}, {5, 5, 5}, {2, 1, 9}},
      {"s3; 1->4; 1->5; s4; s5;", true, {3, 4, 5}, {1}, {4}},
      {"s-1; 2->-1;", true, {-1}, {2, 2}, {-1, -1}},
      {"s+7; -3->+7;", true, {7}, {-3}, {7}},
      {"s2147483648;", false, {}, {}, {}},
      {"s0; 1->42;", true, {0}, {1, 1}, {42, 42}},  // no state 42: the machine stays in state 0
      {"x s0;", false, {}, {}, {}},
  };
  // All rows share one machine, so each description must replace the states of the row before. An
  // invalid text keeps what was parsed up to the error, and those states still run. Of two
  // transitions on the same event the first wins: 1->4 beats 1->5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sink->fired.clear();
    Describe(c.text);
    EXPECT_EQ(machine->IsValid(), c.valid);
    EXPECT_EQ(StateNumbers(), c.states);
    ASSERT_EQ(sink->fired.size(), 1u);  // only the valid output fires
    EXPECT_EQ(sink->fired[0].first, Out::kValid);
    EXPECT_EQ(Events(c.events), c.reported);
  }
}

TEST_F(StateMachineTest, ANewDescriptionMovesTheStartButReportsNothingUntilTheNextEvent) {
  Describe("s0; 1->2; s2; 1->0;");
  Events({1});
  Describe("s7; 4->8; s8;");
  EXPECT_EQ(machine->R2L_GetInt(0, Out::kState), 2);  // unchanged
  // Event 1 belonged to the old description and finds nothing in state 7; event 4 then leads to 8.
  EXPECT_EQ(Events({1, 4}), (Numbers{-99, 8}));
  Fire(machine, In::kReset);
  EXPECT_EQ(machine->R2L_GetInt(0, Out::kState), 7);
  // Without states a reset fires with the number unchanged.
  Describe("");
  sink->fired.clear();
  Fire(machine, In::kReset);
  EXPECT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(machine->R2L_GetInt(0, Out::kState), 7);
}

TEST_F(StateMachineTest, AfterLoadingTheUnlinkedDescriptionIsEmptyAndValid) {
  auto* other = Make<CInstStateMachine>(268);
  FeedString(other, In::kDescription, "s4; 1->5; s5;");
  other->RefreshLinks();
  // With no description linked, this replaces the built-in machine by an empty one.
  machine->RefreshLinks();
  EXPECT_TRUE(machine->IsValid());
  EXPECT_TRUE(machine->GetStates().empty());
  EXPECT_TRUE(StateBytes(machine).empty());
  // Each machine resets to its own start state.
  Fire(other, In::kReset);
  EXPECT_EQ(other->R2L_GetInt(0, 0), 4);
  // Linking an event source feeds its value at once.
  auto* fed = Make<CInstStateMachine>(268);
  FeedInt(fed, In::kEvent, 1);
  EXPECT_EQ(fed->R2L_GetInt(0, 0), 2);
}

}  // namespace state_machine_test
