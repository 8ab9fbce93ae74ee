// The text buffer: line breaks, changes with the positions they move, grouped undo and redo, the
// history limit, line flags and bookmarks, offsets, and a seeded run against a plain string model.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/text/TextBufferView.h"

namespace {

using Buffer = CCrystalTextBuffer;

// A view that moves its tracked positions across every change and notes what it was told.
class ProbeView : public CTextBufferView {
 public:
  // The context is null for updates that move no positions, so it is checked first. The points are
  // adjusted in place, which lets a case compare them before and after a change. A log entry is
  // the flags in hex, '@', and the line in decimal, such as "101@0".
  void UpdateView(CTextBufferView*, CUpdateContext* context, uint32_t flags, int line) override {
    if (context) {
      for (CPoint& p : points) context->AdjustPoint(p);
    }
    log += (log.empty() ? "" : " ") + Hex(flags) + "@" + std::to_string(line);
  }
  // The operation is noted before the hook runs, so a hook that edits the buffer cannot change the
  // order in which the outer operation appears.
  void OnEditOperation(int action, const char* text) override {
    operations += std::to_string(action) + ":" + text + ";";
    if (onEdit) onEdit(action, text);
  }
  static std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%x", v);
    return b;
  }
  std::string Points() const {
    std::string s;
    for (const CPoint& p : points) s += (s.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
    return s;
  }

  std::vector<CPoint> points;
  std::string log;
  std::string operations;
  // Lets a case edit the buffer from inside the notification; left empty, the view only records.
  std::function<void(int, const char*)> onEdit;
};

// The lines joined with '|'.
std::string Lines(const Buffer& b) {
  CString out;
  // The range ends at the last line's length, so a buffer of one empty line gives an empty string
  // and a trailing break shows as a final '|'.
  const int last = b.GetLineCount() - 1;
  b.GetTextRange(0, 0, last, b.GetLineLength(last), out, "|");
  return out.str();
}

std::string Pt(const CPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Types one character the way the edit view does: characters other than a space join the group
// before them.
void Type(Buffer& b, ProbeView& v, CPoint& caret, char ch) {
  // The argument asks to join the group before. Typing "ab c" therefore gives two groups, "ab" and
  // " c": the space opens a group and the c joins it.
  b.OpenUndoGroup(ch != ' ');
  const char text[2] = {ch, 0};
  int endLine = 0, endChar = 0;
  b.InsertText(&v, caret.y, caret.x, text, endLine, endChar, ActionTyping);
  // The buffer reports line and character separately; a CPoint holds the character in x and the
  // line in y.
  caret = CPoint(endChar, endLine);
  b.CloseUndoGroup(&v);
}

// `act` runs first and its returned string is compared with `seen`; `lines` is compared with the
// buffer as `act` left it, so undo and redo inside a case count towards the final text.
struct EdgeCase {
  const char* name;
  const char* start;  // the text before, CR LF between lines
  // Acts on the buffer (already showing `start`, history empty) and says what it saw.
  std::function<std::string(Buffer&, ProbeView&)> act;
  const char* lines;  // the lines after, joined with '|'
  const char* seen;
};

// Opens no undo group of its own, so consecutive calls are undone one by one. The end position
// starts at -1,-1, which makes a refused insertion show that it left the outputs untouched. The
// result reads character first, then line.
std::string Insert(Buffer& b, ProbeView& v, int line, int pos, const char* text) {
  int endLine = -1, endChar = -1;
  const bool ok = b.InsertText(&v, line, pos, text, endLine, endChar, ActionPaste);
  return std::string(ok ? "" : "refused ") + "end=" + std::to_string(endChar) + "," + std::to_string(endLine);
}

const EdgeCase kEdgeCases[] = {
    {"lone LF stays in its line", "", [](Buffer& b, ProbeView& v) { return Insert(b, v, 0, 0, "a\nb"); },
     "a\nb", "end=3,0"},
    {"CR LF breaks once", "", [](Buffer& b, ProbeView& v) { return Insert(b, v, 0, 0, "a\r\nb"); }, "a|b",
     "end=1,1"},
    {"lone CR breaks", "", [](Buffer& b, ProbeView& v) { return Insert(b, v, 0, 0, "a\rb"); }, "a|b", "end=1,1"},
    {"trailing CR LF leaves an empty last line", "",
     [](Buffer& b, ProbeView& v) { return Insert(b, v, 0, 0, "ab\r\n"); }, "ab|", "end=0,1"},
    {"CR before LF of the line's tail breaks; the LF stays", "a\nb",
     [](Buffer& b, ProbeView& v) { return Insert(b, v, 0, 1, "x\r"); }, "ax|\nb", "end=0,1"},
    {"insert within a line moves only positions behind it", "abc|def",
     [](Buffer& b, ProbeView& v) {
       v.points = {{1, 0}, {2, 0}, {3, 0}, {0, 1}};
       const std::string end = Insert(b, v, 0, 1, "xy");
       return end + " " + v.Points() + " " + v.log;
     },
     "axybc|def", "end=3,0 1,0 4,0 5,0 0,1 101@0"},
    {"multi-line insert moves the tail and lines below", "abc|def",
     [](Buffer& b, ProbeView& v) {
       v.points = {{1, 0}, {2, 0}, {2, 1}};
       const std::string end = Insert(b, v, 0, 1, "x\r\ny\r\nz");
       return end + " " + v.Points() + " " + v.log;
     },
     "ax|y|zbc|def", "end=1,2 1,0 2,2 2,3 3@0"},
    {"delete across lines joins them", "abcd|efgh|ij",
     [](Buffer& b, ProbeView& v) {
       v.points = {{1, 0}, {3, 0}, {0, 1}, {1, 1}, {3, 1}, {0, 2}, {2, 2}};
       b.DeleteText(&v, 0, 2, 1, 1, ActionDelete);
       return v.Points() + " " + v.log;
     },
     "abfgh|ij", "1,0 2,0 2,0 2,0 4,0 0,1 2,1 3@0"},
    {"delete within a line", "abcdef",
     [](Buffer& b, ProbeView& v) {
       // Points 2 to 4 collapse to 2, the start of the range, and 6 drops by the two deleted
       // characters to 4.
       v.points = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}};
       b.DeleteText(&v, 0, 2, 0, 4, ActionDelete);
       return v.Points() + " " + v.log;
     },
     "abef", "1,0 2,0 2,0 2,0 4,0 101@0"},
    {"typed a b space c makes two groups", "",
     [](Buffer& b, ProbeView& v) {
       CPoint caret;
       for (char ch : std::string("ab c")) Type(b, v, caret, ch);
       // A record is kept per character even when characters share a group, hence four records for
       // two undo steps.
       std::string s = std::to_string(b.UndoRecords().size()) + " records;";
       b.Undo(caret);
       s += " " + Lines(b) + " caret=" + Pt(caret) + ";";
       b.Undo(caret);
       s += " [" + Lines(b) + "] caret=" + Pt(caret) + " undo=" + std::to_string(b.CanUndo());
       b.Redo(caret);
       s += "; " + Lines(b) + " caret=" + Pt(caret);
       return s;
     },
     "ab", "4 records; ab caret=2,0; [] caret=0,0 undo=0; ab caret=2,0"},
    {"undo of a deletion puts the text back, caret at its end", "abc|def",
     [](Buffer& b, ProbeView&) {
       // Removes "bc", the break and "de", leaving "af". Undo must leave the caret behind the
       // restored text, at 2,1, and redo at the place where the text was removed, 1,0.
       b.DeleteText(nullptr, 0, 1, 1, 2, ActionCut);
       std::string s = Lines(b);
       CPoint caret;
       b.Undo(caret);
       s += " " + Lines(b) + " caret=" + Pt(caret);
       b.Redo(caret);
       return s + " caret=" + Pt(caret);
     },
     "af", "af abc|def caret=2,1 caret=1,0"},
    {"a change after undo discards what could be redone", "",
     [](Buffer& b, ProbeView& v) {
       Insert(b, v, 0, 0, "one");
       Insert(b, v, 0, 3, "two");
       CPoint caret;
       b.Undo(caret);
       const bool before = b.CanRedo();
       // Undo keeps the record of "two" for redo. This insertion takes its place, so two records
       // remain, not three, and CanRedo goes from 1 to 0.
       Insert(b, v, 0, 3, "six");
       return std::to_string(before) + std::to_string(b.CanRedo()) + " " + std::to_string(b.UndoRecords().size());
     },
     "onesix", "10 2"},
    {"modified: clear only back at the start", "",
     [](Buffer& b, ProbeView& v) {
       // The digits are taken in turn: untouched 0, two insertions 1, one undo 1, both undone 0,
       // one redo 1. Being modified thus depends on the place in the history, not on whether a
       // change was ever made.
       std::string s = std::to_string(b.IsModified());
       Insert(b, v, 0, 0, "x");
       Insert(b, v, 0, 1, "y");
       s += std::to_string(b.IsModified());
       CPoint caret;
       b.Undo(caret);
       s += std::to_string(b.IsModified());
       b.Undo(caret);
       s += std::to_string(b.IsModified());
       b.Redo(caret);
       return s + std::to_string(b.IsModified());
     },
     "x", "01101"},
    {"read-only refuses and records nothing", "abc",
     [](Buffer& b, ProbeView& v) {
       // The insertion, the deletion and the undo must each report failure, and the view's log
       // must stay empty: a refused change may not notify anyone.
       b.SetReadOnly(true);
       std::string s = Insert(b, v, 0, 0, "x");
       s += " " + std::to_string(b.DeleteText(&v, 0, 0, 0, 1, ActionDelete));
       CPoint caret;
       s += " " + std::to_string(b.Undo(caret)) + " " + std::to_string(b.UndoRecords().size());
       return s + " [" + v.log + "]";
     },
     "abc", "refused end=-1,-1 0 0 0 []"},
    {"closing a group reports its last change to the source", "",
     [](Buffer& b, ProbeView& v) {
       // The source's reaction inserts text of its own, which starts a group of its own.
       v.onEdit = [&b](int action, const char* text) {
         // The test on action and text keeps the hook from answering its own insertion. That
         // insertion also passes a null source, so the view's operations hold just the typed
         // break.
         if (action == ActionTyping && std::string(text) == "\r\n") {
           int l, c;
           b.InsertText(nullptr, 1, 0, "  ", l, c, ActionAutoIndent);
         }
       };
       int l, c;
       b.InsertText(&v, 0, 0, "\r\n", l, c, ActionTyping);
       std::string s = v.operations + " " + std::to_string(b.UndoRecords().size());
       CPoint caret;
       // Takes back the two indent characters and leaves the break, which shows that the reaction
       // did not join the typing group.
       b.Undo(caret);
       return s + " " + Lines(b);
     },
     "|", "4:\r\n; 2 |"},
    {"undo and redo describe the group's action", "",
     [](Buffer& b, ProbeView& v) {
       CPoint caret;
       // Builds three groups: typing, backspace and paste. Undoing the paste makes it the redo
       // text and brings the backspace up as the next undo text.
       Type(b, v, caret, 'a');
       b.DeleteText(&v, 0, 0, 0, 1, ActionBackspace);
       b.InsertText(&v, 0, 0, "p", caret.y, caret.x, ActionPaste);
       CString undo, redo, none;
       b.DescribeUndo(undo);
       b.Undo(caret);
       b.DescribeRedo(redo);
       std::string s = undo.str() + "/" + redo.str();
       b.DescribeUndo(undo);
       s += "/" + undo.str();
       // Actions 0 to 10 must each have a text that is not empty; -1 and 11, just outside that
       // range, must be rejected.
       for (int action = 0; action <= 10; ++action) {
         CString text;
         s += b.DescribeAction(action, text) && !text.IsEmpty() ? "" : " missing " + std::to_string(action);
       }
       return s + " " + std::to_string(b.DescribeAction(11, none)) + std::to_string(b.DescribeAction(-1, none));
     },
     "", "Paste/Paste/Backspace 00"},
    {"exclusive flag moves from its holder", "a|b|c",
     [](Buffer& b, ProbeView& v) {
       b.ChangeLineFlags(0, 0x10, true, false);
       b.ChangeLineFlags(2, 0x10, true, true);
       std::string s = std::to_string(b.GetLineFlags(0)) + std::to_string(b.GetLineFlags(2)) + " " + v.log;
       b.ChangeLineFlags(2, 0x10, true, true);  // unchanged: nobody is told
       b.ChangeLineFlags(-1, 0x10, false, true);
       return s + " / " + std::to_string(b.GetLineFlags(2)) + " " + v.log;
     },
     "a|b|c", "016 300@0 300@0 300@2 / 0 300@0 300@0 300@2 300@2"},
    {"bookmarks: next and previous wrap", "0|1|2|3|4",
     [](Buffer& b, ProbeView&) {
       // With a single bookmark both searches wrap round the text and come back to the line they
       // started from.
       b.ChangeLineFlags(1, 0x200000, true, false);
       std::string s = std::to_string(b.FindNextBookmarkLine(1)) + std::to_string(b.FindPrevBookmarkLine(1));
       b.ChangeLineFlags(3, 0x80000000u, true, false);
       // With bookmarks on 1 and 3, the search starts after the given line: from 1 it finds 3,
       // from 3 it wraps to 1, from 2 it finds 3 and from 4 it wraps to 1.
       s += " " + std::to_string(b.FindNextBookmarkLine(1)) + std::to_string(b.FindNextBookmarkLine(3)) +
            std::to_string(b.FindNextBookmarkLine(2)) + std::to_string(b.FindNextBookmarkLine(4));
       s += " " + std::to_string(b.FindPrevBookmarkLine(3)) + std::to_string(b.FindPrevBookmarkLine(1)) +
            std::to_string(b.FindPrevBookmarkLine(0)) + std::to_string(b.FindPrevBookmarkLine(2));
       b.ChangeLineFlags(4, 0x100000, true, false);  // below bit 21: not a bookmark
       b.ClearFlagOnAllLines(0xFFE00000u);
       return s + " " + std::to_string(b.FindNextBookmarkLine(0)) + std::to_string(b.GetLineFlags(4));
     },
     "0|1|2|3|4", "11 3131 1331 -11048576"},
    {"offsets map to lines, a break belonging to its line", "abc",
     [](Buffer& b, ProbeView&) {
       std::string s;
       // The last line is treated as if it had a break too: offsets 0 to 5 belong to it, that is
       // its length of 3 plus 2, with 5 included. Offsets -1 and 6 give -1.
       for (int offset = -1; offset <= 6; ++offset) s += std::to_string(b.LineFromOffset(offset)) + " ";
       return s;
     },
     "abc", "-1 0 0 0 0 0 0 -1 "},
    {"offsets over several lines", "ab||c",
     [](Buffer& b, ProbeView&) {
       std::string s;
       for (int offset = 0; offset <= 10; ++offset) s += std::to_string(b.LineFromOffset(offset));
       return s;
     },
     "ab||c", "0000112222-1"},
    {"replacing all text drops the history and resets the views", "abc",
     [](Buffer& b, ProbeView& v) {
       Insert(b, v, 0, 0, "x");
       v.log.clear();
       b.ReplaceAllText(&v, "p\r\nq");
       CString all;
       b.GetAllText(all);
       return std::to_string(b.CanUndo()) + " " + v.log + " " + std::to_string(all == "p\r\nq");
     },
     "p|q", "0 1000@-1 3@0 1"},
    {"positions outside the text throw", "abc|de",
     [](Buffer& b, ProbeView& v) {
       std::string s;
       int l, c;
       CString out;
       const std::vector<std::function<void()>> calls = {
           [&] { b.InsertText(&v, 2, 0, "x", l, c, ActionPaste); },
           [&] { b.InsertText(&v, 1, 3, "x", l, c, ActionPaste); },
           [&] { b.InsertText(&v, 0, -1, "x", l, c, ActionPaste); },
           [&] { b.DeleteText(&v, 0, 2, 0, 1, ActionDelete); },
           [&] { b.DeleteText(&v, 1, 0, 0, 1, ActionDelete); },
           [&] { b.DeleteText(&v, 0, 0, 1, 3, ActionDelete); },
           [&] { b.GetTextRange(0, 0, 0, 4, out); },
           [&] { b.GetLineLength(-1); },
           [&] { b.ChangeLineFlags(5, 1, true, false); },
           [&] { b.FindNextBookmarkLine(2); },
       };
       // A 'T' marks a throw and '-' a normal return, so one string shows which call misbehaved.
       // The record count afterwards proves that the failed changes left nothing in the history.
       for (const auto& call : calls) {
         try {
           call();
           s += "-";
         } catch (const std::out_of_range&) {
           s += "T";
         }
       }
       return s + " " + std::to_string(b.UndoRecords().size());
     },
     "abc|de", "TTTTTTTTTT 0"},
};

TEST(CrystalTextBuffer, EdgeCases) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    Buffer b;
    b.ResetToEmpty(0);
    if (*c.start) {
      std::string start = c.start;
      // Turns '|' into CR LF in two passes. A lone LF in `start` passes through unchanged, which
      // is how a case can begin with "a\nb" as one line.
      for (char& ch : start) {
        if (ch == '|') ch = '\r';
      }
      std::string withBreaks;
      for (char ch : start) {
        withBreaks += ch;
        if (ch == '\r') withBreaks += '\n';
      }
      b.ReplaceAllText(nullptr, withBreaks);
      ASSERT_FALSE(b.CanUndo());
    }
    ProbeView v;
    // Attached after the text is set, so the log a case sees begins empty.
    b.AttachView(&v);
    EXPECT_EQ(c.seen, c.act(b, v));
    EXPECT_EQ(c.lines, Lines(b));
    // The view is declared after the buffer and so is destroyed before it; detaching keeps the
    // buffer from holding a pointer to a view that is gone.
    b.DetachView(&v);
  }
}

TEST(CrystalTextBuffer, EmptyBufferGivesEmptyText) {
  Buffer b;
  ProbeView v;
  b.AttachView(&v);
  b.ResetToEmpty(0);
  // Starts with content to show that GetAllText replaces the string instead of leaving or
  // extending it.
  CString all("x");
  b.GetAllText(all);
  EXPECT_EQ("", all);
  EXPECT_EQ(1, b.GetLineCount());
  EXPECT_EQ("1000@-1", v.log);
  EXPECT_FALSE(b.IsModified());
}

// A history of many groups at the limit drops its oldest whole group before the next record.
TEST(CrystalTextBuffer, LimitDropsOldestWholeGroup) {
  Buffer b;
  b.ResetToEmpty(0);
  ProbeView v;
  CPoint caret;
  for (char ch : std::string("abc")) Type(b, v, caret, ch);  // one group of three records
  for (int i = 0; i < 1021; ++i) Type(b, v, caret, ' ');    // a group each
  // 3 records of "abc" plus 1,021 blanks fill the history exactly; nothing has been dropped yet.
  ASSERT_EQ(1024u, b.UndoRecords().size());
  Type(b, v, caret, ' ');
  // The next record pushes out the oldest group with its three records at once: 1024 - 3 + 1 =
  // 1022. Dropping a single record would leave half a group at the front.
  ASSERT_EQ(1022u, b.UndoRecords().size());
  EXPECT_TRUE(b.UndoRecords()[0].dwFlags & Buffer::UndoGroupStart);
  while (b.CanUndo()) ASSERT_TRUE(b.Undo(caret));
  // The group that typed "abc" is gone, so undoing the rest cannot go back past it.
  EXPECT_EQ("abc", Lines(b));
  EXPECT_EQ("3,0", Pt(caret));
  // The unchanged text is no longer in the history: back at its start the text is still modified.
  EXPECT_TRUE(b.IsModified());
}

// 1,500 characters typed without a blank make one group; at the limit it is dropped whole, the
// next record starts a group, and undo stops at the first record.
TEST(CrystalTextBuffer, OneLongGroupAtTheLimit) {
  Buffer b;
  b.ResetToEmpty(0);
  ProbeView v;
  CPoint caret;
  std::string typed;
  for (int i = 0; i < 1500; ++i) {
    const char ch = static_cast<char>('a' + i % 26);
    typed += ch;
    Type(b, v, caret, ch);
    ASSERT_LE(b.UndoRecords().size(), 1024u);
  }
  // The 1,025th character finds the history full with one group, which is dropped whole; the count
  // then starts again from that character and reaches 476.
  ASSERT_EQ(1500u - 1024u, b.UndoRecords().size());
  // The character asked to join the group before it, but none was left, so its record has to carry
  // the start flag itself.
  EXPECT_TRUE(b.UndoRecords()[0].dwFlags & Buffer::UndoGroupStart);
  CString what;
  b.DescribeUndo(what);
  EXPECT_EQ("Typing", what);
  ASSERT_TRUE(b.Undo(caret));
  // One undo takes back the 476 characters still recorded; the first 1,024 can no longer be
  // undone.
  EXPECT_EQ(typed.substr(0, 1024), Lines(b));
  EXPECT_EQ("1024,0", Pt(caret));
  EXPECT_FALSE(b.CanUndo());
  EXPECT_FALSE(b.Undo(caret));
  EXPECT_TRUE(b.IsModified());
  ASSERT_TRUE(b.Redo(caret));
  EXPECT_EQ(typed, Lines(b));
  EXPECT_FALSE(b.Redo(caret));
}

// Undo texts are the buffer's own copies: the caller's text may change or go after the call.
TEST(CrystalTextBuffer, UndoTextsAreOwnedCopies) {
  Buffer b;
  b.ResetToEmpty(0);
  int l, c;
  {
    std::string text = "hello\r\nworld";
    b.InsertText(nullptr, 0, 0, text.c_str(), l, c, ActionPaste);
    // Overwrites the caller's characters, so a history that kept the pointer would bring back '#'
    // on redo.
    text.assign(text.size(), '#');
  }
  // Inserting a copy of the buffer's own line at its start.
  b.InsertText(nullptr, 1, 0, b.GetLineChars(1), l, c, ActionPaste);
  EXPECT_EQ("hello|worldworld", Lines(b));
  CPoint caret;
  b.Undo(caret);
  b.Undo(caret);
  EXPECT_EQ("", Lines(b));
  b.Redo(caret);
  b.Redo(caret);
  EXPECT_EQ("hello|worldworld", Lines(b));
}

// The model: the text as one string with CR LF between lines, and its states at group boundaries.
struct Model {
  // `states[pos]` is the present text, later entries are what redo can reach. There is one entry
  // more than in groupRecords: group i leads from states[i] to states[i + 1].
  std::vector<std::string> states{""};
  std::vector<int> groupRecords;  // records in each group after the first state
  int pos = 0;
  // Index of the unmodified state; -1 once that state has been dropped, after which no position
  // counts as unmodified.
  int clean = 0;

  // A text with n breaks gives n + 1 lines, so an empty text is one empty line and a trailing
  // break adds an empty last line. A lone LF stays inside its line.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string& t = states[pos];
    size_t from = 0;
    for (;;) {
      const size_t at = t.find("\r\n", from);
      lines.push_back(t.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) return lines;
      from = at + 2;
    }
  }
  size_t Offset(int line, int ch) const {
    const std::vector<std::string> lines = Lines();
    size_t offset = 0;
    for (int i = 0; i < line; ++i) offset += lines[i].size() + 2;
    return offset + ch;
  }
  // One recorded change leading to `text`, joining the group before it when `merge`.
  void Record(const std::string& text, bool merge) {
    // A new change discards what could be redone, before the limit is counted, so undone records
    // do not push out old ones.
    states.resize(pos + 1);
    groupRecords.resize(pos);
    int records = 0;
    for (int n : groupRecords) records += n;
    // A full history loses its oldest group, whatever its size. The indexes shift down by one with
    // it, and the unmodified state, which is always the first, goes too.
    if (records >= 1024) {
      states.erase(states.begin());
      groupRecords.erase(groupRecords.begin());
      --pos;
      clean = -1;
    }
    // Joining replaces the newest state, so undo skips the text in between: "a" then a joined "ab"
    // leaves the states "" and "ab". If the limit has just removed the one group there was, pos is
    // 0 and a new group starts.
    if (merge && pos > 0) {
      states[pos] = text;
      ++groupRecords[pos - 1];
    } else {
      states.push_back(text);
      groupRecords.push_back(1);
      ++pos;
    }
  }
};

// A text of many lines read in any order and edited anywhere, against a vector of lines: line
// breaks inserted and deleted, lines inserted and appended to, each line read back.
TEST(CrystalTextBuffer, ManyLinesReadAndEditedAnywhere) {
  // A fixed seed gives the same run each time, so a failing step number can be reproduced.
  std::mt19937 rng(20261219);
  auto pick = [&](size_t n) { return static_cast<int>(rng() % n); };
  std::vector<std::string> model;
  std::string text;
  for (int i = 0; i < 300; ++i) {
    model.push_back(std::string(static_cast<size_t>(pick(5)), static_cast<char>('a' + i % 26)));
    text += model.back() + (i + 1 < 300 ? "\r\n" : "");
  }
  Buffer b;
  ASSERT_TRUE(b.ReplaceAllText(nullptr, CString(text)));
  const char* parts[] = {"x", "\r\n", "\r", "yz", ""};
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    const int kind = pick(4);
    const int line = pick(model.size());
    if (kind == 0) {
      std::string insert;
      for (int n = pick(4); n > 0; --n) insert += parts[pick(5)];
      const int pos = pick(model[line].size() + 1);
      int endLine, endChar;
      ASSERT_TRUE(b.InsertTextRaw(nullptr, line, pos, insert.c_str(), endLine, endChar, false));
      // Splits the insertion at CR LF or a lone CR: "x\r\nyz" becomes "x" and "yz", and a trailing
      // break leaves an empty last piece.
      std::vector<std::string> pieces{""};
      for (size_t i = 0; i < insert.size(); ++i) {
        if (insert[i] != '\r') {
          pieces.back() += insert[i];
          continue;
        }
        pieces.emplace_back();
        if (i + 1 < insert.size() && insert[i + 1] == '\n') ++i;
      }
      // The tail must be saved before the line is cut; it ends up behind the last piece, which is
      // the line itself when the insertion held no break.
      const std::string tail = model[line].substr(pos);
      model[line] = model[line].substr(0, pos) + pieces[0];
      model.insert(model.begin() + line + 1, pieces.begin() + 1, pieces.end());
      model[line + pieces.size() - 1] += tail;
      ASSERT_EQ(endLine, line + static_cast<int>(pieces.size()) - 1);
    } else if (kind == 1) {
      const int last = std::min(line + pick(40), static_cast<int>(model.size()) - 1);
      const int c1 = pick(model[line].size() + 1), c2 = pick(model[last].size() + 1);
      // A range that runs backwards within one line is not valid for the buffer, so such a draw is
      // skipped.
      if (last == line && c2 < c1) continue;
      ASSERT_TRUE(b.DeleteTextRaw(nullptr, line, c1, last, c2, false));
      // The joined line is built before the erase, since the last line's remainder is still
      // needed. With last == line the erase covers nothing.
      model[line] = model[line].substr(0, c1) + model[last].substr(c2);
      model.erase(model.begin() + line + 1, model.begin() + last + 1);
    } else if (kind == 2) {
      // May equal the number of lines, which puts the new line behind the last one.
      const int position = pick(model.size() + 1);
      b.InsertLine("new", -1, position);
      model.insert(model.begin() + position, "new");
    } else {
      b.AppendToLine(line, "++");
      model[line] += "++";
    }
    ASSERT_EQ(static_cast<int>(model.size()), b.GetLineCount());
    // Lines read backwards and at random, then every line in order every so often.
    for (int n = 0; n < 20; ++n) {
      // The first ten reads go backwards in jumps of seven lines, wrapping by the remainder, so
      // that reading does not follow the text's order; the other ten are random.
      const int l = n < 10 ? static_cast<int>(model.size()) - 1 - n * 7 % static_cast<int>(model.size()) : pick(model.size());
      ASSERT_EQ(model[l], std::string(b.GetLineChars(l), b.GetLineLength(l))) << l;
    }
    if (step % 50 == 0) {
      // Compares up to the terminating NUL without using GetLineLength, so stale characters behind
      // a shortened line would show.
      for (size_t l = 0; l < model.size(); ++l) ASSERT_EQ(model[l], b.GetLineChars(static_cast<int>(l))) << l;
    }
  }
  std::string all;
  for (size_t l = 0; l < model.size(); ++l) all += model[l] + (l + 1 < model.size() ? "\r\n" : "");
  CString got;
  b.GetAllText(got);
  EXPECT_EQ(got.str(), all);
}

// Flag words stay with their lines while line breaks come and go; a line that goes takes its flags.
TEST(CrystalTextBuffer, FlagsMoveWithTheirLines) {
  Buffer b;
  b.ResetToEmpty(0);
  int endLine, endChar;
  ASSERT_TRUE(b.InsertTextRaw(nullptr, 0, 0, "a\r\nb\r\nc\r\nd\r\ne", endLine, endChar, false));
  b.ChangeLineFlags(1, 0x10, true, false);      // b
  b.ChangeLineFlags(3, 0x200000, true, false);  // d, a bookmark
  b.ChangeLineFlags(4, 0x400000, true, false);  // e, a bookmark
  // Lists just the lines with a flag, by text and not by number, so the string stays the same as
  // long as flags follow their lines.
  const auto flagged = [&b] {
    std::string s;
    for (int line = 0; line < b.GetLineCount(); ++line)
      if (b.GetLineFlags(line)) s += std::string(b.GetLineChars(line)) + "=" + std::to_string(b.GetLineFlags(line)) + " ";
    return s;
  };
  const std::string all = "b=16 d=2097152 e=4194304 ";
  ASSERT_EQ(flagged(), all);
  ASSERT_TRUE(b.InsertTextRaw(nullptr, 0, 0, "x\ry\r\n", endLine, endChar, false));  // two lines before a
  EXPECT_EQ(flagged(), all);
  // The lone CR and the CR LF each made a line, x and y, so b moved from 1 to 3, d to 5 and e to
  // 6.
  EXPECT_EQ(b.FindLineWithFlag(0x10), 3);
  EXPECT_EQ(b.FindNextBookmarkLine(0), 5);
  EXPECT_EQ(b.FindNextBookmarkLine(5), 6);
  EXPECT_EQ(b.FindNextBookmarkLine(6), 5);
  EXPECT_EQ(b.FindPrevBookmarkLine(5), 6);
  ASSERT_TRUE(b.InsertTextRaw(nullptr, 3, 1, "\r\n", endLine, endChar, false));  // b split: "b" keeps 16
  EXPECT_EQ(flagged(), all);
  b.InsertLine("new", -1, 0);
  EXPECT_EQ(flagged(), all);
  EXPECT_EQ(b.GetLineCount(), 9);
  // From the end of "b" to inside "d": the lines after b go with their flags, "b" keeps its own.
  ASSERT_TRUE(b.DeleteTextRaw(nullptr, 4, 1, 7, 0, false));
  // The joined line "bd" has the flags of the line where the deletion began; the bookmark of d is
  // gone although its text remains.
  EXPECT_EQ(flagged(), "bd=16 e=4194304 ");
  b.ClearFlagOnAllLines(0x10);
  EXPECT_EQ(flagged(), "e=4194304 ");
  EXPECT_THROW(b.GetLineFlags(b.GetLineCount()), std::out_of_range);
  EXPECT_THROW(b.GetLineChars(-1), std::out_of_range);
}

TEST(CrystalTextBuffer, SeededRunMatchesStringModel) {
  std::mt19937 rng(20261216);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Buffer b;
  b.ResetToEmpty(0);
  ProbeView v;
  b.AttachView(&v);
  Model m;
  const char* parts[] = {"a", "b", "q", " ", "\n", "\r", "\r\n", "xy"};
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const std::vector<std::string> lines = m.Lines();
    // Of ten draws, four insert, three delete, two undo and one redoes. Changes outnumber undos,
    // so the history grows towards its limit during the run.
    const int kind = pick(10);
    const bool merge = pick(3) == 0;
    if (kind < 4) {
      std::string text;
      // May stay empty. The model records such an insertion as well, so the buffer must also count
      // a change of nothing as an undo step; the same goes for a deletion whose ends meet.
      for (int n = pick(4); n > 0; --n) text += parts[pick(8)];
      const int line = pick(static_cast<int>(lines.size()));
      const int ch = pick(static_cast<int>(lines[line].size()) + 1);
      // The model's own reading: CR LF or a lone CR is a line break, a lone LF a character.
      std::string normal;
      // Writes the breaks as the buffer will give them back, for example "a\rb" as "a\r\nb", so
      // the model's text can be compared directly.
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
          normal += text[i];
        } else {
          normal += "\r\n";
          if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        }
      }
      std::string after = m.states[m.pos];
      after.insert(m.Offset(line, ch), normal);
      b.OpenUndoGroup(merge);
      int endLine, endChar;
      ASSERT_TRUE(b.InsertText(&v, line, ch, text.c_str(), endLine, endChar, ActionTyping));
      b.CloseUndoGroup(&v);
      m.Record(after, merge);
      // Measured in the text after Record, because the reported end position refers to the changed
      // text.
      ASSERT_EQ(m.Offset(line, ch) + normal.size(), m.Offset(endLine, endChar));
    } else if (kind < 7) {
      int l1 = pick(static_cast<int>(lines.size())), l2 = pick(static_cast<int>(lines.size()));
      // Lines and then characters are put in order, since the buffer takes no range that runs
      // backwards.
      if (l2 < l1) std::swap(l1, l2);
      int c1 = pick(static_cast<int>(lines[l1].size()) + 1), c2 = pick(static_cast<int>(lines[l2].size()) + 1);
      if (l1 == l2 && c2 < c1) std::swap(c1, c2);
      std::string after = m.states[m.pos];
      const size_t from = m.Offset(l1, c1);
      after.erase(from, m.Offset(l2, c2) - from);
      b.OpenUndoGroup(merge);
      ASSERT_TRUE(b.DeleteText(&v, l1, c1, l2, c2, ActionDelete));
      b.CloseUndoGroup(&v);
      m.Record(after, merge);
    } else if (kind < 9) {
      CPoint caret(-1, -1);
      // Undo must succeed exactly when the model has an earlier state, so a group split or joined
      // differently shows up here.
      ASSERT_EQ(m.pos > 0, b.Undo(caret));
      if (m.pos > 0) {
        --m.pos;
        // The caret must lie within the text as it is after the undo, so that a view can place it
        // directly.
        ASSERT_LT(caret.y, b.GetLineCount());
        ASSERT_LE(caret.x, b.GetLineLength(caret.y));
      }
    } else {
      CPoint caret(-1, -1);
      const bool can = m.pos + 1 < static_cast<int>(m.states.size());
      ASSERT_EQ(can, b.Redo(caret));
      if (can) {
        ++m.pos;
        ASSERT_LT(caret.y, b.GetLineCount());
        ASSERT_LE(caret.x, b.GetLineLength(caret.y));
      }
    }
    CString all;
    b.GetAllText(all);
    ASSERT_EQ(m.states[m.pos], all.str());
    const std::vector<std::string> now = m.Lines();
    ASSERT_EQ(static_cast<int>(now.size()), b.GetLineCount());
    // Each line read on its own, its characters ended by a NUL.
    for (int line = 0; line < b.GetLineCount(); ++line) {
      ASSERT_EQ(now[line], std::string(b.GetLineChars(line), b.GetLineLength(line))) << line;
      ASSERT_EQ('\0', b.GetLineChars(line)[b.GetLineLength(line)]) << line;
    }
    // Once the limit has dropped the first state, clean is -1 and the buffer has to report itself
    // modified at each position.
    ASSERT_EQ(m.pos != m.clean, b.IsModified());
    ASSERT_LE(b.UndoRecords().size(), 1024u);
  }
  // Guards the test itself: with other odds or fewer steps the limit might not be reached, and the
  // dropping of old groups would go unchecked.
  EXPECT_EQ(-1, m.clean) << "the run should have reached the history limit";
}

}  // namespace
