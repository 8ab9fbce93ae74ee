// The plug-in information sheet, the web link, the voice filter layer and the string format
// reader.
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gdiplus/classes/StringFormat.h"
#include "tests/support/TestSupport.h"
#include "tests/values/ValuesTestKit.h"
#include "theme/themes/GdiplusStart.h"
#include "values/text/InstStringFormatAttributes.h"
#include "values/system/InstVoiceFilterLayer.h"
#include "values/system/InstVstPluginInfo.h"
#include "values/text/InstWebURL.h"

namespace {

class SystemComponentsTest : public ValuesTest {};

TEST_F(SystemComponentsTest, PluginInfoCategoryVersionAndTexts) {
  auto* info = Make<CInstVstPluginInfo>(607);
  Probe* category = FeedString(info, 0, "");
  // Letter case and surrounding blanks do not matter. Whether it is an effect does not follow from
  // the index: "Fx|Instrument" has index 8 and is still no effect, because the text contains the
  // word instrument. That word in a text that is no known category gives 19, and any other such
  // text, like "Reverb" or an empty one, gives 0.
  struct Row { const char* category; int index; bool effect; } rows[] = {
      {"fx|eq", 5, true}, {"  Instrument|Drum \t", 20, false}, {"Synth Instrument", 19, false},
      {"Reverb", 0, true}, {"", 0, true}, {"instruments", 19, false}, {"FX|PITCH SHIFT", 13, true},
      {"Instrument|Synth|Sampler", 25, false}, {"Fx|Instrument", 8, false},
  };
  for (const Row& r : rows) {
    // Only the probe's text changes and nothing is triggered: the getters must read the input when
    // they are called.
    category->text = r.category;
    EXPECT_EQ(info->GetVst3CategoryIndex(), r.index) << r.category;
    EXPECT_EQ(info->IsEffect(), r.effect) << r.category;
  }
  EXPECT_EQ(info->GetVersionText(), "");  // unlinked: the exports keep their own version
  // The link decides, not the number: a linked 0 gives "0", while no link gives an empty text.
  Probe* version = FeedInt(info, 3, 0);
  EXPECT_EQ(info->GetVersionText(), "0");
  version->number = -12;
  EXPECT_EQ(info->GetVersionText(), "-12");
  FeedString(info, 1, "Name");
  FeedString(info, 11, "/out");
  FeedBool(info, 10, true);
  EXPECT_EQ(info->GetPluginName(), "Name");
  EXPECT_EQ(info->GetOutputFolder(), "/out");
  EXPECT_TRUE(info->GetEmbedDlls());
  EXPECT_FALSE(info->GetCreateWavetableFiles());
  // Triggers fire nothing: there are no outputs.
  EXPECT_EQ(info->GetOutputCount(), 0);
}

TEST_F(SystemComponentsTest, PluginInfoGuidsAgreeWithPythonUuid) {
  auto* info = Make<CInstVstPluginInfo>(607);
  Probe* guidText = FeedString(info, 5, "");
  // The first four texts are accepted: with braces, without, with blanks around nested braces, and
  // all digits at their highest. The others each break the form, for example by a missing last
  // digit, a missing dash, a G among the digits or a plus sign in place of a dash.
  const char* texts[] = {
      "{0123ABCD-4567-89ef-0A1B-2C3D4E5F6071}", "0123ABCD-4567-89ef-0A1B-2C3D4E5F6071",
      "  { {0123abcd-4567-89EF-0a1b-2c3d4e5f6071} }  ", "ffffffff-ffff-ffff-ffff-ffffffffffff",
      "0123ABCD-4567-89ef-0A1B-2C3D4E5F607", "0123ABCD45674567-0A1B-2C3D4E5F6071x", "not a guid", "",
      "0123ABCD-4567-89ef-0A1B-2C3D4E5F60G1", "0123ABCD-4567-89ef-0A1B+2C3D4E5F6071"};
  std::string script = "import uuid\nfor t in [";
  std::string got;
  for (const char* t : texts) {
    // The texts go into the python source between single quotes without escaping, so a new one
    // must not contain a quote or a backslash.
    script += "'" + std::string(t) + "',";
    guidText->text = t;
    const GUID guid = info->GetVst3Guid();
    uint8_t bytes[16];
    // The GUID is compared as it lies in memory, where the first three fields are little-endian;
    // that is the layout of python's bytes_le. The text 0123ABCD-... therefore starts with cd ab
    // 23 01.
    std::memcpy(bytes, &guid, 16);
    char hex[3];
    for (uint8_t b : bytes) std::snprintf(hex, sizeof hex, "%02x", b), got += hex;
    got += "\n";
  }
  // Only the registry form with its dashes is a GUID here; python's parser is laxer, so the text
  // is first checked for that form.
  script += "]:\n  s = t.strip(' ').lstrip('{').strip(' ').rstrip('}').strip(' ')\n"
            "  ok = len(s) == 36 and all(s[i] == '-' for i in (8, 13, 18, 23)) and "
            "all(c in '0123456789abcdefABCDEF' for i, c in enumerate(s) if i not in (8, 13, 18, 23))\n"
            "  print(uuid.UUID(s).bytes_le.hex() if ok else '00' * 16)\n";
  std::string want;
  ASSERT_EQ(twtest::RunCommand({"python3", "-c", script}, &want), 0) << want;
  // For a text that fails the form check the script prints sixteen zero bytes, so the component
  // has to answer a refused text with an all-zero GUID.
  EXPECT_EQ(got, want);
}

TEST_F(SystemComponentsTest, WebLinkHandsTheTextOverOnlyWhenTriggeredAndRefusesOptions) {
  std::vector<std::string> opened;
  // The replacement opener records the text and reports success through the comma expression, so
  // no browser starts.
  SetUrlOpener([&](const CString& text) { return opened.push_back(text.str()), true; });
  CInst* link = Make(455);
  Probe* text = FeedString(link, 0, "https://example.org/a b");
  EXPECT_FALSE(link->TriggerOnLinkChange(1));
  // Input 0 only carries the text. Opening is left to a trigger on input 1, and linking that input
  // does not count as one.
  Fire(link, 0);
  EXPECT_TRUE(opened.empty());
  Fire(link, 1);
  text->text = "";
  Fire(link, 1);
  text->text = "--help";
  Fire(link, 1);
  text->text = "/no/such/file";
  Fire(link, 1);
  // Input 1 was triggered four times, but the empty text and "--help", which a program would take
  // as an option, never reached the opener. A path that does not exist is still passed on, as the
  // link does not check its target.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a b", "/no/such/file"}));
  // The opener holds a reference to the local list, so it must be removed before this test
  // returns.
  SetUrlOpener(nullptr);
}

TEST_F(SystemComponentsTest, TheDesktopOpenerGetsTheTextAsOneArgumentWithoutAShell) {
  // A stand-in "xdg-open" first on PATH records its arguments, one per line.
  const std::string bin = twtest::MakeTempSubdir("fake_opener");
  const std::string record = bin + "/args.txt";
  // The arguments are written to a side file that is then renamed, so the record appears only when
  // it is complete and the wait below cannot see half of it. One line per argument would reveal a
  // text split at its blanks.
  const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + record + ".part\n"
                             "mv " + record + ".part " + record + "\n";
  twtest::WriteFileBytes(bin + "/xdg-open", std::vector<uint8_t>(script.begin(), script.end()));
  ::chmod((bin + "/xdg-open").c_str(), 0755);
  // The old value is copied because changing PATH can invalidate the pointer that getenv returned.
  // It is put back right after the trigger, ahead of the fatal check that could leave the test
  // early.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  CInst* link = Make(455);
  // A shell would split this text at the blank, end the command at the semicolon and run the parts
  // in $( ) and backticks. It has to arrive unchanged.
  FeedString(link, 0, "https://example.org/?q=a b;echo $(id) `x`");
  Fire(link, 1);
  ::setenv("PATH", oldPath.c_str(), 1);
  // The opener runs as a separate process, so its record may appear some time after Fire has
  // returned.
  twtest::WaitUntil([&] { return ::access(record.c_str(), F_OK) == 0; });
  ASSERT_EQ(::access(record.c_str(), F_OK), 0);
  const std::vector<uint8_t> got = twtest::ReadFileBytes(record);
  EXPECT_EQ(std::string(got.begin(), got.end()), "https://example.org/?q=a b;echo $(id) `x`\n");
}

TEST_F(SystemComponentsTest, VoiceFilterLayerPicksTheFirstHoldingLayer) {
  // A sink on the voices output that records the layer values it receives.
  struct VoiceSink : Probe {
    using Probe::Probe;
    void L2R_VoiceAttack(TriggerId, int32_t, int32_t, int32_t, int32_t zone, int) override { zones.push_back(zone); }
    void L2R_VoiceNew(TriggerId, int32_t, int32_t, int32_t, int32_t zone, IVoices*, int) override { zones.push_back(zone); }
    void L2R_VoiceUpdate(TriggerId, int32_t, int32_t, int32_t, int32_t zone, int) override { zones.push_back(zone); }
    void L2R_VoiceRelease(TriggerId, int32_t, int32_t, int32_t, int32_t zone, int) override { zones.push_back(zone); }
    std::vector<int32_t> zones;
  };
  // The five lists go to inputs 1 to 5 in this order, and want is the layer value passed on. Both
  // bounds are inclusive: note 59 still belongs to layer 0 and 60 starts layer 1. An empty list
  // sets no limit, yet with all of them empty there is no layer at all and the result is -1. With
  // the value list {7}, note 80 falls in layer 1, which has no entry, so the index 1 is used.
  struct Row {
    IntArray lowNotes, highNotes, lowVel, highVel, values;
    int note, velocity, want;
  } rows[] = {
      {{0, 60}, {59, 127}, {}, {}, {}, 59, 100, 0},
      {{0, 60}, {59, 127}, {}, {}, {}, 60, 100, 1},
      {{0, 60}, {59, 127}, {}, {}, {10, 20}, 59, 1, 10},
      {{0, 60}, {59, 127}, {}, {}, {10, 20}, 60, 1, 20},
      {{0, 0}, {127, 127}, {}, {}, {}, 5, 5, 0},            // overlapping: the lower index wins
      {{0, 64}, {}, {}, {}, {}, 100, 1, 0},                 // no upper bound: layer 0 holds all
      {{}, {}, {}, {}, {}, 60, 60, -1},                     // no arrays
      {{0, 60}, {59, 127}, {}, {}, {7}, 80, 1, 1},          // value list shorter: the index
      {{}, {}, {0, 100}, {99, 127}, {}, 60, 99, 0},         // velocity layers
      {{}, {}, {0, 100}, {99, 127}, {}, 60, 100, 1},
      {{}, {}, {0, 100}, {99, 127}, {}, 60, 100 + 256, 1},  // low 8 bits
      {{10}, {20}, {}, {}, {}, 30, 1, -1},                  // no layer holds it
  };
  for (const Row& r : rows) {
    auto* filter = Make<CInstVoiceFilterLayer>(488);
    FeedInts(filter, 1, r.lowNotes), FeedInts(filter, 2, r.highNotes);
    FeedInts(filter, 3, r.lowVel), FeedInts(filter, 4, r.highVel), FeedInts(filter, 5, r.values);
    auto* sink = Adopt(new VoiceSink(root));
    Connect(filter->GetOutputAt(0), sink->AddIn(CT_Voices));
    // The incoming layer value 99 is not the expected result of any row, so a call that passed it
    // through unchanged would be noticed.
    filter->L2R_VoiceNew(NewId(), 1, r.note, r.velocity, 99, nullptr, 0);
    filter->L2R_VoiceAttack(NewId(), 1, r.note, r.velocity, 99, 0);
    filter->L2R_VoiceUpdate(NewId(), 1, r.note, r.velocity, 99, 0);
    filter->L2R_VoiceRelease(NewId(), 1, r.note, r.velocity, 99, 0);
    // One entry for each of the four calls. A voice that no layer holds is still passed on, with
    // -1, and not dropped.
    EXPECT_EQ(sink->zones, (std::vector<int32_t>(4, r.want))) << r.note << "/" << r.velocity;
  }
  // After loading, the lists are read from the links once.
  auto* filter = Make<CInstVoiceFilterLayer>(488);
  Probe* high = FeedInts(filter, 2, {59, 127});
  high->ints = {50, 127};  // changed behind the link's back: only the refresh reads it
  // Note 55 lies under the first upper bound of 59 that was read when the link was made. After the
  // refresh that bound is 50, so 55 moves to layer 1.
  EXPECT_EQ(filter->LayerValue(55, 1), 0);
  filter->RefreshLinks();
  EXPECT_EQ(filter->LayerValue(55, 1), 1);
}

TEST_F(SystemComponentsTest, FormatReaderWritesTheBuildersKeywords) {
  // GDI+ has to be running before the format objects below are created.
  ASSERT_EQ(StartGdiplus(), Gdiplus::Ok);
  // 0x1003 is 0x1000 + 2 + 1, and each of these bits has a keyword. 0x4000 has none, and then the
  // whole value is written as a decimal number: 0x4001 becomes "16385", and its bit 1 is not named
  // separately.
  struct Row { int flags, align, line; const char *wantFlags, *wantAlign, *wantLine; } rows[] = {
      {0x1003, 1, 2, "righttoleft, vertical, nowrap", "center", "bottom"},
      {0x4000, 2, 1, "16384", "right", "center"},
      {0x4001, 0, 0, "16385", "left", "top"},
      {0x1000, 0, 0, "nowrap", "left", "top"},
      {0, 0, 0, "", "left", "top"},
  };
  for (const Row& r : rows) {
    Gdiplus::StringFormat format(0, 0);
    format.SetFormatFlags(r.flags);
    format.SetAlignment(static_cast<Gdiplus::StringAlignment>(r.align));
    format.SetLineAlignment(static_cast<Gdiplus::StringAlignment>(r.line));
    CInst* reader = Make(383);
    Probe* source = Feed(reader, 0, CT_StringFormat, [&](Probe& p) { p.format = &format; });
    Probe* sink = Watch(reader);
    const TriggerId id = Fire(reader, 0);
    EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{0, 1, 2}));
    // The format is pulled with the id of the trigger itself, not with a new one.
    EXPECT_EQ(source->pulls.back(), id);
    EXPECT_EQ(reader->R2L_GetString(NewId(), 0), r.wantFlags);
    EXPECT_EQ(reader->R2L_GetString(NewId(), 1), r.wantAlign);
    EXPECT_EQ(reader->R2L_GetString(NewId(), 2), r.wantLine);
    // The reader has text outputs 0 to 2 only; any other number answers with an empty text.
    EXPECT_EQ(reader->R2L_GetString(NewId(), 3), "");
    source->format = nullptr;  // the texts are kept until the next trigger
    EXPECT_EQ(reader->R2L_GetString(NewId(), 1), r.wantAlign);
  }
  // No linked format: a first pull computes the texts once.
  CInst* reader = Make(383);
  EXPECT_EQ(reader->R2L_GetString(NewId(), 1), "left");
  EXPECT_EQ(reader->R2L_GetString(NewId(), 2), "top");
  EXPECT_EQ(reader->R2L_GetString(NewId(), 0), "");
}

}  // namespace
