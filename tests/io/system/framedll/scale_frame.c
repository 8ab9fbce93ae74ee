/* A user library for the frame DLL tests: multiplies the samples by the first parameter (2 when
   there is none) and notes the thread of its last call. */
#include <pthread.h>

static pthread_t last_thread;

__attribute__((visibility("default"))) void ScaleFrame(int count, float* samples, int parameters, float* values) {
  const float factor = parameters > 0 ? values[0] : 2.0f;
  for (int i = 0; i < count; ++i) samples[i] *= factor;
  last_thread = pthread_self();
}

__attribute__((visibility("default"))) pthread_t LastScaleThread(void) { return last_thread; }
