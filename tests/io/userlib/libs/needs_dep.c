/* A user library that needs another library to load. */
#include "io/userlib/tarnwick_userlib.h"

float userlib_dep_factor(void);

__attribute__((visibility("default"))) void process(int32_t count, tw_slot* ins, tw_slot* outs) {
  if (count >= 1) outs[0].f = ins[0].f * userlib_dep_factor();
}
