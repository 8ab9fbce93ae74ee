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

/*
 * A stretch of frames in one entry.
 *
 *   void tw_call_generated_stretch(const void* entry, int32_t firstFrame, int32_t count, void* data,
 *                                  int32_t* frameSlot, int32_t* positionSlot,
 *                                  void (*afterFrame)(void* context, int32_t frame), void* context,
 *                                  int32_t emptyX87)
 *
 * The floating-point state is set once, then entry is called count times, the first time with
 * ecx = firstFrame and each later time with the next frame index; rdx holds data at every call.
 * Before each call the frame index is stored at frameSlot (never null) and at positionSlot (null
 * for none), so that a caller that jumps out of a faulting frame knows which frame it was. After
 * each frame, afterFrame (null for none) is called with context and the frame's index, with the
 * frame's floating-point state still set: an output stage hands the frame to its buffers there
 * without leaving the stretch.
 *
 * The entry, the data pointer, the frame index and the frames left stay in r12 to r15: the
 * assembler encodes no register above rdi, so generated code cannot reach them, and whatever it
 * calls keeps them as the calling convention asks. Every other general register, rbx and rbp
 * included, is the code's to change. When emptyX87 is not 0 the x87 register stack is emptied
 * (emms) after every frame, as values a frame left on it would otherwise overflow it a few frames
 * later; the caller passes 0 for code it found, when building it, to hold no x87 instruction and
 * no call.
 */
/* The frame loop, with emms after each frame when x87 is 1; one copy of it for each case, so
 * that a frame pays for no test of the choice. */
        .macro  STRETCH_LOOP name, x87
        .p2align 4
\name:
        mov     rax, qword ptr [rsp + 32]
        mov     dword ptr [rax], r14d
        mov     rax, qword ptr [rsp + 40]
        test    rax, rax
        jz      \name\()_call
        mov     dword ptr [rax], r14d
\name\()_call:
        mov     ecx, r14d
        mov     rdx, r13
        call    r12
        .if \x87
        emms
        .endif
        mov     rax, qword ptr [rsp + 56]
        test    rax, rax
        jnz     \name\()_hand_on
\name\()_next:
        add     r14d, 1
        sub     r15d, 1
        jnz     \name
        .endm

/* After a frame of the loop name: afterFrame(context, frame index), then on with the loop. */
        .macro  STRETCH_HAND_ON name
\name\()_hand_on:
        mov     rdi, qword ptr [rsp + 64]
        mov     esi, r14d
        call    rax
        jmp     \name\()_next
        .endm

        .globl  tw_call_generated_stretch
        .hidden tw_call_generated_stretch
        .type   tw_call_generated_stretch, @function
        .p2align 4
tw_call_generated_stretch:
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
        /* 8 (return) + 48 (six registers) + 72 = 128: every call below sees an aligned stack.
         * [rsp] caller MXCSR, [rsp+4] caller x87 control word, [rsp+8] and [rsp+12] the values
         * the code runs with, [rsp+32] frameSlot, [rsp+40] positionSlot,
         * [rsp+56] afterFrame, [rsp+64] its context; the three stack arguments lie at [rsp+128],
         * [rsp+136] and [rsp+144]. */
        sub     rsp, 72
        .cfi_adjust_cfa_offset 72
        test    edx, edx
        jle     .Lstretch_done_early
        stmxcsr dword ptr [rsp]
        fnstcw  word ptr [rsp + 4]
        mov     dword ptr [rsp + 8], 0x1F80  /* all exceptions masked, round to nearest */
        mov     word ptr [rsp + 12], 0x037F  /* x87: all masked, extended precision, nearest */
        ldmxcsr dword ptr [rsp + 8]
        fninit
        fldcw   word ptr [rsp + 12]
        mov     r12, rdi
        mov     r13, rcx
        mov     r14d, esi
        mov     r15d, edx
        mov     qword ptr [rsp + 32], r8
        mov     qword ptr [rsp + 40], r9
        mov     rax, qword ptr [rsp + 128]
        mov     qword ptr [rsp + 56], rax
        mov     rax, qword ptr [rsp + 136]
        mov     qword ptr [rsp + 64], rax
        cmp     dword ptr [rsp + 144], 0
        jne     .Lstretch_frame_x87
        STRETCH_LOOP .Lstretch_frame, 0
        jmp     .Lstretch_end
        STRETCH_LOOP .Lstretch_frame_x87, 1
.Lstretch_end:
        fninit
        fldcw   word ptr [rsp + 4]
        ldmxcsr dword ptr [rsp]
.Lstretch_done_early:
        .cfi_remember_state
        add     rsp, 72
        .cfi_adjust_cfa_offset -72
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
        .cfi_restore_state
        STRETCH_HAND_ON .Lstretch_frame
        STRETCH_HAND_ON .Lstretch_frame_x87
        .cfi_endproc
        .size   tw_call_generated_stretch, . - tw_call_generated_stretch

        .section .note.GNU-stack, "", @progbits
