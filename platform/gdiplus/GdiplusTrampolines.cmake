# Writes the assembly of the libgdiplus trampolines: one entry point per flat function this folder
# declares in C (a line "Status GdipName(" or "Status GdiplusStartup(" in its headers and sources). Each entry jumps through its slot;
# a slot first points at a stub that binds the whole table (GdiplusLoader.cpp) and then jumps on.
# Arguments: SOURCE_DIR (this folder), OUTPUT (the .S file).
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(names)
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^Status (Gdip[A-Z][A-Za-z_0-9]*|GdiplusStartup)\\(")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "Gdip[A-Za-z_0-9]*" name "${line}")
    list(APPEND names ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
set(text "/* Generated from the flat declarations of platform/gdiplus: do not edit. */\n#include \"platform/base/ArgumentRegisters.h\"\n")
string(APPEND text "  .section .note.GNU-stack,\"\",@progbits\n")
set(slots "  .data\n  .balign 8\n  .globl tw_gdiplus_slots\n  .hidden tw_gdiplus_slots\ntw_gdiplus_slots:\n")
set(strings "  .section .rodata\n  .globl tw_gdiplus_names\n  .hidden tw_gdiplus_names\ntw_gdiplus_names:\n")
set(code "  .text\n")
set(index 0)
foreach(name IN LISTS names)
  string(APPEND slots "  .quad .Lbind_${index}\n")
  string(APPEND strings "  .asciz \"${name}\"\n")
  string(APPEND code "  .globl ${name}\n  .type ${name},@function\n${name}:\n  jmp *tw_gdiplus_slots+${index}*8(%rip)\n"
                     ".Lbind_${index}:\n  movl \$${index}, %r11d\n  jmp .Lbind_all\n  .size ${name},.-${name}\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND strings "  .byte 0\n  .balign 4\n  .globl tw_gdiplus_count\n  .hidden tw_gdiplus_count\ntw_gdiplus_count:\n  .long ${count}\n")
# The binding stub keeps the argument registers (integer and vector) and the stack as the caller
# left them, asks tw_gdiplus_bind for the function's address and jumps there.
string(APPEND code [=[
.Lbind_all:
  push %rbp
  mov %rsp, %rbp
  tw_save_argument_registers
  mov %r11d, %edi
  call tw_gdiplus_bind@PLT
  mov %rax, %r11
  tw_restore_argument_registers %r10
  pop %rbp
  jmp *%r11
]=])
set(all "${text}${slots}${strings}${code}")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL all)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${all}")
