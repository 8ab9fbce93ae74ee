/* A library another test library needs, left out where that one is copied. */
__attribute__((visibility("default"))) float userlib_dep_factor(void) { return 3.0f; }
