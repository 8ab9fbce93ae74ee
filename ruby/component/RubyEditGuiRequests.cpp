/*
 * Turns Ruby calls on a component into timed GUI events and answers key-state queries. The two
 * create functions check and convert their arguments while the script waits, fill an event and
 * hand it to the interpreter's GUI queue, so a true result means the request was queued, not that
 * a box or menu appeared. The event carries the component both as target and as script.
 * isKeyPressed answers at once instead, through ScriptKeyCode and the system key state.
 */
#include "ruby/component/RubyEditGuiRequests.h"

#include <bit>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/ProtocolTypes.h"
#include "engine/synth/GuiEvents.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/ui/window/Pointer.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/classes/RubyColor.h"
#include "ruby/classes/RubyDropListItems.h"
#include "ruby/component/RubyEditClass.h"
#include "ruby/classes/RubyFontClasses.h"
#include "ruby/host/RubyInterpreter.h"
#include "ruby/host/RubyValues.h"
#include "views/dialogs/DropListItems.h"

namespace {

constexpr Gdiplus::ARGB kEditDefaultTextColour = 0xFF000000u;
constexpr Gdiplus::ARGB kEditDefaultBackColour = 0xFFFFFFFFu;

// An input reference with the default rules: absent, nil or false is input 0; a RubyEditConnector
// its index; an Integer itself; anything else a name (TypeError when not string-like), -1 when no
// input has it.
int ResolveRequestInput(CInstRubyEdit* inst, VALUE ref) {
  if (NIL_P(ref) || ref == Qfalse) return 0;
  if (ClassNameIs(ref, "RubyEditConnector")) ref = rb_funcall(ref, rb_intern("index"), 0);
  // An Integer too big to be an immediate value becomes -1, which fails the callers' range check;
  // other indexes are returned without being checked against the input count here.
  if (RB_INTEGER_TYPE_P(ref)) return IsImmediateInteger(ref) ? NUM2INT(ref) : -1;
  const VALUE text = rb_string_value(&ref);
  const CString name(RSTRING_PTR(text), static_cast<int>(RSTRING_LEN(text)));
  // The first input with the name wins when several share it.
  for (int i = 0; i < inst->GetInputCount(); ++i)
    if (inst->GetConnectorName(true, i) == name) return i;
  return -1;
}

double GuiRequestTime(CInstRubyEdit* inst) {
  IEngineServices* engine = inst->GetEngine();
  return engine ? engine->GetEventTime() : 0.0;
}

// createEdit(input, id, area [, text [, font [, text colour [, background colour [, multi-line
// [, password]]]]]])
VALUE RubyEditCreateEdit(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  // Ruby doesn't check the argument count of a method registered with arity -1, so the three
  // required ones are checked here before argv is read.
  if (!inst || !inst->GetSynth() || argc < 3) return Qfalse;
  const int index = ResolveRequestInput(inst, argv[0]);
  const int32_t id = NumberToInt(argv[1]);
  if (index < 0 || index >= inst->GetInputCount()) return Qfalse;
  float area[4];
  if (!RectFromRuby(argv[2], 1.0f, area)) return Qfalse;
  const CString text = argc > 3 ? ValueToCString(argv[3]) : CString();
  const Gdiplus::Font* font = argc > 4 ? RubyFontNative(argv[4]) : nullptr;
  const uint32_t* textColour = argc > 5 ? RubyColorNative(argv[5]) : nullptr;
  const uint32_t* backColour = argc > 6 ? RubyColorNative(argv[6]) : nullptr;

  // Every conversion is done by now, so a Ruby exception raised by one of them can't strand a
  // half-filled event.
  auto* event = new CTimedEventCreateEdit();
  // The component is the event's target, so its removal purges the event.
  event->SetTarget(inst);
  event->SetTime(GuiRequestTime(inst));
  event->a = index;
  event->b = id;
  // The event's rectangle holds 32-bit integers, so each float is stored by its bits: 1.0f goes in
  // as 0x3F800000 and is turned back by the matching bit_cast when the event runs. A numeric cast
  // would lose the fractions of a grid position.
  for (int k = 0; k < 4; ++k) event->rect[k] = std::bit_cast<int32_t>(area[k]);
  event->text = text;
  // The clone gives the event a font apart from the Ruby object's, which may be collected before
  // the event runs.
  if (font) event->SetFont(font->Clone());
  event->colour1 = textColour ? *textColour : kEditDefaultTextColour;
  event->colour2 = backColour ? *backColour : kEditDefaultBackColour;
  // Only the Ruby object true sets a flag; 1 or a string counts as false.
  event->flag1 = argc > 7 && argv[7] == Qtrue ? 1 : 0;
  event->flag2 = argc > 8 && argv[8] == Qtrue ? 1 : 0;
  event->script = inst;
  CRubyInterpreter::GetInstance()->QueueGuiEvent(event);
  return Qtrue;
}

// createDropList(input, id, point, items [, check mark [, layout [, disabled]]])
VALUE RubyEditCreateDropList(int argc, VALUE* argv, VALUE self) {
  CInstRubyEdit* inst = RubyEditComponent(self);
  if (!inst || !inst->GetSynth() || argc < 4) return Qfalse;
  const int index = ResolveRequestInput(inst, argv[0]);
  const int32_t id = NumberToInt(argv[1]);
  if (index < 0 || index >= inst->GetInputCount()) return Qfalse;
  Gdiplus::PointF point;
  if (!PointFromRuby(argv[2], 1.0f, point)) return Qfalse;
  // A DropListItems object stands for its item text.
  const CDropListItems* list = RubyDropListItemsNative(argv[3]);
  const CString items = list ? list->GetText() : ValueToCString(argv[3]);
  const int32_t check = argc > 4 ? NumberToInt(argv[4]) : -1;
  const CString layout = argc > 5 ? ValueToCString(argv[5]) : CString();
  std::vector<int32_t> disabled;
  // An array supplies several indexes, a single number just one, and a negative number disables
  // nothing.
  if (argc > 6) {
    if (RB_TYPE_P(argv[6], T_ARRAY)) {
      IntArrayFromRuby(argv[6], disabled);
    } else if (const int32_t d = NumberToInt(argv[6]); d >= 0) {
      disabled.push_back(d);
    }
  }
  auto* event = new CTimedEventCreateDropList();
  event->SetTarget(inst);
  event->SetTime(GuiRequestTime(inst));
  event->viewInput = index;
  event->handle = id;
  event->x = point.X;
  event->y = point.Y;
  event->items = items;
  event->selected = check;
  event->secondText = layout;
  event->indices = std::move(disabled);
  event->script = inst;
  CRubyInterpreter::GetInstance()->QueueGuiEvent(event);
  return Qtrue;
}

VALUE RubyEditIsKeyPressed(VALUE self, VALUE key) {
  RubyEditComponent(self);
  CString text;
  int code = 0;
  if (RB_TYPE_P(key, T_STRING)) {
    text = CString(RSTRING_PTR(key), static_cast<int>(RSTRING_LEN(key)));
    // atoi gives 0 for text that doesn't start with a number, which sends ScriptKeyCode on to the
    // words: "65" asks for key 65, "shift" for key 16.
    code = std::atoi(text.GetString());
  } else {
    code = NumberToInt(key);
  }
  const int virtualKey = ScriptKeyCode(code, text);
  // The key state the window system keeps is the live one (the asynchronous state).
  return virtualKey > 0 && GetKeyState(virtualKey) < 0 ? Qtrue : Qfalse;
}

}  // namespace

int ScriptKeyCode(int code, const CString& text) {
  if (code != 0) return code;
  if (text.IsEmpty()) return 0;
  std::string upper = text.GetString();
  // Upper-casing makes the word tests ignore case; the cast to unsigned char is needed because
  // toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto has = [&upper](const char* word) { return upper.find(word) != std::string::npos; };
  // These key words match anywhere in the text, so "left shift" gives 16, while the arrow names
  // below must be the whole text.
  if (has("CTRL") || has("CONTROL")) return 17;
  if (has("SHIFT")) return 16;
  if (has("ALT")) return 18;
  if (has("SPACE")) return 32;
  if (has("RETURN") || has("ENTER")) return 13;
  if (upper == "UP" || upper == "ARROW UP") return 38;
  if (upper == "DOWN" || upper == "ARROW DOWN") return 40;
  if (upper == "LEFT" || upper == "ARROW LEFT") return 37;
  if (upper == "RIGHT" || upper == "ARROW RIGHT") return 39;
  // The US layout gives the key in the low byte and Shift as 0x100: an upper-case letter's
  // Shift comes off.
  return VkKeyScanA(upper[0]) - 256;
}

void DefineRubyEditGuiMethods(VALUE k) {
  rb_define_method(k, "createEdit", RUBY_METHOD_FUNC(RubyEditCreateEdit), -1);
  rb_define_method(k, "createDropList", RUBY_METHOD_FUNC(RubyEditCreateDropList), -1);
  rb_define_method(k, "isKeyPressed", RUBY_METHOD_FUNC(RubyEditIsKeyPressed), 1);
}
