/*
 * Makes remotes through a replaceable maker and keeps a table of connected ones, where number n is
 * slot n - 1. The table holds plain pointers, so an owner must call RemoveWiiRemote before
 * destroying a remote.
 */
#include "io/wii/WiiRemoteKit.h"

#include <algorithm>
#include <vector>

#include "io/wii/CwiidRemote.h"

namespace {

WiiRemoteMaker g_wiiRemoteMaker = &MakeCwiidRemote;
std::vector<IWiiRemote*> g_slots;

}  // namespace

WiiRemoteMaker SetWiiRemoteMaker(WiiRemoteMaker maker) {
  const WiiRemoteMaker previous = g_wiiRemoteMaker;
  g_wiiRemoteMaker = maker ? maker : &MakeCwiidRemote;
  return previous;
}

std::unique_ptr<IWiiRemote> MakeWiiRemote() { return g_wiiRemoteMaker(); }

int AddWiiRemote(IWiiRemote* remote) {
  auto free = std::find(g_slots.begin(), g_slots.end(), nullptr);
  if (free == g_slots.end()) free = g_slots.insert(g_slots.end(), nullptr);
  *free = remote;
  return static_cast<int>(free - g_slots.begin()) + 1;
}

void RemoveWiiRemote(IWiiRemote* remote) {
  if (!remote) return;
  // Removing 2 of 3 leaves a gap, so 3 keeps its number and the next remote gets 2; trailing gaps
  // are dropped.
  std::replace(g_slots.begin(), g_slots.end(), remote, static_cast<IWiiRemote*>(nullptr));
  while (!g_slots.empty() && !g_slots.back()) g_slots.pop_back();
}

IWiiRemote* FindWiiRemote(int number) {
  if (number < 1 || number > static_cast<int>(g_slots.size())) return nullptr;
  return g_slots[static_cast<size_t>(number - 1)];
}
