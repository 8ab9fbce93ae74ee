/* A stand-in carrying the drawing library's file name and none of its functions. */
__attribute__((visibility("default"))) int tw_stub_drawing(void) { return 0; }
