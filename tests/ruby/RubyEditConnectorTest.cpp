// Connector editing of the Ruby component mirrored into @ins and @outs, the connector types it
// offers, and its release from a schematic (removal, re-insertion, shutdown).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstCustom.h"
#include "tests/ruby/RubyEditTestKit.h"

using namespace rubyedit;

namespace {

class RubyEditConnectorTest : public RubyEditTest {};

TEST_F(RubyEditConnectorTest, EditsAreMirroredIntoTheScriptsArrays) {
  CInstRubyEdit* c = Make("");
  c->SetCodeText("def fill\n  @ins.replace([:a, :b, :c])\n  @outs.replace([:x, :y, :z])\nend");
  c->PostMethodCall("fill", {});
  CInstRubyEdit* other = Make("");
  Watch(other, "@ins.replace([:other])");
  struct Case {
    void (CInstRubyEdit::*notice)(int, int);
    void (CInstRubyEdit::*single)(int);
    int index;
    int up;
    const char* arrays;
  };
  const Case cases[] = {
      {nullptr, &CInstRubyEdit::InsertInput, 3, 0, "[[:a, :b, :c, nil], [:x, :y, :z]]"},
      {nullptr, &CInstRubyEdit::DeleteInput, 0, 0, "[[:b, :c, nil], [:x, :y, :z]]"},
      {&CInstRubyEdit::SwapOutputs, nullptr, 2, 1, "[[:b, :c, nil], [:x, :z, :y]]"},
      {&CInstRubyEdit::SwapInputs, nullptr, 0, 0, "[[:c, :b, nil], [:x, :z, :y]]"},
      {nullptr, &CInstRubyEdit::InsertOutput, 0, 0, "[[:c, :b, nil], [nil, :x, :z, :y]]"},
      {nullptr, &CInstRubyEdit::DeleteOutput, 3, 0, "[[:c, :b, nil], [nil, :x, :z]]"},
  };
  for (const Case& k : cases) {
    if (k.notice)
      (c->*k.notice)(k.index, k.up);
    else
      (c->*k.single)(k.index);
    // Another component's arrays were bound last; the edit still reaches this one.
    Watch(other, "1");
    c->PostRunRuby(false);
    EXPECT_EQ(Watch(c, "[@ins, @outs]"), k.arrays);
  }
  EXPECT_EQ(Watch(other, "@ins"), "[:other]");
}

TEST_F(RubyEditConnectorTest, NoticesBeforeTheArraysExistPostNothing) {
  settings.interpreterOn = false;
  CInstRubyEdit* c = Make("");
  settings.interpreterOn = true;
  c->InsertInput(0);
  c->InsertOutput(0);
  EXPECT_EQ(Watch(c, "[@ins, @outs]"), "[[\"\"], []]");
}

TEST_F(RubyEditConnectorTest, OffersTheScriptTypesForInputsAndOutputs) {
  CInstRubyEdit* c = Make("");
  const ConnectorTypeList expected = {CT_Float,  CT_Int,     CT_String, CT_FloatArray, CT_IntArray,     CT_StringArray,
                                      CT_Trigger, CT_Boolean, CT_Value,  CT_View,       CT_Area,         CT_Mouse,
                                      CT_Colour, CT_Pen,     CT_Font,   CT_StringFormat, CT_Bitmap,      CT_Midi};
  EXPECT_EQ(c->GetAllowedInputTypes(0), expected);
  EXPECT_EQ(c->GetAllowedOutputTypes(3), expected);
  EXPECT_EQ(c->GetTypeName(), "Ruby");
}

TEST_F(RubyEditConnectorTest, ErrorsMarkTheParentAcrossRemovalAndReinsertion) {
  auto* module = Add(root, new CInstCustom(1, engine.get(), root, 5, 5));
  CInst* inst = CreatePrimitive(CInstRubyEdit::kTypeId, engine.get(), module, 2, 2);
  Add(module, inst);
  auto* c = static_cast<CInstRubyEdit*>(inst);
  c->SetCodeText("raise 'bad'");
  EXPECT_TRUE(module->HasError());
  // The editor takes the component out before the notice, and puts it back before the undo.
  auto& slots = ChildSlots(module);
  slots.erase(std::find(slots.begin(), slots.end(), c));
  c->OnRemove();
  EXPECT_FALSE(module->HasError());
  slots.push_back(c);
  c->ReattachLinks();
  EXPECT_TRUE(module->HasError());
  c->SetCodeText("1");
  EXPECT_FALSE(module->HasError());
}

TEST_F(RubyEditConnectorTest, ShutdownDropsQueuedWorkAndReleasesTheScriptObject) {
  // Script objects of components that earlier tests in this process left alive are counted too.
  const char* count = "GC.start\nObjectSpace.each_object(RubyEdit).count";
  const int before = std::stoi(Watch(Make(""), count));
  CInstRubyEdit* c = Make("def later\n  @x = 1\nend\nscheduleMethod 'later', 0.05\ninput 'v', 0.05");
  c->PostRunRuby(false);
  // Taken out of the module the way the editor deletes a component.
  auto& slots = ChildSlots(root);
  slots.erase(std::find(slots.begin(), slots.end(), c));
  c->Shutdown();
  RunTimed(0.2);
  // The next component runs; the collector has had its chance to free the old object: only the
  // two counting components are added.
  EXPECT_EQ(Watch(Make(""), count), std::to_string(before + 1));
}

// A closed schematic's collection comes a moment after the clean-up, not inside it: a host that
// scans the plug-in and ends at once spends nothing on it (the address-checked build collects at
// once, for its leak check at the end).
TEST_F(RubyEditConnectorTest, ClosingCollectsSoonAfterTheCleanUp) {
  const char* count = "ObjectSpace.each_object(RubyEdit).count";
  const char* collections = "GC.stat(:major_gc_count)";
  rubytest::EvalInspect("GC.start");
  const int objects = std::stoi(rubytest::EvalInspect(count));
  Make("x = 1")->PostRunRuby(false);
  const int before = std::stoi(rubytest::EvalInspect(collections));
  engine.reset();
  // Test programs compile alike in every pass: the address checker's run time tells its build.
  const bool addressChecked = dlsym(RTLD_DEFAULT, "__asan_init") != nullptr;
  EXPECT_EQ(std::stoi(rubytest::EvalInspect(collections)) > before, addressChecked)
      << rubytest::EvalInspect("GC.latest_gc_info");
  // Within a second in any case, the script object among what it frees.
  int after = before;
  for (int i = 0; i < 100 && after == before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    after = std::stoi(rubytest::EvalInspect(collections));
  }
  EXPECT_GT(after, before);
  EXPECT_LE(std::stoi(rubytest::EvalInspect(count)), objects);
}

}  // namespace
