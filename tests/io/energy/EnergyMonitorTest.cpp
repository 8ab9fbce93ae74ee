/*
 * Tests CInstOWL through a scripted bridge that replaces the real one by way of
 * SetEnergyBridgeMaker. Starting the component hosts a runtime, creates an object and invokes
 * "init"; a query then invokes "available" and, if that answers 1, "query", whose text is parsed
 * into ids, values and one chosen reading. The script and the call log are static and shared by
 * the tests, so SetUp resets them before each one. The log shows the order of bridge calls, and a
 * probe shows which outputs fired.
 */
#include <map>

#include "io/base/DllChecks.h"
#include "io/energy/InstOWL.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace OP = OwlPins;
using Lines = std::vector<std::string>;

// A bridge whose members answer what the test scripted; every call is recorded in one log.
class CFakeBridge : public IEnergyBridge {
 public:
  // The result says whether the call itself worked, separately from what it answered, so a test
  // can script a failed call that still carries a number or text.
  struct Answer {
    int32_t result = kBridgeOk;
    int32_t number = 0;
    std::string text;
  };
  // Static because the component obtains its bridge from the maker function, which leaves the test
  // no instance to script or inspect.
  static inline Lines calls;
  static inline std::map<std::string, Answer> answers;
  static inline int32_t startResult = kBridgeOk, createResult = kBridgeOk;

  // The comma operator logs the call first and then returns the scripted result.
  int32_t StartRuntime() override { return Log("start"), startResult; }
  void StopRuntime() override { Log("stop"); }
  int32_t CreateObject(const char* assembly, const char* typeName) override {
    Log(std::string("create ") + assembly + " " + typeName);
    return createResult;
  }
  void ReleaseObject() override { Log("release"); }
  // Accepts every name and hands out its index in m_names as the id, which Invoke uses to find the
  // name again. Lookups are not logged, so they do not appear in the expected call lists.
  int32_t FindMember(const char* name, int32_t* id) override {
    m_names.push_back(name);
    *id = static_cast<int32_t>(m_names.size() - 1);
    return kBridgeOk;
  }
  int32_t Invoke(int32_t id, bool wantText, EnergyAnswer* answer) override {
    const std::string& name = m_names[static_cast<size_t>(id)];
    Log(name + (wantText ? " text" : " int"));
    // A member that was not scripted gets a default answer here: success, number 0 and empty text.
    // The answer is filled in even when the result is a failure.
    const Answer& a = answers[name];
    answer->number = a.number;
    answer->text = a.text;
    return a.result;
  }

 private:
  static void Log(const std::string& line) { calls.push_back(line); }
  std::vector<std::string> m_names;
};

std::unique_ptr<IEnergyBridge> MakeFakeBridge() { return std::make_unique<CFakeBridge>(); }

class EnergyMonitor : public IoTest {
 public:
  void SetUp() override {
    previous = SetEnergyBridgeMaker(&MakeFakeBridge);
    ResetDllCheckWarnings();
    CFakeBridge::calls.clear();
    CFakeBridge::startResult = CFakeBridge::createResult = kBridgeOk;
    // The default script is a working monitor with no data: "init" and "available" answer 1, and
    // the query reports zero sensors.
    CFakeBridge::answers = {{"init", {kBridgeOk, 1, ""}}, {"available", {kBridgeOk, 1, ""}},
                            {"query", {kBridgeOk, 0, "0"}}};
  }
  void TearDown() override {
    // Must come before the maker is restored, so that the components are torn down while the fake
    // is still installed.
    synth.reset();
    SetEnergyBridgeMaker(previous);
  }
  // Returns a started component with an empty log, so a test sees just the calls it causes itself.
  // The selector probe stays available for changing the chosen sensor id.
  CInstOWL* Started() {
    auto* owl = Make<CInstOWL>(1032);
    selector = FeedInt(owl, OP::In::kSensor, 0);  // a new link to input 2 queries
    Fire(owl, OP::In::kStart);
    CFakeBridge::calls.clear();
    return owl;
  }
  // Takes the log and leaves it empty, so each check covers the calls since the previous one.
  static Lines Calls() {
    Lines got;
    got.swap(CFakeBridge::calls);
    return got;
  }
  EnergyBridgeMaker previous = nullptr;
  Probe* selector = nullptr;
};

}  // namespace

TEST_F(EnergyMonitor, WithoutTheBridgeTheCheckWarnsOnceAndNothingStarts) {
  // Removes the fake that SetUp installed.
  SetEnergyBridgeMaker(nullptr);
  MessageBoxRecorder boxes;
  auto* owl = Make<CInstOWL>(1032);
  Probe* sink = Watch(owl);
  Fire(owl, OP::In::kStart);
  Fire(owl, OP::In::kStart);
  // Two starts give one warning. SetUp resets the warning state, so this does not depend on which
  // tests ran earlier.
  EXPECT_EQ(boxes.Texts(), Lines{LoadResString(19214)});
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_EQ(owl->GetRequiredDlls(), static_cast<DllFamily>(kDllOwl));
}

TEST_F(EnergyMonitor, StartCallsInitOnceHostedAndFiresEveryOutput) {
  auto* owl = Make<CInstOWL>(1032);
  Probe* sink = Watch(owl);
  const TriggerId id = Fire(owl, OP::In::kStart);
  EXPECT_EQ(Calls(), (Lines{"start", "create theowl owl.Bridge", "init int"}));
  EXPECT_TRUE(owl->R2L_GetBoolean(0, OP::Out::kStarted));
  EXPECT_EQ(owl->R2L_GetString(0, OP::Out::kStatus), "Started");
  ASSERT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2, 3, 4}));
  for (const auto& f : sink->fired) EXPECT_EQ(f.second, id);
  // init answering other than 1: not started.
  CFakeBridge::answers["init"].number = 0;
  Fire(owl, OP::In::kStart);
  // The second start reuses the runtime and the object; only "init" is invoked again.
  EXPECT_EQ(Calls(), (Lines{"init int"}));
  EXPECT_EQ(owl->R2L_GetString(0, OP::Out::kStatus), "Not Started");
}

TEST_F(EnergyMonitor, QueryTextsBecomeIdsValuesAndTheChosenReading) {
  // The text is a count followed by id and value pairs. Selecting 0 takes the first value, and an
  // id that is not in the list reads 0. In the last case the count of 1 ends the list before the
  // pair 6,7, so selecting 6 also gives 0.
  struct Case {
    const char* text;
    int32_t selected;
    IntArray ids;
    FloatArray values;
    float reading;
    const char* status;
  };
  const char* const read = "Connected - Data read successfully";
  const char* const waiting = "Connected - Waiting for OWL data";
  const Case cases[] = {
      {"0", 0, {}, {}, 0.0f, waiting},
      {"", 0, {}, {}, 0.0f, waiting},
      {"2, 11, 0.25 ,12,1.5", 0, {11, 12}, {0.25f, 1.5f}, 0.25f, read},
      {"2,11,0.25,12,1.5", 12, {11, 12}, {0.25f, 1.5f}, 1.5f, read},
      {"2,11,0.25,12,1.5", 13, {11, 12}, {0.25f, 1.5f}, 0.0f, read},
      // A count above the pairs present stops at the last complete pair.
      {"3,11,0.25,12", 0, {11}, {0.25f}, 0.25f, read},
      {"1,5,-2e1,6,7", 6, {5}, {-20.0f}, 0.0f, read},
  };
  CInstOWL* owl = Started();
  for (const Case& c : cases) {
    CFakeBridge::answers["query"].text = c.text;
    selector->number = c.selected;
    Fire(owl, OP::In::kQuery);
    EXPECT_EQ(*owl->R2L_GetIntArray(0, OP::Out::kSensorIds), c.ids) << c.text;
    EXPECT_EQ(*owl->R2L_GetFloatArray(0, OP::Out::kValues), c.values) << c.text;
    EXPECT_EQ(owl->R2L_GetFloat(0, OP::Out::kReading), c.reading) << c.text << " / " << c.selected;
    EXPECT_EQ(owl->R2L_GetString(0, OP::Out::kStatus), c.status) << c.text;
  }
  // Every query costs two calls, "available" and then "query", even when no data is waiting.
  EXPECT_EQ(Calls().size(), 2 * std::size(cases));
}

TEST_F(EnergyMonitor, QueryBeforeAStartLeavesTheStatusAndCallsNothing) {
  auto* owl = Make<CInstOWL>(1032);
  Probe* sink = Watch(owl);
  Fire(owl, OP::In::kQuery);
  EXPECT_EQ(Calls(), Lines{});
  EXPECT_EQ(owl->R2L_GetString(0, OP::Out::kStatus), "Not Started");
  EXPECT_TRUE(owl->R2L_GetIntArray(0, OP::Out::kSensorIds)->empty());
  // Output 0 is left out because a query without a start does not change the started flag.
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(EnergyMonitor, AFailedCallDropsTheRuntimeButKeepsTheObject) {
  CInstOWL* owl = Started();
  Probe* sink = Watch(owl);
  CFakeBridge::answers["query"].text = "1,4,2.5";
  Fire(owl, OP::In::kQuery);
  EXPECT_TRUE(owl->IsConnected());
  sink->fired.clear();
  // The monitor is gone: every output fires, output 0 too.
  CFakeBridge::answers["available"].number = 0;
  Fire(owl, OP::In::kQuery);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(owl->R2L_GetString(0, OP::Out::kStatus), "Not Connected");
  EXPECT_TRUE(owl->R2L_GetFloatArray(0, OP::Out::kValues)->empty());
  // Discards the log so far, so that the list checked below begins with the failing call.
  Calls();
  // A failing member: the status says so, the runtime is stopped, and the next call hosts it
  // again without creating the object again.
  CFakeBridge::answers["available"] = {kBridgeFail, 1, ""};
  Fire(owl, OP::In::kQuery);
  EXPECT_EQ(owl->R2L_GetString(0, OP::Out::kStatus), "Not Connected");
  CFakeBridge::answers["available"] = {kBridgeOk, 1, ""};
  CFakeBridge::answers["query"] = {kBridgeFail, 0, "1,4,2.5"};
  Fire(owl, OP::In::kQuery);
  // The first query fails at "available" and stops the runtime. The second starts it again, gets
  // past "available", fails at "query" and stops it once more; no "create" appears in between.
  EXPECT_EQ(Calls(), (Lines{"available int", "stop", "start", "available int", "query text", "stop"}));
  // The text delivered with the failed query, "1,4,2.5", must not be parsed.
  EXPECT_TRUE(owl->R2L_GetIntArray(0, OP::Out::kSensorIds)->empty());
}

TEST_F(EnergyMonitor, AnObjectThatCannotBeCreatedIsShownInAMessageBox) {
  MessageBoxRecorder boxes;
  CFakeBridge::createResult = kBridgeFail;
  auto* owl = Make<CInstOWL>(1032);
  Fire(owl, OP::In::kStart);
  EXPECT_EQ(boxes.Texts(), Lines{LoadResString(19235)});
  EXPECT_EQ(owl->R2L_GetString(0, OP::Out::kStatus), "Not Started");
  // When the object cannot be created, the runtime just started is stopped again, which is why the
  // next start has to host it anew.
  EXPECT_EQ(Calls(), (Lines{"start", "create theowl owl.Bridge", "stop"}));
  // Hosting itself failing: returned as it is; nothing is created.
  CFakeBridge::startResult = kBridgeFail;
  Fire(owl, OP::In::kStart);
  // A runtime that did not start is not stopped either.
  EXPECT_EQ(Calls(), (Lines{"start"}));
  EXPECT_FALSE(owl->R2L_GetBoolean(0, OP::Out::kStarted));
}
