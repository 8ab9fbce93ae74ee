#pragma once
// The script class Frame: a block of mono audio samples owned by its interpreter object.
//
// Threads: only the Ruby thread reads, changes and frees a Frame's samples. A bridge that sends
// samples to scripts publishes them into a CFrameFeed attached to its Frame; they become the
// Frame's own samples when the Ruby thread next touches the object.
#include <cstdint>
#include <memory>

#include "ruby/host/RubyTypes.h"

class CFrameFeed;

// The sample record a Frame wraps: count samples, or none (count 0, samples null).
struct FrameSamples {
  int32_t count = 0;
  float* samples = nullptr;
};

// Defines Frame under Object.
void DefineFrameClass();

// Ruby thread: a new Frame holding a copy of count samples (none for count <= 0).
VALUE NewFrameValue(const float* samples, int32_t count);
// Ruby thread: a new Frame without samples (the global value of kind 2).
VALUE NewEmptyFrameValue();
// Ruby thread: the samples of a Frame, brought up to date with its feed; null for other values.
FrameSamples* GetFrameSamples(VALUE value);

// Any thread: whether the value is a Frame object (reads the object's header only).
bool IsFrameValue(VALUE value);
// Any thread, before the Frame is handed to scripts: its samples follow the feed from now on.
bool AttachFrameFeed(VALUE value, std::shared_ptr<CFrameFeed> feed);
