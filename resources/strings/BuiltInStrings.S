// The built-in string table as pack_strings.py packs it from the text files of this folder: the
// entry count, the entries (id, text offset, text length) in ascending id order, then the texts.
  .section .rodata.tw_builtin_strings,"a"
  .balign 4
  .globl tw_builtin_strings
  .globl tw_builtin_strings_end
tw_builtin_strings:
  .incbin "builtin_strings.bin"
tw_builtin_strings_end:
  .section .note.GNU-stack,"",@progbits
