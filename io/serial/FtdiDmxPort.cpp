/*
 * Drives a USB DMX interface through the libftdi1 table. Open creates the context that the
 * setting, break and write calls pass on, so those calls belong between a successful Open and
 * Close. Close frees the context and may be called repeatedly. Which port MakeDmxPort hands out
 * depends on a replaceable maker kept under a lock.
 */
#include "io/serial/DmxPort.h"

#include <mutex>
#include <vector>

#include "io/base/DllChecks.h"
#include "io/serial/FtdiApi.h"

namespace {

constexpr int kFtdiVendor = 0x0403;
constexpr int kFtdiProducts[] = {0x6001, 0x6010, 0x6011, 0x6014, 0x6015};

class CFtdiDmxPort : public IDmxPort {
 public:
  ~CFtdiDmxPort() override { Close(); }

  bool Open(int index) override {
    Close();
    if (index < 0) return false;
    if (!OpenFtdiLibrary()) return false;
    m_ftdi = Ftdi().ftdi_new();
    if (!m_ftdi) return false;
    std::vector<ftdi_device_list*> lists;
    libusb_device* chosen = nullptr;
    int seen = 0;
    // The count runs on across products: with one 0x6001 and two 0x6010 devices, index 2 picks the
    // second 0x6010.
    for (int product : kFtdiProducts) {
      ftdi_device_list* list = nullptr;
      if (Ftdi().ftdi_usb_find_all(m_ftdi, &list, kFtdiVendor, product) > 0) {
        for (ftdi_device_list* d = list; d && !chosen; d = d->next) {
          if (seen++ == index) chosen = d->dev;
        }
      }
      lists.push_back(list);
      if (chosen) break;
    }
    m_open = chosen && Ftdi().ftdi_usb_open_dev(m_ftdi, chosen) == 0;
    // The lists hold the references to the devices, so they are freed only once the chosen one has
    // been opened.
    for (ftdi_device_list* list : lists) Ftdi().ftdi_list_free(&list);
    if (!m_open) Close();
    return m_open;
  }
  bool Reset() override { return Ftdi().ftdi_usb_reset(m_ftdi) == 0; }
  bool SetBaudRate(int baud) override { return Ftdi().ftdi_set_baudrate(m_ftdi, baud) == 0; }
  bool SetLine8N2() override { return Ftdi().ftdi_set_line_property2(m_ftdi, BITS_8, STOP_BIT_2, NONE, BREAK_OFF) == 0; }
  bool SetNoFlowControl() override { return Ftdi().ftdi_setflowctrl(m_ftdi, SIO_DISABLE_FLOW_CTRL) == 0; }
  bool ClearRts() override { return Ftdi().ftdi_setrts(m_ftdi, 0) == 0; }
  bool Purge() override { return Ftdi().ftdi_tcioflush(m_ftdi) == 0; }
  bool SetBreak(bool on) override {
    // The break bit travels with the line properties, so each switch sends 8N2 again.
    return Ftdi().ftdi_set_line_property2(m_ftdi, BITS_8, STOP_BIT_2, NONE, on ? BREAK_ON : BREAK_OFF) == 0;
  }
  bool Write(const uint8_t* bytes, size_t count) override {
    // A short write counts as a failure.
    return Ftdi().ftdi_write_data(m_ftdi, bytes, static_cast<int>(count)) == static_cast<int>(count);
  }
  void Close() override {
    if (!m_ftdi) return;
    if (m_open) Ftdi().ftdi_usb_close(m_ftdi);
    Ftdi().ftdi_free(m_ftdi);
    m_ftdi = nullptr;
    m_open = false;
  }

 private:
  ftdi_context* m_ftdi = nullptr;
  bool m_open = false;
};

std::mutex g_makerLock;
DmxPortMaker g_maker;

}  // namespace

std::unique_ptr<IDmxPort> MakeFtdiDmxPort() { return std::make_unique<CFtdiDmxPort>(); }

DmxPortMaker SetDmxPortMaker(DmxPortMaker maker) {
  std::lock_guard<std::mutex> hold(g_makerLock);
  // After the swap the parameter holds the previous maker.
  std::swap(g_maker, maker);
  return maker;
}

std::unique_ptr<IDmxPort> MakeDmxPort() {
  DmxPortMaker maker;
  {
    std::lock_guard<std::mutex> hold(g_makerLock);
    // The copy lets the maker run outside the lock, so it may itself call SetDmxPortMaker.
    maker = g_maker;
  }
  return maker ? maker() : MakeFtdiDmxPort();
}

void RegisterFtdiFamily() { SetDllFamilyLoader(DllCheck::Ftdi, &OpenFtdiLibrary); }
