/*
 * Tests the HID device layer from both ends. The first tests feed plain byte arrays to the helpers
 * that shape a read and scan a report descriptor; the rest open a scripted device through the fake
 * back end. There a test lists the devices, opens one by position, writes or queues hexadecimal
 * text, and sends input reports by hand. Reports are read apart from the test's own thread, so
 * results are awaited with a deadline and not checked at once.
 */
#include <chrono>

#include "io/hid/HidDevice.h"
#include "io/hid/HidapiBackend.h"
#include "tests/io/IoTestKit.h"
#include "tests/io/hid/FakeHid.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool WaitFor(const std::function<bool()>& done) { return twtest::WaitUntil(done, std::chrono::seconds(5)); }


class HidDeviceFixture : public ::testing::Test {
 public:
  void SetUp() override {
    first = fake.Add("/fake/0", 0x04D8, 0xFD37, 0x1000, L"Brackenbox Alpha", L"Ombrevik");
    first->entry.productName = L"Pr\u20ACduct \u03A9";  // the euro sign has a byte, omega none
  }
  // Fills three parallel lists; a position in them is what Open takes, so this has to run before
  // any Open.
  void Enumerate() { device.Enumerate(products, makers, ids); }
  void OpenFirst() {
    Enumerate();
    ASSERT_TRUE(device.Open(0));
  }

  // Declared before the device so that it is destroyed after it: the back end stays installed
  // until the device is gone.
  CFakeHidBackend fake;
  std::shared_ptr<FakeHidDevice> first;
  CHidDevice device;
  std::vector<CString> products, makers, ids;
};

}  // namespace

TEST(HidapiRead, ReportsTakeTheFormOfTheDeviceLayer) {
  struct Case {
    const char* what;
    Bytes read;
    int count;
    bool numbered;
    Bytes expected;  // report id first; empty with the read's own result
    int result;
  };
  Bytes full(64);
  for (size_t k = 0; k < full.size(); ++k) full[k] = static_cast<uint8_t>(k + 1);
  Bytes withId = full;
  withId.insert(withId.begin(), 7);
  Bytes zeroFirst = full;
  zeroFirst.insert(zeroFirst.begin(), 0);
  // An unnumbered read gains a leading 0, so its count grows by one (3 bytes become 4). A numbered
  // read already starts with its id and keeps its count. Time-out and failure pass through as 0
  // and -1.
  const Case cases[] = {
      {"unnumbered 64 bytes keep all data", full, 64, false, zeroFirst, 65},
      {"numbered report keeps its id first", withId, 65, true, withId, 65},
      {"short unnumbered read", {9, 8, 7}, 3, false, {0, 9, 8, 7}, 4},
      {"short numbered read", {3, 8}, 2, true, {3, 8}, 2},
      {"time-out", {}, 0, false, {}, 0},
      {"failure", {}, -1, true, {}, -1},
  };
  for (const Case& c : cases) {
    uint8_t out[65] = {0};
    const int n = HidReadToReport(c.read.data(), c.count, c.numbered, out);
    EXPECT_EQ(n, c.result) << c.what;
    // With 0 or -1 there is no range to compare, and -1 would even put its end before its start.
    if (n > 0) {
      EXPECT_EQ(Bytes(out, out + n), c.expected) << c.what;
    }
  }
}

TEST(HidapiRead, ReportIdItemsAreFoundOnlyAsItems) {
  // Vendor page, usage, collection, logical minimum, report size/count, input, end collection.
  const Bytes plain = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x85, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xC0};
  Bytes numbered = plain;
  // Offset 7 is the item boundary after the collection (3 + 2 + 2 bytes), so 0x85 0x02 reads as a
  // report id item.
  numbered.insert(numbered.begin() + 7, {0x85, 0x02});
  // A long item whose data holds the byte 0x85.
  const Bytes longItem = {0xFE, 0x02, 0x10, 0x85, 0x85, 0xC0};
  // Here 0x85 is only the value of the logical minimum item 0x15, so a plain byte search would be
  // fooled.
  EXPECT_FALSE(HidDescriptorNumbersReports(plain.data(), plain.size()));
  EXPECT_TRUE(HidDescriptorNumbersReports(numbered.data(), numbered.size()));
  EXPECT_FALSE(HidDescriptorNumbersReports(longItem.data(), longItem.size()));
}

TEST(HidapiRead, ThisMachineListsNoDevice) {
  if (MachineHasHidraw()) GTEST_SKIP() << "hidraw devices are present here";
  EXPECT_TRUE(HidapiBackend().Enumerate().empty());
  EXPECT_EQ(HidapiBackend().Open("/dev/hidraw0"), nullptr);
}

TEST_F(HidDeviceFixture, ListsWhatOpensWithIdsAndAnsiNames) {
  // An interface that can't be opened gets no position, so the next one moves up to position 1.
  fake.Add("/fake/1", 0x046D, 0xC52B, 0x2411, L"Keyboard", L"Maker")->opens = false;
  fake.Add("/fake/2", 0xABCD, 0x0001, 0x0000, L"Second", L"Other");
  Enumerate();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].str(), "vid_04d8&pid_fd37&rev_1000");
  EXPECT_EQ(ids[1].str(), "vid_abcd&pid_0001&rev_0000");
  // The literal is split because the d of "duct" would otherwise be read as another digit of the
  // \x80 escape.
  EXPECT_EQ(products[0].str(), "Pr\x80" "duct ?");
  EXPECT_EQ(makers[0].str(), "Ombrevik");
  EXPECT_EQ(products[1].str(), "Second");
  // A listed position keeps the interface it was found under, whatever enumerates now.
  fake.Remove("/fake/0");
  // The back end now holds a single device, yet position 1 still leads to /fake/2, and position 0
  // does not slide over to it.
  ASSERT_TRUE(device.Open(1));
  device.Close();
  EXPECT_FALSE(device.Open(0));  // gone
  EXPECT_FALSE(device.Open(2));
  EXPECT_FALSE(device.Open(-1));
}

TEST_F(HidDeviceFixture, WritesSixtyFiveByteReportsWithIdZeroFirst) {
  struct Case {
    std::string text;
    Bytes data;  // the leading data bytes; the rest of the 64 are zero
  };
  Bytes long200;
  std::string text200;
  for (int k = 0; k < 100; ++k) {
    // 100 pairs are more than the 64 data bytes hold. The 36 surplus pairs are FF, so any that got
    // through would stand out.
    text200 += k < 64 ? "A5" : "FF";
    if (k < 64) long200.push_back(0xA5);
  }
  const Case cases[] = {
      {"0102", {1, 2}},
      {"010", {1}},
      {text200, long200},
      {"zz7f", {0, 0x7F}},  // a pair without a digit gives 0
  };
  for (const Case& c : cases) {
    // Nothing answers here, and an unanswered write blocks the next one, so each case starts with
    // a fresh opening.
    device.Close();
    OpenFirst();
    ASSERT_TRUE(device.Write(c.text)) << c.text;
    // The log survives closing and reopening, so only its last entry belongs to this case.
    const auto written = first->Written();
    ASSERT_FALSE(written.empty());
    Bytes expected(65, 0);
    std::copy(c.data.begin(), c.data.end(), expected.begin() + 1);
    EXPECT_EQ(written.back(), expected) << c.text;
  }
}

TEST_F(HidDeviceFixture, ASilentDeviceAcceptsOneReportUntilItAnswers) {
  EXPECT_FALSE(device.Write("01"));  // closed
  OpenFirst();
  EXPECT_TRUE(device.Write("01"));
  // Refused outright and not queued: the device's log still holds one report afterwards.
  EXPECT_FALSE(device.Write("02"));
  EXPECT_EQ(first->Written().size(), 1u);
  first->SendHex("AA");
  ASSERT_TRUE(WaitFor([&] { return !device.WritePending(); }));
  EXPECT_TRUE(device.Write("03"));
  // Queued texts wait behind the pending write the same way.
  first->SendHex("AB");
  ASSERT_TRUE(WaitFor([&] { return !device.WritePending(); }));
  device.Queue("04");
  device.Queue("05");
  // A text leaves the queue before it is written: wait for what the device received.
  ASSERT_TRUE(WaitFor([&] { return first->Written().size() == 3; }));
  // "05" waits for the answer to "04", however long the reads wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * CHidDevice::kReadWaitMs));
  EXPECT_EQ(device.QueuedTexts().size(), 1u);
  EXPECT_EQ(first->WrittenHex(), (std::vector<std::string>{"01", "03", "04"}));
  // One answer releases exactly one waiting text.
  first->SendHex("AC");
  ASSERT_TRUE(WaitFor([&] { return first->Written().size() == 4; }));
  EXPECT_TRUE(device.QueuedTexts().empty());
  EXPECT_EQ(first->WrittenHex().back(), "05");
}

TEST_F(HidDeviceFixture, InputReportsBecomeTextWithoutTheirId) {
  OpenFirst();
  Bytes report(65);
  for (size_t k = 0; k < report.size(); ++k) report[k] = static_cast<uint8_t>(k);
  report[0] = 3;  // a numbered report's id is dropped
  first->Send(report);
  ASSERT_TRUE(WaitFor([&] { return device.GetReadCount() == 1; }));
  const std::string text = device.GetLastReport();
  // 64 data bytes at two digits each; with the id left in there would be 130.
  ASSERT_EQ(text.size(), 128u);
  EXPECT_EQ(text.substr(0, 6), "010203");
  EXPECT_EQ(text.substr(122), "3E3F40");
}

TEST_F(HidDeviceFixture, RemovesQueuedTextsBySubstringInOrder) {
  // The device is never opened, so nothing drains the queue. The filter matches at the start, at
  // the end or as the whole text; 2350 and 234C01 share only a prefix with it and keep their
  // order.
  for (const char* t : {"23530100", "2350", "AA2353", "234C01", "2353"}) device.Queue(t);
  device.RemoveQueued("2353");
  EXPECT_EQ(device.QueuedTexts(), (std::vector<std::string>{"2350", "234C01"}));
}

TEST_F(HidDeviceFixture, AFailedReadClosesOnTheNextPollAndCloseClearsAll) {
  OpenFirst();
  first->SendHex("0102");
  ASSERT_TRUE(WaitFor([&] { return !device.GetLastReport().empty(); }));
  first->FailReads();
  ASSERT_TRUE(WaitFor([&] { return device.ReadFailed(); }));
  // A failed read only sets a flag; the device stays open until CloseIfReadFailed is called.
  EXPECT_TRUE(device.IsOpen());
  device.Queue("0A");
  device.CloseIfReadFailed();
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(device.ReadFailed());
  EXPECT_TRUE(device.GetLastReport().empty());
  EXPECT_TRUE(device.QueuedTexts().empty());
  device.Close();  // safe on a closed device
}

TEST_F(HidDeviceFixture, CloseStopsAWorkerBlockedOnASilentDevice) {
  OpenFirst();
  // Waiting several read periods makes sure that the worker has gone through time-outs before
  // Close has to stop it.
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * CHidDevice::kReadWaitMs));
  const auto start = std::chrono::steady_clock::now();
  device.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(device.GetReadCount(), 0);  // waits that ran out are no reads
}
