/* A stand-in that carries a family library's file name but none of the functions its table needs. */
__attribute__((visibility("default"))) int tw_stub_lacking(void) { return 0; }
