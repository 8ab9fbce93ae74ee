// The payload at the end of a plug-in file, read from the end by the plug-in's own reader. The
// input is the whole file, handed over as an in-memory file by its /proc path. A damaged
// directory is refused with "File corrupted!"; a file without the magic or items gives nothing.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/payload/PluginPayloadReader.h"

namespace {

// One in-memory file for the whole run, refilled for each input.
int InputFile() {
  static const int fd = memfd_create("payload-input", MFD_CLOEXEC);
  return fd;
}

}  // namespace

TW_FUZZ_TARGET(payload) {
  const int fd = InputFile();
  if (fd < 0 || ftruncate(fd, 0) != 0) return;
  if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  try {
    CPluginPayloadReader reader{CString(path)};
    for (auto& stream : reader.TakeStreams()) {
      // Each schematic stream is a whole, rewound memory file.
      if (stream->GetPosition() != 0) __builtin_trap();
    }
  } catch (const CException&) {
  } catch (const std::runtime_error&) {
  }
}
