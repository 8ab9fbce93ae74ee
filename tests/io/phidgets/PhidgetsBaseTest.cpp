#include <algorithm>
#include <thread>

#include "io/phidgets/InstPhidgetsIfKit.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/io/phidgets/PhidgetsKit.h"

namespace {

namespace PP = PhidgetsPins;
using Lines = std::vector<std::string>;

class PhidgetsBase : public PhidgetsTest {};

}  // namespace

TEST_F(PhidgetsBase, OpenTextPicksTheOpenCall) {
  struct Case {
    const char* text;
    std::string call;
  };
  const Case cases[] = {
      {"", "open -1"},
      {"   ", "open -1"},
      {"123", "open 123"},
      {"abc", "open 0"},
      {" 42 , server ", "openRemote 42 [server] []"},
      {"42\r\nserver", "openRemote 42 [server] []"},
      {"42,\r\nserver", "openRemote 42 [server] []"},
      {"7,10.0.0.1,5001", "openRemoteIP 7 [10.0.0.1] 5001 []"},
      {"7,1.2.3.4,80", "openRemoteIP 7 [1.2.3.4] 80 []"},
      {"7,host.lan,secret", "openRemote 7 [host.lan] [secret]"},
      {"7,.1.2.3,secret", "openRemote 7 [.1.2.3] [secret]"},   // first dot at index 0
      {"7,1..2.3,secret", "openRemote 7 [1..2.3] [secret]"},   // second dot too close
      {"7,1.2..3,secret", "openRemote 7 [1.2..3] [secret]"},   // third dot too close
      {"7,a.b.c,secret", "openRemote 7 [a.b.c] [secret]"},     // two dots name a server
      {"7,name,80,pw", "openRemoteIP 7 [name] 80 [pw]"},       // four fields: always an address
      {"7,name,80,pw,extra", "openRemoteIP 7 [name] 80 [pw]"},
      {"7\r\n10.0.0.1\r\n99", "openRemoteIP 7 [10.0.0.1] 99 []"},
  };
  auto* kit = Make<CInstPhidgets0_0_4>(566);
  Probe* text = FeedString(kit, PP::In::kOpenText, "");
  Probe* sink = Watch(kit);
  Fire(kit, PP::In::kOpen);
  EXPECT_EQ(Calls(true), (Lines{"create ifkit", "handler sensor set", "handler input set", "handler attach set",
                                "handler detach set", "close", "open -1"}));
  for (const Case& c : cases) {
    text->text = c.text;
    sink->fired.clear();
    Fire(kit, PP::In::kOpen);
    EXPECT_EQ(Calls(), (Lines{"close", c.call})) << c.text;
    // Each open closes first and tells the schematic the device is gone.
    EXPECT_EQ(sink->FiredInputs(), std::vector<int>{PP::Out::kAttached}) << c.text;
    EXPECT_FALSE(kit->R2L_GetBoolean(0, PP::Out::kAttached));
  }
}

TEST_F(PhidgetsBase, AttachAcceptsItsKindsAndReappliesLinkedValueInputsInOrder) {
  namespace K = Phidgets004Pins;
  auto* kit = Make<CInstPhidgets0_0_4>(566);
  // A link to the open input opens nothing; links to value inputs apply at once (nothing while
  // no device is attached).
  Feed(kit, PP::In::kOpen, CT_Trigger);
  Probe* out3 = FeedBool(kit, K::In::kOutput3, true);
  Probe* out0 = FeedBool(kit, K::In::kOutput0, false);
  Probe* out1 = FeedBool(kit, K::In::kOutput0 + 1, true);
  EXPECT_EQ(Calls(), Lines{});
  Fire(kit, K::In::kOutput0 + 2);
  EXPECT_EQ(Calls(), Lines{});

  // A device of another kind is closed again at once.
  EXPECT_FALSE(OpenAndAttach(kit, 69));
  EXPECT_EQ(Calls(), (Lines{"create ifkit", "close", "open -1", "close"}));

  // Its own kind attaches; the linked outputs are set, in index order, the unlinked one is not.
  EXPECT_TRUE(OpenAndAttach(kit, 64));
  EXPECT_EQ(Calls(), (Lines{"close", "open -1", "output 0 0", "output 1 1", "output 3 1"}));
  out0->flag = true;
  Connect(out0->GetOutputAt(0), kit->GetInput(K::In::kOutput0 + 2));
  EXPECT_EQ(Calls(), (Lines{"output 2 1"}));
  (void)out1;
  (void)out3;

  // Detached: output 0 falls, value inputs no longer reach the device.
  Event(kit, "detach", 0, 0);
  EXPECT_FALSE(kit->R2L_GetBoolean(0, PP::Out::kAttached));
  Fire(kit, K::In::kOutput0);
  EXPECT_EQ(Calls(), Lines{});
  // Removed while attached, the device is closed.
  EXPECT_TRUE(OpenAndAttach(kit, 64));
  Calls();
  kit->OnRemove();
  EXPECT_EQ(Calls(), Lines{"close"});
}

TEST_F(PhidgetsBase, DeletedWhileTheLibraryFiresHandlers) {
  for (int round = 0; round < 20; ++round) {
    auto* kit = Make<CInstPhidgets8_8_8>(645);
    ASSERT_TRUE(OpenAndAttach(kit, 69));
    storm(kit->GetDevice());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    PumpUntil([] { return false; }, round % 3);
    root->GetContents()->RemoveChild(kit);
    delete kit;
    // The handlers were taken off before the device was closed and deleted (which stops the
    // library's thread); queued events for the component are dropped.
    // (A detach the storm fired may have left nothing to close.)
    Lines calls = Calls(true);
    calls.erase(std::remove(calls.begin(), calls.end(), "close"), calls.end());
    ASSERT_GE(calls.size(), 5u);
    const Lines tail(calls.end() - 5, calls.end());
    EXPECT_EQ(tail, (Lines{"handler sensor cleared", "handler input cleared", "handler attach cleared",
                           "handler detach cleared", "delete"}));
    PumpUntil([] { return CSyncEventQueue::Instance().GetCount() == 0; }, 2000);
  }
}

// Runs in a process of its own (each suite does): the library is not there.
class PhidgetsMissing : public IoTest {};

TEST_F(PhidgetsMissing, WarnsOnceAndOpensNothing) {
  if (void* loaded = LoadedFakePhidgets()) {
    ::dlclose(loaded);
    GTEST_SKIP() << "the library was loaded by an earlier suite in this process";
  }
  ::setenv("TW_VENDOR_LIB_PATH", "/nonexistent-tarnwick-folder", 1);
  ResetDllCheckWarnings();
  MessageBoxRecorder boxes;
  auto* a = Make<CInstPhidgets0_0_4>(566);
  auto* b = Make<CInstPhidgets8_8_8>(645);
  Fire(a, PP::In::kOpen);
  Fire(b, PP::In::kOpen);
  Fire(a, PP::In::kOpen);
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(a->GetDevice(), nullptr);
  EXPECT_FALSE(a->R2L_GetBoolean(0, PP::Out::kAttached));
  EXPECT_EQ(a->GetRequiredDlls(), static_cast<DllFamily>(kDllPhidgets));
}
