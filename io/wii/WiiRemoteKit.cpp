#include "io/wii/WiiRemoteKit.h"

#include <algorithm>
#include <vector>

namespace {

// A remote that is never there.
class CNoWiiRemote : public IWiiRemote {
 public:
  bool Connect() override { return false; }
  void Disconnect() override {}
  void SetLeds(int) override {}
  void SetRumble(bool) override {}
  void SetReportType(int) override {}
  void InitExtension() override {}
  uint32_t RefreshState() override { return 0; }
  bool IsConnected() override { return false; }
  bool ConnectionLost() override { return false; }
  const WiiState& State() const override { return m_state; }
  void SetChangeCallback(ChangeCallback, uint32_t) override {}

 private:
  WiiState m_state;
};

std::unique_ptr<IWiiRemote> MakeNoRemote() { return std::make_unique<CNoWiiRemote>(); }

WiiRemoteMaker g_maker = &MakeNoRemote;
std::vector<IWiiRemote*> g_slots;

}  // namespace

WiiRemoteMaker SetWiiRemoteMaker(WiiRemoteMaker maker) {
  const WiiRemoteMaker previous = g_maker;
  g_maker = maker ? maker : &MakeNoRemote;
  return previous;
}

std::unique_ptr<IWiiRemote> MakeWiiRemote() { return g_maker(); }

int AddWiiRemote(IWiiRemote* remote) {
  auto free = std::find(g_slots.begin(), g_slots.end(), nullptr);
  if (free == g_slots.end()) free = g_slots.insert(g_slots.end(), nullptr);
  *free = remote;
  return static_cast<int>(free - g_slots.begin()) + 1;
}

void RemoveWiiRemote(IWiiRemote* remote) {
  if (!remote) return;
  std::replace(g_slots.begin(), g_slots.end(), remote, static_cast<IWiiRemote*>(nullptr));
  while (!g_slots.empty() && !g_slots.back()) g_slots.pop_back();
}

IWiiRemote* FindWiiRemote(int number) {
  if (number < 1 || number > static_cast<int>(g_slots.size())) return nullptr;
  return g_slots[static_cast<size_t>(number - 1)];
}
