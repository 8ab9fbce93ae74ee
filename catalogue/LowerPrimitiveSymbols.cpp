// Symbols of the primitive types 1..295: the module, the module boundary, the first stream,
// view, value and MIDI primitives. Links in stored schematics address connectors by position, so
// every connector list here is part of the file format.
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"

void DefineLowerPrimitiveSymbols(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g) {
  {  // CInstCustom
    CPrimitiveSymbol* s = table->AddSymbol(1);
    s->SetName(SymbolText(23496));
    s->SetBounds(-1, -2, 9, 4);
    s->AddFlags(5);
    s->AddDescription(SymbolText(19101));
  }
  {  // CInstMidiVstInput
    CPrimitiveSymbol* s = table->AddSymbol(6);
    BuildOutputOnlySymbol(s, CT_Midi, 0, 26351, 9);
    s->AddFlags(8);
    s->AddDescription(SymbolText(19100));
  }
  {  // CInstStreamPolyToMono
    CPrimitiveSymbol* s = table->AddSymbol(8);
    BuildInlineSymbol2(s, CT_Poly, CT_Mono, CT_String, "Poly", "", 6);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19114));
  }
  {  // CInstAllEdit
    CPrimitiveSymbol* s = table->AddSymbol(11);
    BuildEditSymbol(s, CT_Float, "Float");
    s->AddFlags(3);
    s->AddDescription(SymbolText(19117));
  }
  {  // CInstViewResize
    CPrimitiveSymbol* s = table->AddSymbol(12);
    AddStdBackgroundAndTitle(s, 20050, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Float, 20051, 20052);
    AddInputLabel(s, 3, CT_Float, 20053, 20054);
    AddInputLabel(s, 4, CT_Trigger, 20055, 20056);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstStreamMath
    CPrimitiveSymbol* s = table->AddSymbol(15);
    BuildRoundSymbol(s, CT_Stream, CT_Stream, CT_Stream, 1, "Add", "Add");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstModuleGuiSupersed
    CPrimitiveSymbol* s = table->AddSymbol(16);
    AddStdBackgroundAndTitle(s, 23358, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 23359, nullptr);
    AddInputLabel(s, 2, CT_Float, 23360, 23362);
    AddInputLabel(s, 3, CT_Float, 23363, 23364);
    AddInputLabel(s, 4, CT_Boolean, 23365, 23366);
    AddInputLabel(s, 5, CT_Boolean, 23367, 23368);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    AddOutputLabel(s, 2, CT_Float, 23369, nullptr);
    AddOutputLabel(s, 3, CT_Float, 23361, nullptr);
    s->AddFlags(8);
    s->AddDescription(SymbolText(19101));
  }
  {  // CInstButtonTrigger
    CPrimitiveSymbol* s = table->AddSymbol(17);
    AddStdBackgroundAndTitle(s, 25806, 1);
    s->m_parts.push_back(new CGOTriggerPrimitiveButton(Gdiplus::RectF(1, 2, 2, 2)));
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_Trigger, nullptr, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstMsgBox
    CPrimitiveSymbol* s = table->AddSymbol(18);
    AddStdBackgroundAndTitle(s, 23595, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Trigger, 23598, 23599);
    AddInputLabel(s, 2, CT_String, 23601, 23602);
    AddInputLabel(s, 3, CT_String, 23603, 23604);
    AddInputLabel(s, 4, CT_Int, 23605, 23606);
    AddInputLabel(s, 5, CT_Int, 23607, 23608);
    AddOutputLabel(s, 1, CT_Boolean, 23600, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstStreamMath
    CPrimitiveSymbol* s = table->AddSymbol(20);
    BuildRoundSymbol(s, CT_Stream, CT_Stream, CT_Stream, 1, "Mul", "Mul");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstStreamCode
    CPrimitiveSymbol* s = table->AddSymbol(22);
    s->SetName(SymbolText(20917));
    s->m_parts.push_back(new CGOEditPrimitiveBackground(2, Gdiplus::RectF(0, -0.4f, 22, 18.8f)));
    s->m_parts.push_back(new CGOEditPrimitiveEditArea(2, Gdiplus::RectF(1, 0, 20, 16)));
    s->SetBounds(-1, 0, 24, 20);
    AddSymbolOutput(s, 1, CT_String, CString(), CString());
    s->AddFlags(1);
    s->AddDescription(SymbolText(19117));
  }
  {  // CInstStreamOscSaw
    CPrimitiveSymbol* s = table->AddSymbol(27);
    AddStdBackgroundAndTitle(s, 25179, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 25180, 25181);
    AddInputLabel(s, 2, CT_Stream, 25182, 25183);
    AddInputLabel(s, 3, CT_StreamBoolean, 25184, 25185);
    AddOutputLabel(s, 1, CT_Stream, 25186, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstAllEdit
    CPrimitiveSymbol* s = table->AddSymbol(29);
    BuildEditSymbol(s, CT_Int, "Int");
    s->AddFlags(3);
    s->AddDescription(SymbolText(19117));
  }
  {  // CInstStreamDelaySample
    CPrimitiveSymbol* s = table->AddSymbol(30);
    AddStdBackgroundAndTitle(s, 21240, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 21243, nullptr);
    AddOutputLabel(s, 1, CT_Stream, nullptr, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstStreamRamp
    CPrimitiveSymbol* s = table->AddSymbol(32);
    AddStdBackgroundAndTitle(s, 24904, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 24905, 24906);
    AddInputLabel(s, 2, CT_StreamBoolean, 24907, 24908);
    AddOutputLabel(s, 1, CT_Stream, 24909, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstStreamOscSine
    CPrimitiveSymbol* s = table->AddSymbol(33);
    AddStdBackgroundAndTitle(s, 25321, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 25322, 25323);
    AddInputLabel(s, 2, CT_Stream, 25324, 25325);
    AddInputLabel(s, 3, CT_StreamBoolean, 25326, 25327);
    AddOutputLabel(s, 1, CT_Stream, 25328, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstStreamPitchToFreq
    CPrimitiveSymbol* s = table->AddSymbol(35);
    BuildInlineSymbol(s, CT_Stream, CT_Stream, "ToFreq", "P-F", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstStreamImpulse
    CPrimitiveSymbol* s = table->AddSymbol(36);
    AddStdBackgroundAndTitle(s, 21557, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_Stream, nullptr, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstStreamMath
    CPrimitiveSymbol* s = table->AddSymbol(38);
    BuildInlineSymbol(s, CT_Stream, CT_Stream, "Reciprocal", "1/x", 7);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstStreamBiquad
    CPrimitiveSymbol* s = table->AddSymbol(40);
    AddStdBackgroundAndTitle(s, 20002, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 20003, nullptr);
    AddInputLabel(s, 2, CT_Stream, 20004, nullptr);
    AddInputLabel(s, 3, CT_Stream, 20005, nullptr);
    AddInputLabel(s, 4, CT_Stream, 20006, nullptr);
    AddInputLabel(s, 5, CT_Stream, 20007, nullptr);
    AddInputLabel(s, 6, CT_Stream, 20008, nullptr);
    AddOutputLabel(s, 1, CT_Stream, nullptr, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstStreamBiquadCoefs
    CPrimitiveSymbol* s = table->AddSymbol(41);
    AddStdBackgroundAndTitle(s, 20887, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 20888, 20889);
    AddInputLabel(s, 2, CT_Stream, 20890, 20891);
    AddOutputLabel(s, 1, CT_Stream, 20892, nullptr);
    AddOutputLabel(s, 2, CT_Stream, 20893, nullptr);
    AddOutputLabel(s, 3, CT_Stream, 20894, nullptr);
    AddOutputLabel(s, 4, CT_Stream, 20895, nullptr);
    AddOutputLabel(s, 5, CT_Stream, 20896, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstStreamSin1
    CPrimitiveSymbol* s = table->AddSymbol(42);
    BuildInlineSymbol(s, CT_Stream, CT_Stream, "Sin1", "Sin1", 7);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstStreamCos1
    CPrimitiveSymbol* s = table->AddSymbol(43);
    BuildInlineSymbol(s, CT_Stream, CT_Stream, "Cos1", "Cos1", 7);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstStreamTan1
    CPrimitiveSymbol* s = table->AddSymbol(44);
    BuildInlineSymbol(s, CT_Stream, CT_Stream, "Tan1", "Tan1", 7);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstDrawFRRect
    CPrimitiveSymbol* s = table->AddSymbol(53);
    AddStdBackgroundAndTitle(s, 22136, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 22137, nullptr);
    AddInputLabel(s, 2, CT_Area, 22138, 22139);
    AddInputLabel(s, 3, CT_Colour, 22140, 22141);
    AddInputLabel(s, 4, CT_Float, 22142, 22143);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstFloatToArea
    CPrimitiveSymbol* s = table->AddSymbol(54);
    AddStdBackgroundAndTitle(s, 21672, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Float, 21673, nullptr);
    AddInputLabel(s, 2, CT_Float, 21674, nullptr);
    AddInputLabel(s, 3, CT_Float, 21675, nullptr);
    AddInputLabel(s, 4, CT_Float, 21676, nullptr);
    AddOutputLabel(s, 1, CT_Area, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstMouseDrag
    CPrimitiveSymbol* s = table->AddSymbol(55);
    AddStdBackgroundAndTitle(s, 21344, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 21345, 21346);
    AddInputLabel(s, 2, CT_Int, 21347, 21348);
    AddOutputLabel(s, 1, CT_Float, 21349, nullptr);
    AddOutputLabel(s, 2, CT_Float, 21350, nullptr);
    AddOutputLabel(s, 3, CT_Boolean, 21351, nullptr);
    AddOutputLabel(s, 4, CT_Trigger, 21352, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawLine
    CPrimitiveSymbol* s = table->AddSymbol(62);
    AddStdBackgroundAndTitle(s, 22886, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 22887, nullptr);
    AddInputLabel(s, 2, CT_Area, 22888, 22889);
    AddInputLabel(s, 3, CT_Pen, 22890, 22891);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstIntToColor
    CPrimitiveSymbol* s = table->AddSymbol(64);
    AddStdBackgroundAndTitle(s, 22503, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 22504, 22505);
    AddInputLabel(s, 2, CT_Int, 22506, 22507);
    AddInputLabel(s, 3, CT_Int, 22508, 22509);
    AddInputLabel(s, 4, CT_Int, 22510, 22511);
    AddOutputLabel(s, 1, CT_Colour, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstMouseArea
    CPrimitiveSymbol* s = table->AddSymbol(65);
    AddStdBackgroundAndTitle(s, 21433, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Area, 21434, 21435);
    AddInputLabel(s, 3, CT_String, 21436, 21437);
    AddOutputLabel(s, 1, CT_Mouse, 21438, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstStreamDelay
    CPrimitiveSymbol* s = table->AddSymbol(77);
    AddStdBackgroundAndTitle(s, 21230, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 21231, nullptr);
    AddInputLabel(s, 2, CT_Int, 21232, 21233);
    AddOutputLabel(s, 1, CT_Stream, nullptr, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstViewSection
    CPrimitiveSymbol* s = table->AddSymbol(84);
    AddStdBackgroundAndTitle(s, 25796, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 25797, nullptr);
    AddInputLabel(s, 2, CT_Float, 25798, 25799);
    AddInputLabel(s, 3, CT_Float, 25800, 25801);
    AddInputLabel(s, 4, CT_Float, 25802, 25803);
    AddInputLabel(s, 5, CT_Float, 25804, 25805);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstStreamMath
    CPrimitiveSymbol* s = table->AddSymbol(85);
    BuildRoundSymbol(s, CT_Stream, CT_Stream, CT_Stream, 1, "Max", "M");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstStreamMath
    CPrimitiveSymbol* s = table->AddSymbol(86);
    BuildRoundSymbol(s, CT_Stream, CT_Stream, CT_Stream, 1, "Min", "m");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstAllEdit
    CPrimitiveSymbol* s = table->AddSymbol(88);
    BuildEditSymbol(s, CT_String, "String");
    s->AddFlags(3);
    s->AddDescription(SymbolText(19117));
  }
  {  // CInstMouseLDown
    CPrimitiveSymbol* s = table->AddSymbol(89);
    AddStdBackgroundAndTitle(s, 22874, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 22875, 22876);
    AddOutputLabel(s, 1, CT_Float, 22877, nullptr);
    AddOutputLabel(s, 2, CT_Float, 22878, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 22879, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawText
    CPrimitiveSymbol* s = table->AddSymbol(96);
    AddStdBackgroundAndTitle(s, 25698, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 25699, nullptr);
    AddInputLabel(s, 2, CT_Area, 25700, 25702);
    AddInputLabel(s, 3, CT_Colour, 25703, 25704);
    AddInputLabel(s, 4, CT_String, 25705, 25706);
    AddInputLabel(s, 5, CT_Font, 25707, 25708);
    AddInputLabel(s, 6, CT_StringFormat, 25709, 25701);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawRRect
    CPrimitiveSymbol* s = table->AddSymbol(98);
    AddStdBackgroundAndTitle(s, 25080, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 25081, nullptr);
    AddInputLabel(s, 2, CT_Area, 25082, 25083);
    AddInputLabel(s, 3, CT_Pen, 25084, 25085);
    AddInputLabel(s, 4, CT_Float, 25086, 25087);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstFloatPow
    CPrimitiveSymbol* s = table->AddSymbol(99);
    BuildRoundSymbol(s, CT_Float, CT_Float, CT_Float, 0, "Pow", "Pow");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstMouseDragAbs
    CPrimitiveSymbol* s = table->AddSymbol(102);
    AddStdBackgroundAndTitle(s, 21353, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 21354, 21355);
    AddOutputLabel(s, 1, CT_Float, 21356, nullptr);
    AddOutputLabel(s, 2, CT_Float, 21357, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstFileDialog
    CPrimitiveSymbol* s = table->AddSymbol(103);
    AddStdBackgroundAndTitle(s, 21712, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Trigger, 21713, 21714);
    AddInputLabel(s, 2, CT_String, 21715, 21716);
    AddInputLabel(s, 3, CT_Int, 21717, 21718);
    AddInputLabel(s, 4, CT_String, 21719, 21720);
    AddInputLabel(s, 5, CT_String, 21721, 21722);
    AddInputLabel(s, 6, CT_String, 21723, 21724);
    AddInputLabel(s, 7, CT_String, 21725, 21726);
    AddOutputLabel(s, 1, CT_String, 21727, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 21728, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21729, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstBitmapFile
    CPrimitiveSymbol* s = table->AddSymbol(105);
    AddStdBackgroundAndTitle(s, 20532, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 20533, 20534);
    AddInputLabel(s, 2, CT_Trigger, 20535, 20536);
    AddInputLabel(s, 3, CT_Trigger, 20537, 20538);
    AddInputLabel(s, 4, CT_Trigger, 20539, 20540);
    AddOutputLabel(s, 1, CT_Bitmap, nullptr, nullptr);
    AddOutputLabel(s, 2, CT_Int, 20541, nullptr);
    AddOutputLabel(s, 3, CT_Int, 20538, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstDrawBitmap
    CPrimitiveSymbol* s = table->AddSymbol(106);
    AddStdBackgroundAndTitle(s, 20559, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Area, 20560, 20561);
    AddInputLabel(s, 3, CT_Bitmap, 20562, 20563);
    AddInputLabel(s, 4, CT_Int, 20564, 20565);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawRotate
    CPrimitiveSymbol* s = table->AddSymbol(107);
    AddStdBackgroundAndTitle(s, 25063, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Float, 25065, 25066);
    AddInputLabel(s, 3, CT_Float, 25067, 25068);
    AddInputLabel(s, 4, CT_Float, 25069, 25070);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstMouseDragAcuY
    CPrimitiveSymbol* s = table->AddSymbol(108);
    AddStdBackgroundAndTitle(s, 21376, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 21377, 21378);
    AddInputLabel(s, 2, CT_Float, 21386, 21387);
    AddInputLabel(s, 3, CT_Float, 21388, 21389);
    AddInputLabel(s, 4, CT_Float, 21390, 21391);
    AddInputLabel(s, 5, CT_Float, 21392, 21393);
    AddInputLabel(s, 6, CT_Int, 21379, 21380);
    AddOutputLabel(s, 1, CT_Float, 21381, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 21382, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21383, nullptr);
    AddOutputLabel(s, 4, CT_Trigger, 21384, nullptr);
    AddOutputLabel(s, 5, CT_Boolean, 21385, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstViewDrawArc
    CPrimitiveSymbol* s = table->AddSymbol(109);
    AddStdBackgroundAndTitle(s, 20191, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Area, 20192, 20193);
    AddInputLabel(s, 3, CT_Pen, 20194, 20195);
    AddInputLabel(s, 4, CT_Float, 20196, 20197);
    AddInputLabel(s, 5, CT_Float, 20198, 20199);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstMouseDragAcuX
    CPrimitiveSymbol* s = table->AddSymbol(110);
    AddStdBackgroundAndTitle(s, 21358, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 21359, 21360);
    AddInputLabel(s, 2, CT_Float, 21368, 21369);
    AddInputLabel(s, 3, CT_Float, 21370, 21371);
    AddInputLabel(s, 4, CT_Float, 21372, 21373);
    AddInputLabel(s, 5, CT_Float, 21374, 21375);
    AddInputLabel(s, 6, CT_Int, 21361, 21362);
    AddOutputLabel(s, 1, CT_Float, 21363, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 21364, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21365, nullptr);
    AddOutputLabel(s, 4, CT_Trigger, 21366, nullptr);
    AddOutputLabel(s, 5, CT_Boolean, 21367, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstMouseDragAcuXY
    CPrimitiveSymbol* s = table->AddSymbol(111);
    AddStdBackgroundAndTitle(s, 21475, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 21476, nullptr);
    AddInputLabel(s, 2, CT_Float, 21477, 21488);
    AddInputLabel(s, 3, CT_Float, 21494, 21495);
    AddInputLabel(s, 4, CT_Float, 21496, 21497);
    AddInputLabel(s, 5, CT_Float, 21498, 21499);
    AddInputLabel(s, 6, CT_Float, 21500, 21478);
    AddInputLabel(s, 7, CT_Float, 21479, 21480);
    AddInputLabel(s, 8, CT_Float, 21481, 21482);
    AddInputLabel(s, 9, CT_Float, 21483, 21484);
    AddInputLabel(s, 10, CT_Int, 21485, 21486);
    AddOutputLabel(s, 1, CT_Float, 21487, nullptr);
    AddOutputLabel(s, 2, CT_Float, 21489, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21490, nullptr);
    AddOutputLabel(s, 4, CT_Trigger, 21491, nullptr);
    AddOutputLabel(s, 5, CT_Trigger, 21492, nullptr);
    AddOutputLabel(s, 6, CT_Boolean, 21493, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawLoop
    CPrimitiveSymbol* s = table->AddSymbol(116);
    AddStdBackgroundAndTitle(s, 22929, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 22930, nullptr);
    AddInputLabel(s, 2, CT_Float, 22932, 22944);
    AddInputLabel(s, 3, CT_Float, 22945, 22946);
    AddInputLabel(s, 4, CT_Float, 22947, 22948);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    AddOutputLabel(s, 2, CT_Float, 22949, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstAreaToFloat
    CPrimitiveSymbol* s = table->AddSymbol(130);
    AddStdBackgroundAndTitle(s, 20061, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Area, 20062, nullptr);
    AddOutputLabel(s, 1, CT_Float, 20063, 20064);
    AddOutputLabel(s, 2, CT_Float, 20065, 20066);
    AddOutputLabel(s, 3, CT_Float, 20067, 20068);
    AddOutputLabel(s, 4, CT_Float, 20069, 20070);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawInvalidateArea
    CPrimitiveSymbol* s = table->AddSymbol(131);
    AddStdBackgroundAndTitle(s, 25019, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 25020, nullptr);
    AddInputLabel(s, 2, CT_Area, 25021, 25022);
    AddInputLabel(s, 3, CT_Trigger, 25023, 25024);
    AddInputLabel(s, 4, CT_Boolean, 25025, 25026);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawInvalidate
    CPrimitiveSymbol* s = table->AddSymbol(132);
    AddStdBackgroundAndTitle(s, 25013, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 25014, nullptr);
    AddInputLabel(s, 2, CT_Trigger, 25015, 25016);
    AddInputLabel(s, 3, CT_Boolean, 25017, 25018);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstAreaUnion
    CPrimitiveSymbol* s = table->AddSymbol(133);
    BuildRoundSymbol(s, CT_Area, CT_Area, CT_Area, 0, "Union", "U");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstBusCreate
    CPrimitiveSymbol* s = table->AddSymbol(134);
    AddStdBackgroundAndTitle(s, 21832, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 21833, nullptr);
    AddOutputLabel(s, 1, CT_Bus, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19118));
  }
  {  // CInstSelector
    CPrimitiveSymbol* s = table->AddSymbol(137);
    AddStdBackgroundAndTitle(s, 25211, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 25212, nullptr);
    AddInputLabel(s, 2, CT_Template, nullptr, nullptr);
    AddOutputLabel(s, 1, CT_Template, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19105));
  }
  {  // CInstAllIn
    CPrimitiveSymbol* s = table->AddSymbol(138);
    BuildOutputOnlySymbol(s, CT_Template, 0, "In", 8);
    s->AddFlags(5);
    s->AddDescription(SymbolText(19101));
  }
  {  // CInstAllOut
    CPrimitiveSymbol* s = table->AddSymbol(139);
    BuildInputOnlySymbol(s, CT_Template, 0, "Out", 8);
    s->AddFlags(5);
    s->AddDescription(SymbolText(19101));
  }
  {  // CInstMidiInputSelector
    CPrimitiveSymbol* s = table->AddSymbol(144);
    AddStdBackgroundAndTitle(s, 26356, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_Midi, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19102));
  }
  {  // CInstSignalAnalyser
    CPrimitiveSymbol* s = table->AddSymbol(145);
    AddStdBackgroundAndTitle(s, 20179, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Poly, 20180, 20181);
    AddInputLabel(s, 2, CT_Int, 20182, 20183);
    AddInputLabel(s, 3, CT_Trigger, 20184, 20185);
    AddOutputLabel(s, 1, CT_FloatArray, 20186, nullptr);
    AddOutputLabel(s, 2, CT_String, 20187, nullptr);
    AddOutputLabel(s, 3, CT_FloatArray, 20188, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19114));
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstMultiplexer
    CPrimitiveSymbol* s = table->AddSymbol(149);
    AddStdBackgroundAndTitle(s, 23642, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 23643, nullptr);
    AddInputLabel(s, 2, CT_Template, nullptr, nullptr);
    AddOutputLabel(s, 1, CT_Template, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19105));
  }
  {  // CInstStreamCode
    CPrimitiveSymbol* s = table->AddSymbol(154);
    s->SetName(SymbolText(20880));
    s->m_parts.push_back(new CGOEditPrimitiveBackground(3, Gdiplus::RectF(0, -0.4f, 22, 18.8f)));
    s->m_parts.push_back(new CGOEditPrimitiveEditArea(2, Gdiplus::RectF(1, 0, 20, 16)));
    s->SetBounds(-1, 0, 24, 20);
    AddSymbolOutput(s, 1, CT_String, CString(), CString());
    s->AddFlags(1);
    s->AddDescription(SymbolText(19117));
  }
  {  // CInstStreamAsioIn
    CPrimitiveSymbol* s = table->AddSymbol(158);
    AddStdBackgroundAndTitle(s, 21250, 1);
    CSymbolLayoutScope layout(g, s);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19102));
  }
  {  // CInstStreamAsioOut
    CPrimitiveSymbol* s = table->AddSymbol(160);
    AddStdBackgroundAndTitle(s, 21253, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_String, 21254, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19102));
  }
  {  // CInstDrawScale
    CPrimitiveSymbol* s = table->AddSymbol(162);
    AddStdBackgroundAndTitle(s, 25197, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 25198, nullptr);
    AddInputLabel(s, 2, CT_Float, 25199, nullptr);
    AddInputLabel(s, 3, CT_Float, 25200, nullptr);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstStreamOscTriangle
    CPrimitiveSymbol* s = table->AddSymbol(165);
    AddStdBackgroundAndTitle(s, 24711, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Stream, 24712, 24713);
    AddInputLabel(s, 2, CT_Stream, 24714, 24715);
    AddInputLabel(s, 3, CT_StreamBoolean, 24716, 24717);
    AddOutputLabel(s, 1, CT_Stream, 24718, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19106));
  }
  {  // CInstMidiCC
    CPrimitiveSymbol* s = table->AddSymbol(166);
    AddStdBackgroundAndTitle(s, 23374, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Midi, 23375, nullptr);
    AddInputLabel(s, 2, CT_Int, 23376, 23377);
    AddOutputLabel(s, 1, CT_Int, 23378, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 23379, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstXSettings
    CPrimitiveSymbol* s = table->AddSymbol(167);
    AddStdBackgroundAndTitle(s, 25291, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_Float, nullptr, nullptr);
    s->AddFlags(8);
    s->AddDescription(SymbolText(19100));
  }
  {  // CInstFloatArraySection
    CPrimitiveSymbol* s = table->AddSymbol(168);
    AddStdBackgroundAndTitle(s, 25203, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_FloatArray, 25204, nullptr);
    AddInputLabel(s, 2, CT_Int, 25205, 25206);
    AddInputLabel(s, 3, CT_Int, 25207, 25208);
    AddOutputLabel(s, 1, CT_FloatArray, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstStreamDirectSoundOut
    CPrimitiveSymbol* s = table->AddSymbol(169);
    AddStdBackgroundAndTitle(s, 21260, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mono, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Mono, nullptr, nullptr);
    AddOutputLabel(s, 1, CT_String, 21261, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19102));
  }
  {  // CInstMHelp
    CPrimitiveSymbol* s = table->AddSymbol(170);
    AddStdBackgroundAndTitle(s, 22426, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 22427, 22428);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19101));
  }
  {  // CInstColorDialog
    CPrimitiveSymbol* s = table->AddSymbol(171);
    AddStdBackgroundAndTitle(s, 20946, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Trigger, 20947, nullptr);
    AddInputLabel(s, 2, CT_Int, 20948, nullptr);
    AddInputLabel(s, 3, CT_Colour, 20949, nullptr);
    AddOutputLabel(s, 1, CT_Colour, 20950, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 20951, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 20952, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstDrawBitmapArea
    CPrimitiveSymbol* s = table->AddSymbol(172);
    AddStdBackgroundAndTitle(s, 21394, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 21395, nullptr);
    AddInputLabel(s, 2, CT_Bitmap, 21396, 21401);
    AddInputLabel(s, 3, CT_Area, 21409, 21410);
    AddInputLabel(s, 4, CT_Area, 21411, 21412);
    AddInputLabel(s, 5, CT_ColourMatrix, 21413, 21414);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstStreamSamplePos
    CPrimitiveSymbol* s = table->AddSymbol(180);
    AddStdBackgroundAndTitle(s, 25132, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_Stream, 25136, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19121));
  }
  {  // CInstTicker40
    CPrimitiveSymbol* s = table->AddSymbol(181);
    AddStdBackgroundAndTitle(s, 25743, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_Trigger, 25744, 25745);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstPresetFloat
    CPrimitiveSymbol* s = table->AddSymbol(189);
    AddStdBackgroundAndTitle(s, 20308, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Preset, 20309, nullptr);
    AddInputLabel(s, 2, CT_Float, 20310, 20311);
    AddInputLabel(s, 3, CT_String, 20312, 20313);
    AddInputLabel(s, 4, CT_String, 20314, 20315);
    AddInputLabel(s, 5, CT_String, 20316, 20317);
    AddInputLabel(s, 6, CT_Boolean, 20318, 20319);
    AddInputLabel(s, 7, CT_Boolean, 20320, 20321);
    AddInputLabel(s, 8, CT_Float, 20322, 20323);
    AddInputLabel(s, 9, CT_Boolean, 20324, 20325);
    AddInputLabel(s, 10, CT_Float, 20326, 20327);
    AddOutputLabel(s, 1, CT_Float, 20328, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 20329, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 20330, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19111));
  }
  {  // CInstPresetManager
    CPrimitiveSymbol* s = table->AddSymbol(190);
    AddStdBackgroundAndTitle(s, 22962, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 22963, 22964);
    AddInputLabel(s, 2, CT_Int, 22965, 22966);
    AddInputLabel(s, 3, CT_String, 22967, 22968);
    AddInputLabel(s, 4, CT_Boolean, 22969, 22970);
    AddInputLabel(s, 5, CT_Trigger, 22971, 22972);
    AddInputLabel(s, 6, CT_String, 22973, 22974);
    AddInputLabel(s, 7, CT_Int, 22975, 22976);
    AddInputLabel(s, 8, CT_Int, 22977, 22978);
    AddInputLabel(s, 9, CT_Int, 22979, 22980);
    AddInputLabel(s, 10, CT_Trigger, 22981, 22982);
    AddInputLabel(s, 11, CT_Trigger, 22983, 22984);
    AddOutputLabel(s, 1, CT_Preset, 22985, nullptr);
    AddOutputLabel(s, 2, CT_Int, 22986, nullptr);
    AddOutputLabel(s, 3, CT_String, 22987, nullptr);
    AddOutputLabel(s, 4, CT_String, 22988, nullptr);
    AddOutputLabel(s, 5, CT_Trigger, 22989, nullptr);
    AddOutputLabel(s, 6, CT_Trigger, 22990, nullptr);
    AddOutputLabel(s, 7, CT_Trigger, 22991, nullptr);
    AddOutputLabel(s, 8, CT_Trigger, 22992, nullptr);
    AddOutputLabel(s, 9, CT_Int, 22993, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19111));
  }
  {  // CInstGuiEdit
    CPrimitiveSymbol* s = table->AddSymbol(193);
    AddStdBackgroundAndTitle(s, 21587, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 21588, nullptr);
    AddInputLabel(s, 2, CT_Area, 21589, 21600);
    AddInputLabel(s, 3, CT_Font, 21601, 21602);
    AddInputLabel(s, 4, CT_Colour, 21603, 21604);
    AddInputLabel(s, 5, CT_Colour, 21605, 21606);
    AddInputLabel(s, 6, CT_String, 21607, 21590);
    AddInputLabel(s, 7, CT_Boolean, 21591, 21592);
    AddInputLabel(s, 8, CT_Trigger, 21593, 21594);
    AddInputLabel(s, 9, CT_Boolean, 21595, 21596);
    AddInputLabel(s, 10, CT_Boolean, 26235, 26236);
    AddOutputLabel(s, 1, CT_View, 21597, nullptr);
    AddOutputLabel(s, 2, CT_String, 21598, nullptr);
    AddOutputLabel(s, 3, CT_Boolean, 21599, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstGuiPopupList
    CPrimitiveSymbol* s = table->AddSymbol(194);
    AddStdBackgroundAndTitle(s, 24746, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 24747, nullptr);
    AddInputLabel(s, 2, CT_Area, 24748, 24757);
    AddInputLabel(s, 3, CT_Font, 24758, 24759);
    AddInputLabel(s, 4, CT_Colour, 24760, 24761);
    AddInputLabel(s, 5, CT_Colour, 24762, 24763);
    AddInputLabel(s, 6, CT_String, 24764, 24749);
    AddInputLabel(s, 7, CT_Int, 24750, 24751);
    AddInputLabel(s, 8, CT_Int, 24752, 24753);
    AddOutputLabel(s, 1, CT_View, 24754, nullptr);
    AddOutputLabel(s, 2, CT_String, 24755, nullptr);
    AddOutputLabel(s, 3, CT_Int, 24756, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstFloatArrayNorm
    CPrimitiveSymbol* s = table->AddSymbol(195);
    BuildInlineSymbol(s, CT_FloatArray, CT_FloatArray, "Norm", "Norm", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstBoolToTrue
    CPrimitiveSymbol* s = table->AddSymbol(197);
    BuildInlineSymbol(s, CT_Boolean, CT_Trigger, "ToTrue", "B2T", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19116));
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstBoolToFalse
    CPrimitiveSymbol* s = table->AddSymbol(198);
    BuildInlineSymbol(s, CT_Boolean, CT_Trigger, "ToFalse", "B2F", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19116));
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstMidiEvent
    CPrimitiveSymbol* s = table->AddSymbol(199);
    AddStdBackgroundAndTitle(s, 23420, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 23423, 23424);
    AddInputLabel(s, 2, CT_Int, 23425, 23426);
    AddInputLabel(s, 3, CT_Int, 23427, 23428);
    AddInputLabel(s, 4, CT_Int, 23429, 23430);
    AddInputLabel(s, 5, CT_Trigger, 23431, 23432);
    AddOutputLabel(s, 1, CT_Midi, nullptr, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstBusExtract
    CPrimitiveSymbol* s = table->AddSymbol(200);
    AddStdBackgroundAndTitle(s, 21828, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 21829, nullptr);
    AddInputLabel(s, 2, CT_Bus, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19118));
  }
  {  // CInstStreamPack
    CPrimitiveSymbol* s = table->AddSymbol(205);
    AddStdBackgroundAndTitle(s, 25819, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mono, 25822, nullptr);
    AddInputLabel(s, 2, CT_Mono, 25823, nullptr);
    AddInputLabel(s, 3, CT_Mono, 25824, nullptr);
    AddInputLabel(s, 4, CT_Mono, 25825, nullptr);
    AddOutputLabel(s, 1, CT_Mono4, 25826, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19114));
  }
  {  // CInstStreamUnpack
    CPrimitiveSymbol* s = table->AddSymbol(206);
    AddStdBackgroundAndTitle(s, 25835, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mono4, 25838, nullptr);
    AddOutputLabel(s, 1, CT_Mono, 25839, nullptr);
    AddOutputLabel(s, 2, CT_Mono, 25840, nullptr);
    AddOutputLabel(s, 3, CT_Mono, 25841, nullptr);
    AddOutputLabel(s, 4, CT_Mono, 25842, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19114));
  }
  {  // CInstMouseRDown
    CPrimitiveSymbol* s = table->AddSymbol(209);
    AddStdBackgroundAndTitle(s, 24922, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 24923, 24924);
    AddOutputLabel(s, 1, CT_Float, 24925, nullptr);
    AddOutputLabel(s, 2, CT_Float, 24926, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 24927, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstKeyDown
    CPrimitiveSymbol* s = table->AddSymbol(210);
    AddStdBackgroundAndTitle(s, 22631, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Boolean, 22634, nullptr);
    AddOutputLabel(s, 1, CT_Int, 22635, nullptr);
    AddOutputLabel(s, 2, CT_Int, 22636, nullptr);
    AddOutputLabel(s, 3, CT_Int, 22637, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstKeyUp
    CPrimitiveSymbol* s = table->AddSymbol(211);
    AddStdBackgroundAndTitle(s, 22638, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Boolean, 22641, nullptr);
    AddOutputLabel(s, 1, CT_Int, 22642, nullptr);
    AddOutputLabel(s, 2, CT_Int, 22643, nullptr);
    AddOutputLabel(s, 3, CT_Int, 22644, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstMidiNoteEqual
    CPrimitiveSymbol* s = table->AddSymbol(212);
    AddStdBackgroundAndTitle(s, 23672, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Midi, 23673, nullptr);
    AddInputLabel(s, 2, CT_Int, 23674, 23675);
    AddOutputLabel(s, 1, CT_Midi, 23676, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstMouseLUp
    CPrimitiveSymbol* s = table->AddSymbol(213);
    AddStdBackgroundAndTitle(s, 22952, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 22953, 22954);
    AddOutputLabel(s, 1, CT_Float, 22955, nullptr);
    AddOutputLabel(s, 2, CT_Float, 22956, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 22957, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstPen
    CPrimitiveSymbol* s = table->AddSymbol(214);
    AddStdBackgroundAndTitle(s, 23943, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Colour, 23944, 23945);
    AddInputLabel(s, 2, CT_Float, 23946, 23947);
    AddInputLabel(s, 3, CT_String, 23948, 23949);
    AddOutputLabel(s, 1, CT_Pen, 23950, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstFont
    CPrimitiveSymbol* s = table->AddSymbol(215);
    AddStdBackgroundAndTitle(s, 22085, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 22086, 22087);
    AddInputLabel(s, 2, CT_Float, 22088, 22089);
    AddInputLabel(s, 3, CT_String, 22090, 22091);
    AddInputLabel(s, 4, CT_String, 22092, 22093);
    AddOutputLabel(s, 1, CT_Font, 22094, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstStringFormat
    CPrimitiveSymbol* s = table->AddSymbol(216);
    AddStdBackgroundAndTitle(s, 25294, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 25295, 25296);
    AddInputLabel(s, 2, CT_String, 25297, 25298);
    AddInputLabel(s, 3, CT_String, 25299, 25300);
    AddOutputLabel(s, 1, CT_StringFormat, 25301, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstViewFillRect
    CPrimitiveSymbol* s = table->AddSymbol(218);
    AddStdBackgroundAndTitle(s, 22227, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Area, 22228, 22229);
    AddInputLabel(s, 3, CT_Colour, 22230, 22231);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstViewDrawRect
    CPrimitiveSymbol* s = table->AddSymbol(219);
    AddStdBackgroundAndTitle(s, 25008, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_Area, 25009, 25010);
    AddInputLabel(s, 3, CT_Pen, 25011, 25012);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawFEllipse
    CPrimitiveSymbol* s = table->AddSymbol(220);
    AddStdBackgroundAndTitle(s, 21695, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 21696, nullptr);
    AddInputLabel(s, 2, CT_Area, 21697, 21698);
    AddInputLabel(s, 3, CT_Colour, 21699, 21700);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstDrawEllipse
    CPrimitiveSymbol* s = table->AddSymbol(221);
    AddStdBackgroundAndTitle(s, 21621, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 21622, nullptr);
    AddInputLabel(s, 2, CT_Area, 21623, 21624);
    AddInputLabel(s, 3, CT_Pen, 21625, 21626);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstMouseMove
    CPrimitiveSymbol* s = table->AddSymbol(222);
    AddStdBackgroundAndTitle(s, 23582, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mouse, 23584, nullptr);
    AddOutputLabel(s, 1, CT_Float, 23585, nullptr);
    AddOutputLabel(s, 2, CT_Float, 23586, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstColorToInt
    CPrimitiveSymbol* s = table->AddSymbol(223);
    AddStdBackgroundAndTitle(s, 20622, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Colour, 20623, nullptr);
    AddOutputLabel(s, 1, CT_Int, 20624, nullptr);
    AddOutputLabel(s, 2, CT_Int, 20625, nullptr);
    AddOutputLabel(s, 3, CT_Int, 20626, nullptr);
    AddOutputLabel(s, 4, CT_Int, 20627, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstSmooth
    CPrimitiveSymbol* s = table->AddSymbol(224);
    AddStdBackgroundAndTitle(s, 25396, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 25397, nullptr);
    AddInputLabel(s, 2, CT_Boolean, 25398, 25399);
    AddInputLabel(s, 3, CT_Boolean, 25400, 25401);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstMouseOver
    CPrimitiveSymbol* s = table->AddSymbol(225);
    AddStdBackgroundAndTitle(s, 23587, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 23588, nullptr);
    AddInputLabel(s, 2, CT_Area, 23589, nullptr);
    AddOutputLabel(s, 1, CT_Boolean, 23594, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstBitmapSize
    CPrimitiveSymbol* s = table->AddSymbol(226);
    AddStdBackgroundAndTitle(s, 25372, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Bitmap, 25373, 25375);
    AddOutputLabel(s, 1, CT_Int, 25380, nullptr);
    AddOutputLabel(s, 2, CT_Int, 25381, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstStreamToFloat
    CPrimitiveSymbol* s = table->AddSymbol(227);
    AddStdBackgroundAndTitle(s, 23006, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mono, 23007, 23008);
    AddInputLabel(s, 2, CT_Trigger, 23009, 23010);
    AddOutputLabel(s, 1, CT_Float, 23011, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19114));
  }
  {  // CInstMidiPitchBend
    CPrimitiveSymbol* s = table->AddSymbol(228);
    AddStdBackgroundAndTitle(s, 23408, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Midi, 23409, nullptr);
    AddOutputLabel(s, 1, CT_Int, 23410, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstFloatArrayDecibel
    CPrimitiveSymbol* s = table->AddSymbol(229);
    BuildInlineSymbol(s, CT_FloatArray, CT_FloatArray, "dB", "dB", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19113));
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstDrawGraphLines
    CPrimitiveSymbol* s = table->AddSymbol(230);
    AddStdBackgroundAndTitle(s, 22327, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, nullptr, nullptr);
    AddInputLabel(s, 2, CT_FloatArray, 22329, 22330);
    AddInputLabel(s, 3, CT_Area, 22331, 22332);
    AddInputLabel(s, 4, CT_Pen, 22333, 22334);
    AddInputLabel(s, 5, CT_Boolean, 22335, 22336);
    AddInputLabel(s, 6, CT_Boolean, 22337, 22338);
    AddInputLabel(s, 7, CT_Boolean, 22339, 22340);
    AddInputLabel(s, 8, CT_Int, 22341, 22342);
    AddOutputLabel(s, 1, CT_View, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstTriggerDiv
    CPrimitiveSymbol* s = table->AddSymbol(231);
    BuildRoundSymbol(s, CT_Trigger, CT_Int, CT_Trigger, 0, "Div", "Div");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstFloatArrayMax
    CPrimitiveSymbol* s = table->AddSymbol(232);
    AddStdBackgroundAndTitle(s, 23067, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_FloatArray, 23068, nullptr);
    AddOutputLabel(s, 1, CT_Int, 23069, nullptr);
    AddOutputLabel(s, 2, CT_Float, 23070, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstStreamToFloatArray
    CPrimitiveSymbol* s = table->AddSymbol(233);
    AddStdBackgroundAndTitle(s, 22252, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Mono, 22253, 22254);
    AddInputLabel(s, 2, CT_Int, 22255, 22256);
    AddInputLabel(s, 3, CT_Trigger, 22257, 22258);
    AddOutputLabel(s, 1, CT_FloatArray, nullptr, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19114));
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstMidiAftertouch
    CPrimitiveSymbol* s = table->AddSymbol(234);
    AddStdBackgroundAndTitle(s, 23398, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Midi, 23399, nullptr);
    AddOutputLabel(s, 1, CT_Int, 23400, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstMidiToInt
    CPrimitiveSymbol* s = table->AddSymbol(235);
    AddStdBackgroundAndTitle(s, 25409, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Midi, 25410, nullptr);
    AddOutputLabel(s, 1, CT_Int, 25412, nullptr);
    AddOutputLabel(s, 2, CT_Int, 25419, nullptr);
    AddOutputLabel(s, 3, CT_Int, 25425, nullptr);
    AddOutputLabel(s, 4, CT_Int, 25426, nullptr);
    AddOutputLabel(s, 5, CT_Trigger, 25427, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstMultiLineEdit
    CPrimitiveSymbol* s = table->AddSymbol(236);
    s->SetName(SymbolText(23646));
    s->m_parts.push_back(new CGOEditPrimitiveBackground(1, Gdiplus::RectF(0, -0.4f, 12, 14.8f)));
    s->m_parts.push_back(new CGOEditPrimitiveEditArea(1, Gdiplus::RectF(1, 0, 10, 14)));
    s->SetBounds(-1, 0, 14, 16);
    AddSymbolInput(s, 1, CT_String, CString(), CString());
    AddSymbolOutput(s, 1, CT_String, CString(), CString());
    s->AddFlags(3);
    s->AddDescription(SymbolText(19117));
  }
  {  // CInstGuiDropList
    CPrimitiveSymbol* s = table->AddSymbol(237);
    AddStdBackgroundAndTitle(s, 21501, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 21502, nullptr);
    AddInputLabel(s, 2, CT_Float, 21503, 21511);
    AddInputLabel(s, 3, CT_Float, 21512, 21513);
    AddInputLabel(s, 4, CT_String, 21514, 21515);
    AddInputLabel(s, 5, CT_Trigger, 21516, 21517);
    AddInputLabel(s, 6, CT_Int, 21518, 21504);
    AddInputLabel(s, 7, CT_String, 21505, 21506);
    AddOutputLabel(s, 1, CT_String, 21507, nullptr);
    AddOutputLabel(s, 2, CT_Int, 21508, nullptr);
    AddOutputLabel(s, 3, CT_Int, 21509, nullptr);
    AddOutputLabel(s, 4, CT_Trigger, 21510, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstFloatStack
    CPrimitiveSymbol* s = table->AddSymbol(238);
    AddStdBackgroundAndTitle(s, 25436, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Float, 25437, 25438);
    AddInputLabel(s, 2, CT_Trigger, 25439, 25440);
    AddInputLabel(s, 3, CT_Trigger, 25441, 25442);
    AddInputLabel(s, 4, CT_Trigger, 25443, 25444);
    AddInputLabel(s, 5, CT_FloatArray, 25445, 25446);
    AddOutputLabel(s, 1, CT_Float, 25447, 25448);
    AddOutputLabel(s, 2, CT_Int, 25449, 25450);
    AddOutputLabel(s, 3, CT_FloatArray, 25451, 25452);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstMidiMono
    CPrimitiveSymbol* s = table->AddSymbol(239);
    AddStdBackgroundAndTitle(s, 23485, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Midi, 23486, nullptr);
    AddOutputLabel(s, 1, CT_Int, 23487, nullptr);
    AddOutputLabel(s, 2, CT_Int, 23488, nullptr);
    AddOutputLabel(s, 3, CT_Float, 23489, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstFloatLog
    CPrimitiveSymbol* s = table->AddSymbol(240);
    BuildInlineSymbol(s, CT_Float, CT_Float, "Log10", "Log10", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstDrawPALines
    CPrimitiveSymbol* s = table->AddSymbol(241);
    AddStdBackgroundAndTitle(s, 23889, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_View, 23890, nullptr);
    AddInputLabel(s, 2, CT_Area, 23891, 23894);
    AddInputLabel(s, 3, CT_PointArray, 23895, 23896);
    AddInputLabel(s, 4, CT_Pen, 23897, 23898);
    AddInputLabel(s, 5, CT_Boolean, 23899, 23900);
    AddInputLabel(s, 6, CT_Boolean, 23901, 23892);
    AddOutputLabel(s, 1, CT_View, 23893, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19108));
  }
  {  // CInstGraphToPA
    CPrimitiveSymbol* s = table->AddSymbol(242);
    AddStdBackgroundAndTitle(s, 22149, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_FloatArray, 22150, 22151);
    AddInputLabel(s, 2, CT_FloatArray, 22152, 22153);
    AddOutputLabel(s, 1, CT_PointArray, 22154, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19114));
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstCustomParser
    CPrimitiveSymbol* s = table->AddSymbol(243);
    AddStdBackgroundAndTitle(s, 21158, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 21159, nullptr);
    AddOutputLabel(s, 1, CT_Rule, 21160, nullptr);
    AddOutputLabel(s, 2, CT_Boolean, 21161, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21162, nullptr);
    AddOutputLabel(s, 4, CT_Trigger, 21163, nullptr);
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleReal
    CPrimitiveSymbol* s = table->AddSymbol(244);
    s->SetName(SymbolText(25079));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "real", Gdiplus::RectF(0, 0, 5, 2)));
    s->SetBounds(-1, 0, 7, 4);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 3, CT_Float, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleInt
    CPrimitiveSymbol* s = table->AddSymbol(245);
    s->SetName(SymbolText(25056));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "int", Gdiplus::RectF(0, 0, 4, 2)));
    s->SetBounds(-1, 0, 6, 4);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 3, CT_Int, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleOr
    CPrimitiveSymbol* s = table->AddSymbol(246);
    s->SetName(SymbolText(25062));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "|", Gdiplus::RectF(0, 0, 4, 2)));
    s->SetBounds(-1, 0, 6, 4);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 3, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleString
    CPrimitiveSymbol* s = table->AddSymbol(247);
    s->SetName(SymbolText(25090));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "str", Gdiplus::RectF(0, 0, 4, 2)));
    s->SetBounds(-1, 0, 6, 4);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolInput(s, 3, CT_String, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleStar
    CPrimitiveSymbol* s = table->AddSymbol(248);
    s->SetName(SymbolText(25089));
    s->m_parts.push_back(new CGORoundPrimitiveBackground(2, "Star", Gdiplus::RectF(1, 0, 2, 2)));
    s->SetBounds(-1, 0, 6, 2);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstStringNewLine
    CPrimitiveSymbol* s = table->AddSymbol(249);
    AddStdBackgroundAndTitle(s, 23806, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_String, 23807, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19104));
  }
  {  // CInstRuleAction
    CPrimitiveSymbol* s = table->AddSymbol(250);
    s->SetName(SymbolText(24901));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "Action", Gdiplus::RectF(0, 0, 7, 2)));
    s->SetBounds(-1, 0, 9, 6);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 3, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 5, CT_String, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleAlnum
    CPrimitiveSymbol* s = table->AddSymbol(251);
    s->SetName(SymbolText(24902));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "Alnum", Gdiplus::RectF(0, 0, 7, 2)));
    s->SetBounds(-1, 0, 9, 2);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleSequence
    CPrimitiveSymbol* s = table->AddSymbol(252);
    s->SetName(SymbolText(25088));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, ">>", Gdiplus::RectF(0, 0, 5, 2)));
    s->SetBounds(-1, 0, 7, 4);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 3, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstIsKeyPressed
    CPrimitiveSymbol* s = table->AddSymbol(253);
    AddStdBackgroundAndTitle(s, 24783, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 24784, 24785);
    AddInputLabel(s, 2, CT_Trigger, 24786, 24787);
    AddOutputLabel(s, 1, CT_Boolean, 24788, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstRuleAlpha
    CPrimitiveSymbol* s = table->AddSymbol(254);
    s->SetName(SymbolText(24903));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "Alpha", Gdiplus::RectF(0, 0, 7, 2)));
    s->SetBounds(-1, 0, 9, 2);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRulePlus
    CPrimitiveSymbol* s = table->AddSymbol(255);
    s->SetName(SymbolText(25077));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "+", Gdiplus::RectF(0, 0, 4, 2)));
    s->SetBounds(-1, 0, 6, 2);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstBoolNot
    CPrimitiveSymbol* s = table->AddSymbol(256);
    BuildInlineSymbol(s, CT_Boolean, CT_Boolean, "Not", "Not", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19116));
  }
  {  // CInstCounterUpDown
    CPrimitiveSymbol* s = table->AddSymbol(257);
    AddStdBackgroundAndTitle(s, 21140, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Trigger, 21141, 21142);
    AddInputLabel(s, 2, CT_Trigger, 21148, 21149);
    AddInputLabel(s, 3, CT_Int, 21150, 21151);
    AddInputLabel(s, 4, CT_Int, 21152, 21153);
    AddInputLabel(s, 5, CT_Int, 21154, 21155);
    AddInputLabel(s, 6, CT_Int, 21143, 21144);
    AddOutputLabel(s, 1, CT_Int, 21145, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 21146, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21147, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstAfterLoad
    CPrimitiveSymbol* s = table->AddSymbol(258);
    AddStdBackgroundAndTitle(s, 20080, 1);
    CSymbolLayoutScope layout(g, s);
    AddOutputLabel(s, 1, CT_Trigger, 20081, 20082);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstTriggerThread
    CPrimitiveSymbol* s = table->AddSymbol(262);
    AddStdBackgroundAndTitle(s, 25814, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Trigger, 25815, nullptr);
    AddOutputLabel(s, 1, CT_Trigger, 25816, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstMidiNoteEvent
    CPrimitiveSymbol* s = table->AddSymbol(263);
    AddStdBackgroundAndTitle(s, 23792, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 23793, 23794);
    AddInputLabel(s, 2, CT_Int, 23796, 23797);
    AddInputLabel(s, 3, CT_Int, 23798, 23799);
    AddInputLabel(s, 4, CT_Int, 23800, 23801);
    AddInputLabel(s, 5, CT_Trigger, 23802, 23803);
    AddOutputLabel(s, 1, CT_Midi, 23795, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19120));
  }
  {  // CInstRuleOptional
    CPrimitiveSymbol* s = table->AddSymbol(264);
    s->SetName(SymbolText(25061));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "!", Gdiplus::RectF(0, 0, 4, 2)));
    s->SetBounds(-1, 0, 6, 2);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstRuleRange
    CPrimitiveSymbol* s = table->AddSymbol(265);
    s->SetName(SymbolText(25078));
    s->m_parts.push_back(new CGOInlinePrimitiveBackground(2, "rng", Gdiplus::RectF(0, 0, 5, 2)));
    s->SetBounds(-1, 0, 7, 4);
    AddSymbolInput(s, 1, CT_Rule, CString(), CString());
    AddSymbolInput(s, 3, CT_String, CString(), CString());
    AddSymbolOutput(s, 1, CT_Rule, CString(), CString());
    s->AddFlags(8);
    s->AddDescription(SymbolText(19112));
  }
  {  // CInstIntTransition
    CPrimitiveSymbol* s = table->AddSymbol(266);
    AddStdBackgroundAndTitle(s, 25786, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 25787, 25788);
    AddInputLabel(s, 2, CT_Int, 25789, 25790);
    AddInputLabel(s, 3, CT_Int, 25791, 25792);
    AddOutputLabel(s, 1, CT_Trigger, 25793, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19116));
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstNoteNameToInt
    CPrimitiveSymbol* s = table->AddSymbol(267);
    AddStdBackgroundAndTitle(s, 23669, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 23670, nullptr);
    AddOutputLabel(s, 1, CT_Int, 23671, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19114));
  }
  {  // CInstStateMachine
    CPrimitiveSymbol* s = table->AddSymbol(268);
    AddStdBackgroundAndTitle(s, 25955, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 25956, nullptr);
    AddInputLabel(s, 2, CT_String, 25957, nullptr);
    AddInputLabel(s, 3, CT_Trigger, 25958, nullptr);
    AddOutputLabel(s, 1, CT_Int, 25959, nullptr);
    AddOutputLabel(s, 2, CT_Boolean, 25960, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19116));
  }
  {  // CInstBitmapArray
    CPrimitiveSymbol* s = table->AddSymbol(269);
    AddStdBackgroundAndTitle(s, 20211, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 20215, nullptr);
    AddInputLabel(s, 2, CT_Int, 20216, nullptr);
    AddInputLabel(s, 3, CT_Trigger, 20217, 20218);
    AddInputLabel(s, 4, CT_String, 20219, 20220);
    AddInputLabel(s, 5, CT_Trigger, 20221, 20222);
    AddOutputLabel(s, 1, CT_BitmapArray, 20223, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 20224, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstBitmapGetAt
    CPrimitiveSymbol* s = table->AddSymbol(270);
    AddStdBackgroundAndTitle(s, 22170, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_BitmapArray, 22171, nullptr);
    AddInputLabel(s, 2, CT_Int, 22173, 22181);
    AddInputLabel(s, 3, CT_Trigger, 22191, 22199);
    AddOutputLabel(s, 1, CT_Bitmap, 22208, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 22213, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstFindFiles
    CPrimitiveSymbol* s = table->AddSymbol(271);
    AddStdBackgroundAndTitle(s, 21753, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 21754, 21756);
    AddInputLabel(s, 2, CT_Trigger, 21766, 21775);
    AddOutputLabel(s, 1, CT_StringArray, 21776, nullptr);
    AddOutputLabel(s, 2, CT_Int, 21777, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21778, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstIntLoop
    CPrimitiveSymbol* s = table->AddSymbol(272);
    AddStdBackgroundAndTitle(s, 22931, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 22933, 22934);
    AddInputLabel(s, 2, CT_Int, 22936, 22937);
    AddInputLabel(s, 3, CT_Trigger, 22938, 22939);
    AddInputLabel(s, 4, CT_Boolean, 22940, 22941);
    AddOutputLabel(s, 1, CT_Int, 22942, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 22943, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 22935, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19105));
    s->AddDescription(SymbolText(19115));
  }
  {  // CInstStringGetAt
    CPrimitiveSymbol* s = table->AddSymbol(273);
    AddStdBackgroundAndTitle(s, 22172, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_StringArray, 22174, nullptr);
    AddInputLabel(s, 2, CT_Int, 22175, nullptr);
    AddInputLabel(s, 3, CT_Trigger, 22176, 22177);
    AddOutputLabel(s, 1, CT_String, 22178, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 22179, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19104));
    s->AddDescription(SymbolText(19113));
  }
  {  // CInstBitmapSave
    CPrimitiveSymbol* s = table->AddSymbol(274);
    AddStdBackgroundAndTitle(s, 25149, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Bitmap, 25150, nullptr);
    AddInputLabel(s, 2, CT_String, 25152, 25160);
    AddInputLabel(s, 3, CT_Trigger, 25161, 25162);
    AddInputLabel(s, 4, CT_String, 25163, 25164);
    AddOutputLabel(s, 1, CT_Trigger, 25165, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstBitmapResize
    CPrimitiveSymbol* s = table->AddSymbol(275);
    AddStdBackgroundAndTitle(s, 25048, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Bitmap, 25049, nullptr);
    AddInputLabel(s, 2, CT_Float, 25050, 25051);
    AddInputLabel(s, 3, CT_Trigger, 25052, 25053);
    AddOutputLabel(s, 1, CT_Bitmap, 25054, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 25055, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstBitmapDrawToBitmap
    CPrimitiveSymbol* s = table->AddSymbol(278);
    AddStdBackgroundAndTitle(s, 21463, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Bitmap, 21464, 21465);
    AddInputLabel(s, 2, CT_Float, 21466, 21467);
    AddInputLabel(s, 3, CT_Trigger, 21468, 21469);
    AddOutputLabel(s, 1, CT_Bitmap, 21470, nullptr);
    AddOutputLabel(s, 2, CT_View, 21471, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 21472, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstBitmapArray2
    CPrimitiveSymbol* s = table->AddSymbol(280);
    AddStdBackgroundAndTitle(s, 20212, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Bitmap, 20225, nullptr);
    AddInputLabel(s, 2, CT_Int, 20226, nullptr);
    AddInputLabel(s, 3, CT_Trigger, 20227, 20228);
    AddInputLabel(s, 4, CT_String, 20229, 20230);
    AddInputLabel(s, 5, CT_Trigger, 20231, 20232);
    AddOutputLabel(s, 1, CT_BitmapArray, 20233, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 20234, nullptr);
    s->AddFlags(3);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstBitmapSH
    CPrimitiveSymbol* s = table->AddSymbol(281);
    AddStdBackgroundAndTitle(s, 25339, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Bitmap, 25340, nullptr);
    AddInputLabel(s, 2, CT_Trigger, 25341, 25342);
    AddInputLabel(s, 3, CT_String, 25343, 25344);
    AddOutputLabel(s, 1, CT_Bitmap, 25345, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 25346, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstBitmapCreate
    CPrimitiveSymbol* s = table->AddSymbol(282);
    AddStdBackgroundAndTitle(s, 20510, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_Int, 20511, 20512);
    AddInputLabel(s, 2, CT_Int, 20516, 20517);
    AddInputLabel(s, 3, CT_Float, 20518, 20519);
    AddInputLabel(s, 4, CT_Trigger, 20520, 20521);
    AddInputLabel(s, 5, CT_Trigger, 20522, 20523);
    AddOutputLabel(s, 1, CT_Bitmap, 20513, nullptr);
    AddOutputLabel(s, 2, CT_View, 20514, nullptr);
    AddOutputLabel(s, 3, CT_Trigger, 20515, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19107));
  }
  {  // CInstFloatPitchToFreq
    CPrimitiveSymbol* s = table->AddSymbol(283);
    BuildInlineSymbol(s, CT_Float, CT_Float, "ToFreq", "P-F", 7);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstShellExecute
    CPrimitiveSymbol* s = table->AddSymbol(286);
    AddStdBackgroundAndTitle(s, 21640, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 21641, 21642);
    AddInputLabel(s, 2, CT_String, 21643, 21644);
    AddInputLabel(s, 3, CT_Trigger, 21645, 21646);
    AddInputLabel(s, 4, CT_Boolean, 21647, 21648);
    AddOutputLabel(s, 1, CT_Trigger, 21649, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstTextSave
    CPrimitiveSymbol* s = table->AddSymbol(287);
    AddStdBackgroundAndTitle(s, 25151, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 25153, 25154);
    AddInputLabel(s, 2, CT_String, 25155, 25156);
    AddInputLabel(s, 3, CT_Trigger, 25157, 25158);
    AddOutputLabel(s, 1, CT_Trigger, 25159, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstTextLoad
    CPrimitiveSymbol* s = table->AddSymbol(288);
    AddStdBackgroundAndTitle(s, 22910, 1);
    CSymbolLayoutScope layout(g, s);
    AddInputLabel(s, 1, CT_String, 22912, 22913);
    AddInputLabel(s, 2, CT_Trigger, 22914, 22915);
    AddOutputLabel(s, 1, CT_String, 22916, nullptr);
    AddOutputLabel(s, 2, CT_Trigger, 22917, nullptr);
    s->AddFlags(1);
    s->AddDescription(SymbolText(19109));
  }
  {  // CInstStreamMath
    CPrimitiveSymbol* s = table->AddSymbol(294);
    BuildRoundSymbol(s, CT_Stream, CT_Stream, CT_Stream, 1, "Div", "Div");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
  {  // CInstStreamMath
    CPrimitiveSymbol* s = table->AddSymbol(295);
    BuildRoundSymbol(s, CT_Stream, CT_Stream, CT_Stream, 1, "Sub", "Sub");
    s->AddFlags(1);
    s->AddDescription(SymbolText(19103));
  }
}
