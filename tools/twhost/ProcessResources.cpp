/*
 * Takes one reading of the process's memory, descriptors, threads and mappings from /proc and the
 * C allocator, and formats it as one line. A status or maps file that cannot be opened leaves its
 * fields at zero.
 */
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
  // The directory stream is open while it is read and so lists itself: five entries mean four
  // files held by others.
  return count - 1;  // the directory's own descriptor
}

}  // namespace

ProcessResources ProcessResources::Now() {
  ProcessResources r;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      long kb = 0;
      // Each line is tried against all patterns; a value changes only where its label matches.
      if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) r.residentKb = kb;
      if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) r.peakKb = kb;
      int threads = 0;
      if (std::sscanf(line, "Threads: %d", &threads) == 1) r.threads = threads;
    }
    std::fclose(status);
  }
  r.openFiles = CountOpenFiles();
  if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
    for (int c; (c = std::fgetc(maps)) != EOF;) r.mappings += c == '\n';
    std::fclose(maps);
  }
  r.heapBytes = mallinfo2().uordblks;
  return r;
}

std::string ProcessResources::Text() const {
  char text[200];
  std::snprintf(text, sizeof text, "rss %ld kB peak %ld kB fds %d heap %zu bytes threads %d maps %d", residentKb,
                peakKb, openFiles, heapBytes, threads, mappings);
  return text;
}
