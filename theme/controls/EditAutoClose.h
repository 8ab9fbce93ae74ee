#pragma once
// The in-place edit that editor windows open over a value: it reports every change and closes when
// the user presses Enter (single-line), Tab or Escape, clicks outside it or moves the focus away,
// then tells its owner once how it ended. The owner keeps one object and creates its window anew
// for each opening.
#include "theme/controls/EditStyled.h"

class IEditorOwner {
 public:
  virtual ~IEditorOwner() = default;
  virtual void OnEditChanged(const CString& text) = 0;
  // Escape reports the starting text as the final text.
  virtual void OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) = 0;
};

class CEditAutoClose : public CEditStyled {
 public:
  // The command ids of the edit accelerators.
  static constexpr UINT kCopyCommand = 0xE122, kCutCommand = 0xE123, kPasteCommand = 0xE125;

  explicit CEditAutoClose(IEditorOwner* owner) : m_owner(owner) {}
  ~CEditAutoClose() override = default;

  virtual void NotifyFinished(const CString& text, bool tab, bool clickedOutside);
  virtual void NotifyChanged();
  // Enter and Tab finish the edit while this answers true.
  virtual bool CanFinish() { return true; }

  // Ends this opening (once): reads the final text, destroys the window, tells the owner.
  void Finish(bool tab, bool clickedOutside);
  const CString& GetStartText() const { return m_startText; }

 protected:
  bool WindowProc(const Message& message, LRESULT* result) override;
  bool OnReflectedChange() override;

 private:
  IEditorOwner* m_owner;
  CString m_startText;
  bool m_closing = false;
};
