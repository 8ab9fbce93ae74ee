#pragma once
/*
 * Assembler macros for stubs that bind a function on its first call and then jump to it: they keep
 * every register a call may pass arguments in (rdi, rsi, rdx, rcx, r8, r9, xmm0 to xmm7), rax (the
 * vector register count of a variadic call) and r11 (the stub's own scratch) across the binder's
 * call. Use them after `push %rbp; mov %rsp, %rbp`, so that the stack is aligned for the call.
 * For assembler files only.
 */
#ifdef __ASSEMBLER__
        .macro tw_save_argument_registers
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
        .endm

        /* The saved r11 goes back into \scratch (r11 itself, or another register when r11 holds the
         * binder's answer). */
        .macro tw_restore_argument_registers scratch
        movdqu  0(%rsp), %xmm0
        movdqu  16(%rsp), %xmm1
        movdqu  32(%rsp), %xmm2
        movdqu  48(%rsp), %xmm3
        movdqu  64(%rsp), %xmm4
        movdqu  80(%rsp), %xmm5
        movdqu  96(%rsp), %xmm6
        movdqu  112(%rsp), %xmm7
        addq    $128, %rsp
        popq    \scratch
        popq    %rax
        popq    %r9
        popq    %r8
        popq    %rcx
        popq    %rdx
        popq    %rsi
        popq    %rdi
        .endm
#endif
