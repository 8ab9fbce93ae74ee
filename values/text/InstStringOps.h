#pragma once
// Components that compute on text without keeping a value: find, overwrite, cut, split, the line
// break, character code, hexadecimal digits, and the conversions between a text and a string
// array. A trigger passes on to the outputs; a pull reads the inputs with the pull's id and
// computes. Positions and lengths count bytes.
#include "engine/component/Inst.h"

namespace StringFindPins {
namespace In { enum : int { kText, kSearch, kCaseSensitive, kFromEnd }; }
namespace Out { enum : int { kPosition }; }
}
namespace StringReplacePins {
namespace In { enum : int { kText, kPosition, kReplacement }; }
namespace Out { enum : int { kText }; }
}
namespace StringSubStrPins {
namespace In { enum : int { kText, kStart, kCount }; }
namespace Out { enum : int { kText }; }
}
namespace StringSplitPins {
namespace In { enum : int { kText, kPosition }; }
namespace Out { enum : int { kLeft, kRight }; }
}
namespace StringConvertPins {  // the one-input, one-output conversions
namespace In { enum : int { kText }; }
namespace Out { enum : int { kResult }; }
}
namespace StringToStringArray2Pins {
namespace In { enum : int { kText, kSeparator, kPieceLength }; }
namespace Out { enum : int { kArray }; }
}
namespace StringArrayToString2Pins {
namespace In { enum : int { kArray, kSeparator }; }
namespace Out { enum : int { kText }; }
}

// The trigger rule shared by the family.
class CInstStringOperation : public CInst {
 public:
  enum class TriggerRule { kPassOn, kPassOnToBoth, kOncePerId, kNone };

  CInstStringOperation(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, TriggerRule rule,
                       int nameId, int helpId);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  TriggerRule m_rule;
  int m_nameId;
  int m_helpId;
  int32_t m_lastPassedId = -1;
};

class CInstStringFind : public CInstStringOperation {
 public:
  CInstStringFind(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
};

class CInstStringReplace : public CInstStringOperation {
 public:
  CInstStringReplace(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

class CInstStringSubStr : public CInstStringOperation {
 public:
  CInstStringSubStr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

class CInstStringSplit : public CInstStringOperation {
 public:
  CInstStringSplit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

class CInstStringNewLine : public CInstStringOperation {
 public:
  CInstStringNewLine(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

class CInstStringToAscii : public CInstStringOperation {
 public:
  CInstStringToAscii(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
};

class CInstStringToHex : public CInstStringOperation {
 public:
  CInstStringToHex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

class CInstStringBinaryToHex : public CInstStringOperation {
 public:
  CInstStringBinaryToHex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

// One element per byte of the text. The answered list is refilled by every pull.
class CInstStringToStringArray : public CInstStringOperation {
 public:
  CInstStringToStringArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  StringArray m_result;
};

// The text cut at a separator and into pieces of a given length. The answered list is refilled
// by every pull.
class CInstStringToStringArray2 : public CInstStringOperation {
 public:
  CInstStringToStringArray2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  StringArray m_result;
};

class CInstStringArrayToString : public CInstStringOperation {
 public:
  CInstStringArrayToString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

class CInstStringArrayToString2 : public CInstStringOperation {
 public:
  CInstStringArrayToString2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
};

// The computations, also used by the string-array components.
namespace StringOps {
int32_t Find(const CString& text, const CString& search, bool caseSensitive, bool fromEnd);
CString Overwrite(const CString& text, int32_t position, const CString& replacement);
CString SubString(const CString& text, int32_t start, int32_t count);
CString Left(const CString& text, int32_t position);
CString Right(const CString& text, int32_t position);
CString ToHex(const CString& text);
CString BinaryToHex(const CString& digits);
void ToPieces(const CString& text, const CString& separator, int32_t pieceLength, StringArray& out);
}  // namespace StringOps
