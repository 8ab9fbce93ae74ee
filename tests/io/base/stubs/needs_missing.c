/* A stand-in that carries a family library's file name but needs a library that is not installed:
   the loader cannot open it, as with a broken install. */
int tw_stub_missing(void);
__attribute__((visibility("default"))) int tw_stub_needs_missing(void) { return tw_stub_missing(); }
