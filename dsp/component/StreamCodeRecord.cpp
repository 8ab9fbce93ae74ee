#include "dsp/component/StreamCodeRecord.h"

#include <algorithm>
#include <cmath>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmVar.h"
#include "asm/run/CodeBlockRecord.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/component/ConnectorBase.h"
#include "platform/base/DebugOutput.h"
#include "platform/mfc/Exceptions.h"

const char* const kCodeCompatibilityLine = "# COMPATIBILITY_3_0_8 // remove this line and check for errors\r\n";

namespace {

constexpr int kLineFlagPairsVersion = 153;
constexpr int kLineFlagWordsVersion = 144;
constexpr int kSecondBlockFlagVersion = 86;
constexpr int kStageUpgradeVersion = 112;
constexpr int kCompatibilityLineVersion = 139;

template <typename T>
T Read(CArchive& ar) {
  T value{};
  ar >> value;
  return value;
}

// Reads a block record of an older layout, whose blocks are never kept.
std::unique_ptr<CAsmMem> ReadPassedBlock(CArchive& ar, int version) {
  auto stored = std::make_unique<CAsmMem>();
  LoadCodeBlock(ar, *stored, version);
  return stored;
}

}  // namespace

void CStreamCodeRecord::Load(CArchive& ar, int version, const SStreamCodeLoadOptions& options) {
  block.reset();
  heldBlock.reset();
  needsCompile = false;
  codeError = false;
  textUpgraded = false;
  if (version >= kCodeRecordCurrentLayoutVersion)
    LoadCurrent(ar, version, options);
  else
    LoadOld(ar, version, options);
}

void CStreamCodeRecord::LoadCurrent(CArchive& ar, int version, const SStreamCodeLoadOptions& options) {
  const float w = Read<float>(ar);
  const float h = Read<float>(ar);
  SetSize(w + 4, h + 2, options.outputConnectors, options.inputConnectors);
  ReadConnectorCounts(ar);
  const CString stored = Read<CString>(ar);
  if (!options.exportMode) text = stored;
  ReadLineFlags(ar, version);

  const int blocks = Read<uint8_t>(ar);
  ar.CheckAvailable(static_cast<uint64_t>(blocks));
  // Only the plug-in's own payload may hand over machine code, and only code of this process's
  // architecture; anything else is compiled again from its text.
  const bool mayKeep = version >= kCodeRecordKeepBlockVersion && options.fromOwnPayload;
  std::unique_ptr<CAsmMem> passed;
  for (int i = 0; i < blocks; ++i) TakeStoredBlock(ar, version, mayKeep, passed);
  if (!block) HoldPassedBlock(std::move(passed));
}

void CStreamCodeRecord::HoldPassedBlock(std::unique_ptr<CAsmMem> passed) {
  if (!passed || !text.IsEmpty()) {
    needsCompile = true;
    return;
  }
  // The stored code is all there is: it is kept for saving, and its declarations give the
  // component its connectors. Code for another architecture cannot run in the plug-in either.
  block = CodeDeclarationsOf(*passed);
  if (!CodeBlockRunsInThisProcess(*passed)) {
    DebugOutput("stored x86_32 code cannot run in a 64-bit process");
    codeError = true;
  }
  heldBlock = std::move(passed);
}

void CStreamCodeRecord::LoadOld(CArchive& ar, int version, const SStreamCodeLoadOptions& options) {
  std::unique_ptr<CAsmMem> passed;
  if (Read<uint8_t>(ar) != 0) passed = ReadPassedBlock(ar, version);
  // The text field is always read so that the fields after it line up; export mode drops it.
  const CString stored = Read<CString>(ar);
  if (!options.exportMode) text = stored;
  UpgradeOldText(version, options.codeMode);
  const float w = Read<float>(ar);
  const float h = Read<float>(ar);
  SetSize(w + 4, h + 2, options.outputConnectors, options.inputConnectors);
  ReadConnectorCounts(ar);
  (void)Read<CString>(ar);
  (void)Read<uint8_t>(ar);
  if (version >= kSecondBlockFlagVersion && Read<uint8_t>(ar) != 0) passed = ReadPassedBlock(ar, version);
  ReadLineFlags(ar, version);
  HoldPassedBlock(std::move(passed));
}

void CStreamCodeRecord::TakeStoredBlock(CArchive& ar, int version, bool mayKeep, std::unique_ptr<CAsmMem>& passed) {
  auto stored = std::make_unique<CAsmMem>();
  LoadCodeBlock(ar, *stored, version);
  if (mayKeep && CodeBlockRunsInThisProcess(*stored))
    block = std::move(stored);  // of several usable blocks the last one is kept
  else
    passed = std::move(stored);
}

std::unique_ptr<CAsmMem> CodeDeclarationsOf(const CAsmMem& block) {
  auto declarations = std::make_unique<CAsmMem>();
  declarations->Inputs() = block.Inputs();
  declarations->Outputs() = block.Outputs();
  declarations->SetArchitecture(CAsmMem::ARCH_X86_64);
  // The variables keep their sizes and names (value inputs feed them); their code references
  // point into code this block does not have, so placing them patches nothing.
  for (const CVar* var : block.Vars())
    if (CVar* copy = var->Clone(declarations.get())) declarations->AddVar(copy);
  return declarations;
}

void CStreamCodeRecord::ReadConnectorCounts(CArchive& ar) {
  inputCount = Read<uint8_t>(ar);
  outputCount = Read<uint8_t>(ar);
}

void CStreamCodeRecord::Save(CArchive& ar) const {
  if (inputCount < 0 || inputCount > kMaxStoredConnectors || outputCount < 0 ||
      outputCount > kMaxStoredConnectors)
    throw CTextException("Too many connectors to save a code component");
  ar << width << height;
  ar << static_cast<uint8_t>(inputCount) << static_cast<uint8_t>(outputCount);
  ar << text;
  WriteLineFlags(ar);
  ar << static_cast<uint8_t>(block ? 1 : 0);
  if (block) SaveCodeBlock(ar, *block);
}

void CStreamCodeRecord::PrepareExportSave(const CString& assemblerText) {
  text = CString();
  block.reset(CAsmCompiler::Compile(assemblerText, CAsmMem::ARCH_X86_64));
}

void CStreamCodeRecord::SetSize(float outerWidth, float outerHeight, int outputConnectors, int inputConnectors) {
  const float minWidth = 1.0f;
  const float minHeight = 2.0f * static_cast<float>(std::max(outputConnectors, inputConnectors + 1));
  width = outerWidth - 4;
  height = outerHeight - 2;
  // A size that is no number, or a width beyond the pin offsets (a damaged record), takes the
  // smallest size.
  width = StoredSizeOr(width, minWidth);
  if (!(height >= minHeight) || !std::isfinite(height)) height = minHeight;
}

void CStreamCodeRecord::WriteLineFlags(CArchive& ar) const { WriteLineFlagPairs(ar, lineFlags); }

void CStreamCodeRecord::ReadLineFlags(CArchive& ar, int version) {
  if (version >= kLineFlagPairsVersion)
    ReadLineFlagPairs(ar, &lineFlags);
  else if (version >= kLineFlagWordsVersion)
    ReadLineFlagWords(ar, &lineFlags);
}

void CStreamCodeRecord::UpgradeOldText(int version, int codeMode) {
  if (version <= kStageUpgradeVersion && (codeMode == 0 || codeMode == 1)) {
    const char* replacement = codeMode == 0 ? "stage2;" : "stage(2)";
    const int replacementLength = codeMode == 0 ? 7 : 8;
    int pos = 0;
    int start;
    while ((start = text.Find("stage", pos)) >= 0) {
      const int afterWord = start + 5;
      int end = -1;  // last character of the text to replace
      if (codeMode == 0) {
        const int semicolon = text.Find(';', afterWord);
        if (semicolon >= 0) {
          CString number = text.Mid(afterWord, semicolon - afterWord);
          if (number.Trim() == "1") end = semicolon;
        }
      } else {
        const int open = text.Find('(', afterWord);
        if (open >= 0) {
          CString word = text.Mid(start, open - start);
          const int close = text.Find(')', open);
          if (word.Trim() == "stage" && close >= 0) {
            CString number = text.Mid(open + 1, close - open - 1);
            if (number.Trim() == "1") end = close;
          }
        }
      }
      if (end < 0) {
        pos = afterWord;
        continue;
      }
      const CString found = text.Mid(start, end - start + 1);
      text.Replace(found, replacement);
      textUpgraded = true;
      // Go on right after the replacement, which now stands where the old one began.
      pos = start + replacementLength;
    }
  }
  if (version < kCompatibilityLineVersion) text = CString(kCodeCompatibilityLine) + text;
}
