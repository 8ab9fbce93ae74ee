/* The user library of the scanned userlib demo: row 0's output follows its input. */
#include "io/userlib/tarnwick_userlib.h"

__attribute__((visibility("default"))) void process(int32_t count, tw_slot* ins, tw_slot* outs) {
  if (count >= 1) outs[0].f = ins[0].f;
}
