/* A user library for frame rows: "gain" multiplies the samples of row 0's frame by row 1's Float
 * in place and notes what it was handed, which the test reads back through the getters. */
#include "io/userlib/tarnwick_userlib.h"

static int32_t g_count = -1;
static int g_shared = 0;
static int g_calls = 0;

__attribute__((visibility("default"))) void gain(int32_t count, tw_slot* ins, tw_slot* outs) {
  ++g_calls;
  if (count < 2) return;
  tw_frame* frame = (tw_frame*)ins[0].p;
  g_shared = ins[0].p == outs[0].p;
  g_count = frame ? frame->count : -1;
  if (!frame) return;
  for (int32_t k = 0; k < frame->count; ++k) frame->samples[k] *= ins[1].f;
}

__attribute__((visibility("default"))) int32_t frames_last_count(void) { return g_count; }
__attribute__((visibility("default"))) int frames_in_is_out(void) { return g_shared; }
__attribute__((visibility("default"))) int frames_calls(void) { return g_calls; }
