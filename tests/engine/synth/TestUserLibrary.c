/* A user library for the run-time context tests: two exported functions and one hidden. */
int tw_test_add(int a, int b) { return a + b; }
const char* tw_test_name(void) { return "twtestlib"; }
__attribute__((visibility("hidden"))) int tw_test_hidden(void) { return 7; }
