/* A user library whose functions fault: a write through a null pointer, an undefined
 * instruction. */
#include "io/userlib/tarnwick_userlib.h"

__attribute__((visibility("default"))) void crash(int32_t count, tw_slot* ins, tw_slot* outs) {
  (void)count;
  (void)ins;
  (void)outs;
  volatile float* nowhere = (volatile float*)0;
  *nowhere = 1.0f;
}

__attribute__((visibility("default"))) void illegal(int32_t count, tw_slot* ins, tw_slot* outs) {
  (void)count;
  (void)ins;
  (void)outs;
  __asm__ volatile("ud2");
}
