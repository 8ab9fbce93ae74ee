/*
 * Turns DSP source text into assembler text in one pass. Translate locks and resets the one shared
 * instance, Parse runs the grammar over a private copy of the source, and OnAction passes each
 * recognised construct to a handler. The handlers append instructions to CodeText while values
 * wait on OperandStack as registers, variables or constants; the register helpers spill and cache
 * values, and the variable helpers record what must be declared. BuildOutput then puts the
 * declarations in front of the code. Handlers share the stack, the register flags and the cache,
 * so the order of allocating, replacing and emitting matters.
 */
#include "dsp/translator/DspTranslator.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <new>

#include "asm/assembler/AsmOperand.h"
#include "dsp/translator/DspStoreElision.h"
#include "platform/base/DebugOutput.h"

namespace {

// Trailing zeros and a trailing point removed when there is no exponent.
CString TrimNumber(CString text) {
  // "2.500" becomes "2.5" and "3.000" becomes "3". Text without a point keeps its zeros, so "100"
  // is not cut to "1", and text with an exponent is left alone because trailing zeros there belong
  // to the exponent, as in "1e-10".
  if (text.Find('e') < 0 && text.Find('.') >= 0) {
    text.TrimRight('0');
    text.TrimRight('.');
  }
  return text;
}

// The assembler's immediate text of a float, with enough digits to read back as the same float.
CString ExactFloatText(float value) {
  // The short text is kept only if it reads back to the same bits. Bits are compared instead of
  // values because -0.0 equals 0.0 and a NaN does not equal itself. Nine significant digits are
  // enough to identify any finite float, hence the fallback format.
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  CString text = FormatAsmImmediate32(bits);
  float back = ParseAsmImmediateFloat(text);
  uint32_t backBits;
  std::memcpy(&backBits, &back, 4);
  if (backBits == bits) return text;
  CString exact;
  exact.Format("%.9g", static_cast<double>(value));
  return TrimNumber(exact);
}

// Works as ExactFloatText does, with the 64-bit pattern and the 17 significant digits that a
// double needs.
CString ExactDoubleText(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  CString text = FormatAsmImmediate64(bits);
  double back = ParseAsmImmediateDouble(text);
  uint64_t backBits;
  std::memcpy(&backBits, &back, 8);
  if (backBits == bits) return text;
  CString exact;
  exact.Format("%.17g", value);
  return TrimNumber(exact);
}

// Counts the newlines before stop, so a stop on a newline still belongs to the line it ends. In
// "a\nb" a stop at b gives 2, and a stop equal to first gives 1.
int LineOf(const char* first, const char* stop) {
  int line = 1;
  for (const char* p = first; p < stop; ++p)
    if (*p == '\n') ++line;
  return line;
}

}  // namespace

CString DspLaneSuffix(int n) {
  CString text;
  text.Format("[%d]", n);
  return text;
}

// The all-ones pattern is a NaN when read as a double, so it must be recognised by its bits, as
// MaterializeConstant does, and not by comparing values.
double BoolToMask(bool flag) {
  uint64_t bits = flag ? ~0ull : 0ull;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

CDspTranslator& CDspTranslator::Instance() {
  static CDspTranslator translator;
  return translator;
}

namespace {
// Engines compile on their own threads at once: each translation has the translator to itself.
std::mutex g_translating;
}  // namespace

// ---- Entry points ---------------------------------------------------------------------------

void CDspTranslator::ResetState() {
  // Runs before and after each translation. It leaves the failure flag, failure text and stop line
  // alone, since callers ask for them once the translation is over.
  FunctionMarks.clear();
  FreeAllRegisters();
  ClearRegisterCache();
  AssignedRegister = -1;
  OperandStack.clear();
  Declarations.clear();
  // The texts of a large program go with it: the translator lives as long as the process.
  std::string().swap(CodeText.str());
  std::vector<char>().swap(TextBuffer);
  // The three maps hold plain pointers into Declarations and own nothing, so they must be emptied
  // together with it; an entry left behind would point to a freed record.
  m_declarationOfName.clear();
  m_generatedOfName.clear();
  m_constantOfValue.clear();
  // The declaration handlers write through this pointer without a null test, so a record must
  // exist before the grammar runs. Translate drops it again at its end.
  PendingDeclaration = std::make_unique<SDspDeclaration>();
  CodeText.Empty();
  HopLabels.clear();
  LoopLabels.clear();
  WriteChannelFlags.Clear();
  WriteChannel = -1;
  ReadChannelFlags.Clear();
  ReadChannel = -1;
}

namespace {
// About what a statement's source grows to in assembler text.
constexpr size_t kCodeTextReserveFactor = 8;
}  // namespace

void CDspTranslator::Translate(CString& out, const CString& code) {
  // Held until the closing reset, because the stack, registers, tables and output texts are shared
  // by all callers.
  std::lock_guard<std::mutex> translating(g_translating);
  CDspTranslator& t = Instance();
  t.ResetState();
  t.HeaderText.Empty();
  t.m_lastFailed = false;
  t.m_lastFailureText.Empty();
  t.m_lastStopLine = 0;
  CString declarations;
  // The generators throw plain texts (and the int 42) for internal errors; none of them may end
  // the process, so every one ends the translation here as a failure.
  try {
    // The code's text grows to several times the source. Reserved at once (pages not yet written
    // cost no memory), it is not moved at each doubling, when it would be held twice; a reserve
    // the system refuses is left to growth.
    try {
      t.CodeText.str().reserve(static_cast<size_t>(code.GetLength()) * kCodeTextReserveFactor);
    } catch (const std::bad_alloc&) {
    }
    // A grammar that stops early is a failure without an exception: the failure text stays empty,
    // nothing goes to the debug output, and m_lastStopLine tells where it stopped.
    if (t.Parse(code)) declarations = t.BuildOutput();
    else t.m_lastFailed = true;
  } catch (const char* text) {
    t.m_lastFailed = true;
    t.m_lastFailureText = text ? text : "";
  } catch (int value) {
    t.m_lastFailed = true;
    t.m_lastFailureText.Format("Internal error %d", value);
  } catch (const std::exception& e) {
    // This also catches operand stack underflow, since OperandStack.at throws std::out_of_range
    // when an operand is missing, and a failed allocation during code generation.
    t.m_lastFailed = true;
    t.m_lastFailureText = e.what();
  } catch (...) {
    t.m_lastFailed = true;
    t.m_lastFailureText = "Unknown internal error";
  }
  if (t.m_lastFailed) declarations.Empty();
  if (!t.m_lastFailureText.IsEmpty()) DebugOutput(FormatCLocale("DSP Code Translation Error: %s", t.m_lastFailureText.GetString()));
  if (t.HeaderText.IsEmpty())
    out = std::move(declarations);
  else
    out = t.HeaderText + declarations;
  t.ResetState();
  t.PendingDeclaration.reset();
  t.HeaderText.Empty();
}

bool CDspTranslator::LastTranslateFailed() { return Instance().m_lastFailed; }
CString CDspTranslator::LastFailureText() {
  std::lock_guard<std::mutex> translating(g_translating);
  return Instance().m_lastFailureText;
}
int CDspTranslator::LastParseStopLine() { return Instance().m_lastStopLine; }

bool CDspTranslator::Parse(const CString& code) {
  // Set back for each text, so that a mode chosen by an earlier source does not make
  // OnDeclarationsStart leave out the predefined names here.
  CompatibilityMode = 0;
  // A private buffer of at least 60000 characters; its start is the origin of label offsets.
  size_t length = static_cast<size_t>(code.GetLength());
  // The extra character keeps a zero after the text: 100 characters get 60000 bytes, 70000
  // characters get 70001. FunctionMarks keeps pointers into this buffer and block offsets are
  // measured from its start, so it must not be resized while the grammar runs.
  TextBuffer.assign(length + 1 > 60000 ? length + 1 : 60000, '\0');
  std::memcpy(TextBuffer.data(), code.GetString(), length);
  ScalarNames.Clear();
  ArrayNames.Clear();
  const char* first = TextBuffer.data();
  const char* last = first + length;
  SParseResult result = RunGrammar(first, last);
  // Without a stop position the line is reported as 1. A full match leaves m_lastStopLine at the 0
  // that Translate set.
  if (!result.full) m_lastStopLine = LineOf(first, result.stop ? result.stop : first);
  return result.full;
}

// Must run after a successful parse and before the state is reset, as it reads Declarations and
// takes the text out of CodeText.
CString CDspTranslator::BuildOutput() {
  CString text;
  CString currentWord;
  int count = 1;
  for (const auto& d : Declarations) {
    // Neighbouring declarations with the same type word share a statement, up to five of them.
    // count is 1 after the first name and 5 after the fifth, so with six floats a to f, the sixth
    // starts a new "float" statement. Declaration order is kept.
    if (d->typeWord != currentWord || count > 4) {
      if (!text.IsEmpty()) text += ";\r\n";
      text += d->typeWord;
      text += " ";
      count = 1;
      currentWord = d->typeWord;
    } else {
      text += ", ";
      ++count;
    }
    text += d->name;
    if (d->arraySize > 0) text.AppendFormat("[%d]", d->arraySize);
    text += d->initialiser;
  }
  if (!text.IsEmpty()) text += ";\r\n";
  // A plain variable keeps the value of its last assignment in the frame; the stores before it
  // that nothing read are dropped.
  const auto plain = [this](const std::string& name) {
    const SDspDeclaration* d = FindDeclaration(CString(name));
    // A name with no declaration record is not eligible, so its stores stay. The type word is
    // compared in lower case because it keeps the spelling of the source, and only the four bare
    // words pass.
    if (!d) return false;
    CString word = d->typeWord;
    word.MakeLower();
    return d->arraySize == 0 && (word == "float" || word == "int" || word == "bool" || word == "double");
  };
  // The declarations go in front of the code in place: the code may be large.
  std::string body = ElideOverwrittenStores(std::move(CodeText.str()), plain);
  // The text was moved out above, which leaves the string with unspecified content; emptying it
  // gives it a known state again.
  CodeText.Empty();
  body.insert(0, text.str());
  return CString(std::move(body));
}

// ---- Value types ----------------------------------------------------------------------------

int CDspTranslator::ValueTypeFromName(const CString& word) {
  // Looks for the type inside the word, in any case, so a longer word such as "streambool" gives
  // VT_BOOL. A word with none of the three parts counts as float.
  CString upper = word;
  upper.MakeUpper();
  if (upper.Find("DOUBLE") >= 0) return VT_DOUBLE;
  if (upper.Find("BOOL") >= 0) return VT_BOOL;
  if (upper.Find("INT") >= 0) return VT_INT;
  return VT_FLOAT;
}

// The first letters d, b, i and f differ, and the generated names depend on that to keep equal
// texts of different types apart.
CString CDspTranslator::ValueTypeName(int valueType) {
  switch (valueType) {
    case VT_DOUBLE: return "double";
    case VT_BOOL: return "bool";
    case VT_INT: return "int";
    default: return "float";
  }
}

// ---- Operand stack --------------------------------------------------------------------------

void CDspTranslator::PushOperand(const CStackItem& item) { OperandStack.insert(OperandStack.begin(), item); }

// Returns a copy, which stays valid when a later spill or pop changes the stack. A missing operand
// throws, and Translate reports that as a failure.
CStackItem CDspTranslator::GetOperand(int index) const { return OperandStack.at(static_cast<size_t>(index)); }

// The item's register becomes free with it, so its value may be overwritten by the next
// allocation. Operands below the removed one move up by one index.
void CDspTranslator::PopOperand(int index) {
  CStackItem& item = OperandStack.at(static_cast<size_t>(index));
  ReleaseXmm(item);
  OperandStack.erase(OperandStack.begin() + index);
}

// The old registers are released before the new ones are claimed. With the reverse order, an item
// that stays in its register would end up marked free. Replacing a double in xmm0 and xmm1 by a
// float in xmm0 thus keeps xmm0 taken and frees xmm1.
void CDspTranslator::ReplaceOperand(int index, const CStackItem& item) {
  CStackItem& slot = OperandStack.at(static_cast<size_t>(index));
  ReleaseXmm(slot);
  slot = item;
  if (item.kind == SI_XMM) {
    XmmFreeFlags[item.GetXmm(0)] = 0;
    if (item.valueType == VT_DOUBLE) XmmFreeFlags[item.GetXmm(2)] = 0;
  }
}

// An index equal to the stack size is allowed and adds the item at the bottom. Unlike
// ReplaceOperand, this does not touch the register flags, so a register item must already be
// marked as taken.
void CDspTranslator::InsertOperand(int index, const CStackItem& item) {
  if (index > static_cast<int>(OperandStack.size())) throw "Operand stack underflow";
  OperandStack.insert(OperandStack.begin() + index, item);
}

// Turns a folded constant into a declared variable of the requested type, so that instructions can
// name it as an operand. Registers and variables are left as they are, which lets callers use it
// without testing the kind first.
void CDspTranslator::MaterializeConstant(int index, int valueType) {
  CStackItem item = GetOperand(index);
  if (item.kind != SI_CONST) return;
  double value = item.GetConstValue();
  CString text;
  switch (valueType) {
    case VT_FLOAT: text = ExactFloatText(static_cast<float>(value)); break;
    case VT_DOUBLE: text = ExactDoubleText(value); break;
    // The true mask read as a double is a NaN, which differs from 0 and so gives "true"; -0.0
    // equals 0 and gives "false".
    case VT_BOOL: text = value == 0 ? "false" : "true"; break;
    case VT_INT: {
      // All bits set is the true mask of a folded comparison. Values no int holds give the
      // processor's "integer indefinite", as a truncating conversion would.
      int32_t v;
      // The mask is itself a NaN, so its bits are tested before isnan. Truncating before the range
      // test lets 2147483647.9 through as 2147483647, while 2147483648.0 gives INT32_MIN; the cast
      // is then reached only with values an int can hold.
      if (item.GetConstBits() == ~0ull) v = -1;
      else if (std::isnan(value) || std::trunc(value) < -2147483648.0 || std::trunc(value) > 2147483647.0) v = INT32_MIN;
      else v = static_cast<int32_t>(value);
      text.Format("%d", v);
      break;
    }
    default: throw "Unsupported Value Type";
  }
  CString name = GetConstantVariable(text, valueType);
  ReplaceOperand(index, CStackItem(name, valueType));
}

// ---- Registers ------------------------------------------------------------------------------

void CDspTranslator::FreeAllRegisters() {
  // Changes the flags alone; the cached variable names stay until ClearRegisterCache.
  for (uint8_t& f : XmmFreeFlags) f = 1;
}

void CDspTranslator::ReleaseXmm(const CStackItem& item) {
  // A double takes two registers, found through lanes 0 and 2. The cached name is not cleared, so
  // a free register can go on serving reads of its variable until it is handed out.
  if (item.kind != SI_XMM) return;
  XmmFreeFlags[item.GetXmm(0)] = 1;
  if (item.valueType == VT_DOUBLE) XmmFreeFlags[item.GetXmm(2)] = 1;
}

// Must be called when the variable's memory changes by another way than from the caching register;
// otherwise later reads would take the old value from the register.
void CDspTranslator::ForgetCachedVar(const CString& name) {
  for (CString& cached : CachedVar)
    if (cached == name) cached.Empty();
}

void CDspTranslator::ClearRegisterCache() {
  for (CString& cached : CachedVar) cached.Empty();
}

// The test for an empty entry keeps an empty name from matching a register that caches nothing.
int CDspTranslator::CachedRegister(const CString& name) const {
  for (int r = 0; r < 8; ++r)
    if (!CachedVar[r].IsEmpty() && CachedVar[r] == name) return r;
  return -1;
}

// Doubles are left out because their four lanes do not fit in one register. The register named
// here may be marked free, so the text must be emitted before the next allocation can hand that
// register out.
CString CDspTranslator::SourceText(const CStackItem& item) const {
  if (item.kind == SI_VAR && item.valueType != VT_DOUBLE) {
    const int r = CachedRegister(item.name);
    if (r >= 0) {
      CString name;
      name.Format("xmm%d", r);
      return name;
    }
  }
  return item.GetName(0);
}

CStackItem CDspTranslator::AllocSingleXmm(int valueType) {
  // A free register without a variable's value first, then the one whose value was stored longest
  // ago.
  int oldest = -1;
  // If xmm0 caches a value of age 7, xmm1 one of age 4 and xmm2 none, all three free, xmm2 is
  // returned. Were xmm2 taken, it would be xmm1, as the lower age is the older store.
  for (int r = 0; r < 8; ++r) {
    if (!XmmFreeFlags[r]) continue;
    if (CachedVar[r].IsEmpty()) {
      XmmFreeFlags[r] = 0;
      return CStackItem::Xmm(valueType, r, r);
    }
    if (oldest < 0 || CachedAge[r] < CachedAge[oldest]) oldest = r;
  }
  if (oldest >= 0) {
    XmmFreeFlags[oldest] = 0;
    // The caller will overwrite the register, so reads of this variable must go back to memory.
    // Nothing has to be saved, since the assignment stored the value there too.
    CachedVar[oldest].Empty();
    return CStackItem::Xmm(valueType, oldest, oldest);
  }
  // Spill the oldest register value (the bottom-most register item) into a stack temporary.
  for (int i = static_cast<int>(OperandStack.size()) - 1; i >= 0; --i) {
    // Copied because the slot is overwritten before the store is emitted. Only items on the
    // operand stack can be spilled: a register that a caller holds off the stack is never taken
    // from it.
    CStackItem victim = OperandStack[static_cast<size_t>(i)];
    if (victim.kind != SI_XMM) continue;
    CStackItem var(GetTempVariable(victim.valueType), victim.valueType);
    OperandStack[static_cast<size_t>(i)] = var;
    EmitInstruction("movaps", var, victim);
    // Hand over exactly one register; the other half of a double pair becomes free.
    int reg = victim.GetXmm(0);
    if (victim.valueType == VT_DOUBLE && victim.GetXmm(2) != reg) XmmFreeFlags[victim.GetXmm(2)] = 1;
    return CStackItem::Xmm(valueType, reg, reg);
  }
  throw "Out of xmm registers";
}

// Both halves are requested as single registers. The first is not on the operand stack while the
// second is allocated, so a spill for the second cannot take it. If the first had to spill a
// double pair, the freed half is ready for the second.
CStackItem CDspTranslator::AllocXmm(int valueType) {
  if (valueType != VT_DOUBLE) return AllocSingleXmm(valueType);
  CStackItem first = AllocSingleXmm(VT_FLOAT);
  CStackItem second = AllocSingleXmm(VT_FLOAT);
  return CStackItem::Xmm(VT_DOUBLE, first.GetXmm(0), second.GetXmm(0));
}

// The variable stays on the stack until its lanes are loaded. A spill meanwhile therefore picks a
// temporary with another name and cannot overwrite the memory still to be read; the operand is
// replaced last for that reason.
void CDspTranslator::GatherOperand(int index) {
  CStackItem v = GetOperand(index);
  if (v.kind != SI_VAR) return;
  CStackItem r = AllocXmm(v.valueType);
  EmitGatherLanes(r, v);
  ReplaceOperand(index, r);
}

void CDspTranslator::EmitGatherLanes(const CStackItem& r, const CStackItem& v) {
  // r is either off the operand stack or its topmost register: a spill takes neither.
  CStackItem t = AllocSingleXmm(VT_FLOAT);
  const CString tn = t.GetName(0);
  if (r.valueType == VT_DOUBLE) {
    // Lanes 0 and 1 go to the first register and lanes 2 and 3 to the second; movlhps copies the
    // low double of the scratch register into the high half.
    for (int half = 0; half < 4; half += 2) {
      const CString rn = r.GetName(half);
      Write("movsd " + rn + "," + v.GetName(half) + ";\r\n");
      Write("movsd " + tn + "," + v.GetName(half + 1) + ";\r\n");
      Write("movlhps " + rn + "," + tn + ";\r\n");
    }
  } else {
    CStackItem u = AllocSingleXmm(VT_FLOAT);
    const CString rn = r.GetName(0), un = u.GetName(0);
    // After the first unpcklps the target holds lanes 0 and 1 in its low half, and after the
    // second the scratch holds lanes 2 and 3 in its own. The final movlhps joins them in the order
    // 0, 1, 2, 3.
    Write("movss " + rn + "," + v.GetName(0) + ";\r\n");
    Write("movss " + tn + "," + v.GetName(1) + ";\r\n");
    Write("unpcklps " + rn + "," + tn + ";\r\n");
    Write("movss " + tn + "," + v.GetName(2) + ";\r\n");
    Write("movss " + un + "," + v.GetName(3) + ";\r\n");
    Write("unpcklps " + tn + "," + un + ";\r\n");
    Write("movlhps " + rn + "," + tn + ";\r\n");
    ReleaseXmm(u);
  }
  ReleaseXmm(t);
}

// ---- Emitter and generated variables --------------------------------------------------------

void CDspTranslator::EmitInstruction(const char* mnemonic, const CStackItem& dst, const CStackItem& src,
                                     const CString& extra, int dstLane, int srcLane) {
  // A variable whose value a register holds is read from the register.
  auto source = [&](int s) { return s == 0 ? SourceText(src) : src.GetName(s); };
  // The write makes any register copy of the variable stale. A caller that wants a register to
  // count as holding the new value must record that after this call, or it is wiped here.
  if (dst.kind == SI_VAR) ForgetCachedVar(dst.name);
  auto line = [&](int d, int s) {
    CodeText += mnemonic;
    CodeText += " ";
    CodeText += dst.GetName(d);
    CodeText += ",";
    CodeText += source(s);
    if (!extra.IsEmpty()) {
      CodeText += ",";
      CodeText += extra;
    }
    CodeText += ";\r\n";
  };
  line(dstLane, srcLane);
  // Two doubles need a second line for the other register pair: an addpd of xmm0 and xmm1 with
  // xmm2 and xmm3 gives "addpd xmm0,xmm2;" and "addpd xmm1,xmm3;". With mixed types only one line
  // is written, and the lane arguments select which half it covers.
  if (dst.valueType == VT_DOUBLE && src.valueType == VT_DOUBLE) line(dstLane + 2, srcLane + 2);
}

CString CDspTranslator::GetConstantVariable(const CString& text, int valueType) {
  CString typeWord = ValueTypeName(valueType);
  CString name = "_";
  name += typeWord.Left(1);
  name += "_";
  // Makes the number usable in a name: the float text "-1.5e-05" becomes "_f_M1P5eM05", and a plus
  // sign is dropped.
  for (int i = 0; i < text.GetLength(); ++i) {
    char c = text[i];
    if (c == '.') name += 'P';
    else if (c == '-') name += 'M';
    else if (c != '+') name += c;
  }
  CString init = "=" + text;
  // Reuse goes by type and initialiser, not by name. The key must be built exactly as
  // AddDeclaration builds it, or equal constants would be declared again.
  const auto known = m_constantOfValue.find(static_cast<char>('0' + valueType) + init.str());
  if (known != m_constantOfValue.end()) return known->second->name;
  auto d = std::make_unique<SDspDeclaration>();
  d->name = name;
  d->typeWord = typeWord;
  d->valueType = valueType;
  d->generated = true;
  d->initialiser = init;
  AddDeclaration(std::move(d));
  return name;
}

// Takes the lowest number whose variable is not on the operand stack: with __f_st1 and __f_st3 in
// use it returns __f_st2. A temporary is therefore free again once it leaves the stack, and two
// calls in a row return the same name unless the first result is put on the stack between them.
CString CDspTranslator::GetTempVariable(int valueType) {
  CString typeWord = ValueTypeName(valueType);
  CString name;
  for (int n = 1;; ++n) {
    name.Format("__%c_st%d", typeWord[0], n);
    bool used = false;
    for (const CStackItem& item : OperandStack)
      if (item.kind == SI_VAR && item.name == name) used = true;
    if (!used) break;
  }
  if (FindDeclaration(name)) return name;
  auto d = std::make_unique<SDspDeclaration>();
  d->name = name;
  d->typeWord = typeWord;
  d->valueType = valueType;
  AddDeclaration(std::move(d));
  return name;
}

// The same suffix and type give the same variable each time, declared once. Its content is thus
// shared, and two values needed at the same time must use different suffixes.
CString CDspTranslator::GetNamedVariable(const CString& suffix, int valueType) {
  CString typeWord = ValueTypeName(valueType);
  CString name = "_" + typeWord.Left(1) + "_" + suffix;
  if (FindDeclaration(name)) return name;
  auto d = std::make_unique<SDspDeclaration>();
  d->name = name;
  d->typeWord = typeWord;
  d->valueType = valueType;
  AddDeclaration(std::move(d));
  return name;
}

// Flags set for lanes 0 and 2 give the name "_m_1010" with the initialiser
// "={0xffffffff,0,0xffffffff,0}".
CString CDspTranslator::GetLaneMaskVariable(const bool flags[4]) {
  CString name = "_m_";
  CString init = "={";
  for (int i = 0; i < 4; ++i) {
    name += flags[i] ? "1" : "0";
    if (i > 0) init += ",";
    init += flags[i] ? "0xffffffff" : "0";
  }
  init += "}";
  // One declaration per mask: a second record of the same name would not assemble.
  if (m_generatedOfName.count(name.str())) return name;
  auto d = std::make_unique<SDspDeclaration>();
  d->name = name;
  d->typeWord = ValueTypeName(VT_FLOAT);
  d->valueType = VT_FLOAT;
  d->generated = true;
  d->initialiser = init;
  AddDeclaration(std::move(d));
  return name;
}

void CDspTranslator::AddDeclaration(std::unique_ptr<SDspDeclaration> declaration) {
  // The plain pointer is taken before ownership moves into the vector. It stays valid as the
  // vector grows, because only the owning pointers move and not the records.
  const SDspDeclaration* d = declaration.get();
  Declarations.push_back(std::move(declaration));
  // emplace leaves an existing entry alone, so for a repeated name the lookups go on giving the
  // first declaration.
  m_declarationOfName.emplace(d->name.str(), d);
  if (!d->generated) return;
  m_generatedOfName.emplace(d->name.str(), d);
  m_constantOfValue.emplace(static_cast<char>('0' + d->valueType) + d->initialiser.str(), d);
}

const SDspDeclaration* CDspTranslator::FindDeclaration(const CString& name) const {
  const auto it = m_declarationOfName.find(name.str());
  return it == m_declarationOfName.end() ? nullptr : it->second;
}

// An undeclared name gives 0 just as a scalar does, so this result does not tell whether the name
// exists.
int CDspTranslator::FindDeclaredArraySize(const CString& name) const {
  const SDspDeclaration* d = FindDeclaration(name);
  return d ? d->arraySize : 0;
}

// A name without a declaration record counts as float.
int CDspTranslator::FindDeclaredValueType(const CString& name) const {
  const SDspDeclaration* d = FindDeclaration(name);
  return d ? d->valueType : VT_FLOAT;
}

bool CDspTranslator::IsComputedLane(int lane) const {
  // A single write channel decides alone here, while IsStoredLane ignores it: with WriteChannel 2
  // and no mask, only lane 2 is computed, yet all four lanes count as stored. With a mask and no
  // single channel the two functions agree.
  if (WriteChannel != -1) return WriteChannel == lane;
  return !WriteChannelFlags.maskNeeded || WriteChannelFlags.lane[lane];
}

bool CDspTranslator::IsStoredLane(int lane) const {
  return !WriteChannelFlags.maskNeeded || WriteChannelFlags.lane[lane];
}

// ---- Declaration and read-target actions ----------------------------------------------------

void CDspTranslator::OnDeclType(const CString& text) {
  PendingDeclaration->typeWord = text;
  PendingDeclaration->valueType = ValueTypeFromName(text);
}

void CDspTranslator::OnDeclName(const CString& text) {
  // Starts the item afresh, so an array size or initialiser set for an item that never reached
  // OnDeclDone is not carried into this one. The type word and value type are kept.
  PendingDeclaration->name = text;
  PendingDeclaration->arraySize = 0;
  PendingDeclaration->initialiser.Empty();
  PendingDeclaration->generated = false;
}

void CDspTranslator::OnDeclArraySize(const CString& text) { PendingDeclaration->arraySize = ParseAsmImmediate(text); }

void CDspTranslator::OnDeclInit(const CString& text) { PendingDeclaration->initialiser = text; }

void CDspTranslator::OnDeclDone() {
  auto next = std::make_unique<SDspDeclaration>();
  // The type is copied before the finished record is given away, so in "float a, b" the second
  // name still has its type without another OnDeclType.
  next->typeWord = PendingDeclaration->typeWord;
  next->valueType = PendingDeclaration->valueType;
  AddDeclaration(std::move(PendingDeclaration));
  PendingDeclaration = std::move(next);
}

void CDspTranslator::OnDeclarationsStart() {
  if (CompatibilityMode == 1) return;
  for (const char* name : kDspPredefinedNames) ScalarNames.Add(name);
}

void CDspTranslator::OnReadVarName(const CString& text) {
  // Each read starts without a channel choice; otherwise a read of the whole variable would
  // inherit the lanes selected for the one before.
  ReadVarName = text;
  ReadChannelFlags.Clear();
  ReadChannel = -1;
}

void CDspTranslator::OnReadChannel(const CString& text) { ReadChannel = text[0] - '0'; }

void CDspTranslator::OnReadChannelSetDigit(const CString& text) {
  // The flag is worked out again after each digit and is final only after the last one. Digits 0
  // and 2 leave it true; all four digits, in any order, end with it false. The digit must lie
  // between 0 and 3, as it indexes the lane array.
  SDspChannelFlags& f = ReadChannelFlags;
  f.lane[text[0] - '0'] = true;
  f.maskNeeded = !(f.lane[0] && f.lane[1] && f.lane[2] && f.lane[3]);
}

void CDspTranslator::OnAssignOp(const CString& text) { AssignOpText = text; }

// A function name may also be a variable: "min(1)" with a variable min first parses as a call,
// pushes its argument, fails at the missing second argument, and then reads lane 1 of min. The
// argument pushed by the abandoned call is dropped when the read of the same name begins.
void CDspTranslator::DropAbandonedArguments(const char* position) {
  for (size_t m = 0; m < FunctionMarks.size(); ++m) {
    if (FunctionMarks[m].position != position) continue;
    while (OperandStack.size() > FunctionMarks[m].depth) PopOperand(0);
    // Cutting the list here also drops the marks of calls nested in the abandoned one. With a
    // recorded depth of 2 and three operands on the stack, the loop above pops one, which frees
    // its register as well.
    FunctionMarks.resize(m);
    return;
  }
}

// ---- Grammar hook ---------------------------------------------------------------------------

void CDspTranslator::OnAction(DspAction action, const char* first, const char* last) {
  if (action >= DA_COLOURING_ONLY) return;  // before the text is copied: tokens are frequent
  CString text(first, static_cast<int>(last - first));
  switch (action) {
    case DA_COMPAT_DIRECTIVE: OnCompatDirective(text); break;
    case DA_DECLARATIONS_START: OnDeclarationsStart(); break;
    case DA_DECL_TYPE: OnDeclType(text); break;
    case DA_DECL_NAME: OnDeclName(text); break;
    case DA_DECL_ARRAY_SIZE: OnDeclArraySize(text); break;
    case DA_DECL_INIT: OnDeclInit(text); break;
    case DA_DECL_DONE: OnDeclDone(); break;
    case DA_FLOAT_LITERAL: OnFloatLiteral(text); break;
    case DA_DOUBLE_LITERAL: OnDoubleLiteral(text); break;
    case DA_READ_VAR_NAME:
      DropAbandonedArguments(first);
      OnReadVarName(text);
      break;
    case DA_READ_CHANNEL: OnReadChannel(text); break;
    case DA_READ_CHANNEL_SET_DIGIT: OnReadChannelSetDigit(text); break;
    case DA_SCALAR_READ: OnScalarRead(); break;
    case DA_ARRAY_REF: OnArrayRef(text); break;
    case DA_ARRAY_READ: OnArrayRead(); break;
    // Recorded before any argument is pushed, so the depth is what the stack must return to if the
    // call is given up. The position is the address at which a variable read of the same word
    // would begin.
    case DA_FUNCTION_KEYWORD: FunctionMarks.push_back({first, OperandStack.size()}); break;
    case DA_MIN: EmitMinMax(19); break;
    case DA_MAX: EmitMinMax(18); break;
    case DA_ABS: OnAbs(); break;
    case DA_SIN: OnSin(); break;
    case DA_COS: OnCos(); break;
    case DA_TAN: OnTan(); break;
    case DA_FLOOR: EmitFloorCeil(0); break;
    case DA_CEIL: EmitFloorCeil(1); break;
    case DA_BOOL: EmitCastFunction("\r\n// 'Bool' Function", VT_BOOL); break;
    case DA_DOUBLE: EmitCastFunction("\r\n// 'Double' Function", VT_DOUBLE); break;
    case DA_FLOAT: EmitCastFunction("\r\n// 'Float' Function", VT_FLOAT); break;
    case DA_INT: EmitCastFunction("\r\n// 'Int' Function", VT_INT); break;
    // Int and Trunc request the same cast and differ only in the comment written to the output.
    case DA_TRUNC: EmitCastFunction("\r\n// 'Trunc' Function", VT_INT); break;
    case DA_RNDINT: OnRndInt(); break;
    case DA_LN:
      // The three logarithms differ in the x87 constant they pass: ln 2, 1 and log10 2, the
      // factors that turn a base-2 logarithm into each. For 8 the base-2 value is 3, and 3 times
      // 0.6931 is about 2.0794, its natural logarithm.
      Write("\r\n// 'Ln' Function");
      EmitLogarithm("fldln2");
      break;
    case DA_LOG2:
      Write("\r\n// 'Log2' Function");
      EmitLogarithm("fld1");
      break;
    case DA_LOG10:
      Write("\r\n// 'Log10' Function");
      EmitLogarithm("fldlg2");
      break;
    case DA_SQRT: OnSqrt(); break;
    case DA_EXP: OnExp(); break;
    case DA_SIGN: OnSign(); break;
    case DA_POWER: EmitSimpleOperation('^'); break;
    case DA_NEGATE: EmitUnaryOperation('-'); break;
    case DA_NOT: EmitUnaryOperation('~'); break;
    case DA_MODULO: EmitSimpleOperation('%'); break;
    case DA_MULTIPLY: EmitSimpleOperation('*'); break;
    case DA_DIVIDE: EmitSimpleOperation('/'); break;
    case DA_LESS: EmitComparison(1); break;
    case DA_LESS_EQUAL: EmitComparison(2); break;
    case DA_GREATER: EmitComparison(6); break;
    case DA_GREATER_EQUAL: EmitComparison(5); break;
    case DA_EQUAL: EmitComparison(0); break;
    case DA_NOT_EQUAL: EmitComparison(4); break;
    case DA_BIT_AND: EmitSimpleOperation('&'); break;
    case DA_BIT_OR: EmitSimpleOperation('|'); break;
    // The character means exclusive or here but bitwise not in EmitUnaryOperation, so the two code
    // sets must not be mixed; '^' is already taken by the power operation.
    case DA_BIT_XOR: EmitSimpleOperation('~'); break;
    case DA_ADD: EmitSimpleOperation('+'); break;
    case DA_SUBTRACT: EmitSimpleOperation('-'); break;
    case DA_SHIFT_LEFT: EmitSimpleOperation('<'); break;
    case DA_SHIFT_RIGHT: EmitSimpleOperation('>'); break;
    case DA_SHIFT_RIGHT_ARITHMETIC: EmitSimpleOperation('}'); break;
    case DA_CONDITIONAL: OnConditional(); break;
    case DA_ASSIGN_OP: OnAssignOp(text); break;
    case DA_ASSIGN_TARGET: OnAssignTarget(text); break;
    case DA_WRITE_CHANNEL: OnWriteChannel(text); break;
    case DA_WRITE_CHANNEL_SET_DIGIT: OnWriteChannelSetDigit(text); break;
    case DA_SCALAR_ASSIGNMENT: OnScalarAssignment(); break;
    case DA_ARRAY_ASSIGNMENT: OnArrayAssignment(); break;
    // The offset is counted in the private buffer, so it does not depend on where the caller's
    // text lies in memory, and two blocks opening at different places get different numbers.
    case DA_HOP_OPEN: OnHopOpen(text, static_cast<int>(first - TextBuffer.data())); break;
    case DA_HOP_CLOSE: OnHopClose(); break;
    case DA_LOOP_COUNT_CONST: OnLoopCountConst(text); break;
    case DA_LOOP_COUNT_EXPR: OnLoopCountExpr(); break;
    case DA_LOOP_OPEN: OnLoopOpen(static_cast<int>(first - TextBuffer.data())); break;
    case DA_LOOP_CLOSE: OnLoopClose(); break;
    case DA_STAGE_OPEN: OnStageOpen(text); break;
    case DA_STAGE_CLOSE: OnStageClose(); break;
    case DA_TOKEN:
    case DA_INIT_VALUE:
    case DA_RAND_WORD:
    case DA_BLOCK_KEYWORD: break;
  }
}
