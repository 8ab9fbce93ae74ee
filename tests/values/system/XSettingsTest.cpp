// The application-values selector on the value rig: its option texts, the value of each choice,
// firing on a choice and once while loading, and nothing on a deselection.
#include "tests/values/ValuesTestKit.h"
#include "values/system/InstXSettings.h"

namespace {

class XSettingsTest : public ValuesTest {
 protected:
  CInstXSettings* MakeSelector() { return Make<CInstXSettings>(CInstXSettings::kTypeId); }
};

TEST_F(XSettingsTest, OptionsAndTheValueOfEachChoice) {
  synth->SetSampleRateValue(44100.75f);
  CInstXSettings* xs = MakeSelector();
  ASSERT_EQ(xs->GetOptions().size(), 6u);
  const char* texts[] = {"Default Zoom Level",   "Sample Rate",          "ASIO Frames Prefered Size",
                         "ASIO Frames Min Size", "ASIO Frames Max Size", "ASIO Frames Granularity"};
  struct Row {
    float f;
    int32_t i;
  } values[] = {{8.0f, 8}, {44100.75f, 44100}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};  // no ASIO driver runs
  Probe* sink = Watch(xs);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(xs->GetOptions()[static_cast<size_t>(k)], texts[k]);
    const size_t fired = sink->fired.size();
    xs->ToggleOption(k);  // a click on another option chooses it
    EXPECT_EQ(sink->fired.size(), fired + 1);
    EXPECT_EQ(xs->R2L_GetFloat(NewId(), 0), values[k].f);
    EXPECT_EQ(xs->R2L_GetInt(NewId(), 0), values[k].i);
    EXPECT_EQ(xs->R2L_GetFloat(NewId(), 1), 0.0f);
  }
  // The value is read at the time of the pull.
  xs->ToggleOption(1);
  synth->SetSampleRateValue(48000.0f);
  EXPECT_EQ(xs->R2L_GetFloat(NewId(), 0), 48000.0f);
  // A click on the chosen option deselects it: 0, nothing fires.
  const size_t fired = sink->fired.size();
  xs->ToggleOption(1);
  EXPECT_EQ(xs->GetSelectedIndex(), -1);
  EXPECT_EQ(xs->R2L_GetFloat(NewId(), 0), 0.0f);
  EXPECT_EQ(sink->fired.size(), fired);
  // Six rows: 2 x 6 + 3 grid units high.
  EXPECT_EQ(xs->GetRect(1.0f).Height, 15.0f);
}

TEST_F(XSettingsTest, LoadingSelectsTheStoredChoiceAndFiresOnce) {
  CInstXSettings* xs = MakeSelector();
  Probe* sink = Watch(xs);
  std::vector<uint8_t> record;
  PutF32(record, 16.0f);
  PutF32(record, 8.0f);
  PutI32(record, CInstXSettings::kDefaultZoom);
  EXPECT_EQ(LoadStateBytes(xs, record, 13), 0u);
  EXPECT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(xs->R2L_GetFloat(NewId(), 0), 8.0f);
  EXPECT_EQ(StateBytes(xs), record);
}

}  // namespace
