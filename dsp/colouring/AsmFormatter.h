#pragma once
// Colours assembler code with the assembler grammar itself: its actions push one colour span over
// the text each coloured construct matched. Statements that the assembler would skip for 64-bit
// code (those of an x86_32-only section) are parsed without colours and get one khaki span as a
// whole. A text that does not parse whole writes "ASM Code Error near: " and the rest of the text
// to the debug output. One colouring runs at a time; the state is process-wide and apart from the
// assembler's.
#include "asm/assembler/AsmBase.h"
#include "codeedit/text/ColorSpanList.h"
#include "codeedit/text/LineColours.h"
#include "platform/mfc/CString.h"

// Longest part of the unparsed text that the debug line shows.
constexpr int kAsmFormatterErrorTextLimit = 200;

class CAsmFormatter : public CAsmBase<CAsmFormatter> {
 public:
  // Appends the spans of text to list (not cleared first); -1 when the whole text parsed, else the
  // offset at which parsing stopped.
  static int Format(const CString& text, CColorSpanList* list);
  // The same spans painted into colours (begun over text by the caller); false in ok when one did
  // not fit its palette.
  static int Format(const CString& text, CLineColours* colours, bool* ok);
  // Parses text into the current list; true when the whole text parsed. Unless nested, the state
  // is reset before and after the run.
  static bool Parse(const CString& text, bool nested);
  // Section architecture 3, compatibility mode 0, no declared names, the wave-table names as
  // table names; the stop offset of the last run is -1.
  static void Reset();
  static int LastStopOffset();
  static int SectionArchitecture();

  // Grammar hooks. The conditions are the assembler's for 64-bit code.
  void OnAction(AsmAction action, const char* first, const char* last);
  void OnInstruction(int, const char*, const char*) {}
  bool IsSectionActive() const { return (m_currentSection & 2) == 2; }
  bool Is64BitContext() const { return IsSectionActive(); }
  bool IsCompatibilityMode() const { return CompatibilityMode == 1; }

 private:
  static CAsmFormatter& Instance();
  void Push(const char* first, const char* last, uint32_t colour);

  CColorSpanList* m_list = nullptr;  // the caller's, during Format
  CLineColours* m_colours = nullptr;  // the caller's, during Format
  bool m_paintedAll = true;
  const char* m_base = nullptr;
  int m_stop = -1;
  // The statement being read lies in a section the assembler skips: no span but the khaki one.
  bool m_skippedStatement = false;
};
