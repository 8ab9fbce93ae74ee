#pragma once
// The X CLIPBOARD selection as the mirror of the in-process clipboard's text. Text set here makes
// an unmapped window of ours the selection's owner, which answers TARGETS, UTF8_STRING, TEXT
// (both UTF-8) and STRING (Latin-1); text held by another client is fetched as UTF8_STRING (else
// STRING), sent at once or in pieces up to 4 MB, and turned into Windows-1252, "?" standing for
// characters it lacks; its picture is fetched as image/png the same way. A picture set here is
// offered as image/png instead of text. UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/transfer/Clipboard.h"

class X11SelectionTransfer;

class X11Clipboard : public IClipboardMirror {
 public:
  explicit X11Clipboard(void* display);  // Display*; the connection outlives this object
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // Handles an event meant for the selection window; false for every other event.
  bool HandleEvent(void* event);
  unsigned long SelectionWindow() const { return m_window; }

  // IClipboardMirror
  void OnTextSet(const std::string& ansi) override;
  void OnCleared() override;
  bool ForeignText(std::string* ansi, bool* hasText) override;
  bool IsForeignOwner() override;
  // The picture is offered as image/png alone.
  void OnImageSet(const std::vector<uint8_t>& png) override;
  // Another client's image/png, sent at once or in pieces up to 4 MB.
  bool ForeignImage(std::vector<uint8_t>* png) override;

 private:
  // Fetches the selection converted to a target into *bytes; false when the owner refused or
  // did not answer in time.
  bool Fetch(unsigned long target, std::string* bytes);
  void Answer(void* request);
  // Another program holds the selection now: our text leaves the clipboard.
  void LoseOwnership();

  void* m_display;
  unsigned long m_window = 0;
  unsigned long m_clipboard = 0, m_targets = 0, m_utf8 = 0, m_text = 0, m_incr = 0, m_property = 0;
  std::string m_owned;  // the Windows-1252 text we offer while we own the selection
  std::vector<uint8_t> m_png;  // or the picture we offer (then no text)
  unsigned long m_pngTarget = 0;
  bool m_owner = false;
  std::unique_ptr<X11SelectionTransfer> m_pieces;  // another client's answer as it arrives
};
