#pragma once
// Input of the schematic window: the editor's pointer feedback. The library's own cursor ids, the
// pictures behind them, the hint texts the feedback shows, and the split of an action-bar hint.
#include "platform/mfc/CString.h"
#include "platform/ui/window/Cursor.h"

namespace editorcursor {
constexpr CursorId kIBeam = 5000;           // text I-beam
constexpr CursorId kMoveSquare = 5001;      // four-headed move arrow around a small square
constexpr CursorId kSmallMove = 5002;       // small four-headed move arrow
constexpr CursorId kCrossHair = 5003;       // thin cross-hair
constexpr CursorId kNotAllowed = 5004;      // barred circle
constexpr CursorId kGrabbing = 5005;        // closed hand
constexpr CursorId kOpenHand = 5006;        // open hand
constexpr CursorId kArrow = 5008;           // arrow
constexpr CursorId kArrowNo = 5009;         // arrow with a barred circle
constexpr CursorId kArrowLink = 5010;       // arrow with a link mark
constexpr CursorId kMove = 5012;            // four-headed move arrow
constexpr CursorId kMoveHand = 5014;        // four-headed move arrow with a pointing hand
constexpr CursorId kArrowMark = 5017;       // arrow with a small mark
constexpr CursorId kArrowPage = 5018;       // arrow with a small page
constexpr CursorId kArrowPlain = 5020;      // arrow
constexpr CursorId kSizeWE = 5022;          // left-right arrow between two bars
constexpr CursorId kSizeNS = 5023;          // up-down arrow across a bar
constexpr CursorId kArrowLeftRight = 5024;  // arrow with a left-right arrow
constexpr CursorId kArrowSquare = 5025;     // arrow with a filled square
}  // namespace editorcursor

// Registers the pictures of the editor's cursor ids with the window layer (once per process).
void RegisterEditorCursors();

// An action-bar hint string: the part before the first line break is the text, the rest the
// caption; without a line break the whole string is the text and the caption is empty.
void SplitActionHint(const CString& hint, CString& text, CString& caption);
