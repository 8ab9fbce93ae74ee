#pragma once
// Calling generated machine code from C++, guarded against faults inside it.
#include <cstdint>

struct SCodeFaultRecord;

// The trampoline (CodeTrampoline.S): frame counter into ecx, data pointer stays in rdx,
// callee-saved registers kept, stack aligned, MXCSR 0x1F80 and x87 control word 0x037F while the
// code runs, the caller's values afterwards. entry must be executable code that returns.
extern "C" void tw_call_generated_code(const void* entry, int32_t frameCounter, void* data);

// The stretch entry (CodeTrampoline.S): MXCSR and the x87 control word are set once, then entry
// is called count times with ecx = firstFrame, firstFrame + 1, ... and rdx = data; before each
// call the frame index is stored at frameSlot (never null) and at positionSlot (when not null).
// The x87 register stack is emptied after every frame unless emptyX87 is 0; the caller's state is
// restored at the end. After each frame, afterFrame (when not null) is called with context and the
// frame's index. The loop keeps its state in r12 to r15, which the code must keep as any callee does
// (the assembler encodes no register above rdi).
using AfterFrameFn = void (*)(void* context, int32_t frame);
extern "C" void tw_call_generated_stretch(const void* entry, int32_t firstFrame, int32_t count, void* data,
                                          int32_t* frameSlot, int32_t* positionSlot, AfterFrameFn afterFrame,
                                          void* context, int32_t emptyX87);

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGTRAP on the alternate signal
// stack. The handlers found there before become the previous handlers, which receive every
// signal that does not come from guarded generated code. Calling it again (after an embedded
// interpreter installed handlers of its own) puts ours back on top; the first guarded call
// installs it when nobody did.
void InstallCodeFaultHandler();

// Faults outside generated code on the calling thread go to handler (as sigaction gives it; one
// without a handler function is ignored) instead of the previous handler: an embedded interpreter's
// own, which turns an overflow of its thread's stack into an error of the script. The thread gets
// an alternate signal stack, so that the handlers run when its stack is spent. One thread at a time
// is routed so; a later call for another thread replaces the first. It installs nothing: it serves
// faults that reach the handler InstallCodeFaultHandler put in place. False for an unguarded signal.
bool RouteThreadFaults(int sig, const struct sigaction& handler);

// Code that guarded code calls rather than the guard itself (a poly section's voice code, called
// from the per-frame block): a fault inside a registered block is caught by the guarded call it
// runs under, and recorded with that block's base and size. Register a block before any code can
// call it and unregister it before its memory is released. False when the table is full (the
// block then runs unguarded) or the arguments are empty.
bool RegisterCalledCode(const void* code, uint32_t codeSize);
void UnregisterCalledCode(const void* code);

// Runs the code that starts at code (codeSize bytes) through the trampoline under the fault
// guard, recording a fault in record (null: the process-wide record; an engine passes its own so
// that a fault silences only that engine). A fault inside that code is recorded (code base, size, faulting instruction address),
// "Assembler Exception at 0x...\r\n" goes to the debug output, the caller's x87 and MXCSR state
// is restored and false is returned. While a fault is recorded the code is not called at all
// (false). True when the code ran to its end.
bool CallGeneratedCode(const void* code, uint32_t codeSize, int32_t frameCounter, void* data,
                       SCodeFaultRecord* record = nullptr);

// Runs count frames of the code through the stretch entry under one arming of the fault guard:
// frame i gets ecx = firstFrame + i, and its index is stored at positionSlot (when not null)
// before it runs. A fault is recorded and reported as by CallGeneratedCode and abandons the rest
// of the stretch; framesRun (when not null) receives the number of frames that ran to their end.
// afterFrame (when not null) runs after each frame that ran to its end, inside the stretch.
// x87Touched false says that the code holds no x87 instruction and calls nothing (CodeMayTouchX87,
// asked when the code was built): the x87 register stack is then not emptied after each frame.
// False when a fault ended the stretch or one was already recorded (then nothing runs).
bool CallGeneratedStretch(const void* code, uint32_t codeSize, int32_t firstFrame, int32_t count, void* data,
                          int32_t* positionSlot = nullptr, int32_t* framesRun = nullptr,
                          SCodeFaultRecord* record = nullptr, AfterFrameFn afterFrame = nullptr,
                          void* context = nullptr, bool x87Touched = true);

// Calls function(context) under the same guard, for native code of a user library: a processor
// fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP) whose instruction lies in [rangeBase,
// rangeBase + rangeSize) abandons the call, restores the caller's x87 and MXCSR state, stores the
// signal number in *signal and returns false; nothing is recorded or reported. Faults elsewhere
// go to the previous handlers as always. True when the function returned.
bool CallGuardedFunction(void (*function)(void*), void* context, const void* rangeBase, uint32_t rangeSize,
                         int* signal);
