#pragma once
// The archive record of a compiled code block and its code variables, so that a schematic can
// carry ready machine code next to the text it came from. Older file versions are read through
// the branches their records need. Records are outside input: every size, stage index and code
// offset is checked, and a record that would place data outside a buffer is refused with
// "File corrupted!".
#include <cstdint>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "platform/mfc/CArchive.h"

// Most inputs, outputs, variables and references of one variable that a record can hold.
constexpr int kCodeRecordMaxDeclarations = 255;
constexpr int kCodeRecordMaxVariables = 32767;
constexpr int kCodeRecordMaxRefs = 32767;

// Writes the block record. A block over the record's count limits is refused with a
// CTextException before anything is written.
void SaveCodeBlock(CArchive& ar, const CAsmMem& block);

// Replaces the whole content of block with the record read at the given file version, then binds
// its wave-table fixups to this process's tables. Throws "File corrupted!" (CTextException) for a
// damaged record and std::runtime_error("Missing Loader for VarType") for an unknown variable
// type; the block then keeps what was read so far.
void LoadCodeBlock(CArchive& ar, CAsmMem& block, int version);

// True when the block's machine code runs in this process (its architecture includes x86_64).
// A stored block is used only then, and only when it comes from the plug-in's own payload;
// otherwise its code is compiled again from its text.
bool CodeBlockRunsInThisProcess(const CAsmMem& block);

// A variable record: type byte, name and the fields of its kind, ending with its references.
void SaveCodeVar(CArchive& ar, const CVar& var);
// Reads the rest of a variable record after its type byte and returns the new variable, owned by
// the caller. Types outside 1 to 8 throw std::runtime_error("Missing Loader for VarType").
CVar* LoadCodeVar(CArchive& ar, CAsmMem* owner, int type, int version);

void SaveCodeVarRefs(CArchive& ar, const CVar& var);
// Empties the variable's reference list and reads it at the given file version.
void LoadCodeVarRefs(CArchive& ar, CVar& var, int version);
