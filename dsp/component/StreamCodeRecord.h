#pragma once
// The code component's own record inside its component record: edit-area size, connector counts,
// code text, the editor's line flags and at most one compiled code block. Reads the current
// layout and the older one, upgrades old code texts, and decides whether a stored block may run
// here. Records are outside input: counts are checked against the bytes left before anything is
// read for them, and a damaged record throws "File corrupted!" (CTextException) or the archive's
// end-of-file exception.
#include <cstdint>
#include <map>
#include <memory>

#include "asm/code/AsmMem.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CString.h"

// The first file version with the current layout, and the one whose stored blocks may be kept.
constexpr int kCodeRecordCurrentLayoutVersion = 154;
constexpr int kCodeRecordKeepBlockVersion = 161;

// How a record is loaded.
struct SStreamCodeLoadOptions {
  int codeMode = 0;              // 0 assembler text, 1 DSP code
  bool exportMode = false;       // the engine is in export mode: the stored code text is dropped
  bool fromOwnPayload = false;   // the record comes from the plug-in's own payload
  int outputConnectors = 1;      // connectors the component has when the size is applied
  int inputConnectors = 0;
};

struct CStreamCodeRecord {
  static constexpr float kDefaultWidth = 20.0f;
  static constexpr float kDefaultHeight = 18.0f;
  // The count fields of the record are single bytes.
  static constexpr int kMaxStoredConnectors = 255;

  // Inner size of the edit area in grid units.
  float width = kDefaultWidth;
  float height = kDefaultHeight;
  // Connectors: inputs, and outputs not counting output 0.
  int inputCount = 0;
  int outputCount = 0;
  CString text;
  std::map<int32_t, int32_t> lineFlags;
  // After Load: the stored block that may run here; for a record without text whose stored
  // block may not run here, a block with that block's declarations and no code; else null. Save
  // writes it when set.
  std::unique_ptr<CAsmMem> block;
  // After Load: the stored block itself when the record has no text and the block was not kept.
  // It is all the record holds of its code, so the component writes it back when it saves.
  std::unique_ptr<CAsmMem> heldBlock;

  // Load results.
  bool needsCompile = false;  // no usable block: the caller compiles the text when it has an engine
  bool codeError = false;     // stored code was unusable and nothing can replace it
  bool textUpgraded = false;  // an old "stage 1" was rewritten

  // Replaces the fields with the record read at the given file version. The text is kept as it
  // was when the options say export mode (it is read and dropped).
  void Load(CArchive& ar, int version, const SStreamCodeLoadOptions& options);
  // Writes the current layout. More than 255 inputs or outputs cannot be stored: CTextException
  // before anything is written.
  void Save(CArchive& ar) const;
  // For an export save: no code text, and the block compiled from the assembler text as x86_64.
  // The caller holds the audio lock.
  void PrepareExportSave(const CString& assemblerText);

  // The size that a component of outer size (w, h) takes with the given connector counts.
  void SetSize(float outerWidth, float outerHeight, int outputConnectors, int inputConnectors);

  void WriteLineFlags(CArchive& ar) const;
  void ReadLineFlags(CArchive& ar, int version);
  // Rewrites "stage 1" of texts stored by old versions and puts the compatibility line in front
  // of texts older than version 139.
  void UpgradeOldText(int version, int codeMode);

 private:
  void LoadCurrent(CArchive& ar, int version, const SStreamCodeLoadOptions& options);
  void LoadOld(CArchive& ar, int version, const SStreamCodeLoadOptions& options);
  void ReadConnectorCounts(CArchive& ar);
  // Reads one block record; keeps it when it may run here, else holds it as the last one passed.
  void TakeStoredBlock(CArchive& ar, int version, bool mayKeep, std::unique_ptr<CAsmMem>& passed);
  // After the blocks: without text, the last block passed over is held and stands in by its
  // declarations; with text, the text is compiled instead.
  void HoldPassedBlock(std::unique_ptr<CAsmMem> passed);
};

// A block with the declarations and variables of the given one and no code: the connectors of
// code that is held but does not run here.
std::unique_ptr<CAsmMem> CodeDeclarationsOf(const CAsmMem& block);

// The text put in front of code stored before version 139.
extern const char* const kCodeCompatibilityLine;
