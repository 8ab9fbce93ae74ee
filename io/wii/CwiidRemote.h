#pragma once
// The Wii remote kit on cwiid (BlueZ): the first remote in discoverable mode, its messages turned
// into change flags on cwiid's thread, its state converted to the components' units.
#include "io/wii/CwiidApi.h"

#include "io/wii/WiiRemoteKit.h"

// The change flags this kit reports: the extension came or went; anything else changed.
enum : uint32_t { kWiiChangeExtension = 0x1, kWiiChangeInput = 0x4 };

// cwiid's state in the components' units: buttons on the remote's word bits, acceleration in g
// from the calibration, pitch and roll in degrees from the calibrated axes, dots on 0..1, the
// Nunchuk stick on -1..1.
WiiState WiiStateFromCwiid(const cwiid_state& state, const acc_cal& remote, const acc_cal& nunchuk);

std::unique_ptr<IWiiRemote> MakeCwiidRemote();
