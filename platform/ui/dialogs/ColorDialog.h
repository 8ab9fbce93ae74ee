#pragma once
// The colour-dialog service, shaped like the message-box one. One backend answers every dialog: a
// scripted recorder in tests; with a display and the zenity program, its colour selection run while
// the UI loop keeps turning; otherwise the dialog is cancelled at once.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct ColorDialogRequest {
  uint32_t initialRgb = 0;  // 0x00RRGGBB
};

class IColorDialogBackend {
 public:
  virtual ~IColorDialogBackend() = default;
  // The chosen colour as 0x00RRGGBB; nullopt when the dialog was cancelled.
  virtual std::optional<uint32_t> Show(const ColorDialogRequest& request) = 0;
};

// Installs a backend (null restores the default) and returns the previous one.
IColorDialogBackend* SetColorDialogBackend(IColorDialogBackend* backend);

// Shows the modal colour dialog with the initial colour (0x00RRGGBB). True on OK with *chosenRgb
// set; false when cancelled (then *chosenRgb is untouched).
bool ShowColorDialog(uint32_t initialRgb, uint32_t* chosenRgb);

// A colour text as zenity prints it ("rgb(r,g,b)", "rgba(r,g,b,a)" or "#rrggbb") as 0x00RRGGBB;
// nullopt for anything else.
std::optional<uint32_t> ParseColorDialogText(const std::string& text);

// Test backend: records every request and answers from a script (then Cancel).
class ColorDialogRecorder : public IColorDialogBackend {
 public:
  ColorDialogRecorder();
  ~ColorDialogRecorder() override;
  std::optional<uint32_t> Show(const ColorDialogRequest& request) override;
  // A colour to answer with (OK), or nullopt for Cancel.
  void QueueAnswer(std::optional<uint32_t> rgb);
  std::vector<ColorDialogRequest> Requests() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<ColorDialogRequest> m_requests;
  std::deque<std::optional<uint32_t>> m_answers;
  IColorDialogBackend* m_previous;
};
