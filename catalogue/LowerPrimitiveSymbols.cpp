// Symbols of the primitive types 1..295, in ascending id order: the module, the module boundary,
// the first stream, view, value and MIDI primitives. Links in stored schematics address
// connectors by position, so the pin order of every row is part of the file format: never
// reorder, insert or drop a pin here.
#include "catalogue/PrimitiveSymbol.h"
#include "catalogue/SymbolRows.h"

// Each statement describes one primitive: the opening call carries the type id and the look, and
// the chained calls add pins, flags and texts. Ids have gaps (1, 6, 8, 11), and several ids can
// share one class, as 15, 20 and 85 do with CInstStreamMath, so the id and not the class name
// tells rows apart. In row 12 the inputs are view, float, float, trigger; swapping the two float
// calls would still match by type, yet a stored link to the second input would land on the other
// value.
void DefineLowerPrimitiveSymbols(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g) {
  // One builder serves all rows and passes on the table and graphics it was given. Std rows list
  // pins by type and text numbers alone, while Hand rows state their own rectangle and put a
  // number before each pin's type, as row 244 does with outputs at 1 and 3. Text numbers can't be
  // found by counting on: row 96 gives its area input 25700 and 25702 and its last input 25709 and
  // 25701. A row may call Desc twice, as 145 does with 19114 and 19113.
  SymbolRows rows(table, g);

  // Ids 1 to 99.
  // 1 CInstCustom
  rows.Hand(1, 23496, {-1, -2, 9, 4}).Flags(5).Desc(19101).TypeTexts(21167, 21166);
  // 6 CInstMidiVstInput
  rows.InOutOutput(6, 26351, kInOutGray, 9, CT_Midi).Flags(8).Desc(19100).TypeTexts(23434, 23433);
  // 8 CInstStreamPolyToMono
  rows.Inline2(8, "Poly", "", 6, CT_Poly, CT_Mono, CT_String).Flags(3).Desc(19114).TypeTexts(26364, 26363);
  // 11 CInstAllEdit
  rows.Edit(11, "Float", CT_Float).Flags(3).Desc(19117);
  // 12 CInstViewResize
  rows.Std(12, 20050).In(CT_View).In(CT_Float, 20051, 20052).In(CT_Float, 20053, 20054).In(CT_Trigger, 20055, 20056)
      .Out(CT_View).Desc(19108).TypeTexts(20048, 20049);
  // 15 CInstStreamMath
  rows.RoundUnnamed(15, "Add", "Add", kRoundStream, CT_Stream, CT_Stream, CT_Stream).Desc(19103);
  // 16 CInstModuleGuiSupersed
  rows.Std(16, 23358).In(CT_View, 23359).In(CT_Float, 23360, 23362).In(CT_Float, 23363, 23364)
      .In(CT_Boolean, 23365, 23366).In(CT_Boolean, 23367, 23368).Out(CT_View).Out(CT_Float, 23369).Out(CT_Float, 23361)
      .Flags(8).Desc(19101);
  // 17 CInstButtonTrigger
  rows.Std(17, 25806).TriggerButton({1, 2, 2, 2}).Out(CT_Trigger).Flags(3).Desc(19115).TypeTexts(20621, 20620);
  // 18 CInstMsgBox
  rows.Std(18, 23595).In(CT_Trigger, 23598, 23599).In(CT_String, 23601, 23602).In(CT_String, 23603, 23604)
      .In(CT_Int, 23605, 23606).In(CT_Int, 23607, 23608).Out(CT_Boolean, 23600).Desc(19109).TypeTexts(23597, 23596);
  // 20 CInstStreamMath
  rows.RoundUnnamed(20, "Mul", "Mul", kRoundStream, CT_Stream, CT_Stream, CT_Stream).Desc(19103);
  // 22 CInstStreamCode
  rows.Hand(22, 20917, {-1, 0, 24, 20}).EditBackground(kEditAssembler, {0, -0.4f, 22, 18.8f})
      .EditArea(kEditAreaCode, {1, 0, 20, 16}).Out(1, CT_String).Desc(19117);
  // 27 CInstStreamOscSaw
  rows.Std(27, 25179).In(CT_Stream, 25180, 25181).In(CT_Stream, 25182, 25183).In(CT_StreamBoolean, 25184, 25185)
      .Out(CT_Stream, 25186).Flags(3).Desc(19106);
  // 29 CInstAllEdit
  rows.Edit(29, "Int", CT_Int).Flags(3).Desc(19117);
  // 30 CInstStreamDelaySample
  rows.Std(30, 21240).In(CT_Stream, 21243).Out(CT_Stream).Flags(3).Desc(19106);
  // 32 CInstStreamRamp
  rows.Std(32, 24904).In(CT_Stream, 24905, 24906).In(CT_StreamBoolean, 24907, 24908).Out(CT_Stream, 24909).Flags(3)
      .Desc(19106);
  // 33 CInstStreamOscSine
  rows.Std(33, 25321).In(CT_Stream, 25322, 25323).In(CT_Stream, 25324, 25325).In(CT_StreamBoolean, 25326, 25327)
      .Out(CT_Stream, 25328).Flags(3).Desc(19106);
  // 35 CInstStreamPitchToFreq
  rows.Inline(35, "ToFreq", "P-F", 7, CT_Stream, CT_Stream).Desc(19103);
  // 36 CInstStreamImpulse
  rows.Std(36, 21557).Out(CT_Stream).Flags(3).Desc(19106);
  // 38 CInstStreamMath
  rows.Inline(38, "Reciprocal", "1/x", 7, CT_Stream, CT_Stream).Flags(3).Desc(19103);
  // 40 CInstStreamBiquad
  rows.Std(40, 20002).In(CT_Stream, 20003).In(CT_Stream, 20004).In(CT_Stream, 20005).In(CT_Stream, 20006)
      .In(CT_Stream, 20007).In(CT_Stream, 20008).Out(CT_Stream).Flags(3).Desc(19106);
  // 41 CInstStreamBiquadCoefs
  rows.Std(41, 20887).In(CT_Stream, 20888, 20889).In(CT_Stream, 20890, 20891).Out(CT_Stream, 20892)
      .Out(CT_Stream, 20893).Out(CT_Stream, 20894).Out(CT_Stream, 20895).Out(CT_Stream, 20896).Flags(3).Desc(19106);
  // 42 CInstStreamSin1
  rows.Inline(42, "Sin1", "Sin1", 7, CT_Stream, CT_Stream).Flags(3).Desc(19103);
  // 43 CInstStreamCos1
  rows.Inline(43, "Cos1", "Cos1", 7, CT_Stream, CT_Stream).Flags(3).Desc(19103);
  // 44 CInstStreamTan1
  rows.Inline(44, "Tan1", "Tan1", 7, CT_Stream, CT_Stream).Flags(3).Desc(19103);
  // 53 CInstDrawFRRect
  rows.Std(53, 22136).In(CT_View, 22137).In(CT_Area, 22138, 22139).In(CT_Colour, 22140, 22141)
      .In(CT_Float, 22142, 22143).Out(CT_View).Desc(19108).TypeTexts(21454, 21453);
  // 54 CInstFloatToArea
  rows.Std(54, 21672).In(CT_Float, 21673).In(CT_Float, 21674).In(CT_Float, 21675).In(CT_Float, 21676).Out(CT_Area)
      .Desc(19108).TypeTexts(21886, 21885);
  // 55 CInstMouseDrag
  rows.Std(55, 21344).In(CT_Mouse, 21345, 21346).In(CT_Int, 21347, 21348).Out(CT_Float, 21349).Out(CT_Float, 21350)
      .Out(CT_Boolean, 21351).Out(CT_Trigger, 21352).Desc(19108).TypeTexts(23551, 23550);
  // 62 CInstDrawLine
  rows.Std(62, 22886).In(CT_View, 22887).In(CT_Area, 22888, 22889).In(CT_Pen, 22890, 22891).Out(CT_View).Desc(19108)
      .TypeTexts(21448, 21447);
  // 64 CInstIntToColor
  rows.Std(64, 22503).In(CT_Int, 22504, 22505).In(CT_Int, 22506, 22507).In(CT_Int, 22508, 22509)
      .In(CT_Int, 22510, 22511).Out(CT_Colour).Desc(19108).TypeTexts(22616, 22615);
  // 65 CInstMouseArea
  rows.Std(65, 21433).In(CT_View).In(CT_Area, 21434, 21435).In(CT_String, 21436, 21437).Out(CT_Mouse, 21438)
      .Desc(19108).TypeTexts(21431, 21432);
  // 77 CInstStreamDelay
  rows.Std(77, 21230).In(CT_Stream, 21231).In(CT_Int, 21232, 21233).Out(CT_Stream).Flags(3).Desc(19106);
  // 84 CInstViewSection
  rows.Std(84, 25796).In(CT_View, 25797).In(CT_Float, 25798, 25799).In(CT_Float, 25800, 25801)
      .In(CT_Float, 25802, 25803).In(CT_Float, 25804, 25805).Out(CT_View).Desc(19108).TypeTexts(25794, 25795);
  // 85 CInstStreamMath
  rows.RoundUnnamed(85, "Max", "M", kRoundStream, CT_Stream, CT_Stream, CT_Stream).Desc(19103);
  // 86 CInstStreamMath
  rows.RoundUnnamed(86, "Min", "m", kRoundStream, CT_Stream, CT_Stream, CT_Stream).Desc(19103);
  // 88 CInstAllEdit
  rows.Edit(88, "String", CT_String).Flags(3).Desc(19117);
  // 89 CInstMouseLDown
  rows.Std(89, 22874).In(CT_Mouse, 22875, 22876).Out(CT_Float, 22877).Out(CT_Float, 22878).Out(CT_Trigger, 22879)
      .Desc(19108);
  // 96 CInstDrawText
  rows.Std(96, 25698).In(CT_View, 25699).In(CT_Area, 25700, 25702).In(CT_Colour, 25703, 25704)
      .In(CT_String, 25705, 25706).In(CT_Font, 25707, 25708).In(CT_StringFormat, 25709, 25701).Out(CT_View).Desc(19108)
      .TypeTexts(21462, 21461);
  // 98 CInstDrawRRect
  rows.Std(98, 25080).In(CT_View, 25081).In(CT_Area, 25082, 25083).In(CT_Pen, 25084, 25085).In(CT_Float, 25086, 25087)
      .Out(CT_View).Desc(19108).TypeTexts(21458, 21457);
  // 99 CInstFloatPow
  rows.RoundUnnamed(99, "Pow", "Pow", kRoundGreen, CT_Float, CT_Float, CT_Float).Desc(19103).TypeTexts(21860, 21859);

  // Ids 100 to 199.
  // 102 CInstMouseDragAbs
  rows.Std(102, 21353).In(CT_Mouse, 21354, 21355).Out(CT_Float, 21356).Out(CT_Float, 21357).Desc(19108)
      .TypeTexts(23553, 23552);
  // 103 CInstFileDialog
  rows.Std(103, 21712).In(CT_Trigger, 21713, 21714).In(CT_String, 21715, 21716).In(CT_Int, 21717, 21718)
      .In(CT_String, 21719, 21720).In(CT_String, 21721, 21722).In(CT_String, 21723, 21724).In(CT_String, 21725, 21726)
      .Out(CT_String, 21727).Out(CT_Trigger, 21728).Out(CT_Trigger, 21729).Flags(3).Desc(19109).TypeTexts(21711, 21710);
  // 105 CInstBitmapFile
  rows.Std(105, 20532).In(CT_String, 20533, 20534).In(CT_Trigger, 20535, 20536).In(CT_Trigger, 20537, 20538)
      .In(CT_Trigger, 20539, 20540).Out(CT_Bitmap).Out(CT_Int, 20541).Out(CT_Int, 20538).Desc(19107)
      .TypeTexts(20530, 20531);
  // 106 CInstDrawBitmap
  rows.Std(106, 20559).In(CT_View).In(CT_Area, 20560, 20561).In(CT_Bitmap, 20562, 20563).In(CT_Int, 20564, 20565)
      .Out(CT_View).Desc(19108).TypeTexts(21418, 21417);
  // 107 CInstDrawRotate
  rows.Std(107, 25063).In(CT_View).In(CT_Float, 25065, 25066).In(CT_Float, 25067, 25068).In(CT_Float, 25069, 25070)
      .Out(CT_View).Desc(19108).TypeTexts(21456, 21455);
  // 108 CInstMouseDragAcuY
  rows.Std(108, 21376).In(CT_Mouse, 21377, 21378).In(CT_Float, 21386, 21387).In(CT_Float, 21388, 21389)
      .In(CT_Float, 21390, 21391).In(CT_Float, 21392, 21393).In(CT_Int, 21379, 21380).Out(CT_Float, 21381)
      .Out(CT_Trigger, 21382).Out(CT_Trigger, 21383).Out(CT_Trigger, 21384).Out(CT_Boolean, 21385).Desc(19108);
  // 109 CInstViewDrawArc
  rows.Std(109, 20191).In(CT_View).In(CT_Area, 20192, 20193).In(CT_Pen, 20194, 20195).In(CT_Float, 20196, 20197)
      .In(CT_Float, 20198, 20199).Out(CT_View).Desc(19108).TypeTexts(20189, 20190);
  // 110 CInstMouseDragAcuX
  rows.Std(110, 21358).In(CT_Mouse, 21359, 21360).In(CT_Float, 21368, 21369).In(CT_Float, 21370, 21371)
      .In(CT_Float, 21372, 21373).In(CT_Float, 21374, 21375).In(CT_Int, 21361, 21362).Out(CT_Float, 21363)
      .Out(CT_Trigger, 21364).Out(CT_Trigger, 21365).Out(CT_Trigger, 21366).Out(CT_Boolean, 21367).Desc(19108);
  // 111 CInstMouseDragAcuXY
  rows.Std(111, 21475).In(CT_Mouse, 21476).In(CT_Float, 21477, 21488).In(CT_Float, 21494, 21495)
      .In(CT_Float, 21496, 21497).In(CT_Float, 21498, 21499).In(CT_Float, 21500, 21478).In(CT_Float, 21479, 21480)
      .In(CT_Float, 21481, 21482).In(CT_Float, 21483, 21484).In(CT_Int, 21485, 21486).Out(CT_Float, 21487)
      .Out(CT_Float, 21489).Out(CT_Trigger, 21490).Out(CT_Trigger, 21491).Out(CT_Trigger, 21492).Out(CT_Boolean, 21493)
      .Desc(19108).TypeTexts(23557, 23556);
  // 116 CInstDrawLoop
  rows.Std(116, 22929).In(CT_View, 22930).In(CT_Float, 22932, 22944).In(CT_Float, 22945, 22946)
      .In(CT_Float, 22947, 22948).Out(CT_View).Out(CT_Float, 22949).Desc(19108).TypeTexts(21450, 21449);
  // 130 CInstAreaToFloat
  rows.Std(130, 20061).In(CT_Area, 20062).Out(CT_Float, 20063, 20064).Out(CT_Float, 20065, 20066)
      .Out(CT_Float, 20067, 20068).Out(CT_Float, 20069, 20070).Desc(19108).TypeTexts(20059, 20060);
  // 131 CInstDrawInvalidateArea
  rows.Std(131, 25019).In(CT_View, 25020).In(CT_Area, 25021, 25022).In(CT_Trigger, 25023, 25024)
      .In(CT_Boolean, 25025, 25026).Out(CT_View).Desc(19108).TypeTexts(21446, 21445);
  // 132 CInstDrawInvalidate
  rows.Std(132, 25013).In(CT_View, 25014).In(CT_Trigger, 25015, 25016).In(CT_Boolean, 25017, 25018).Out(CT_View)
      .Desc(19108).TypeTexts(21444, 21443);
  // 133 CInstAreaUnion
  rows.RoundUnnamed(133, "Union", "U", kRoundGreen, CT_Area, CT_Area, CT_Area).Desc(19108).TypeTexts(21177, 21176);
  // 134 CInstBusCreate
  rows.Std(134, 21832).In(CT_String, 21833).Out(CT_Bus).Desc(19118).TypeTexts(21830, 21831);
  // 137 CInstSelector
  rows.Std(137, 25211).In(CT_Int, 25212).In(CT_Template).Out(CT_Template).Desc(19105).TypeTexts(25209, 25210);
  // 138 CInstAllIn
  rows.InOutOutput(138, "In", kInOutGray, 8, CT_Template).Flags(5).Desc(19101).TypeTexts(20111, 20110);
  // 139 CInstAllOut
  rows.InOutInput(139, "Out", kInOutGray, 8, CT_Template).Flags(5).Desc(19101).TypeTexts(20166, 20165);
  // 144 CInstMidiInputSelector
  rows.Std(144, 26356).Out(CT_Midi).Desc(19102).TypeTexts(26353, 26354);
  // 145 CInstSignalAnalyser
  rows.Std(145, 20179).In(CT_Poly, 20180, 20181).In(CT_Int, 20182, 20183).In(CT_Trigger, 20184, 20185)
      .Out(CT_FloatArray, 20186).Out(CT_String, 20187).Out(CT_FloatArray, 20188).Desc(19114).Desc(19113)
      .TypeTexts(25123, 25122);
  // 149 CInstMultiplexer
  rows.Std(149, 23642).In(CT_Int, 23643).In(CT_Template).Out(CT_Template).Desc(19105).TypeTexts(23640, 23641);
  // 154 CInstStreamCode
  rows.Hand(154, 20880, {-1, 0, 24, 20}).EditBackground(kEditDsp, {0, -0.4f, 22, 18.8f})
      .EditArea(kEditAreaCode, {1, 0, 20, 16}).Out(1, CT_String).Desc(19117);
  // 158 CInstStreamAsioIn
  rows.Std(158, 21250).Desc(19102).TypeTexts(21248, 21249);
  // 160 CInstStreamAsioOut
  rows.Std(160, 21253).Out(CT_String, 21254).Desc(19102).TypeTexts(21251, 21252);
  // 162 CInstDrawScale
  rows.Std(162, 25197).In(CT_View, 25198).In(CT_Float, 25199).In(CT_Float, 25200).Out(CT_View).Desc(19108)
      .TypeTexts(21460, 21459);
  // 165 CInstStreamOscTriangle
  rows.Std(165, 24711).In(CT_Stream, 24712, 24713).In(CT_Stream, 24714, 24715).In(CT_StreamBoolean, 24716, 24717)
      .Out(CT_Stream, 24718).Flags(3).Desc(19106);
  // 166 CInstMidiCC
  rows.Std(166, 23374).In(CT_Midi, 23375).In(CT_Int, 23376, 23377).Out(CT_Int, 23378).Out(CT_Trigger, 23379).Flags(3)
      .Desc(19120);
  // 167 CInstXSettings
  rows.Std(167, 25291).Out(CT_Float).Flags(8).Desc(19100).TypeTexts(26233, 26232);
  // 168 CInstFloatArraySection
  rows.Std(168, 25203).In(CT_FloatArray, 25204).In(CT_Int, 25205, 25206).In(CT_Int, 25207, 25208).Out(CT_FloatArray)
      .Desc(19113).TypeTexts(21882, 21881);
  // 169 CInstStreamDirectSoundOut
  rows.Std(169, 21260).In(CT_Mono).In(CT_Mono).Out(CT_String, 21261).Desc(19102).TypeTexts(21258, 21259);
  // 170 CInstMHelp
  rows.Std(170, 22426).In(CT_String, 22427, 22428).Flags(3).Desc(19101).TypeTexts(23371, 23370);
  // 171 CInstColorDialog
  rows.Std(171, 20946).In(CT_Trigger, 20947).In(CT_Int, 20948).In(CT_Colour, 20949).Out(CT_Colour, 20950)
      .Out(CT_Trigger, 20951).Out(CT_Trigger, 20952).Desc(19109).TypeTexts(20945, 20944);
  // 172 CInstDrawBitmapArea
  rows.Std(172, 21394).In(CT_View, 21395).In(CT_Bitmap, 21396, 21401).In(CT_Area, 21409, 21410)
      .In(CT_Area, 21411, 21412).In(CT_ColourMatrix, 21413, 21414).Out(CT_View).Desc(19108).TypeTexts(21420, 21419);
  // 180 CInstStreamSamplePos
  rows.Std(180, 25132).Out(CT_Stream, 25136).Flags(3).Desc(19121);
  // 181 CInstTicker40
  rows.Std(181, 25743).Out(CT_Trigger, 25744, 25745).Desc(19115).TypeTexts(25741, 25742);
  // 189 CInstPresetFloat
  rows.Std(189, 20308).In(CT_Preset, 20309).In(CT_Float, 20310, 20311).In(CT_String, 20312, 20313)
      .In(CT_String, 20314, 20315).In(CT_String, 20316, 20317).In(CT_Boolean, 20318, 20319).In(CT_Boolean, 20320, 20321)
      .In(CT_Float, 20322, 20323).In(CT_Boolean, 20324, 20325).In(CT_Float, 20326, 20327).Out(CT_Float, 20328)
      .Out(CT_Trigger, 20329).Out(CT_Trigger, 20330).Desc(19111).TypeTexts(20307, 20306);
  // 190 CInstPresetManager
  rows.Std(190, 22962).In(CT_Int, 22963, 22964).In(CT_Int, 22965, 22966).In(CT_String, 22967, 22968)
      .In(CT_Boolean, 22969, 22970).In(CT_Trigger, 22971, 22972).In(CT_String, 22973, 22974).In(CT_Int, 22975, 22976)
      .In(CT_Int, 22977, 22978).In(CT_Int, 22979, 22980).In(CT_Trigger, 22981, 22982).In(CT_Trigger, 22983, 22984)
      .Out(CT_Preset, 22985).Out(CT_Int, 22986).Out(CT_String, 22987).Out(CT_String, 22988).Out(CT_Trigger, 22989)
      .Out(CT_Trigger, 22990).Out(CT_Trigger, 22991).Out(CT_Trigger, 22992).Out(CT_Int, 22993).Desc(19111)
      .TypeTexts(22960, 22961);
  // 193 CInstGuiEdit
  rows.Std(193, 21587).In(CT_View, 21588).In(CT_Area, 21589, 21600).In(CT_Font, 21601, 21602)
      .In(CT_Colour, 21603, 21604).In(CT_Colour, 21605, 21606).In(CT_String, 21607, 21590).In(CT_Boolean, 21591, 21592)
      .In(CT_Trigger, 21593, 21594).In(CT_Boolean, 21595, 21596).In(CT_Boolean, 26235, 26236).Out(CT_View, 21597)
      .Out(CT_String, 21598).Out(CT_Boolean, 21599).Desc(19108).TypeTexts(22397, 22396);
  // 194 CInstGuiPopupList
  rows.Std(194, 24746).In(CT_View, 24747).In(CT_Area, 24748, 24757).In(CT_Font, 24758, 24759)
      .In(CT_Colour, 24760, 24761).In(CT_Colour, 24762, 24763).In(CT_String, 24764, 24749).In(CT_Int, 24750, 24751)
      .In(CT_Int, 24752, 24753).Out(CT_View, 24754).Out(CT_String, 24755).Out(CT_Int, 24756).Desc(19108)
      .TypeTexts(22399, 22398);
  // 195 CInstFloatArrayNorm
  rows.Inline(195, "Norm", "Norm", 7, CT_FloatArray, CT_FloatArray).Desc(19113).TypeTexts(22361, 22360);
  // 197 CInstBoolToTrue
  rows.Inline(197, "ToTrue", "B2T", 7, CT_Boolean, CT_Trigger).Desc(19116).Desc(19115);
  // 198 CInstBoolToFalse
  rows.Inline(198, "ToFalse", "B2F", 7, CT_Boolean, CT_Trigger).Desc(19116).Desc(19115);
  // 199 CInstMidiEvent
  rows.Std(199, 23420).In(CT_Int, 23423, 23424).In(CT_Int, 23425, 23426).In(CT_Int, 23427, 23428)
      .In(CT_Int, 23429, 23430).In(CT_Trigger, 23431, 23432).Out(CT_Midi).Flags(3).Desc(19120);

  // Ids 200 to 295.
  // 200 CInstBusExtract
  rows.Std(200, 21828).In(CT_String, 21829).In(CT_Bus).Desc(19118).TypeTexts(21826, 21827);
  // 205 CInstStreamPack
  rows.Std(205, 25819).In(CT_Mono, 25822).In(CT_Mono, 25823).In(CT_Mono, 25824).In(CT_Mono, 25825).Out(CT_Mono4, 25826)
      .Desc(19114);
  // 206 CInstStreamUnpack
  rows.Std(206, 25835).In(CT_Mono4, 25838).Out(CT_Mono, 25839).Out(CT_Mono, 25840).Out(CT_Mono, 25841)
      .Out(CT_Mono, 25842).Desc(19114);
  // 209 CInstMouseRDown
  rows.Std(209, 24922).In(CT_Mouse, 24923, 24924).Out(CT_Float, 24925).Out(CT_Float, 24926).Out(CT_Trigger, 24927)
      .Desc(19108);
  // 210 CInstKeyDown
  rows.Std(210, 22631).In(CT_Boolean, 22634).Out(CT_Int, 22635).Out(CT_Int, 22636).Out(CT_Int, 22637).Desc(19109)
      .TypeTexts(22633, 22632);
  // 211 CInstKeyUp
  rows.Std(211, 22638).In(CT_Boolean, 22641).Out(CT_Int, 22642).Out(CT_Int, 22643).Out(CT_Int, 22644).Desc(19109)
      .TypeTexts(22640, 22639);
  // 212 CInstMidiNoteEqual
  rows.Std(212, 23672).In(CT_Midi, 23673).In(CT_Int, 23674, 23675).Out(CT_Midi, 23676).Flags(3).Desc(19120);
  // 213 CInstMouseLUp
  rows.Std(213, 22952).In(CT_Mouse, 22953, 22954).Out(CT_Float, 22955).Out(CT_Float, 22956).Out(CT_Trigger, 22957)
      .Desc(19108);
  // 214 CInstPen
  rows.Std(214, 23943).In(CT_Colour, 23944, 23945).In(CT_Float, 23946, 23947).In(CT_String, 23948, 23949)
      .Out(CT_Pen, 23950).Desc(19108).TypeTexts(23941, 23942);
  // 215 CInstFont
  rows.Std(215, 22085).In(CT_String, 22086, 22087).In(CT_Float, 22088, 22089).In(CT_String, 22090, 22091)
      .In(CT_String, 22092, 22093).Out(CT_Font, 22094).Desc(19108).TypeTexts(22083, 22084);
  // 216 CInstStringFormat
  rows.Std(216, 25294).In(CT_String, 25295, 25296).In(CT_String, 25297, 25298).In(CT_String, 25299, 25300)
      .Out(CT_StringFormat, 25301).Desc(19108).TypeTexts(25292, 25293);
  // 218 CInstViewFillRect
  rows.Std(218, 22227).In(CT_View).In(CT_Area, 22228, 22229).In(CT_Colour, 22230, 22231).Out(CT_View).Desc(19108)
      .TypeTexts(22225, 22226);
  // 219 CInstViewDrawRect
  rows.Std(219, 25008).In(CT_View).In(CT_Area, 25009, 25010).In(CT_Pen, 25011, 25012).Out(CT_View).Desc(19108)
      .TypeTexts(25006, 25007);
  // 220 CInstDrawFEllipse
  rows.Std(220, 21695).In(CT_View, 21696).In(CT_Area, 21697, 21698).In(CT_Colour, 21699, 21700).Out(CT_View)
      .Desc(19108).TypeTexts(21430, 21429);
  // 221 CInstDrawEllipse
  rows.Std(221, 21621).In(CT_View, 21622).In(CT_Area, 21623, 21624).In(CT_Pen, 21625, 21626).Out(CT_View).Desc(19108)
      .TypeTexts(21428, 21427);
  // 222 CInstMouseMove
  rows.Std(222, 23582).In(CT_Mouse, 23584).Out(CT_Float, 23585).Out(CT_Float, 23586).Desc(19108);
  // 223 CInstColorToInt
  rows.Std(223, 20622).In(CT_Colour, 20623).Out(CT_Int, 20624).Out(CT_Int, 20625).Out(CT_Int, 20626).Out(CT_Int, 20627)
      .Desc(19108).TypeTexts(20960, 20959);
  // 224 CInstSmooth
  rows.Std(224, 25396).In(CT_View, 25397).In(CT_Boolean, 25398, 25399).In(CT_Boolean, 25400, 25401).Out(CT_View)
      .Desc(19108).TypeTexts(25394, 25395);
  // 225 CInstMouseOver
  rows.Std(225, 23587).In(CT_View, 23588).In(CT_Area, 23589).Out(CT_Boolean, 23594).Desc(19108).TypeTexts(23571, 23570);
  // 226 CInstBitmapSize
  rows.Std(226, 25372).In(CT_Bitmap, 25373, 25375).Out(CT_Int, 25380).Out(CT_Int, 25381).Desc(19107)
      .TypeTexts(20554, 20553);
  // 227 CInstStreamToFloat
  rows.Std(227, 23006).In(CT_Mono, 23007, 23008).In(CT_Trigger, 23009, 23010).Out(CT_Float, 23011).Desc(19114);
  // 228 CInstMidiPitchBend
  rows.Std(228, 23408).In(CT_Midi, 23409).Out(CT_Int, 23410).Flags(3).Desc(19120);
  // 229 CInstFloatArrayDecibel
  rows.Inline(229, "dB", "dB", 7, CT_FloatArray, CT_FloatArray).Desc(19113).Desc(19103).TypeTexts(22356, 22357);
  // 230 CInstDrawGraphLines
  rows.Std(230, 22327).In(CT_View).In(CT_FloatArray, 22329, 22330).In(CT_Area, 22331, 22332).In(CT_Pen, 22333, 22334)
      .In(CT_Boolean, 22335, 22336).In(CT_Boolean, 22337, 22338).In(CT_Boolean, 22339, 22340).In(CT_Int, 22341, 22342)
      .Out(CT_View).Desc(19108).Desc(19113).TypeTexts(22325, 22326);
  // 231 CInstTriggerDiv
  rows.RoundUnnamed(231, "Div", "Div", kRoundGreen, CT_Trigger, CT_Int, CT_Trigger).Desc(19115).TypeTexts(25808, 25807);
  // 232 CInstFloatArrayMax
  rows.Std(232, 23067).In(CT_FloatArray, 23068).Out(CT_Int, 23069).Out(CT_Float, 23070).Desc(19113)
      .TypeTexts(22359, 22358);
  // 233 CInstStreamToFloatArray
  rows.Std(233, 22252).In(CT_Mono, 22253, 22254).In(CT_Int, 22255, 22256).In(CT_Trigger, 22257, 22258)
      .Out(CT_FloatArray).Desc(19114).Desc(19113);
  // 234 CInstMidiAftertouch
  rows.Std(234, 23398).In(CT_Midi, 23399).Out(CT_Int, 23400).Flags(3).Desc(19120);
  // 235 CInstMidiToInt
  rows.Std(235, 25409).In(CT_Midi, 25410).Out(CT_Int, 25412).Out(CT_Int, 25419).Out(CT_Int, 25425).Out(CT_Int, 25426)
      .Out(CT_Trigger, 25427).Flags(3).Desc(19120);
  // 236 CInstMultiLineEdit
  rows.Hand(236, 23646, {-1, 0, 14, 16}).EditBackground(kEditMultiLine, {0, -0.4f, 12, 14.8f})
      .EditArea(kEditAreaMultiLine, {1, 0, 10, 14}).In(1, CT_String).Out(1, CT_String).Flags(3).Desc(19117)
      .TypeTexts(23645, 23644);
  // 237 CInstGuiDropList
  rows.Std(237, 21501).In(CT_View, 21502).In(CT_Float, 21503, 21511).In(CT_Float, 21512, 21513)
      .In(CT_String, 21514, 21515).In(CT_Trigger, 21516, 21517).In(CT_Int, 21518, 21504).In(CT_String, 21505, 21506)
      .Out(CT_String, 21507).Out(CT_Int, 21508).Out(CT_Int, 21509).Out(CT_Trigger, 21510).Desc(19108)
      .TypeTexts(22395, 22394);
  // 238 CInstFloatStack
  rows.Std(238, 25436).In(CT_Float, 25437, 25438).In(CT_Trigger, 25439, 25440).In(CT_Trigger, 25441, 25442)
      .In(CT_Trigger, 25443, 25444).In(CT_FloatArray, 25445, 25446).Out(CT_Float, 25447, 25448)
      .Out(CT_Int, 25449, 25450).Out(CT_FloatArray, 25451, 25452).Flags(3).Desc(19113).TypeTexts(25434, 25435);
  // 239 CInstMidiMono
  rows.Std(239, 23485).In(CT_Midi, 23486).Out(CT_Int, 23487).Out(CT_Int, 23488).Out(CT_Float, 23489).Flags(3)
      .Desc(19120);
  // 240 CInstFloatLog
  rows.Inline(240, "Log10", "Log10", 7, CT_Float, CT_Float).Desc(19103).TypeTexts(22131, 22130);
  // 241 CInstDrawPALines
  rows.Std(241, 23889).In(CT_View, 23890).In(CT_Area, 23891, 23894).In(CT_PointArray, 23895, 23896)
      .In(CT_Pen, 23897, 23898).In(CT_Boolean, 23899, 23900).In(CT_Boolean, 23901, 23892).Out(CT_View, 23893)
      .Desc(19108).TypeTexts(21452, 21451);
  // 242 CInstGraphToPA
  rows.Std(242, 22149).In(CT_FloatArray, 22150, 22151).In(CT_FloatArray, 22152, 22153).Out(CT_PointArray, 22154)
      .Desc(19114).Desc(19113).TypeTexts(22369, 22368);
  // 243 CInstCustomParser
  rows.Std(243, 21158).In(CT_String, 21159).Out(CT_Rule, 21160).Out(CT_Boolean, 21161).Out(CT_Trigger, 21162)
      .Out(CT_Trigger, 21163).Flags(8).Desc(19112).TypeTexts(21169, 21168);
  // 244 CInstRuleReal
  rows.Hand(244, 25079, {-1, 0, 7, 4}).InlineBackground(kInlineRule, "real", {0, 0, 5, 2}).In(1, CT_Rule)
      .Out(1, CT_Rule).Out(3, CT_Float).Flags(8).Desc(19112).TypeTexts(25115, 25114);
  // 245 CInstRuleInt
  rows.Hand(245, 25056, {-1, 0, 6, 4}).InlineBackground(kInlineRule, "int", {0, 0, 4, 2}).In(1, CT_Rule).Out(1, CT_Rule)
      .Out(3, CT_Int).Flags(8).Desc(19112).TypeTexts(25105, 25104);
  // 246 CInstRuleOr
  rows.Hand(246, 25062, {-1, 0, 6, 4}).InlineBackground(kInlineRule, "|", {0, 0, 4, 2}).In(1, CT_Rule).Out(1, CT_Rule)
      .Out(3, CT_Rule).Flags(8).Desc(19112).TypeTexts(25109, 25108);
  // 247 CInstRuleString
  rows.Hand(247, 25090, {-1, 0, 6, 4}).InlineBackground(kInlineRule, "str", {0, 0, 4, 2}).In(1, CT_Rule)
      .In(3, CT_String).Out(1, CT_Rule).Flags(8).Desc(19112).TypeTexts(25121, 25120);
  // 248 CInstRuleStar
  rows.Hand(248, 25089, {-1, 0, 6, 2}).RoundBackground(kRoundRule, "Star", {1, 0, 2, 2}).In(1, CT_Rule).Out(1, CT_Rule)
      .Flags(8).Desc(19112).TypeTexts(25119, 25118);
  // 249 CInstStringNewLine
  rows.Std(249, 23806).Out(CT_String, 23807).Desc(19104);
  // 250 CInstRuleAction
  rows.Hand(250, 24901, {-1, 0, 9, 6}).InlineBackground(kInlineRule, "Action", {0, 0, 7, 2}).In(1, CT_Rule)
      .Out(1, CT_Rule).Out(3, CT_Rule).Out(5, CT_String).Flags(8).Desc(19112).TypeTexts(25099, 25098);
  // 251 CInstRuleAlnum
  rows.Hand(251, 24902, {-1, 0, 9, 2}).InlineBackground(kInlineRule, "Alnum", {0, 0, 7, 2}).In(1, CT_Rule)
      .Out(1, CT_Rule).Flags(8).Desc(19112).TypeTexts(25101, 25100);
  // 252 CInstRuleSequence
  rows.Hand(252, 25088, {-1, 0, 7, 4}).InlineBackground(kInlineRule, ">>", {0, 0, 5, 2}).In(1, CT_Rule).Out(1, CT_Rule)
      .Out(3, CT_Rule).Flags(8).Desc(19112).TypeTexts(25117, 25116);
  // 253 CInstIsKeyPressed
  rows.Std(253, 24783).In(CT_String, 24784, 24785).In(CT_Trigger, 24786, 24787).Out(CT_Boolean, 24788).Desc(19109)
      .TypeTexts(22628, 22627);
  // 254 CInstRuleAlpha
  rows.Hand(254, 24903, {-1, 0, 9, 2}).InlineBackground(kInlineRule, "Alpha", {0, 0, 7, 2}).In(1, CT_Rule)
      .Out(1, CT_Rule).Flags(8).Desc(19112).TypeTexts(25103, 25102);
  // 255 CInstRulePlus
  rows.Hand(255, 25077, {-1, 0, 6, 2}).InlineBackground(kInlineRule, "+", {0, 0, 4, 2}).In(1, CT_Rule).Out(1, CT_Rule)
      .Flags(8).Desc(19112).TypeTexts(25111, 25110);
  // 256 CInstBoolNot
  rows.Inline(256, "Not", "Not", 7, CT_Boolean, CT_Boolean).Desc(19116);
  // 257 CInstCounterUpDown
  rows.Std(257, 21140).In(CT_Trigger, 21141, 21142).In(CT_Trigger, 21148, 21149).In(CT_Int, 21150, 21151)
      .In(CT_Int, 21152, 21153).In(CT_Int, 21154, 21155).In(CT_Int, 21143, 21144).Out(CT_Int, 21145)
      .Out(CT_Trigger, 21146).Out(CT_Trigger, 21147).Desc(19115).TypeTexts(21157, 21156);
  // 258 CInstAfterLoad
  rows.Std(258, 20080).Out(CT_Trigger, 20081, 20082).Desc(19115).TypeTexts(20078, 20079);
  // 262 CInstTriggerThread
  rows.Std(262, 25814).In(CT_Trigger, 25815).Out(CT_Trigger, 25816).Desc(19115).TypeTexts(25811, 25810);
  // 263 CInstMidiNoteEvent
  rows.Std(263, 23792).In(CT_Int, 23793, 23794).In(CT_Int, 23796, 23797).In(CT_Int, 23798, 23799)
      .In(CT_Int, 23800, 23801).In(CT_Trigger, 23802, 23803).Out(CT_Midi, 23795).Flags(3).Desc(19120);
  // 264 CInstRuleOptional
  rows.Hand(264, 25061, {-1, 0, 6, 2}).InlineBackground(kInlineRule, "!", {0, 0, 4, 2}).In(1, CT_Rule).Out(1, CT_Rule)
      .Flags(8).Desc(19112).TypeTexts(25107, 25106);
  // 265 CInstRuleRange
  rows.Hand(265, 25078, {-1, 0, 7, 4}).InlineBackground(kInlineRule, "rng", {0, 0, 5, 2}).In(1, CT_Rule)
      .In(3, CT_String).Out(1, CT_Rule).Flags(8).Desc(19112).TypeTexts(25113, 25112);
  // 266 CInstIntTransition
  rows.Std(266, 25786).In(CT_Int, 25787, 25788).In(CT_Int, 25789, 25790).In(CT_Int, 25791, 25792).Out(CT_Trigger, 25793)
      .Desc(19116).Desc(19115).TypeTexts(22624, 22623);
  // 267 CInstNoteNameToInt
  rows.Std(267, 23669).In(CT_String, 23670).Out(CT_Int, 23671).Flags(3).Desc(19114);
  // 268 CInstStateMachine
  rows.Std(268, 25955).In(CT_Int, 25956).In(CT_String, 25957).In(CT_Trigger, 25958).Out(CT_Int, 25959)
      .Out(CT_Boolean, 25960).Desc(19116).TypeTexts(25962, 25961);
  // 269 CInstBitmapArray
  rows.Std(269, 20211).In(CT_String, 20215).In(CT_Int, 20216).In(CT_Trigger, 20217, 20218).In(CT_String, 20219, 20220)
      .In(CT_Trigger, 20221, 20222).Out(CT_BitmapArray, 20223).Out(CT_Trigger, 20224).Flags(3).Desc(19107)
      .TypeTexts(20525, 20524);
  // 270 CInstBitmapGetAt
  rows.Std(270, 22170).In(CT_BitmapArray, 22171).In(CT_Int, 22173, 22181).In(CT_Trigger, 22191, 22199)
      .Out(CT_Bitmap, 22208).Out(CT_Trigger, 22213).Desc(19107).TypeTexts(20544, 20543);
  // 271 CInstFindFiles
  rows.Std(271, 21753).In(CT_String, 21754, 21756).In(CT_Trigger, 21766, 21775).Out(CT_StringArray, 21776)
      .Out(CT_Int, 21777).Out(CT_Trigger, 21778).Desc(19109);
  // 272 CInstIntLoop
  rows.Std(272, 22931).In(CT_Int, 22933, 22934).In(CT_Int, 22936, 22937).In(CT_Trigger, 22938, 22939)
      .In(CT_Boolean, 22940, 22941).Out(CT_Int, 22942).Out(CT_Trigger, 22943).Out(CT_Trigger, 22935).Desc(19105)
      .Desc(19115).TypeTexts(22574, 22573);
  // 273 CInstStringGetAt
  rows.Std(273, 22172).In(CT_StringArray, 22174).In(CT_Int, 22175).In(CT_Trigger, 22176, 22177).Out(CT_String, 22178)
      .Out(CT_Trigger, 22179).Desc(19104).Desc(19113).TypeTexts(25559, 25558);
  // 274 CInstBitmapSave
  rows.Std(274, 25149).In(CT_Bitmap, 25150).In(CT_String, 25152, 25160).In(CT_Trigger, 25161, 25162)
      .In(CT_String, 25163, 25164).Out(CT_Trigger, 25165).Desc(19107).TypeTexts(20550, 20549);
  // 275 CInstBitmapResize
  rows.Std(275, 25048).In(CT_Bitmap, 25049).In(CT_Float, 25050, 25051).In(CT_Trigger, 25052, 25053)
      .Out(CT_Bitmap, 25054).Out(CT_Trigger, 25055).Desc(19107).TypeTexts(20548, 20547);
  // 278 CInstBitmapDrawToBitmap
  rows.Std(278, 21463).In(CT_Bitmap, 21464, 21465).In(CT_Float, 21466, 21467).In(CT_Trigger, 21468, 21469)
      .Out(CT_Bitmap, 21470).Out(CT_View, 21471).Out(CT_Trigger, 21472).Flags(3).Desc(19107).TypeTexts(20556, 20555);
  // 280 CInstBitmapArray2
  rows.Std(280, 20212).In(CT_Bitmap, 20225).In(CT_Int, 20226).In(CT_Trigger, 20227, 20228).In(CT_String, 20229, 20230)
      .In(CT_Trigger, 20231, 20232).Out(CT_BitmapArray, 20233).Out(CT_Trigger, 20234).Flags(3).Desc(19107)
      .TypeTexts(20527, 20526);
  // 281 CInstBitmapSH
  rows.Std(281, 25339).In(CT_Bitmap, 25340).In(CT_Trigger, 25341, 25342).In(CT_String, 25343, 25344)
      .Out(CT_Bitmap, 25345).Out(CT_Trigger, 25346).Desc(19107).TypeTexts(20552, 20551);
  // 282 CInstBitmapCreate
  rows.Std(282, 20510).In(CT_Int, 20511, 20512).In(CT_Int, 20516, 20517).In(CT_Float, 20518, 20519)
      .In(CT_Trigger, 20520, 20521).In(CT_Trigger, 20522, 20523).Out(CT_Bitmap, 20513).Out(CT_View, 20514)
      .Out(CT_Trigger, 20515).Desc(19107).TypeTexts(20529, 20528);
  // 283 CInstFloatPitchToFreq
  rows.Inline(283, "ToFreq", "P-F", 7, CT_Float, CT_Float).Desc(19103).TypeTexts(21858, 21857);
  // 286 CInstShellExecute
  rows.Std(286, 21640).In(CT_String, 21641, 21642).In(CT_String, 21643, 21644).In(CT_Trigger, 21645, 21646)
      .In(CT_Boolean, 21647, 21648).Out(CT_Trigger, 21649).Desc(19109);
  // 287 CInstTextSave
  rows.Std(287, 25151).In(CT_String, 25153, 25154).In(CT_String, 25155, 25156).In(CT_Trigger, 25157, 25158)
      .Out(CT_Trigger, 25159).Desc(19109).TypeTexts(25750, 25749);
  // 288 CInstTextLoad
  rows.Std(288, 22910).In(CT_String, 22912, 22913).In(CT_Trigger, 22914, 22915).Out(CT_String, 22916)
      .Out(CT_Trigger, 22917).Desc(19109).TypeTexts(25748, 25747);
  // 294 CInstStreamMath
  rows.RoundUnnamed(294, "Div", "Div", kRoundStream, CT_Stream, CT_Stream, CT_Stream).Desc(19103);
  // 295 CInstStreamMath
  rows.RoundUnnamed(295, "Sub", "Sub", kRoundStream, CT_Stream, CT_Stream, CT_Stream).Desc(19103);
}
