/* A user library: "process" doubles row 0 (a Float); "add2" writes row 0 + row 1 into row 0's
 * output. */
#include "io/userlib/tarnwick_userlib.h"

__attribute__((visibility("default"))) void process(int32_t count, tw_slot* ins, tw_slot* outs) {
  if (count >= 1) outs[0].f = ins[0].f * 2.0f;
}

__attribute__((visibility("default"))) void add2(int32_t count, tw_slot* ins, tw_slot* outs) {
  if (count >= 2) outs[0].f = ins[0].f + ins[1].f;
}
