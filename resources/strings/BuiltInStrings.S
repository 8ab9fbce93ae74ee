// The built-in string table: the text files of this folder one after another, each closed by a
// line break, then a zero byte. The string table parses it on first use.
  .section .rodata.tw_builtin_strings,"a"
  .globl tw_builtin_strings
  .globl tw_builtin_strings_end
tw_builtin_strings:
  .incbin "catalogue.tsv"
  .byte 10
  .incbin "engine.tsv"
  .byte 10
  .incbin "asm.tsv"
  .byte 10
  .incbin "codeedit.tsv"
  .byte 10
  .incbin "values.tsv"
  .byte 10
  .incbin "audio.tsv"
  .byte 10
  .incbin "dsp.tsv"
  .byte 10
  .incbin "views.tsv"
  .byte 10
  .incbin "ruby.tsv"
  .byte 10
  .incbin "io.tsv"
  .byte 10
  .incbin "plugin.tsv"
  .byte 10
  .incbin "editor.tsv"
  .byte 10
tw_builtin_strings_end:
  .byte 0
  .section .note.GNU-stack,"",@progbits
