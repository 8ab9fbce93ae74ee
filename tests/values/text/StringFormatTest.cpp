// The string-format builder on the value rig: texts to settings, the reader's texts read back, the
// record (python-made fixtures) and the property-module paths.
#include <string>

#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/panels/PropertyItems.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "values/text/InstStringFormat.h"
#include "values/text/InstStringFormatAttributes.h"

namespace {

namespace SfIn = StringFormatPins::In;

std::vector<uint8_t> FormatFixture(const char* name) {
  return twtest::ReadFileBytes(twtest::FixturePath(std::string("stringformat/") + name));
}

class StringFormatTest : public ValuesTest {
 protected:
  CInstStringFormat* MakeFormat() { return Make<CInstStringFormat>(CInstStringFormat::kTypeId); }
  static void ExpectSettings(Gdiplus::StringFormat* f, int flags, int align, int line) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetFormatFlags(), flags);
    EXPECT_EQ(f->GetAlignment(), align);
    EXPECT_EQ(f->GetLineAlignment(), line);
  }
};

TEST_F(StringFormatTest, TextsBuildTheFormatAndFireOutput0) {
  struct Row {
    const char *flags, *align, *line;
    int wantFlags, wantAlign, wantLine;
  } rows[] = {
      {"4096", "far", "down", 4096, 2, 2},
      {"nowrap vertical", "center", "middle", 4098, 1, 0},
      {"righttoleft", "Centre", "bottom", 1, 1, 2},
      {"Right to left", "left", "top", 0, 0, 0},  // "RIGHT TO LEFT" lacks the keyword
      {"0", "2", "far", 0, 2, 2},
      {"abc", "right", "1", 0, 2, 1},
      {"  -3x", "", "", -3, 0, 0},
      {"", "RIGHT", "Cent", 0, 2, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.flags);
    CInstStringFormat* sf = MakeFormat();
    EXPECT_EQ(sf->R2L_GetStringFormat(NewId(), 0), nullptr);  // none before the first build
    Probe* flags = FeedString(sf, SfIn::kFlags, r.flags);
    FeedString(sf, SfIn::kAlignment, r.align);
    FeedString(sf, SfIn::kLineAlignment, r.line);
    Probe* sink = Watch(sf);
    const TriggerId id = Fire(sf, SfIn::kAlignment);
    ASSERT_FALSE(sink->fired.empty());
    EXPECT_EQ(sink->fired.back().second, id);
    EXPECT_EQ(flags->pulls.back(), id);
    ExpectSettings(sf->R2L_GetStringFormat(NewId(), 5), r.wantFlags, r.wantAlign, r.wantLine);
  }
}

TEST_F(StringFormatTest, EveryTextTheReaderWritesReadsBackTheSame) {
  for (int flags : {0, 1, 2, 3, 4096, 4097, 4098, 4099, 0x4000, 0x4001}) {
    for (int align = 0; align < 3; ++align) {
      for (int line = 0; line < 3; ++line) {
        Gdiplus::StringFormat format(0, 0);
        format.SetFormatFlags(flags);
        format.SetAlignment(static_cast<Gdiplus::StringAlignment>(align));
        format.SetLineAlignment(static_cast<Gdiplus::StringAlignment>(line));
        CString f, a, l;
        CInstStringFormatAttributes::Describe(&format, f, a, l);
        EXPECT_EQ(CInstStringFormat::ParseFlags(f), flags) << f.GetString();
        EXPECT_EQ(CInstStringFormat::ParseAlignment(a), align) << a.GetString();
        EXPECT_EQ(CInstStringFormat::ParseLineAlignment(l), line) << l.GetString();
      }
    }
  }
}

TEST_F(StringFormatTest, RecordFromVersion159AndOlderFilesRebuiltFromInputs) {
  struct Row {
    const char* file;
    bool property;
    int flags, align, line;
  } rows[] = {
      {"format_plain_v159.bin", false, 0x1001, 1, 2},
      {"format_items_v159.bin", true, 2, 2, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.file);
    CInstStringFormat* sf = MakeFormat();
    const std::vector<uint8_t> bytes = FormatFixture(r.file);
    EXPECT_EQ(LoadStateBytes(sf, bytes, 159), 0u);
    EXPECT_EQ(sf->IsProperty(), r.property);
    ExpectSettings(sf->R2L_GetStringFormat(NewId(), 0), r.flags, r.align, r.line);
    EXPECT_EQ(StateBytes(sf), bytes);
    ExpectDamagedRecordsFail(CInstStringFormat::kTypeId, bytes, {}, 159);
  }
  // Without a format the record holds three zeros.
  EXPECT_EQ(StateBytes(MakeFormat()), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Version 158 holds nothing; the format comes from the inputs once loading is done, unfired.
  // (Linking fires the component, so the texts change only after the links are made.)
  CInstStringFormat* old = MakeFormat();
  Probe* flags = FeedString(old, SfIn::kFlags, "");
  Probe* line = FeedString(old, SfIn::kLineAlignment, "");
  Probe* sink = Watch(old);
  flags->text = "vertical";
  line->text = "bottom";
  EXPECT_EQ(LoadStateBytes(old, {}, 158), 0u);
  ExpectSettings(old->R2L_GetStringFormat(NewId(), 0), 0, 0, 0);  // not yet rebuilt
  old->RefreshLinks();
  ExpectSettings(old->R2L_GetStringFormat(NewId(), 0), 2, 0, 2);
  EXPECT_TRUE(sink->fired.empty());
  old->RefreshLinks();  // once only
  flags->text = "nowrap";
  old->RefreshLinks();
  ExpectSettings(old->R2L_GetStringFormat(NewId(), 0), 2, 0, 2);
}

// An editor module made in code: input 1 feeds a probe that counts triggers; output 0 answers the
// format of a probe (none while its format is null).
struct FormatEditor {
  CInstCustom* module;
  Probe* trigger;
  Probe* answer;
};

FormatEditor MakeFormatEditor(CSynth* synth) {
  FormatEditor e{new CInstCustom(1, synth, nullptr, 0, 0), nullptr, nullptr};
  auto* in0 = new CInstAllIn(CInstAllIn::kTypeId, synth, e.module, 0, 0);
  auto* in1 = new CInstAllIn(CInstAllIn::kTypeId, synth, e.module, 0, 4);
  auto* out0 = new CInstAllOut(CInstAllOut::kTypeId, synth, e.module, 30, 0);
  for (CInst* b : std::vector<CInst*>{in0, in1, out0}) e.module->GetContents()->AddChild(b);
  e.trigger = new Probe(e.module);
  e.answer = new Probe(e.module);
  e.module->GetContents()->AddChild(e.trigger);
  e.module->GetContents()->AddChild(e.answer);
  e.module->LinkConnectors(in1->GetOutputAt(0), e.trigger->AddIn(CT_Trigger));
  e.module->LinkConnectors(e.answer->AddOut(CT_StringFormat), out0->GetInput(0));
  return e;
}

TEST_F(StringFormatTest, PropertyValuesCopyTheEditorsFormatOrKeepTheOldOne) {
  CInstStringFormat* sf = MakeFormat();
  Probe* sink = Watch(sf);
  // Without items: nothing changes but output 0 fires.
  sf->SetPropertyValue(41, 0);
  EXPECT_EQ(sf->R2L_GetStringFormat(NewId(), 0), nullptr);
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(sink->fired[0].second, 41);

  // Toggling loads the built-in editor (MODULE 4008); a module made in code takes its place, so
  // that the test sees what reaches the editor and answers for it.
  sf->TogglePropertyMode();
  ASSERT_TRUE(sf->IsProperty());
  ASSERT_NE(sf->GetPropertyItems(), nullptr);
  EXPECT_NE(sf->GetPropertyItems()->GetModule(), nullptr);
  sf->DeletePropertyModule();

  FormatEditor editor = MakeFormatEditor(synth.get());
  sf->GetPropertyItems()->SetModule(editor.module);
  // A trigger rebuilds from the inputs and refreshes the editor through its input 1.
  FeedString(sf, SfIn::kFlags, "nowrap");
  const size_t refreshes = editor.trigger->fired.size();
  Fire(sf, SfIn::kFlags);
  EXPECT_EQ(editor.trigger->fired.size(), refreshes + 1);
  ExpectSettings(sf->R2L_GetStringFormat(NewId(), 0), 4096, 0, 0);

  // The editor answers none: the old format stays, output 0 still fires.
  const size_t before = sink->fired.size();
  sf->SetPropertyValue(77, 0);
  ExpectSettings(sf->R2L_GetStringFormat(NewId(), 0), 4096, 0, 0);
  ASSERT_EQ(sink->fired.size(), before + 1);
  EXPECT_EQ(sink->fired.back().second, 77);

  // The editor answers a format: its three settings are copied.
  Gdiplus::StringFormat edited(0, 0);
  edited.SetFormatFlags(3);
  edited.SetAlignment(Gdiplus::StringAlignmentFar);
  edited.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  editor.answer->format = &edited;
  sf->SetPropertyValue(78, 0);
  Gdiplus::StringFormat* copy = sf->R2L_GetStringFormat(NewId(), 0);
  EXPECT_NE(copy, &edited);
  ExpectSettings(copy, 3, 2, 1);
}

}  // namespace
