/*
 * A stub of the interpreter's name for every function of TW_RUBY_FUNCTIONS (RubyLibrary.h): a
 * jump through the function's slot tw_ruby_slot_NAME. A slot holds the address of its binding
 * entry until the library is bound: that entry saves the argument registers, calls
 * tw_bind_ruby_library (which fills every slot or ends the process with a message), restores
 * them and jumps through the slot again. The stubs are hidden: they never stand in for the
 * library's own names elsewhere in the process.
 */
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
        pushq   %rdi
        pushq   %rsi
        pushq   %rdx
        pushq   %rcx
        pushq   %r8
        pushq   %r9
        pushq   %rax
        pushq   %r11
        subq    $128, %rsp
        movdqu  %xmm0, 0(%rsp)
        movdqu  %xmm1, 16(%rsp)
        movdqu  %xmm2, 32(%rsp)
        movdqu  %xmm3, 48(%rsp)
        movdqu  %xmm4, 64(%rsp)
        movdqu  %xmm5, 80(%rsp)
        movdqu  %xmm6, 96(%rsp)
        movdqu  %xmm7, 112(%rsp)
        call    tw_bind_ruby_library
        movdqu  0(%rsp), %xmm0
        movdqu  16(%rsp), %xmm1
        movdqu  32(%rsp), %xmm2
        movdqu  48(%rsp), %xmm3
        movdqu  64(%rsp), %xmm4
        movdqu  80(%rsp), %xmm5
        movdqu  96(%rsp), %xmm6
        movdqu  112(%rsp), %xmm7
        addq    $128, %rsp
        popq    %r11
        popq    %rax
        popq    %r9
        popq    %r8
        popq    %rcx
        popq    %rdx
        popq    %rsi
        popq    %rdi
        popq    %rbp
        .cfi_def_cfa rsp, 8
        jmp     *(%r11)
        .cfi_endproc
        .size   tw_ruby_bind_and_jump, . - tw_ruby_bind_and_jump

        .section .note.GNU-stack, "", @progbits
