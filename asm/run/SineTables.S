// The float and double sine tables as make_sine_tables.py writes them at build time. They sit in
// writable data, as the tables made at run time did, so the loader maps them from the file and
// a process reads in only the pages it touches.
  .section .data.tw_sine_tables,"aw"
  .balign 64
  .globl tw_sine_table_f
  .hidden tw_sine_table_f
  .globl tw_sine_table_d
  .hidden tw_sine_table_d
tw_sine_table_f:
  .incbin "sine_tables.bin", 0, 524288
  .balign 64
tw_sine_table_d:
  .incbin "sine_tables.bin", 524288, 1048576
  .section .note.GNU-stack,"",@progbits
