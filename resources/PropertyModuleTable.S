// The table of the property editor modules that FindEmbeddedResource searches: id, reserved,
// address and size of each resource (the resources live in their own files).
  .section .data.rel.ro.tw_property_module_table,"aw"
  .balign 8
  .globl tw_property_module_table
  .hidden tw_property_module_table
tw_property_module_table:
.irp id, 4000, 4001, 4003, 4004, 4006, 4007, 4008, 4009
  .long \id, 0
  .quad tw_property_module_\id, tw_property_module_\id\()_size
.endr
  .globl tw_property_module_table_end
  .hidden tw_property_module_table_end
tw_property_module_table_end:

  .section .note.GNU-stack,"",@progbits
