/* The benchmark's user library: row 0's output is the sum of rows 0 and 1. */
#include "io/userlib/tarnwick_userlib.h"

__attribute__((visibility("default"))) void add2(int32_t count, tw_slot* ins, tw_slot* outs) {
  if (count >= 2) outs[0].f = ins[0].f + ins[1].f;
}
