/* The library the broken stand-in needs; it is built apart and never put on the search path. */
__attribute__((visibility("default"))) int tw_stub_missing(void) { return 1; }
