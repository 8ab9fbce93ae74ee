#include "tools/twhost/ProcessResources.h"

#include <dirent.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace {

int CountOpenFiles() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;  // the directory's own descriptor
}

}  // namespace

ProcessResources ProcessResources::Now() {
  ProcessResources r;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      long kb = 0;
      if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) r.residentKb = kb;
      if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) r.peakKb = kb;
    }
    std::fclose(status);
  }
  r.openFiles = CountOpenFiles();
  r.heapBytes = mallinfo2().uordblks;
  return r;
}

std::string ProcessResources::Text() const {
  char text[160];
  std::snprintf(text, sizeof text, "rss %ld kB peak %ld kB fds %d heap %zu bytes", residentKb, peakKb, openFiles,
                heapBytes);
  return text;
}
