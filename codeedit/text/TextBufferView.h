#pragma once
// What the text buffer needs of a view that shows it: told of every change, and told when an undo
// group it opened closes. The text view implements it; the buffer does not own its views.
#include <cstdint>

class CUpdateContext;

class CTextBufferView {
 public:
  virtual ~CTextBufferView() = default;
  // A change of the buffer: source is the view that made it (or null), context moves positions
  // across it (null for a reset or a flag change), flags a ViewUpdateFlags word, line the first
  // line concerned (-1 for all).
  virtual void UpdateView(CTextBufferView* source, CUpdateContext* context, uint32_t flags, int line) = 0;
  // An undo group made by this view closed; action and text are those of its last change.
  virtual void OnEditOperation(int action, const char* text) { (void)action; (void)text; }
};
