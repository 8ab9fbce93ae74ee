/*
 * Drives one Wii remote through the cwiid function table and keeps its latest state for polling.
 * Connect opens a handle, and the calls that talk to the remote do nothing without one.
 * RefreshState pulls a raw snapshot on the caller's thread and converts it with the calibrations
 * read earlier, while Messages runs on cwiid's thread and passes on change flags. The two threads
 * meet in the atomic m_lost and in the callback, which m_callbackLock guards.
 */
#include "io/wii/CwiidRemote.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

struct ButtonBit {
  uint16_t cwiid, remote;
};
// Pairs cwiid's button bits with the remote's own word, so a held A sets 0x0800 whatever bit cwiid
// uses.
constexpr ButtonBit kButtons[] = {
    {CWIID_BTN_A, 0x0800},    {CWIID_BTN_B, 0x0400},     {CWIID_BTN_UP, 0x0008},   {CWIID_BTN_DOWN, 0x0004},
    {CWIID_BTN_LEFT, 0x0001}, {CWIID_BTN_RIGHT, 0x0002}, {CWIID_BTN_MINUS, 0x1000}, {CWIID_BTN_PLUS, 0x0010},
    {CWIID_BTN_HOME, 0x8000}, {CWIID_BTN_1, 0x0200},     {CWIID_BTN_2, 0x0100},
};

// (raw - zero) / (one - zero); 0 for an axis whose calibration has no span.
void Calibrated(const uint8_t raw[3], const acc_cal& cal, float g[3]) {
  // With zero 120 and one 145, a raw 170 gives 50 / 25 = 2 g. Until a calibration has been read
  // both are 0, and the span test avoids the division by zero.
  for (int k = 0; k < 3; ++k) {
    const int span = cal.one[k] - cal.zero[k];
    g[k] = span == 0 ? 0.0f : static_cast<float>(raw[k] - cal.zero[k]) / static_cast<float>(span);
  }
}

// Lying flat, g = (0, 0, 1) gives 0 for both; g = (1, 0, 0) gives a roll of 90. The square root is
// never negative, so pitch stays within -90..90 while roll covers the full circle.
void Tilt(const float g[3], float& pitch, float& roll) {
  roll = static_cast<float>(std::atan2(g[0], g[2]) * kDegreesPerRadian);
  pitch = static_cast<float>(std::atan2(g[1], std::sqrt(g[0] * g[0] + g[2] * g[2])) * kDegreesPerRadian);
}

// 128 is the centre and 255 gives 1; 0 would give -128 / 127, just below -1, hence the clamp.
float Stick(uint8_t v) { return std::fmax(-1.0f, std::fmin(1.0f, (static_cast<float>(v) - 128.0f) / 127.0f)); }

class CCwiidRemote : public IWiiRemote {
 public:
  ~CCwiidRemote() override { Disconnect(); }

  bool Connect() override {
    if (m_wiimote) return true;
    bdaddr_t any;
    std::memset(&any, 0, sizeof any);
    if (!OpenCwiidLibrary()) return false;
    m_wiimote = Cwiid().cwiid_open_timeout(&any, CWIID_FLAG_MESG_IFC, 2);
    if (!m_wiimote) return false;
    m_lost = false;
    // The data pointer goes in before the callback, because Messages finds its object through it
    // and drops messages while it is null.
    Cwiid().cwiid_set_data(m_wiimote, this);
    Cwiid().cwiid_set_mesg_callback(m_wiimote, &Messages);
    Cwiid().cwiid_get_acc_cal(m_wiimote, CWIID_EXT_NONE, &m_remoteCal);
    SetReportType(kWiiReportIr);
    return true;
  }
  void Disconnect() override {
    if (!m_wiimote) return;
    Cwiid().cwiid_close(m_wiimote);  // joins cwiid's threads: no message arrives after it
    m_wiimote = nullptr;
  }
  void SetLeds(int mask) override {
    if (m_wiimote) Cwiid().cwiid_set_led(m_wiimote, static_cast<uint8_t>(mask & 0x0F));
  }
  void SetRumble(bool on) override {
    if (m_wiimote) Cwiid().cwiid_set_rumble(m_wiimote, on ? 1 : 0);
  }
  void SetReportType(int type) override {
    if (!m_wiimote) return;
    // Status reports stay on in both modes, since Messages learns of an extension from them.
    uint8_t mode = CWIID_RPT_STATUS | CWIID_RPT_BTN | CWIID_RPT_ACC | CWIID_RPT_IR;
    if (type == kWiiReportIrExtension) mode |= CWIID_RPT_EXT;
    Cwiid().cwiid_set_rpt_mode(m_wiimote, mode);
  }
  void InitExtension() override {
    // cwiid sets an extension up itself; its calibration is read here.
    if (m_wiimote) Cwiid().cwiid_get_acc_cal(m_wiimote, CWIID_EXT_NUNCHUK, &m_nunchukCal);
  }
  uint32_t RefreshState() override {
    if (!m_wiimote) return 0;
    cwiid_state raw;
    if (Cwiid().cwiid_get_state(m_wiimote, &raw) != 0) return 0;
    const WiiState state = WiiStateFromCwiid(raw, m_remoteCal, m_nunchukCal);
    // Compares the raw bytes, so an idle remote answers 0 and the caller can skip its update.
    const bool changed = std::memcmp(&raw, &m_raw, sizeof raw) != 0;
    m_raw = raw;
    m_state = state;
    return changed ? static_cast<uint32_t>(kWiiChangeInput) : 0u;
  }
  bool IsConnected() override { return m_wiimote && !m_lost; }
  bool ConnectionLost() override { return m_lost; }
  const WiiState& State() const override { return m_state; }
  void SetChangeCallback(ChangeCallback callback, uint32_t mask) override {
    std::lock_guard<std::mutex> hold(m_callbackLock);
    m_callback = std::move(callback);
    m_mask = mask;
  }

 private:
  static void Messages(cwiid_wiimote_t* wiimote, int count, union cwiid_mesg messages[], struct timespec*) {
    auto* self = static_cast<CCwiidRemote*>(const_cast<void*>(Cwiid().cwiid_get_data(wiimote)));
    if (!self) return;
    uint32_t flags = 0;
    // Only the extension fields are filled, from the last status message of the batch; buttons and
    // axes keep their defaults, so a callback must not take them as current.
    WiiState state;
    for (int k = 0; k < count; ++k) {
      switch (messages[k].type) {
        case CWIID_MESG_ERROR: self->m_lost = true; break;
        case CWIID_MESG_STATUS:
          flags |= kWiiChangeExtension;
          state.extension = messages[k].status_mesg.ext_type != CWIID_EXT_NONE;
          state.extensionType = static_cast<int>(messages[k].status_mesg.ext_type);
          break;
        default: flags |= kWiiChangeInput; break;
      }
    }
    std::lock_guard<std::mutex> hold(self->m_callbackLock);
    // Called with the lock held, so SetChangeCallback cannot return while the old callback runs. A
    // callback must therefore not call SetChangeCallback itself.
    if (self->m_callback && (flags & self->m_mask)) self->m_callback(flags, state);
  }

  cwiid_wiimote_t* m_wiimote = nullptr;
  std::atomic<bool> m_lost{false};
  acc_cal m_remoteCal{}, m_nunchukCal{};
  cwiid_state m_raw{};
  WiiState m_state;
  std::mutex m_callbackLock;
  ChangeCallback m_callback;
  uint32_t m_mask = 0;
};

}  // namespace

WiiState WiiStateFromCwiid(const cwiid_state& raw, const acc_cal& remote, const acc_cal& nunchuk) {
  WiiState state;
  for (const ButtonBit& b : kButtons) {
    if (raw.buttons & b.cwiid) state.buttons = static_cast<uint16_t>(state.buttons | b.remote);
  }
  Calibrated(raw.acc, remote, state.acceleration);
  Tilt(state.acceleration, state.pitch, state.roll);
  for (int d = 0; d < 4; ++d) {
    state.dots[d].visible = raw.ir_src[d].valid != 0;
    if (!state.dots[d].visible) continue;
    state.dots[d].x = static_cast<float>(raw.ir_src[d].pos[0]) / 1023.0f;
    state.dots[d].y = static_cast<float>(raw.ir_src[d].pos[1]) / 767.0f;
  }
  state.extension = raw.ext_type != CWIID_EXT_NONE;
  state.extensionType = static_cast<int>(raw.ext_type);
  // raw.ext is a union, so its Nunchuk part is meaningful just for this type.
  if (raw.ext_type == CWIID_EXT_NUNCHUK) {
    const nunchuk_state& n = raw.ext.nunchuk;
    state.nunchuk.c = (n.buttons & CWIID_NUNCHUK_BTN_C) != 0;
    state.nunchuk.z = (n.buttons & CWIID_NUNCHUK_BTN_Z) != 0;
    state.nunchuk.joystickX = Stick(n.stick[0]);
    state.nunchuk.joystickY = Stick(n.stick[1]);
    Calibrated(n.acc, nunchuk, state.nunchuk.acceleration);
    Tilt(state.nunchuk.acceleration, state.nunchuk.pitch, state.nunchuk.roll);
  }
  return state;
}

std::unique_ptr<IWiiRemote> MakeCwiidRemote() { return std::make_unique<CCwiidRemote>(); }
