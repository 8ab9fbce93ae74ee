// The preset table text: a tab-separated image of the program names and stored values, one row
// per preset parameter component and one column per program, for spreadsheets and text editors.
#include <exception>
#include <memory>

#include "engine/support/TextHelpers.h"
#include "plugin/presets/PresetBase.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetFloatArray.h"
#include "plugin/presets/PresetStorage.h"
#include "plugin/presets/PresetString.h"
#include "plugin/presets/PresetText.h"

namespace {

// Removes the key (letter case ignored) from the front of the text or fails.
void ExpectKey(CString& text, const char* key) {
  // Leading white space includes line breaks, so blank lines between the header parts do not
  // matter.
  TrimLeadingWhite(text);
  if (!StartsWithNoCase(text, key)) ThrowMalformedPreset();
  text.Delete(0, static_cast<int>(std::char_traits<char>::length(key)));
}

// The number must be at least 1 but is otherwise not used; a missing number reads as 0 and is
// malformed too.
void ExpectCount(CString& text, const char* key) {
  ExpectKey(text, key);
  TrimLeadingWhite(text);
  if (!StartsWith(text, "=")) ThrowMalformedPreset();
  text.Delete(0);
  TrimLeadingWhite(text);
  if (ParseIntField(text, 0) < 1) ThrowMalformedPreset();
}

// A component of the row's kind, without engine and parent, that consumes an unmatched row.
std::unique_ptr<CInstPresetBase> MakeThrowAway(const CString& type) {
  CString kind = type;
  kind.Trim();
  kind.MakeLower();
  if (kind == "float") return std::make_unique<CInstPresetFloat>(189, nullptr, nullptr, 0, 0);
  if (kind == "float array") return std::make_unique<CInstPresetFloatArray>(409, nullptr, nullptr, 0, 0);
  if (kind == "string") return std::make_unique<CInstPresetString>(536, nullptr, nullptr, 0, 0);
  ThrowMalformedPreset();
}

bool ReadTable(CString& text, const PresetList& list, std::vector<CString>& names, bool oneProgram) {
  TrimLeadingWhite(text);
  bool ordering = false;
  // The longer heading is tested first, since the shorter one is a prefix of it and would match as
  // well. 33 is the length of the longer heading.
  if (StartsWithNoCase(text, "Preset Table Format with Ordering")) {
    ordering = true;
    text.Delete(0, 33);
  } else {
    ExpectKey(text, "Preset Table Format");
  }
  ExpectCount(text, "Number of programs");
  ExpectCount(text, "Number of parameters");
  ExpectKey(text, "Parameter");
  ExpectKey(text, "Type");
  if (ordering) ExpectKey(text, "Order");

  if (list.empty()) ThrowMalformedPreset();
  // The column count comes from the first component, not from the number in the text.
  const int columns = list.front()->GetProgramCount();
  for (int c = 0; c < columns; ++c) {
    CString name = ReadCell(text);
    // A header with fewer names than columns gives empty cells at its line break, so names can end
    // up shorter than columns.
    if (!name.IsEmpty()) names.push_back(name);
  }
  // Skips names beyond the columns, so that the rows start at the next line.
  TakeLine(text);

  struct Match {
    CInstPresetBase* inst;
    CString name;
  };
  std::vector<Match> matches;
  // Names are fetched once here, as GetName can read a linked input.
  for (CInstPresetBase* inst : list) matches.push_back({inst, inst->GetName()});

  for (;;) {
    TrimLeadingWhite(text);
    CString name = ReadCell(text);
    name.Trim();
    // White space was trimmed before the cell, so an empty name normally means the end of the
    // text.
    if (name.IsEmpty()) return true;
    CString type = ReadCell(text);
    // The order number is read only to step over it; the components keep their own order.
    if (ordering) ParseIntField(text, 0);
    // The size belongs to the values. For "Float Array (3)", Mid(12) gives "(3)", which goes back
    // to the front of the text for ReadValuesText, and the type is cut to the form that
    // GetTypeString is compared with.
    if (StartsWithNoCase(type, "Float Array (")) {
      text = type.Mid(12) + text;
      type = "Float Array";
    }
    auto found = matches.begin();
    for (; found != matches.end(); ++found)
      if (found->name == name && found->inst->GetTypeString() == type) break;
    if (found != matches.end()) {
      CInstPresetBase* inst = found->inst;
      // A matched component is used up, so a second row with the same name and type goes to the
      // next such component in the list.
      matches.erase(found);
      inst->ReadValuesText(text, oneProgram, false);
    } else {
      // Read as one program: a newly made string component has a table of a single entry, and the
      // rest of the line is dropped.
      MakeThrowAway(type)->ReadValuesText(text, true, false);
    }
  }
}

}  // namespace

// Format replaces whatever text held. Without components or programs only the three heading lines
// are written and names stays as it was. For one program the result is 1 in either case.
int32_t WritePresetTable(CString& text, const PresetList& list, std::vector<CString>& names, bool oneProgram) {
  const int32_t count = list.empty() ? 0 : list.front()->GetProgramCount();
  const int32_t current = list.empty() ? 0 : list.front()->GetCurrentProgram();
  const int32_t columns = oneProgram ? 1 : count;
  text.Format("Preset Table Format\r\nNumber of programs = %d\r\nNumber of parameters = %d\r\n", columns,
              static_cast<int>(list.size()));
  if (count > 0 && !list.empty()) {
    text += "\r\nParameter\tType";
    // Fills names to exactly the number of value columns, so the header and the rows below line
    // up.
    PrepareProgramNames(names, oneProgram, count, current);
    for (const CString& name : names) {
      text += '\t';
      AppendEscapedText(text, name);
    }
    text += "\r\n";
    for (CInstPresetBase* inst : list) {
      AppendEscapedText(text, inst->GetName());
      text += '\t';
      text += inst->GetTypeString();
      text += '\t';
      inst->WriteValuesText(text, oneProgram);
      text += "\r\n";
    }
  }
  return columns;
}

// Turns both the thrown int and standard exceptions into false. Rows read before the failure have
// already stored their values.
bool ReadPresetTable(CString& text, const PresetList& list, std::vector<CString>& names, bool oneProgram) {
  try {
    return ReadTable(text, list, names, oneProgram);
  } catch (int) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}
