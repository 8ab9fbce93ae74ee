/*
 * Produces identifying texts: a random GUID, a serial for the volume mounted at the root, and the
 * hardware addresses of the network adapters. Free functions gather them from the system; the
 * components call these on a trigger, store the result and fire their output, and reads return the
 * stored text. The GUID component has a value from construction on and saves it with its state,
 * while the other two are empty until first triggered.
 */
#include "io/system/InstSystemIds.h"

#include <dirent.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <uuid/uuid.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "io/base/IoPins.h"
#include "platform/mfc/CArchive.h"

CString NewGuidText() {
  uuid_t id;
  uuid_generate_random(id);
  // The text takes 32 digits, 4 dashes and 2 braces, 38 characters, plus the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id[0],
                id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11], id[12], id[13], id[14],
                id[15]);
  return CString(text);
}

std::string RootVolumeSerial() {
  // The device that holds "/" (major:minor from the mount table)...
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  unsigned major = 0, minor = 0;
  bool found = false;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    fields >> id >> parent >> device >> root >> point;
    // The loop goes on after a match, so when several mounts are stacked on "/", the last one in
    // the table counts.
    if (point == "/" && std::sscanf(device.c_str(), "%u:%u", &major, &minor) == 2) found = true;
  }
  if (!found || major == 0) return std::string();  // no block device (a container's overlay)
  // ...and the UUID link that leads to that device.
  const char* folder = "/dev/disk/by-uuid";
  DIR* dir = ::opendir(folder);
  if (!dir) return std::string();
  std::string serial;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    struct stat info {};
    const std::string path = std::string(folder) + "/" + entry->d_name;
    if (::stat(path.c_str(), &info) != 0 || !S_ISBLK(info.st_mode)) continue;
    // stat follows the link to the device node, and st_rdev is the device that node stands for;
    // st_dev would be the file system the node lies in.
    if (::major(info.st_rdev) != major || ::minor(info.st_rdev) != minor) continue;
    std::string digits;
    // Takes the first eight hex digits and skips dashes, so "0012-abcd" gives 0012abcd. Printing
    // it as a number then drops the leading zeros and yields "12ABCD". A name with fewer than
    // eight digits leaves the serial empty.
    for (const char* c = entry->d_name; *c && digits.size() < 8; ++c) {
      if (std::isxdigit(static_cast<unsigned char>(*c))) digits += *c;
    }
    if (digits.size() == 8) {
      char text[16];
      std::snprintf(text, sizeof text, "%lX", std::strtoul(digits.c_str(), nullptr, 16));
      serial = text;
    }
    break;
  }
  ::closedir(dir);
  return serial;
}

std::string AdapterAddresses() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return "Not Supported";
  std::string text;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (link->sll_halen != 6) continue;
    const unsigned char* b = link->sll_addr;
    // The loopback interface reports six zero bytes, which identify nothing.
    if ((b[0] | b[1] | b[2] | b[3] | b[4] | b[5]) == 0) continue;
    char address[24];
    std::snprintf(address, sizeof address, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    // Interfaces can share an address, as a bridge and its port do; it is listed once. Each
    // address has 17 characters and a comma between neighbours, so the search cannot match across
    // two of them.
    if (text.find(address) != std::string::npos) continue;
    if (!text.empty()) text += ",";
    text += address;
  }
  ::freeifaddrs(list);
  return text;
}

CInstGenerateGuid::CInstGenerateGuid(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_guid(NewGuidText()) {}

void CInstGenerateGuid::L2R_TriggerId(TriggerId id, int) {
  m_guid = NewGuidText();
  FireOut(this, GenerateGuidPins::Out::kGuid, id);
}

CString CInstGenerateGuid::R2L_GetString(TriggerId, int o) {
  return o == GenerateGuidPins::Out::kGuid ? m_guid : CString();
}

void CInstGenerateGuid::LoadState(CArchive& ar, int version) {
  CInst::LoadState(ar, version);
  ar >> m_guid;
}

void CInstGenerateGuid::SaveState(CArchive& ar) {
  CInst::SaveState(ar);
  ar << m_guid;
}

CInstHDSerial::CInstHDSerial(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstHDSerial::L2R_TriggerId(TriggerId id, int) {
  RefreshTriggerId(&id);
  m_serial = RootVolumeSerial().c_str();
  FireOut(this, HDSerialPins::Out::kSerial, id);
}

CString CInstHDSerial::R2L_GetString(TriggerId, int) { return m_serial; }

CInstMAC::CInstMAC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstMAC::L2R_TriggerId(TriggerId id, int) {
  m_addresses = AdapterAddresses().c_str();
  RefreshTriggerId(&id);
  FireOut(this, MacPins::Out::kAddresses, id);
}

CString CInstMAC::R2L_GetString(TriggerId, int) { return m_addresses; }
