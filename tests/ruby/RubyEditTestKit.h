#pragma once
// The Ruby component rig: a real engine on a hand-driven queue in which Ruby components are made
// through the factory and given their connectors through their stored record, as a loaded
// schematic gives them; sources and sinks are test components linked as the editor links.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/RunMode.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyValues.h"
#include "tests/ruby/RubyTestKit.h"

namespace rubyedit {

struct SPin {
  int type;
  const char* name;
};

struct SRecord {
  std::string code;
  std::vector<SPin> ins{{CT_String, ""}};
  std::vector<SPin> outs{{CT_String, ""}};
  std::vector<uint8_t> script;
  bool halted = false;
  std::map<int32_t, int32_t> lineFlags;
  float width = 40.0f;
  float height = 25.0f;
  float paneHeight = 6.0f;
  float paneAltHeight = 0.5f;
};

// The stored record at the current file version (161).
std::vector<uint8_t> WriteRecord(const SRecord& record);

class RubyEditTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A component in the root module loaded from the record (at the given file version).
  CInstRubyEdit* Make(const SRecord& record, int version = CInstRubyEdit::kFileVersion);
  CInstRubyEdit* Make(const std::string& code) {
    SRecord record;
    record.code = code;
    return Make(record);
  }
  // Loads raw record bytes into a new component.
  CInstRubyEdit* Load(const std::vector<uint8_t>& bytes, int version);
  std::vector<uint8_t> Save(CInstRubyEdit* c);
  // A test component whose output o feeds input i of the Ruby component.
  CTestInst* Source(CInstRubyEdit* c, int i, int type);
  // A test component whose input 0 is fed by output o of the Ruby component.
  CTestInst* Sink(CInstRubyEdit* c, int o, int type);
  // Runs the engine's GUI queue (values a script sent outside an input trigger).
  void RunGui();
  // Runs the real-time queue for that many seconds of event time.
  void RunTimed(double seconds);
  // Evaluates code in the component's script object (as a code change) and answers the watch text.
  std::string Watch(CInstRubyEdit* c, const std::string& code);
  // Runs the collector on the Ruby thread with a UI queue in place, then runs what the freed
  // script objects posted there: the deletion of their removed components.
  void CollectRemovedComponents();

  ERunMode mode = ERunMode::Vst2Plugin;
  rubytest::CRubyTestSettings settings;
  CVirtualClock clock;
  std::unique_ptr<CSynth> engine;
  CInstCustom* root = nullptr;

 private:
  CTimedEventQueue::Options m_saved;
};

}  // namespace rubyedit
