/*
 * Checks the interface kits and the text display by firing device events and comparing the outputs
 * that fire and the library calls, in exact order. OpenAndAttach chooses the device id, waits for
 * the UI thread and tells whether the component accepted the device. Calls empties the record each
 * time, so a bare Calls() discards the traffic of a set-up step. The display test keeps one
 * component throughout, so a size, text or position set in one step stays in force for the next.
 */
#include "io/phidgets/InstPhidgetsIfKit.h"
#include "io/phidgets/InstPhidgetsLCD.h"
#include "tests/io/phidgets/PhidgetsKit.h"

namespace {

namespace PP = PhidgetsPins;
namespace LP = PhidgetsLcdPins;
using Lines = std::vector<std::string>;

class PhidgetsKits : public PhidgetsTest {};

}  // namespace

TEST_F(PhidgetsKits, DeviceEventsReachTheirOutputs) {
  namespace K = Phidgets888Pins;
  auto* kit = Make<CInstPhidgets8_8_8>(645);
  Probe* sink = Watch(kit);
  // Before the first attach every output reads false or 0.
  for (int o = K::Out::kSensor0; o <= K::Out::kInput7; ++o) {
    EXPECT_EQ(kit->R2L_GetInt(0, o), 0);
    EXPECT_FALSE(kit->R2L_GetBoolean(0, o));
  }
  ASSERT_TRUE(OpenAndAttach(kit, 125));
  // The attach set every sensor's change trigger to 1 first.
  EXPECT_EQ(Calls(), (Lines{"create ifkit", "close", "open -1", "trigger 0 1", "trigger 1 1", "trigger 2 1",
                            "trigger 3 1", "trigger 4 1", "trigger 5 1", "trigger 6 1", "trigger 7 1"}));
  sink->fired.clear();
  Event(kit, "input", 3, 1);
  Event(kit, "sensor", 7, 512);
  // Sensors 0 to 7 use outputs 1 to 8 and inputs 0 to 7 use outputs 9 to 15 and 16. Without the
  // range check, sensor 8 would land on output 9, the first input, and input -1 on output 8, the
  // last sensor.
  Event(kit, "sensor", 8, 1);   // beyond the kit: dropped
  Event(kit, "input", -1, 1);   // likewise
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{12, 8}));
  EXPECT_TRUE(kit->R2L_GetBoolean(0, 12));
  EXPECT_EQ(kit->R2L_GetInt(0, 8), 512);
  Event(kit, "input", 3, 0);
  EXPECT_FALSE(kit->R2L_GetBoolean(0, 12));
}

TEST_F(PhidgetsKits, EachKindItsDevicesAndRanges) {
  struct Case {
    int type;
    int deviceId;
    int wrongId;
    std::vector<std::string> attachCalls;
    const char* event;
    int index;
    int firedOutput;  // -1: dropped
  };
  const Case cases[] = {
      {566, 64, 129, {}, "input", 0, -1},
      {565, 129, 64, {}, "sensor", 0, -1},
      {564, 68, 69, {}, "input", 15, 16},
      {564, 68, 69, {}, "input", 16, -1},
      {1026, 54, 69, {"trigger 0 1", "trigger 1 1"}, "sensor", 1, 2},
      {1026, 54, 69, {"trigger 0 1", "trigger 1 1"}, "input", 1, 4},
      {645, 69, 54, {"trigger 0 1", "trigger 1 1", "trigger 2 1", "trigger 3 1", "trigger 4 1", "trigger 5 1",
                     "trigger 6 1", "trigger 7 1"}, "input", 0, 9},
      {568, 118, 64, {"trigger 0 1"}, "sensor", 0, 3},
      {568, 119, 64, {"trigger 0 1"}, "sensor", 1, -1},
      {568, 118, 64, {"trigger 0 1"}, "input", 1, 2},
  };
  for (const Case& c : cases) {
    // The type number alone selects the kit, so the table can cover kinds with different sensor
    // and input counts through the base class.
    auto* kit = Make<CInstPhidgets>(c.type);
    ASSERT_NE(kit, nullptr);
    Probe* sink = Watch(kit);
    EXPECT_FALSE(OpenAndAttach(kit, c.wrongId)) << c.type;
    // The triggers are set even for a device of the wrong kind; the closing call comes after them.
    Lines expected{"create ifkit", "close", "open -1"};
    expected.insert(expected.end(), c.attachCalls.begin(), c.attachCalls.end());
    expected.push_back("close");
    EXPECT_EQ(Calls(), expected) << c.type;
    ASSERT_TRUE(OpenAndAttach(kit, c.deviceId)) << c.type;
    Calls();
    sink->fired.clear();
    Event(kit, c.event, c.index, 1);
    // Output 0 is the attached state. Type 1026 puts its two sensors before its inputs, so input 1
    // fires output 4, while type 568 puts inputs first, so input 1 fires 2 and sensor 0 fires 3.
    EXPECT_EQ(sink->FiredInputs(), c.firedOutput < 0 ? std::vector<int>{} : std::vector<int>{c.firedOutput})
        << c.type << " " << c.event << " " << c.index;
  }
}

TEST_F(PhidgetsKits, ScreenSizeTexts) {
  // Outer blanks and the case of the x do not matter, but the whole text must match: 12x8 must not
  // pass as 2x8. Everything else gives 0.
  const std::pair<const char*, int> cases[] = {
      {"1x8", 2},  {"2x8", 3},  {"1x16", 4},  {"2x16", 5},  {"4x16", 6}, {"2x20", 7}, {"4x20", 8}, {"2x24", 9},
      {"1x40", 10}, {"2x40", 11}, {"4x40", 12}, {" 4X20 ", 8}, {"3x20", 0}, {"2x21", 0}, {"12x8", 0}, {"x20", 0},
      {"", 0},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(LcdScreenSizeCode(text), code) << text;
  // Rows and columns come from the code alone; an unknown code is 2 x 20.
  EXPECT_EQ(LcdRows(10), 1);
  EXPECT_EQ(LcdColumns(10), 40);
  EXPECT_EQ(LcdRows(6), 4);
  EXPECT_EQ(LcdColumns(6), 16);
  EXPECT_EQ(LcdRows(99), 2);
  EXPECT_EQ(LcdColumns(99), 20);
}

TEST_F(PhidgetsKits, TextDisplayRowsPositionsAndLimits) {
  auto* lcd = Make<CInstPhidgets8_8_8LCD>(567);
  Probe* text = FeedString(lcd, LP::In::kText, "");
  Probe* size = FeedString(lcd, LP::In::kScreenSize, "2x20");
  Probe* contrast = FeedInt(lcd, LP::In::kContrast, 0);
  ASSERT_TRUE(OpenAndAttach(lcd, 12345));  // any kind is served
  // Screen size applied first, then the linked value inputs in order (the size again).
  EXPECT_EQ(Calls(), (Lines{"create lcd", "close", "open -1", "size 7", "string 0 []", "string 1 []",
                            "contrast 255", "size 7"}));
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  struct Case {
    const char* size;
    std::string text;
    Lines calls;
  };
  // Every row but the last ends at a line break or at the display width. The last row takes the
  // remaining text uncut, breaks included, so 1x8 receives all of "a\nlong text". Fifty characters
  // on 4x16 split into 16, 16, 16 and 2. Rows without text are written empty, but a wholly empty
  // text writes only rows 0 and 1.
  const Case cases[] = {
      {"2x20", "hello\r\nworld", {"string 0 [hello]", "string 1 [world]"}},
      {"2x20", thirty, {"string 0 [" + thirty.substr(0, 20) + "]", "string 1 [" + thirty.substr(20) + "]"}},
      {"2x20", "a\nb\nc", {"string 0 [a]", "string 1 [b\nc]"}},
      {"1x8", "a\nlong text", {"string 0 [a\nlong text]"}},
      {"4x20", "\nrest", {"string 0 []", "string 1 [rest]", "string 2 []", "string 3 []"}},
      {"4x20", "a\nb\nc\nd\ne", {"string 0 [a]", "string 1 [b]", "string 2 [c]", "string 3 [d\ne]"}},
      {"4x16", std::string(50, 'x'),
       {"string 0 [" + std::string(16, 'x') + "]", "string 1 [" + std::string(16, 'x') + "]",
        "string 2 [" + std::string(16, 'x') + "]", "string 3 [xx]"}},
      {"4x20", "", {"string 0 []", "string 1 []"}},
  };
  for (const Case& c : cases) {
    size->text = c.size;
    Fire(lcd, LP::In::kScreenSize);
    Calls();
    text->text = c.text.c_str();
    Fire(lcd, LP::In::kText);
    // The fake writes each call on a line: rows with line breaks span lines.
    Lines got = Calls();
    // Calls splits a row with a break into two entries while the table holds it as one, so both
    // sides are joined into plain text before comparing.
    std::string joined, want;
    for (const std::string& l : got) joined += l + "\n";
    for (const std::string& l : c.calls) want += l + "\n";
    EXPECT_EQ(joined, want) << c.size << " " << c.text;
  }

  // Positions on the default size: 21 is row 1, column 1; 40 lies past the display.
  size->text = "2x20";
  Fire(lcd, LP::In::kScreenSize);
  text->text = "Qrest";
  Probe* position = FeedInt(lcd, LP::In::kPosition, 21);
  Calls();
  Fire(lcd, LP::In::kText);
  // With a position linked, only the first character of the text is written.
  EXPECT_EQ(Calls(), Lines{"char 1 1 Q"});
  position->number = 40;
  Fire(lcd, LP::In::kText);
  EXPECT_EQ(Calls(), Lines{});
  // A size outside the table keeps the previous one.
  size->text = "3x7";
  Fire(lcd, LP::In::kScreenSize);
  position->number = 39;
  Fire(lcd, LP::In::kText);
  // 39 is row 1, column 19 at 20 columns. On 3 x 7 it would lie past the display, so the call
  // proves that 2x20 is still in force.
  EXPECT_EQ(Calls(), Lines{"char 1 19 Q"});

  // The value is limited to 0 to 255 and then inverted, so 100 becomes 155 and 300 becomes 0.
  // Limiting has to come first, because 255 minus the smallest int would overflow.
  const std::pair<int, std::string> limits[] = {{0, "contrast 255"}, {300, "contrast 0"}, {-2147483647 - 1, "contrast 255"},
                                                {100, "contrast 155"}};
  for (const auto& [v, call] : limits) {
    contrast->number = v;
    Fire(lcd, LP::In::kContrast);
    EXPECT_EQ(Calls(), Lines{call}) << v;
  }
  Probe* brightness = FeedInt(lcd, LP::In::kBrightness, -5);
  EXPECT_EQ(Calls(), Lines{"brightness 0"});
  brightness->number = 999;
  Fire(lcd, LP::In::kBrightness);
  EXPECT_EQ(Calls(), Lines{"brightness 255"});
  Probe* cursor = FeedInt(lcd, LP::In::kCursor, 2);
  // Cursor value 2 means a blinking cursor and 1 a steady one; both calls are sent each time, so
  // going from 2 to 1 turns the blinking off.
  EXPECT_EQ(Calls(), (Lines{"cursor 1", "blink 1"}));
  cursor->number = 1;
  Fire(lcd, LP::In::kCursor);
  EXPECT_EQ(Calls(), (Lines{"cursor 1", "blink 0"}));
}
