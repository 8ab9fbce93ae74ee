#pragma once
// A Wii remote as the components see it: connect and disconnect, LEDs, rumble, the report type,
// the extension, and the remote's state copied on the UI thread. The kit reads the remote on a
// thread of its own and tells of changes through a callback there. The default kit is cwiid's;
// tests install a kit of their own.
#include <cstdint>
#include <functional>
#include <memory>

struct WiiState {
  uint16_t buttons = 0;  // A 0x0800, B 0x0400, up 0x0008, down 0x0004, left 0x0001, right 0x0002,
                         // minus 0x1000, plus 0x0010, home 0x8000, one 0x0200, two 0x0100
  float pitch = 0, roll = 0;  // degrees
  float acceleration[3] = {};  // g
  struct Dot {
    bool visible = false;
    float x = 0, y = 0;  // 0..1 across the camera's view
  } dots[4];
  bool extension = false;
  int extensionType = 0;
  struct Nunchuk {
    bool c = false, z = false;
    float joystickX = 0, joystickY = 0;  // -1..1
    float pitch = 0, roll = 0;
    float acceleration[3] = {};
  } nunchuk;
};

// Report types: buttons, accelerometer and infra-red; the same and the extension.
enum : int { kWiiReportIr = 0x33, kWiiReportIrExtension = 0x37 };

class IWiiRemote {
 public:
  // Kit thread: the change flags and the new state.
  using ChangeCallback = std::function<void(uint32_t flags, const WiiState& state)>;

  virtual ~IWiiRemote() = default;
  // The first available remote; true when one was found and opened.
  virtual bool Connect() = 0;
  virtual void Disconnect() = 0;
  virtual void SetLeds(int mask) = 0;  // bit n: LED n + 1
  virtual void SetRumble(bool on) = 0;
  virtual void SetReportType(int type) = 0;
  virtual void InitExtension() = 0;
  // Copies the kit's latest state under its lock; the change flags since the last refresh.
  virtual uint32_t RefreshState() = 0;
  virtual bool IsConnected() = 0;
  virtual bool ConnectionLost() = 0;
  virtual const WiiState& State() const = 0;
  // Installs (or, with an empty callback, removes) the change callback; after a removal returns,
  // the kit calls it no more.
  virtual void SetChangeCallback(ChangeCallback callback, uint32_t mask) = 0;
};

using WiiRemoteMaker = std::unique_ptr<IWiiRemote> (*)();
// Sets the maker of new remotes and answers the previous one (null restores the default).
WiiRemoteMaker SetWiiRemoteMaker(WiiRemoteMaker maker);
std::unique_ptr<IWiiRemote> MakeWiiRemote();

// The connected remotes of the process, UI thread only. A remote keeps its number (its slot) until
// it leaves; a new remote takes the lowest free number.
int AddWiiRemote(IWiiRemote* remote);
void RemoveWiiRemote(IWiiRemote* remote);
// The remote of a number, null for none.
IWiiRemote* FindWiiRemote(int number);
