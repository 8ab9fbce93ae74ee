#pragma once
// The file and folder dialog components: a trigger runs the standard dialog modally over the
// schematic window; OK hands the chosen path to the schematic as an undoable state change (doing
// it stores the path and fires output 0), then fires output 1; Cancel fires output 2. The chosen
// path is only handed on: nothing here opens or runs it. Neither stores a record: the path is
// empty after loading.
#include "engine/component/Inst.h"
#include "engine/core/StateData.h"
#include "platform/mfc/CString.h"

// 103 CInstFileDialog
namespace FileDialogPins {
namespace In { enum : int { kOpen, kFilter, kOpenMode, kTitle, kFolder, kFileName, kExtension }; }
namespace Out { enum : int { kPath, kOk, kCancel }; }
}  // namespace FileDialogPins

// 1193 CInstFolderDialog
namespace FolderDialogPins {
namespace In { enum : int { kOpen, kTitle, kFolder }; }
namespace Out { enum : int { kPath, kOk, kCancel }; }
}  // namespace FolderDialogPins

// The filter text of input 1 as a dialog filter: "|"-separated fields read as description and
// pattern pairs ("Text|txt" gives "Text|*.txt|", ".wav" gives "*.wav|*.wav|"); an empty pattern
// ends it. Empty when the text holds no usable pair.
CString BuildDialogFilter(const CString& text);
// The extension of the first "*.x" pattern of a dialog filter that is not "*.*" ("png" for
// "*.png;*.jpg"); empty when there is none.
CString DialogFilterDefaultExtension(const CString& filter);

// A dialog's chosen path as an undo record.
class CPathStateData : public CStateData {
 public:
  explicit CPathStateData(const CString& path) : m_path(path) {}
  CStateData* Clone() const override { return new CPathStateData(m_path); }
  const CString& GetPath() const { return m_path; }

 private:
  CString m_path;
};

class CFileDialogStateData : public CPathStateData {
 public:
  using CPathStateData::CPathStateData;
  CStateData* Clone() const override { return new CFileDialogStateData(GetPath()); }
};

class CFolderDialogStateData : public CPathStateData {
 public:
  using CPathStateData::CPathStateData;
  CStateData* Clone() const override { return new CFolderDialogStateData(GetPath()); }
};

// What the two dialog components share: the path, its state records and the dialog's ending.
class CInstPathDialogBase : public CInst {
 public:
  CInstPathDialogBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  // Linking or unlinking never opens the dialog.
  bool TriggerOnLinkChange(int i) override;
  void SetStateData(CStateData* state) override;
  CString R2L_GetString(TriggerId id, int i) override;

  const CString& GetPath() const { return m_path; }

 protected:
  // The initial folder from a folder input (read with the trigger id when linked): a relative
  // path is made absolute against the schematic folder; an empty result falls back to the
  // schematic folder when the input is linked.
  CString InitialFolder(int input, TriggerId id);
  // OK: the record goes to the undo machinery, then output 1 fires; Cancel: output 2. The whole
  // view repaints after either.
  void Finish(bool ok, CStateData* record);
  // A linked input's text, else the fallback.
  CString LinkedText(int input, TriggerId id, const char* fallback);

  CString m_path;
};

class CInstFileDialog : public CInstPathDialogBase {
 public:
  CInstFileDialog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CStateData* GetStateData() override;
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstFolderDialog : public CInstPathDialogBase {
 public:
  CInstFolderDialog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CStateData* GetStateData() override;
  void L2R_TriggerId(TriggerId id, int i) override;
};
