/*
 * Entry from C++ into generated machine code.
 *
 *   void tw_call_generated_code(const void* entry, int32_t frameCounter, void* data)
 *
 * The generated code expects the frame counter in ecx and the data-area pointer in rdx (its
 * prologue keeps that pointer in rbp). The callee-saved registers are kept here, the stack is
 * 16-byte aligned at the call, and MXCSR and the x87 control word hold known values while the
 * code runs; the caller's values are restored afterwards, and the x87 register stack is left
 * empty whatever the code left on it.
 */

        .intel_syntax noprefix
        .text
        .globl  tw_call_generated_code
        .hidden tw_call_generated_code
        .type   tw_call_generated_code, @function
        .p2align 4
tw_call_generated_code:
        .cfi_startproc
        push    rbp
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset rbp, 0
        push    rbx
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset rbx, 0
        push    r12
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset r12, 0
        push    r13
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset r13, 0
        push    r14
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset r14, 0
        push    r15
        .cfi_adjust_cfa_offset 8
        .cfi_rel_offset r15, 0
        /* 8 (return) + 48 (six registers) + 24 = 80: the call below sees an aligned stack. */
        sub     rsp, 24
        .cfi_adjust_cfa_offset 24
        stmxcsr dword ptr [rsp]
        fnstcw  word ptr [rsp + 4]
        mov     dword ptr [rsp + 8], 0x1F80  /* all exceptions masked, round to nearest */
        mov     word ptr [rsp + 12], 0x037F  /* x87: all masked, extended precision, nearest */
        ldmxcsr dword ptr [rsp + 8]
        fninit
        fldcw   word ptr [rsp + 12]
        mov     rax, rdi
        mov     ecx, esi
        call    rax
        fninit
        fldcw   word ptr [rsp + 4]
        ldmxcsr dword ptr [rsp]
        add     rsp, 24
        .cfi_adjust_cfa_offset -24
        pop     r15
        .cfi_adjust_cfa_offset -8
        pop     r14
        .cfi_adjust_cfa_offset -8
        pop     r13
        .cfi_adjust_cfa_offset -8
        pop     r12
        .cfi_adjust_cfa_offset -8
        pop     rbx
        .cfi_adjust_cfa_offset -8
        pop     rbp
        .cfi_adjust_cfa_offset -8
        ret
        .cfi_endproc
        .size   tw_call_generated_code, . - tw_call_generated_code

        .section .note.GNU-stack, "", @progbits
