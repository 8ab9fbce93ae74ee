#pragma once
// What the test host's own process holds at one moment: resident and peak memory, open file
// descriptors, the bytes the C allocator has handed out, threads and memory mappings. Used to show that opening and
// closing a plug-in many times leaves nothing behind.
#include <cstddef>
#include <string>

struct ProcessResources {
  long residentKb = 0;  // VmRSS
  long peakKb = 0;      // VmHWM
  int openFiles = 0;    // entries of /proc/self/fd
  size_t heapBytes = 0;  // in use by malloc; 0 where a sanitizer replaces the allocator
  int threads = 0;       // Threads
  int mappings = 0;      // lines of /proc/self/maps

  static ProcessResources Now();
  std::string Text() const;
};
