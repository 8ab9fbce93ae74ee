// The archive record of a compiled code block, read at a file version chosen by the first byte of
// the input (one of the versions whose layout differs); the rest of the input is the record.
// Bad records are refused with "File corrupted!", an unknown variable type with "Missing Loader
// for VarType", a short one with the archive's end-of-file exception.
#include <stdexcept>

#include "asm/run/CodeBlockRecord.h"
#include "fuzz/FuzzTarget.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"

namespace {
constexpr int kVersions[] = {36, 37, 38, 39, 91, 92, 120, 137, 138, 139, 140, 141, 142, 143, 153, 154, 161};
}

TW_FUZZ_TARGET(code_block) {
  if (size < 1) return;
  const int version = kVersions[data[0] % std::size(kVersions)];
  CMemFile file(data + 1, size - 1);
  CArchive ar(&file, CArchive::load);
  CAsmMem block;
  try {
    LoadCodeBlock(ar, block, version);
  } catch (const CException&) {
  } catch (const std::runtime_error&) {
  }
}
