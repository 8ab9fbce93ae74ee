/* A tiny shared library for the tests of loading libraries from memory: a private counter shows
   whether two loads share their globals, a constructor shows that it ran. */
#define EXPORT __attribute__((visibility("default")))

static int counter = 0;
EXPORT int tw_constructed = 0;

__attribute__((constructor)) static void Construct(void) { tw_constructed = 1; }

EXPORT int BumpCounter(void) { return ++counter; }
EXPORT int* CounterAddress(void) { return &counter; }
