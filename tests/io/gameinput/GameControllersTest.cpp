/*
 * Drives the joystick, joystick-list and pad components against virtual SDL devices. A test
 * attaches its devices, builds a component, feeds its inputs, then writes raw axis, hat and button
 * values through the handle it kept and lets the ticker run before reading the outputs. Rumble
 * travels the other way, from the component through SDL into a callback that stores both motor
 * values in globals. SetUp demands an empty joystick list because the tests rely on device
 * positions.
 */
#include <SDL.h>

#include <atomic>
#include <cmath>

#include "io/gameinput/InstGameControllers.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace JP = JoystickPins;
namespace PadPin = PadPins;

// -1 lies outside the Uint16 range, so it marks that no rumble call has arrived since the last
// reset.
std::atomic<int> g_low{-1}, g_high{-1};

int RecordRumble(void*, Uint16 low, Uint16 high) {
  g_low = low;
  g_high = high;
  return 0;
}

// SDL's virtual devices stand in for attached controllers: the components reach them through
// SDL's own joystick and game-controller paths.
class GameControllers : public IoTest {
 public:
  void SetUp() override {
    ASSERT_TRUE(StartSdlGameInput());
    ASSERT_EQ(SDL_NumJoysticks(), 0) << "a real controller is attached";
  }
  void TearDown() override {
    // Handles are closed before their devices are detached. Each detach moves the later devices
    // down, so index 0 stays right until none remain.
    for (SDL_Joystick* j : opened) SDL_JoystickClose(j);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
  }
  SDL_Joystick* Attach(SDL_JoystickType type, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    // SDL rejects a description without the matching version; the zeroing above leaves the
    // callbacks that are not set here null.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "virtual pad" : "virtual stick";
    desc.Rumble = &RecordRumble;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    // The setters for virtual axes, hats and buttons take an open joystick, not an index, so the
    // test holds a handle of its own.
    SDL_Joystick* j = SDL_JoystickOpen(index);
    opened.push_back(j);
    return j;
  }
  // Lets the 10 ms ticker run a few times.
  void Ticks() { PumpUntil([] { return false; }, 40); }
  std::vector<SDL_Joystick*> opened;
};

}  // namespace

TEST_F(GameControllers, JoystickAxesPovAndButtons) {
  // The pad goes first so that the stick is entry 1; opening by GUID must then pick it and not
  // simply the first device.
  Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
  SDL_Joystick* stick = Attach(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 8, 32, 1);
  // The list gives every attached controller with its instance GUID; the stick is the second.
  auto* list = Make<CInstDirectInputJoystickList>(1092);
  Fire(list, JoystickListPins::In::kRefresh);
  StringArray* names = list->R2L_GetStringArray(0, JoystickListPins::Out::kNames);
  StringArray* guids = list->R2L_GetStringArray(0, JoystickListPins::Out::kGuids);
  ASSERT_TRUE(names && guids);
  ASSERT_EQ(guids->size(), 2u);
  EXPECT_EQ((*names)[1].str(), "virtual stick");
  EXPECT_NE((*guids)[0], (*guids)[1]);

  auto* joystick = Make<CInstDirectInputJoystick>(1091);
  FeedString(joystick, JP::In::kGuid, (*guids)[1].GetString());
  Probe* on = FeedBool(joystick, JP::In::kOn, true);
  Probe* sink = Watch(joystick);
  Fire(joystick, JP::In::kOn);
  ASSERT_TRUE(joystick->R2L_GetBoolean(0, JP::Out::kOpen));
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{JP::Out::kOpen});
  sink->fired.clear();
  Fire(joystick, JP::In::kOn);  // already open: nothing happens
  EXPECT_TRUE(sink->fired.empty());

  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  // One raw step below centre must read as 0: plain division would give about -0.00003, which the
  // float comparison rejects.
  SDL_JoystickSetVirtualAxis(stick, 1, -1);
  SDL_JoystickSetVirtualAxis(stick, 2, 32767);
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHT);
  Ticks();
  EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(0, JP::Out::kAxis0), -1.0f);
  EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(0, JP::Out::kAxis0 + 1), 0.0f);
  EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(0, JP::Out::kAxis0 + 2), 1.0f);
  EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(0, JP::Out::kPov0), 90.0f);
  EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(0, JP::Out::kPov0 + 1), -1.0f);  // no second hat: centred
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_CENTERED);
  Ticks();
  EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(0, JP::Out::kPov0), -1.0f);

  // A change of Rz alone fires output 7; two buttons pressed between ticks fire output 1 once.
  sink->fired.clear();
  PumpUntil([] { return false; }, 0);
  SDL_JoystickSetVirtualAxis(stick, 5, 1000);
  SDL_JoystickSetVirtualButton(stick, 3, 1);
  SDL_JoystickSetVirtualButton(stick, 30, 1);
  Ticks();
  // The comparison covers order too: the axis output comes before the button output, and the
  // unchanged hat and other axes are absent.
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{JP::Out::kAxis0 + 5, JP::Out::kButtons}));
  IntArray* buttons = joystick->R2L_GetIntArray(0, JP::Out::kButtons);
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ((*buttons)[3], 1);
  EXPECT_EQ((*buttons)[30], 1);
  EXPECT_EQ(std::count(buttons->begin(), buttons->end(), 1), 2);

  // The component takes the new value from the probe when fired, so the flag has to change before
  // Fire.
  on->flag = false;
  Fire(joystick, JP::In::kOn);
  EXPECT_FALSE(joystick->R2L_GetBoolean(0, JP::Out::kOpen));
  EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(0, JP::Out::kAxis0), 0.0f);
  // A text that is no GUID opens nothing.
  auto* other = Make<CInstDirectInputJoystick>(1091);
  FeedString(other, JP::In::kGuid, "not a guid");
  FeedBool(other, JP::In::kOn, true);
  Fire(other, JP::In::kOn);
  EXPECT_FALSE(other->R2L_GetBoolean(0, JP::Out::kOpen));
}

TEST_F(GameControllers, PadSticksTriggersButtonsAndRumble) {
  // Sizing the device by SDL's own enum counts makes every controller axis and button constant a
  // valid index for the setters below.
  SDL_Joystick* pad = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  auto* x = Make<CInstXBox360>(1093);
  // Closed, the outputs read false and 0.
  EXPECT_FALSE(x->R2L_GetBoolean(0, PadPin::Out::kConnected));
  EXPECT_FLOAT_EQ(x->R2L_GetFloat(0, PadPin::Out::kLeftX), 0.0f);
  Probe* left = FeedFloat(x, PadPin::In::kRumbleLeft, 1.5f);
  FeedFloat(x, PadPin::In::kRumbleRight, -0.2f);
  // Reset before opening, or a value left by an earlier rumble could satisfy the wait below at
  // once.
  g_low = g_high = -1;
  FeedBool(x, PadPin::In::kOn, true);  // user index unlinked: pad 0
  ASSERT_TRUE(x->R2L_GetBoolean(0, PadPin::Out::kConnected));
  // Opening re-applied the rumble inputs, limited to 0..1.
  ASSERT_TRUE(PumpUntil([] { return g_low.load() >= 0; }, 2000));
  // The input 1.5 is cut to 1 and gives 65535; -0.2 is raised to 0 and gives 0.
  EXPECT_EQ(g_low.load(), 65535);
  EXPECT_EQ(g_high.load(), 0);
  // 0.5 * 65535 is 32767.5, and the fraction is dropped, hence 32767.
  left->value = 0.5f;
  Fire(x, PadPin::In::kRumbleLeft);
  PumpUntil([] { return g_low.load() == 32767; }, 2000);
  EXPECT_EQ(g_low.load(), 32767);

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // up: Y negated, kept in range
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_BACK, 1);
  Ticks();
  EXPECT_FLOAT_EQ(x->R2L_GetFloat(0, PadPin::Out::kLeftX), -1.0f);
  EXPECT_FLOAT_EQ(x->R2L_GetFloat(0, PadPin::Out::kLeftY), 1.0f);
  EXPECT_FLOAT_EQ(x->R2L_GetFloat(0, PadPin::Out::kRightTrigger), 1.0f);
  EXPECT_FLOAT_EQ(x->R2L_GetFloat(0, PadPin::Out::kLeftTrigger), 0.0f);
  EXPECT_TRUE(x->R2L_GetBoolean(0, PadPin::Out::kButtonA + 1));   // B
  // Back is 4 in SDL's numbering but 11 here, so the outputs have their own button order and SDL's
  // constants can't serve as offsets.
  EXPECT_TRUE(x->R2L_GetBoolean(0, PadPin::Out::kButtonA + 11));  // back
  EXPECT_FALSE(x->R2L_GetBoolean(0, PadPin::Out::kButtonA));

  // A pad that goes away is closed by the next tick.
  SDL_JoystickClose(pad);
  // The handle was closed just above; dropping it here keeps TearDown from closing it a second
  // time.
  opened.clear();
  SDL_JoystickDetachVirtual(0);
  Ticks();
  EXPECT_FALSE(x->R2L_GetBoolean(0, PadPin::Out::kConnected));
}
