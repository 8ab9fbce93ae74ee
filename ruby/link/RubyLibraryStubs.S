/*
 * A stub of the interpreter's name for every function of TW_RUBY_FUNCTIONS (RubyLibrary.h): a
 * jump through the function's slot tw_ruby_slot_NAME. A slot holds the address of its binding
 * entry until the library is bound: that entry saves the argument registers, calls
 * tw_bind_ruby_library (which fills every slot or ends the process with a message), restores
 * them and jumps through the slot again. The stubs are hidden: they never stand in for the
 * library's own names elsewhere in the process.
 */
#include "platform/base/ArgumentRegisters.h"
#include "ruby/link/RubyLibrary.h"

        .macro tw_ruby_stub name
        .text
        .globl  \name
        .hidden \name
        .type   \name, @function
        .p2align 4
\name:
        jmp     *tw_ruby_slot_\name(%rip)
        .size   \name, . - \name
.Lbind_\name:
        leaq    tw_ruby_slot_\name(%rip), %r11
        jmp     tw_ruby_bind_and_jump
        .section .data.rel.local, "aw"
        .p2align 3
        .globl  tw_ruby_slot_\name
        .hidden tw_ruby_slot_\name
        .type   tw_ruby_slot_\name, @object
        .size   tw_ruby_slot_\name, 8
tw_ruby_slot_\name:
        .quad   .Lbind_\name
        .endm

#define TW_RUBY_STUB(name) tw_ruby_stub name ;
TW_RUBY_FUNCTIONS(TW_RUBY_STUB)

/* r11: the slot to jump through once bound. The stack is aligned as at any call entry. */
        .text
        .p2align 4
        .type   tw_ruby_bind_and_jump, @function
tw_ruby_bind_and_jump:
        .cfi_startproc
        pushq   %rbp
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset rbp, 0
        movq    %rsp, %rbp
        .cfi_def_cfa_register rbp
        tw_save_argument_registers
        call    tw_bind_ruby_library
        tw_restore_argument_registers %r11
        popq    %rbp
        .cfi_def_cfa rsp, 8
        jmp     *(%r11)
        .cfi_endproc
        .size   tw_ruby_bind_and_jump, . - tw_ruby_bind_and_jump

        .section .note.GNU-stack, "", @progbits
