// Symbols of the primitive types 303 to 801, in ascending id order. The pin order of every row
// is the connector index order of the components of that type, by which stored schematics
// restore their links: never reorder, insert or drop a pin here.
#include "catalogue/Symbols303To1199.h"

#include "catalogue/SymbolRows.h"

// Each statement builds one symbol: the first call takes the type id and picks the shape, and the
// chained calls add pins, flags, description ids and type texts to it. Ids have gaps, for example
// 303 is followed by 305, and a skipped id gets no symbol from this function. Several ids can
// share one class, as 410 to 418 do with CInstFloatMaths, so the id and label tell them apart.
// Desc may be chained more than once: 328 passes 19106 and then 19115. Rows marked as having no
// factory entry still define a symbol.
void AddSymbols303To801(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g) {
  // All rows go through this one builder, which is why they name neither the table nor the
  // graphics object. Group calls come before the pins they cover, and their bounds match
  // one-based, inclusive pin positions on that side. In 584 the first output stands alone,
  // OutGroup(2, 4) covers the next three, and the last group, 11 to 13, ends at the thirteenth and
  // final output. In 607 four inputs come first, InGroup(5, 5) covers only the fifth, and
  // InGroup(6, 9) covers the next four, leaving the last three ungrouped. A changed pin count
  // would shift these bounds.
  SymbolRows rows(table, g);

  // Ids 303 to 499.
  // 303 CInstIntInv
  rows.Inline(303, "Inv", "Inv", 7, CT_Int, CT_Int).Desc(19103);
  // 305 CInstFloatInv
  rows.Inline(305, "Inv", "Inv", 7, CT_Float, CT_Float).Desc(19103);
  // 306 CInstFloatInvert
  rows.Inline(306, "Reciprocal", "1/x", 7, CT_Float, CT_Float).Desc(19103);
  // 318 CInstStreamCompare
  rows.Round(318, "Less", "<", kRoundStream, CT_Stream, CT_Stream, CT_StreamBoolean).Flags(3).Desc(19116);
  // 319 CInstStreamCompare
  rows.Round(319, "LessEq", "<=", kRoundStream, CT_Stream, CT_Stream, CT_StreamBoolean).Flags(3).Desc(19116);
  // 320 CInstStreamCompare
  rows.Round(320, "Greater", ">", kRoundStream, CT_Stream, CT_Stream, CT_StreamBoolean).Flags(3).Desc(19116);
  // 321 CInstStreamCompare
  rows.Round(321, "GreaterEq", ">=", kRoundStream, CT_Stream, CT_Stream, CT_StreamBoolean).Flags(3).Desc(19116);
  // 326 CInstCounter
  rows.Std(326, 21132).In(CT_Trigger, 21135, 21136).In(CT_Trigger, 21137, 21138).Out(CT_Int, 21139).Desc(19115)
      .TypeTexts(21134, 21133);
  // 327 CInstCustomTimer
  rows.Std(327, 25762).In(CT_Int, 25763, 25764).In(CT_Trigger, 25765, 25766).In(CT_Trigger, 25767, 25768)
      .Out(CT_Trigger, 25769).Desc(19115);
  // 328 CInstFloatSlide
  rows.Std(328, 25384).In(CT_Float, 25385, 25386).In(CT_Int, 25387, 25388).In(CT_Float, 25389, 25390)
      .In(CT_Float, 25391, 25392).Out(CT_Float, 25393).Desc(19106).Desc(19115).TypeTexts(25382, 25383);
  // 329 CInstShowCursor
  rows.Std(329, 25357).In(CT_Boolean, 25358, 25359).In(CT_Boolean, 25360, 25361).Desc(19108).TypeTexts(25363, 25362);
  // 330 CInstMidiOutputSelector
  rows.Std(330, 26360).In(CT_Midi, 26362).Desc(19102).TypeTexts(26357, 26358);
  // 331 CInstMidiVstOutput
  rows.InOutInput(331, 26352, kInOutGray, 9, CT_Midi).Flags(8).Desc(19100).TypeTexts(23436, 23435);
  // 333 CInstMouseRUp
  rows.Std(333, 25124).In(CT_Mouse, 25125, 25126).Out(CT_Float, 25127).Out(CT_Float, 25128)
      .Out(CT_Trigger, 25129).Desc(19108);
  // 334 CInstMouseLDoubleClick
  rows.Std(334, 22868).In(CT_Mouse, 22869, 22870).Out(CT_Float, 22871).Out(CT_Float, 22872)
      .Out(CT_Trigger, 22873).Desc(19108);
  // 335 CInstMouseRDoubleClick
  rows.Std(335, 24916).In(CT_Mouse, 24917, 24918).Out(CT_Float, 24919).Out(CT_Float, 24920)
      .Out(CT_Trigger, 24921).Desc(19108);
  // 336 CInstIntArray
  rows.Std(336, 20213).In(CT_Int, 20235, 20236).In(CT_Int, 20244, 20245).In(CT_Trigger, 20246, 20247)
      .In(CT_Trigger, 20248, 20249).In(CT_IntArray, 20250, 20251).In(CT_Trigger, 20237, 20238)
      .In(CT_Trigger, 20239, 20240).Out(CT_IntArray, 20241).Out(CT_Trigger, 20242).Out(CT_Int, 20243)
      .Desc(19113).TypeTexts(22564, 22563);
  // 337 CInstIntGetAt
  rows.Std(337, 22180).In(CT_IntArray, 22182, 22183).In(CT_Int, 22184, 22185).In(CT_Trigger, 22186, 22187)
      .Out(CT_Int, 22188).Out(CT_Trigger, 22189).Desc(19113).TypeTexts(22570, 22569);
  // 338 CInstStringArray
  rows.Std(338, 20214).In(CT_String, 20252, 20253).In(CT_Int, 20261, 20262).In(CT_Trigger, 20263, 20264)
      .In(CT_Trigger, 20265, 20266).In(CT_StringArray, 20267, 20268).In(CT_Trigger, 20254, 20255)
      .In(CT_Trigger, 20256, 20257).Out(CT_StringArray, 20258).Out(CT_Trigger, 20259).Out(CT_Int, 20260)
      .Desc(19104).Desc(19113).TypeTexts(25547, 25546);
  // 339 CInstMidiBuffer
  rows.Std(339, 20607).In(CT_Midi, 20608, 20609).In(CT_Trigger, 20610, 20611).In(CT_Trigger, 20612, 20613)
      .Out(CT_Midi, 20614).Out(CT_Trigger, 20615).Flags(3).Desc(19120);
  // 340 CInstWaveLoad
  rows.Std(340, 26071).In(CT_String, 26072, 26073).In(CT_Trigger, 26074, 26075).In(CT_Trigger, 26076, 26077)
      .In(CT_Int, 26078, 26079).Out(CT_Mem).Out(CT_Int, 26080).Out(CT_Int, 26081).Out(CT_Int, 26082)
      .Out(CT_Int, 26083).Desc(19119).TypeTexts(26069, 26070);
  // 343 CInstStreamCounter
  rows.Std(343, 24668).In(CT_Trigger, 24669).Out(CT_Stream).Desc(19115);
  // 344 CInstMemCreate
  rows.Std(344, 23307).In(CT_Int, 23308, 23309).In(CT_Trigger, 23310, 23311).In(CT_Trigger, 23312, 23313)
      .In(CT_Boolean, 23314, 23315).Out(CT_Mem).Desc(19119);
  // 345 CInstStreamWaveWriteStereo
  rows.Std(345, 24955).In(CT_Mem, 24956).In(CT_Stream, 24957).In(CT_Stream, 24958).In(CT_Stream, 24959)
      .Out(CT_Stream, 24960).Out(CT_Stream, 24961).Desc(19119).Desc(19106);
  // 346 CInstMemGetAt
  rows.Std(346, 22190).In(CT_MemArray, 22192).In(CT_Int, 22193).In(CT_Trigger, 22194, 22195).Out(CT_Mem, 22196)
      .Out(CT_Trigger, 22197).Desc(19113).Desc(19119);
  // 347 CInstMemStereoToFloatArray
  rows.Std(347, 23461).In(CT_Mem, 23462).In(CT_Int, 23463, 23464).Out(CT_FloatArray, 23465)
      .Out(CT_FloatArray, 23466).Out(CT_FloatArray, 23467).Out(CT_FloatArray, 23468).Out(CT_Int, 23469)
      .Desc(19114).Desc(19113).Desc(19119);
  // 348 CInstFloatGetAt
  rows.Std(348, 22198).In(CT_FloatArray, 22200, 22201).In(CT_Int, 22202, 22203).In(CT_Trigger, 22204, 22205)
      .Out(CT_Float, 22206).Out(CT_Trigger, 22207).Desc(19113).TypeTexts(21749, 21748);
  // 350 CInstFloatArray
  rows.Std(350, 20271).In(CT_Float, 20272, 20273).In(CT_Int, 20274, 20275).In(CT_Trigger, 20276, 20277)
      .In(CT_Trigger, 20278, 20279).In(CT_FloatArray, 20280, 20281).In(CT_Trigger, 20282, 20283)
      .In(CT_Trigger, 20284, 20285).Out(CT_FloatArray, 20286).Out(CT_Trigger, 20287).Out(CT_Int, 20288)
      .Desc(19113).TypeTexts(20269, 20270);
  // 355 CInstStreamWaveWriteMono
  rows.Std(355, 24948).In(CT_Mem, 24949).In(CT_Stream, 24950).In(CT_Stream, 24951).Out(CT_Stream, 24952)
      .Desc(19119).Desc(19106);
  // 356 CInstBiquadFreq
  rows.Std(356, 20454).In(CT_Float, 20455, 20456).In(CT_Float, 20457, 20458).In(CT_Float, 20459, 20460)
      .In(CT_Float, 20461, 20462).In(CT_Float, 20463, 20464).In(CT_Float, 20465, 20466)
      .In(CT_Float, 20467, 20468).In(CT_Float, 20469, 20470).In(CT_Int, 20471, 20472)
      .In(CT_Float, 20473, 20474).In(CT_Boolean, 20475, 20476).In(CT_Boolean, 20477, 20478)
      .Out(CT_FloatArray, 20479, 20480).Desc(19106).Desc(19113).TypeTexts(20452, 20453);
  // 357 CInstBiquadPhase
  rows.Std(357, 20483).In(CT_Float, 20484, 20485).In(CT_Float, 20486, 20487).In(CT_Float, 20488, 20489)
      .In(CT_Float, 20490, 20491).In(CT_Float, 20492, 20493).In(CT_Float, 20494, 20495)
      .In(CT_Float, 20496, 20497).In(CT_Float, 20498, 20499).In(CT_Int, 20500, 20501)
      .In(CT_Float, 20502, 20503).In(CT_Boolean, 20504, 20505).Out(CT_FloatArray, 20506, 20507).Desc(19106)
      .Desc(19113).TypeTexts(20481, 20482);
  // 361 CInstMemArrayGetAt
  rows.Std(361, 22209).In(CT_MemArray, 22210).In(CT_Int, 22211).Out(CT_Mem, 22212).Flags(16).Desc(19114)
      .Desc(19113).Desc(19119);
  // 362 CInstMemToMemArray
  rows.Std(362, 23012).In(CT_Mem, 23013).In(CT_Int, 23014).Out(CT_MemArray, 23015).Flags(16).Desc(19119)
      .Desc(19113);
  // 364 CInstWaveFileArray
  rows.Std(364, 26047).In(CT_Int, 26048, 26049).In(CT_Trigger, 26050, 26051).In(CT_Trigger, 26052, 26053)
      .In(CT_Int, 26054, 26055).In(CT_String, 26056, 26057).In(CT_Trigger, 26058, 26059)
      .In(CT_Boolean, 26060, 26061).In(CT_Trigger, 26062, 26063).In(CT_Boolean, 26064, 26065).Out(CT_MemArray)
      .Out(CT_IntArray, 26066).Out(CT_IntArray, 26067).Out(CT_Int, 26068).Desc(19119).Desc(19113)
      .TypeTexts(26046, 26045);
  // 365 CInstMidiToVoices
  rows.Std(365, 23032).In(CT_Midi, 23033).In(CT_Int, 23034, 23039).In(CT_Boolean, 23040, 23041)
      .In(CT_Boolean, 23042, 23043).In(CT_Boolean, 23044, 23045).In(CT_Boolean, 23046, 23035)
      .In(CT_Boolean, 23036, 23037).Out(CT_Voices, 23038).Flags(3).Desc(19120).TypeTexts(23357, 23356);
  // 367 CInstMidiChannelFilter
  rows.Std(367, 21739).In(CT_Midi, 21740).In(CT_Int, 21741, 21742).Out(CT_Midi, 21743).Flags(16).Desc(19120);
  // 372 CInstDrawBitmapRC
  rows.Std(372, 21402).In(CT_View).In(CT_Area, 21403, 21404).In(CT_Bitmap, 21405, 21406)
      .In(CT_ColourMatrix, 21407, 21408).Out(CT_View).Desc(19108).TypeTexts(21422, 21421);
  // 373 CInstColorMatrix
  rows.Std(373, 23060).In(CT_String, 23061, 23062).In(CT_Trigger, 23063, 23064).Out(CT_ColourMatrix)
      .Out(CT_Boolean, 23065).Desc(19107).TypeTexts(20954, 20953);
  // 374 CInstColorMatrixSet
  rows.Std(374, 25244).In(CT_ColourMatrix, 25245).In(CT_Int, 25246, 25247).In(CT_Int, 25248, 25249)
      .In(CT_Float, 25250, 25251).Out(CT_ColourMatrix, 25252).Desc(19108).TypeTexts(20956, 20955);
  // 375 CInstGetPixel
  rows.Std(375, 22214).In(CT_Bitmap, 22215).In(CT_Int, 22216, 22217).In(CT_Int, 22218, 22219)
      .In(CT_Trigger, 22220, 22221).Out(CT_Colour, 22222).Desc(19107).TypeTexts(22224, 22223);
  // 376 CInstSetPixel
  rows.Std(376, 25270).In(CT_Bitmap, 25271, 25272).In(CT_Int, 25273, 25274).In(CT_Int, 25275, 25276)
      .In(CT_Colour, 25277, 25278).In(CT_Trigger, 25279, 25280).Desc(19107).TypeTexts(25282, 25281);
  // 378 CInstMemReadByte
  rows.Std(378, 24985).In(CT_Mem, 24986).In(CT_Int, 24987).In(CT_Trigger, 24988).Out(CT_Int, 24989).Flags(16)
      .Desc(19119);
  // 380 CInstMemWriteByte
  rows.Std(380, 26238).In(CT_Mem, 26239).In(CT_Int, 26240).In(CT_Int, 26241).In(CT_Trigger, 26242).Flags(16)
      .Desc(19119);
  // 381 CInstFontAttributes
  rows.Std(381, 22074).In(CT_Font, 22075).Out(CT_String, 22076, 22077).Out(CT_Float, 22078, 22079)
      .Out(CT_String, 22080, 22081).Desc(19108).TypeTexts(22072, 22073);
  // 382 CInstPenAttributes
  rows.Std(382, 24696).In(CT_Pen, 24697).Out(CT_Colour, 24698, 24699).Out(CT_Float, 24700, 24701)
      .Out(CT_String, 24702, 24703).Desc(19108).TypeTexts(24694, 24695);
  // 383 CInstStringFormatAttributes
  rows.Std(383, 25304).In(CT_StringFormat, 25305).Out(CT_String, 25306, 25307).Out(CT_String, 25308, 25309)
      .Out(CT_String, 25310, 25311).Desc(19108).TypeTexts(25302, 25303);
  // 400 CInstModuleGuiSupersed
  rows.Std(400, 24789).In(CT_View, 24790).In(CT_Float, 24791, 24792).In(CT_Float, 24793, 24794)
      .In(CT_Boolean, 24795, 24796).Out(CT_View).Out(CT_Float, 24797).Out(CT_Float, 24798).Flags(8).Desc(19101);
  // 401 CInstWirelessOut
  rows.InOutInput(401, "Link", kInOutGray, 8, CT_Template).Flags(3).Desc(19101);
  // 402 CInstWirelessIn
  rows.InOutOutput(402, "Link", kInOutGray, 8, CT_Template).Flags(3).Desc(19101).TypeTexts(26224, 26223);
  // 403 CInstColor
  rows.Std(403, 20920).In(CT_Colour, 20921).Out(CT_Colour, 20922).Desc(19108).TypeTexts(20918, 20919);
  // 405 CInstLowLevel
  rows.Std(405, 20587).Flags(10).Desc(19101);
  // 406 CInstAllEdit
  rows.Edit(406, "Boolean", CT_Boolean).Flags(3).Desc(19117);
  // 407 CInstFormatString
  rows.Std(407, 22110).In(CT_String, 22111, 22112).In(CT_String, 22113, 22114).Out(CT_String, 22115)
      .Desc(19108).TypeTexts(22117, 22116);
  // 408 CInstIndexSelector
  rows.Std(408, 22544).In(CT_String, 22546).In(CT_Boolean, 22548).In(CT_String, 22550).Out(CT_Int, 22551)
      .Out(CT_String, 22552).Desc(19105).TypeTexts(22558, 22557);
  // 409 CInstPresetFloatArray
  rows.Std(409, 20333).In(CT_Preset, 20334).In(CT_Int, 20335, 20336).In(CT_Int, 20337, 20338)
      .In(CT_Float, 20339, 20340).In(CT_String, 20341, 20342).In(CT_String, 20343, 20344)
      .In(CT_String, 20345, 20346).In(CT_Boolean, 20347, 20348).In(CT_Boolean, 20349, 20350)
      .In(CT_Float, 20351, 20352).In(CT_FloatArray, 20353, 20354).In(CT_Trigger, 20355, 20356)
      .In(CT_Boolean, 20357, 20358).In(CT_Float, 20359, 20360).Out(CT_FloatArray, 20361).Out(CT_Float, 20362)
      .Out(CT_Int, 20363).Out(CT_Trigger, 20364).Out(CT_Trigger, 20365).Desc(19111).Desc(19113).TypeTexts(20332, 20331);
  // 410 CInstFloatMaths
  rows.Inline(410, "Sin", "Sin", 7, CT_Float, CT_Float).Desc(19103);
  // 411 CInstFloatMaths
  rows.Inline(411, "Cos", "Cos", 7, CT_Float, CT_Float).Desc(19103);
  // 412 CInstFloatMaths
  rows.Inline(412, "Tan", "Tan", 7, CT_Float, CT_Float).Desc(19103);
  // 413 CInstFloatMaths
  rows.Inline(413, "Asin", "Asin", 7, CT_Float, CT_Float).Desc(19103);
  // 414 CInstFloatMaths
  rows.Inline(414, "Acos", "Acos", 7, CT_Float, CT_Float).Desc(19103);
  // 415 CInstFloatMaths
  rows.Inline(415, "Atan", "Atan", 7, CT_Float, CT_Float).Desc(19103);
  // 416 CInstFloatMaths
  rows.Inline(416, "Sinh", "Sinh", 7, CT_Float, CT_Float).Desc(19103);
  // 417 CInstFloatMaths
  rows.Inline(417, "Cosh", "Cosh", 7, CT_Float, CT_Float).Desc(19103);
  // 418 CInstFloatMaths
  rows.Inline(418, "Tanh", "Tanh", 7, CT_Float, CT_Float).Desc(19103);
  // 419 CInstWirelessOut
  rows.InOutInput(419, "Out", kInOutGray, 8, CT_Template).Flags(3).Desc(19101);
  // 420 CInstViewArea
  rows.Std(420, 21172).In(CT_View, 21173, 21174).Out(CT_Area, 21175).Desc(19108).TypeTexts(25952, 25951);
  // 421 CInstViewSize
  rows.Std(421, 25374).In(CT_View, 25376, 25377).Out(CT_Float, 25378).Out(CT_Float, 25379).Desc(19108)
      .TypeTexts(25954, 25953);
  // 422 CInstGridToPixel
  rows.Inline(422, "ToPixel", "Pixel", 7, CT_Float, CT_Float).Desc(19108);
  // 423 CInstGridToPixelArea
  rows.Inline(423, "ToPixel", "Pixel", 7, CT_Area, CT_Area).Desc(19108);
  // 424 CInstPixelToGrid
  rows.Inline(424, "ToGrid", "Grid", 7, CT_Float, CT_Float).Desc(19108);
  // 425 CInstPixelToGridArea
  rows.Inline(425, "ToGrid", "Grid", 7, CT_Area, CT_Area).Desc(19108);
  // 426 CInstMouseCapture
  rows.Std(426, 21122).In(CT_Mouse, 21123, 21124).In(CT_Trigger, 21125, 21126).In(CT_Trigger, 21127, 21128)
      .Out(CT_Mouse, 21129).Flags(8).Desc(19108).TypeTexts(23549, 23548);
  // 428 CInstDrawClip
  rows.Std(428, 20859).In(CT_View, 20860).In(CT_Area, 20861, 20862).In(CT_Int, 20863, 20864).Out(CT_View)
      .Desc(19108).TypeTexts(21424, 21423);
  // 429 (no factory entry)
  rows.Std(429, 22906).Out(CT_Boolean, 22907).Desc(19108);
  // 430 (no factory entry)
  rows.Std(430, 25059).Out(CT_Boolean, 25060).Desc(19108);
  // 431 CInstAsciiToString
  rows.Inline(431, "Ascii", "Ascii", 7, CT_Int, CT_String).Desc(19104);
  // 432 CInstStringToAscii
  rows.Inline(432, "Ascii", "Ascii", 7, CT_String, CT_Int).Desc(19114).Desc(19104);
  // 433 CInstStringSubStr
  rows.Std(433, 21666).In(CT_String, 21667).In(CT_Int, 21668, 21669).In(CT_Int, 21670, 21671).Out(CT_String)
      .Desc(19104);
  // 435 CInstStringFind
  rows.Std(435, 21755).In(CT_String, 21757).In(CT_String, 21758, 21759).In(CT_Boolean, 21760, 21761)
      .In(CT_Boolean, 21762, 21763).Out(CT_Int, 21764).Desc(19104);
  // 436 CInstStringSplit
  rows.Std(436, 25411).In(CT_String, 25413).In(CT_Int, 25414, 25415).Out(CT_String, 25416)
      .Out(CT_String, 25417).Desc(19104);
  // 437 CInstStringReplace
  rows.Std(437, 25034).In(CT_String, 25035).In(CT_Int, 25036, 25037).In(CT_String, 25038, 25039).Out(CT_String)
      .Desc(19104);
  // 438 CInstStringToStringArray
  rows.Inline(438, "S2SA", "", 6, CT_String, CT_StringArray).Desc(19114).Desc(19104).Desc(19113);
  // 439 CInstBooleanAnd
  rows.Round(439, "And", "&&", kRoundGreen, CT_Boolean, CT_Boolean, CT_Boolean).Desc(19116);
  // 440 CInstBooleanOr
  rows.Round(440, "Or", "Or", kRoundGreen, CT_Boolean, CT_Boolean, CT_Boolean).Desc(19116);
  // 441 CInstStringArrayToString
  rows.Inline(441, "SA2S", "", 6, CT_StringArray, CT_String).Desc(19104).Desc(19113);
  // 445 CInstSystemFonts
  rows.Std(445, 22097).In(CT_Trigger, 22098, 22099).Out(CT_StringArray, 22100).Desc(19109).TypeTexts(22095, 22096);
  // 446 CInstFillLinearGradRect
  rows.Std(446, 22892).In(CT_View, 22893).In(CT_Area, 22894, 22896).In(CT_String, 22897, 22898)
      .In(CT_Colour, 22899, 22900).In(CT_Colour, 22901, 22902).In(CT_Float, 22903, 22895).Out(CT_View)
      .Desc(19108).TypeTexts(21736, 21735);
  // 447 CInstFillRadialGradRect
  rows.Std(447, 25589).In(CT_View, 25590).In(CT_Area, 25591).In(CT_String, 25598, 25599)
      .In(CT_Colour, 25600, 25601).In(CT_Colour, 25602, 25603).In(CT_Float, 25604, 25605)
      .In(CT_Float, 25592, 25593).In(CT_Float, 25594, 25595).In(CT_Float, 25596, 25597).Out(CT_View)
      .Desc(19108).TypeTexts(21738, 21737);
  // 448 CInstMemToMipmap
  rows.Std(448, 23470).In(CT_Mem, 23471).In(CT_Int, 23472, 23476).In(CT_Float, 23477, 23478)
      .In(CT_Float, 23479, 23480).In(CT_Int, 23481, 23482).In(CT_Boolean, 23483, 23473).Out(CT_MemArray, 23474)
      .Out(CT_Int, 23475).Flags(16).Desc(19119).Desc(19113);
  // 449 CInstFloatArrayHistory
  rows.Std(449, 21795).In(CT_Int, 21796, 21797).In(CT_Float, 21798, 21799).In(CT_Trigger, 21800, 21801)
      .In(CT_Boolean, 21802, 21803).Out(CT_FloatArray).Desc(19113).TypeTexts(21793, 21794);
  // 451 CInstStreamWaveRead
  rows.Std(451, 24940).In(CT_Mem, 24941).In(CT_Stream, 24942, 24943).Out(CT_Stream, 24944)
      .Out(CT_Stream, 24945).Desc(19119).Desc(19106);
  // 453 CInstVSTDelayCompensation
  rows.Std(453, 21008).In(CT_Int, 21009, 21010).Flags(3).Desc(19121).TypeTexts(25999, 25998);
  // 454 CInstFloatArrayShift
  rows.Std(454, 25349).In(CT_FloatArray, 25350, 25351).In(CT_Int, 25352, 25353).In(CT_Trigger, 25354, 25355)
      .Out(CT_FloatArray, 25356).Flags(3).Desc(19113).TypeTexts(21745, 21744);
  // 455 CInstWebURL
  rows.Std(455, 25724).In(CT_String, 25727, 25728).In(CT_Trigger, 25729, 25730).Desc(19109).TypeTexts(25726, 25725);
  // 456 CInstPluginFolder
  rows.Std(456, 22106).In(CT_String, 22107, 22108).Out(CT_String, 22109).Flags(3).Desc(19109);
  // 457 CInstFloatArrayToFloatMem
  rows.Std(457, 20114).In(CT_FloatArray, 20115, 20116).Out(CT_Mem, 20117).Desc(19114).Desc(19113).Desc(19119)
      .TypeTexts(20112, 20113);
  // 458 CInstIntArrayToFloatMem
  rows.Std(458, 20120).In(CT_IntArray, 20121, 20122).Out(CT_Mem, 20123).Desc(19114).Desc(19113).Desc(19119)
      .TypeTexts(20118, 20119);
  // 459 CInstTickerBase<25>
  rows.Std(459, 25738).Out(CT_Trigger, 25739, 25740).Desc(19115).TypeTexts(25736, 25737);
  // 460 CInstTickerBase<10>
  rows.Std(460, 25733).Out(CT_Trigger, 25734, 25735).Desc(19115).TypeTexts(25732, 25731);
  // 467 CInstStreamPPQPos
  rows.Std(467, 24729).Out(CT_Stream, 24733, 24734).Flags(3).Desc(19121);
  // 468 CInstStreamBarStartPos
  rows.Std(468, 20867).Out(CT_Stream, 20868).Flags(3).Desc(19121);
  // 469 CInstStreamTimeSignature
  rows.Std(469, 25643).Out(CT_Stream, 25648).Out(CT_Stream, 25649).Flags(3).Desc(19121);
  // 470 CInstStreamTempo
  rows.Std(470, 25663).Out(CT_Stream, 25664).Flags(3).Desc(19121);
  // 472 CInstSampleRate
  rows.Std(472, 25175).Out(CT_Float, 25176).Flags(3).Desc(19102).Desc(19121).TypeTexts(25174, 25173);
  // 473 CInstOfflineMode
  rows.Std(473, 23517).Out(CT_Boolean, 23518).Flags(3).Desc(19121).TypeTexts(23520, 23519);
  // 474 CInstTempo
  rows.Std(474, 25694).Out(CT_Float, 25695).Flags(3).Desc(19121).TypeTexts(25691, 25692);
  // 475 CInstIsPlayingBool
  rows.Std(475, 24680).Out(CT_Boolean, 24681).Out(CT_Value, 24682).Out(CT_Trigger, 24685).Flags(3).Desc(19121)
      .TypeTexts(22630, 22629);
  // 476 CInstVSTEditorOpen
  rows.Std(476, 21785).Out(CT_Boolean, 21786).Flags(3).Desc(19121).TypeTexts(26003, 26001);
  // 477 CInstRedrawsSuspended
  rows.Std(477, 23808).Out(CT_Boolean, 23809).Flags(18).Desc(19108).TypeTexts(25607, 25606);
  // 478 CInstRedrawLimiter
  rows.Inline(478, "Limit", "Limit", 7, CT_Trigger, CT_Trigger).Flags(3).Desc(19115).TypeTexts(25028, 25027);
  // 481 CInstStreamEnvelope
  rows.Std(481, 21631).In(CT_StreamBoolean, 21632, 21633).In(CT_Boolean, 21634, 21635).Out(CT_Stream, 21636)
      .Out(CT_StreamBoolean, 21637).Flags(3).Desc(19106).TypeTexts(24687, 24686);
  // 483 CInstFloatRand
  rows.Std(483, 24910).In(CT_Trigger, 24911, 24912).In(CT_Int, 24913, 24914).Out(CT_Int, 24915).Desc(19103)
      .TypeTexts(21862, 21861);
  // 484 CInstSystemTime
  rows.Std(484, 25751).In(CT_Trigger, 25752, 25753).Out(CT_Int, 25754).Out(CT_Int, 25755).Out(CT_Int, 25756)
      .Out(CT_Int, 25757).Out(CT_Int, 25758).Out(CT_Int, 25759).Out(CT_Int, 25760).Out(CT_Int, 25761)
      .Desc(19109).TypeTexts(25637, 25636);
  // 485 CInstFullScreen
  rows.Std(485, 22144).In(CT_Trigger, 22145, 22146).Desc(19109).TypeTexts(22148, 22147);
  // 488 CInstVoiceFilterLayer
  rows.Std(488, 22855).In(CT_Voices, 22856).In(CT_IntArray, 22857, 22860).In(CT_IntArray, 22861, 22862)
      .In(CT_IntArray, 22863, 22864).In(CT_IntArray, 22865, 22866).In(CT_IntArray, 22867, 22858)
      .Out(CT_Voices, 22859).Flags(16).Desc(19120).TypeTexts(25981, 25980);
  // 489 CInstSFZ
  rows.Std(489, 25364).In(CT_String, 25367).In(CT_Trigger, 25368, 25369).Out(CT_Int, 25370).Out(CT_Bus, 25371)
      .Desc(19109).Desc(19118).Desc(19119).TypeTexts(25366, 25365);
  // 490 CInstIntArrayToIntMem
  rows.Std(490, 20126).In(CT_IntArray, 20127, 20128).Out(CT_Mem, 20129).Desc(19114).Desc(19113).Desc(19119)
      .TypeTexts(20124, 20125);
  // 492 CInstMidiToMultiVoice
  rows.Std(492, 23617).In(CT_Midi, 23618).In(CT_Int, 23619, 23630).In(CT_IntArray, 23633, 23634)
      .In(CT_IntArray, 23635, 23636).In(CT_IntArray, 23637, 23638).In(CT_IntArray, 23639, 23620)
      .In(CT_Boolean, 23621, 23622).In(CT_Boolean, 23623, 23624).In(CT_Boolean, 23625, 23626)
      .In(CT_Boolean, 23627, 23628).In(CT_Boolean, 23629, 23631).Out(CT_Voices, 23632).Flags(3).Desc(19120)
      .TypeTexts(23355, 23354);
  // 493 CInstStringArrayFind
  rows.Std(493, 21765).In(CT_StringArray, 21767).In(CT_String, 21768, 21769).In(CT_Boolean, 21770, 21771)
      .In(CT_Boolean, 21772, 21773).Out(CT_Int, 21774).Desc(19104).Desc(19113).TypeTexts(25549, 25548);
  // 494 CInstStringArraySplit
  rows.Std(494, 25418).In(CT_StringArray, 25420).In(CT_Int, 25421, 25422).Out(CT_StringArray, 25423)
      .Out(CT_StringArray, 25424).Desc(19104).Desc(19113).TypeTexts(25551, 25550);
  // 495 CInstTimeSignature
  rows.Std(495, 25772).Out(CT_Float, 25773).Out(CT_Float, 25774).Flags(3).Desc(19121).TypeTexts(25770, 25771);
  // 499 CInstMouseOver
  rows.Std(499, 23590).In(CT_Mouse, 23591).In(CT_Area, 23592).Out(CT_Boolean, 23593).Desc(19108)
      .TypeTexts(23571, 23570);

  // Ids 500 to 801.
  // 501 CInstClearAudio
  rows.Std(501, 20823).In(CT_Trigger, 20826, 20827).Desc(19102).TypeTexts(20825, 20824);
  // 505 CInstMidiSysexToString
  rows.Std(505, 25618).In(CT_Midi, 25619, 25620).Out(CT_String, 25621).Out(CT_Trigger, 25622).Flags(3)
      .Desc(19120);
  // 506 CInstMidiStringToSysex
  rows.Std(506, 25583).In(CT_String, 25584, 25585).In(CT_Trigger, 25586, 25587).Out(CT_Midi, 25588).Flags(3)
      .Desc(19120);
  // 507 CInstIntAnd
  rows.Round(507, "And", "&&", kRoundGreen, CT_Int, CT_Int, CT_Int).Desc(19103);
  // 508 CInstIntShiftLeft
  rows.Round(508, "ShiftLeft", "<<", kRoundGreen, CT_Int, CT_Int, CT_Int).Desc(19103);
  // 509 CInstIntShiftRight
  rows.Round(509, "ShiftRight", ">>", kRoundGreen, CT_Int, CT_Int, CT_Int).Desc(19103);
  // 510 CInstIntToHex
  rows.Inline(510, "ToHex", "Hex", 7, CT_Int, CT_String).Desc(19114);
  // 511 CInstHexToInt
  rows.Inline(511, "ToInt", "Dec", 7, CT_String, CT_Int).Desc(19114);
  // 512 CInstMidiInSelect
  rows.Std(512, 23611).In(CT_Int, 23612, 23613).Out(CT_Midi, 23614).Out(CT_Int, 23615).Out(CT_Trigger, 23616)
      .Flags(3).Desc(19102).TypeTexts(23442, 23441);
  // 513 CInstMidiOutSelect
  rows.Std(513, 23450).In(CT_Midi, 23451, 23452).In(CT_Int, 23453, 23454).Out(CT_Int, 23455)
      .Out(CT_Trigger, 23456).Flags(3).Desc(19102).TypeTexts(23448, 23447);
  // 514 CInstMidiInDevices
  rows.Std(514, 22540).Out(CT_Int, 22541).Out(CT_StringArray, 22542).Out(CT_IntArray, 22543).Desc(19102);
  // 515 CInstMidiOutDevices
  rows.Std(515, 23350).Out(CT_Int, 23351).Out(CT_StringArray, 23352).Out(CT_IntArray, 23353).Desc(19102);
  // 520 CInstStreamToDouble
  rows.Inline(520, "ToDouble", "", 6, CT_Stream, CT_StreamDouble).Desc(19114);
  // 521 CInstStreamDoubleToStream
  rows.Inline(521, "ToStream", "", 6, CT_StreamDouble, CT_Stream).Desc(19114);
  // 522 CInstStreamMathDouble
  rows.Round(522, "Add", "Add", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 523 CInstStreamRoundDouble
  rows.Inline(523, "Round", "Round", 8, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 524 CInstStreamMathDouble
  rows.Round(524, "Sub", "Sub", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 525 CInstStreamMathDouble
  rows.Round(525, "Mul", "Mul", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 529 CInstFloatArrayResample
  rows.Std(529, 25040).In(CT_FloatArray, 25041).In(CT_Int, 25042, 25043).In(CT_Int, 25044, 25045)
      .In(CT_Boolean, 25046, 25047).Out(CT_FloatArray).Desc(19113).TypeTexts(21880, 21879);
  // 530 CInstMAC
  rows.Std(530, 23016).In(CT_Trigger, 23019).Out(CT_String, 23020).Desc(19109);
  // 531 CInstHDSerial
  rows.Std(531, 22421).In(CT_Trigger, 22424).Out(CT_String, 22425).Desc(19109);
  // 532 CInstStreamWaveReadHop
  rows.Std(532, 24992).In(CT_Mem, 24993).In(CT_Stream, 24994, 24995).In(CT_Int, 24996, 24997)
      .Out(CT_Stream, 24998).Out(CT_Stream, 24999).Desc(19119).Desc(19106);
  // 533 CInstStreamGlide
  rows.Std(533, 22247).In(CT_Stream, 22248).In(CT_Stream, 22249, 22250).Out(CT_Stream, 22251).Desc(19106);
  // 535 CInstStreamDezip
  rows.Std(535, 21210).In(CT_Stream, 21211).In(CT_Float, 21212, 21213).Out(CT_Stream, 21214).Flags(3)
      .Desc(19106).TypeTexts(21209, 21208);
  // 536 CInstPresetString
  rows.Std(536, 24767).In(CT_Preset, 24768).In(CT_String, 24769, 24770).In(CT_String, 24771, 24772)
      .In(CT_String, 24773, 24774).In(CT_Float, 24775, 24776).In(CT_Boolean, 24777, 24778)
      .Out(CT_String, 24779).Out(CT_Trigger, 24780).Out(CT_Trigger, 24781).Desc(19111).TypeTexts(24766, 24765);
  // 537 CInstMemArraySetAt
  rows.Std(537, 25253).In(CT_Int, 25254, 25255).In(CT_Trigger, 25262, 25263).In(CT_Trigger, 25264, 25265)
      .In(CT_Int, 25266, 25267).In(CT_Mem, 25268, 25269).In(CT_Trigger, 25256, 25257)
      .In(CT_Boolean, 25258, 25259).Out(CT_MemArray).Out(CT_IntArray, 25260).Out(CT_Int, 25261).Desc(19114)
      .Desc(19113).Desc(19119);
  // 539 CInstWaveSave
  rows.Std(539, 26086).In(CT_Mem, 26087, 26088).In(CT_Trigger, 26089, 26090).In(CT_String, 26091, 26092)
      .In(CT_Int, 26093, 26094).In(CT_String, 26095, 26096).Out(CT_Trigger, 26097).Out(CT_Trigger, 26098)
      .Desc(19119).TypeTexts(26084, 26085);
  // 541 CInstModMatrix
  rows.Std(541, 23049).In(CT_String, 23050).In(CT_Template).Out(CT_Template).Out(CT_Template).Flags(16)
      .Desc(19105).TypeTexts(23047, 23048);
  // 544 CInstSystemFolders
  rows.Std(544, 25625).InRow(3, CT_Int, 25626, 25627).Out(CT_String, 25628, 25629).Out(CT_String, 25630, 25631)
      .Out(CT_String, 25632, 25633).Desc(19109).TypeTexts(25635, 25634);
  // 545 CInstAudioDevices
  rows.Std(545, 26391).Out(CT_Int, 26392).Out(CT_StringArray, 26393).Desc(19102).TypeTexts(26389, 26388);
  // 546 CInstAudioSelect
  rows.Std(546, 26394).In(CT_Int, 26397, 26398).Out(CT_Int, 26399).Desc(19102).TypeTexts(26396, 26395);
  // 550 CInstFloatArrayMin
  rows.Std(550, 23457).In(CT_FloatArray, 23458).Out(CT_Int, 23459).Out(CT_Float, 23460).Desc(19113)
      .TypeTexts(21782, 21781);
  // 551 CInstAfterDuplicate
  rows.Std(551, 20075).Out(CT_Trigger, 20076, 20077).Desc(19115).TypeTexts(20073, 20074);
  // 552 CInstStreamDirectSoundIn
  rows.Std(552, 21257).Out(CT_Mono).Out(CT_Mono).Desc(19102).TypeTexts(21255, 21256);
  // 553 CInstStreamToFloatArray
  rows.Std(553, 22259).In(CT_Mono, 22260, 22261).In(CT_Mono, 22262, 22263).In(CT_Int, 22264, 22265)
      .In(CT_Trigger, 22266, 22267).Out(CT_FloatArray, 22268).Out(CT_FloatArray, 22269).Desc(19114).Desc(19113);
  // 554 CInstStreamToFloatArray
  rows.Std(554, 22271).In(CT_Mono, 22272, 22273).In(CT_Mono, 22280, 22281).In(CT_Mono, 22282, 22283)
      .In(CT_Mono, 22284, 22285).In(CT_Int, 22286, 22287).In(CT_Trigger, 22274, 22275)
      .Out(CT_FloatArray, 22276).Out(CT_FloatArray, 22277).Out(CT_FloatArray, 22278).Out(CT_FloatArray, 22279)
      .Desc(19114).Desc(19113);
  // 555 CInstStreamToFloatArray
  rows.Std(555, 22289).In(CT_Mono, 22290, 22291).In(CT_Mono, 22302, 22311).In(CT_Mono, 22312, 22313)
      .In(CT_Mono, 22314, 22315).In(CT_Mono, 22316, 22317).In(CT_Mono, 22292, 22293).In(CT_Mono, 22294, 22295)
      .In(CT_Mono, 22296, 22297).In(CT_Int, 22298, 22299).In(CT_Trigger, 22300, 22301)
      .Out(CT_FloatArray, 22303).Out(CT_FloatArray, 22304).Out(CT_FloatArray, 22305).Out(CT_FloatArray, 22306)
      .Out(CT_FloatArray, 22307).Out(CT_FloatArray, 22308).Out(CT_FloatArray, 22309).Out(CT_FloatArray, 22310)
      .Desc(19114).Desc(19113);
  // 556 CInstSetSampleRate
  rows.Std(556, 25283).In(CT_Int, 25284, 25285).In(CT_Trigger, 25286, 25287).Out(CT_Trigger, 25288).Desc(19102)
      .Desc(19121).TypeTexts(25290, 25289);
  // 557 CInstExeZoom
  rows.Std(557, 21653).In(CT_Int, 21656, 21657).In(CT_Trigger, 21658, 21659).Desc(19109).TypeTexts(21655, 21654);
  // 558 CInstQuitExe
  rows.Std(558, 21650).In(CT_Trigger, 21651, 21652).Desc(19109).TypeTexts(24900, 24899);
  // 559 CInstFloatQueue
  rows.Std(559, 24840).In(CT_Float, 24841, 24842).In(CT_Trigger, 24843, 24844).In(CT_Trigger, 24845, 24846)
      .In(CT_Trigger, 24847, 24848).In(CT_FloatArray, 24849, 24850).Out(CT_Float, 24851, 24852)
      .Out(CT_Int, 24853, 24854).Out(CT_FloatArray, 24855, 24856).Flags(3).Desc(19113).TypeTexts(24838, 24839);
  // 564 CInstPhidgets0_16_16
  rows.Std(564, 24196).In(CT_Trigger, 24197, 24198).In(CT_String, 24209, 24220).In(CT_Boolean, 24231, 24242)
      .In(CT_Boolean, 24253, 24264).In(CT_Boolean, 24265, 24266).In(CT_Boolean, 24199, 24200)
      .In(CT_Boolean, 24201, 24202).In(CT_Boolean, 24203, 24204).In(CT_Boolean, 24205, 24206)
      .In(CT_Boolean, 24207, 24208).In(CT_Boolean, 24210, 24211).In(CT_Boolean, 24212, 24213)
      .In(CT_Boolean, 24214, 24215).In(CT_Boolean, 24216, 24217).In(CT_Boolean, 24218, 24219)
      .In(CT_Boolean, 24221, 24222).In(CT_Boolean, 24223, 24224).In(CT_Boolean, 24225, 24226)
      .Out(CT_Boolean, 24227, 24228).OutRow(3, CT_Boolean, 24229, 24230).Out(CT_Boolean, 24232, 24233)
      .Out(CT_Boolean, 24234, 24235).Out(CT_Boolean, 24236, 24237).Out(CT_Boolean, 24238, 24239)
      .Out(CT_Boolean, 24240, 24241).Out(CT_Boolean, 24243, 24244).Out(CT_Boolean, 24245, 24246)
      .Out(CT_Boolean, 24247, 24248).Out(CT_Boolean, 24249, 24250).Out(CT_Boolean, 24251, 24252)
      .Out(CT_Boolean, 24254, 24255).Out(CT_Boolean, 24256, 24257).Out(CT_Boolean, 24258, 24259)
      .Out(CT_Boolean, 24260, 24261).Out(CT_Boolean, 24262, 24263).Desc(19100);
  // 565 CInstPhidgets0_0_8
  rows.Std(565, 24173).In(CT_Trigger, 24174, 24175).In(CT_String, 24186, 24189).In(CT_Boolean, 24190, 24191)
      .In(CT_Boolean, 24192, 24193).In(CT_Boolean, 24194, 24195).In(CT_Boolean, 24176, 24177)
      .In(CT_Boolean, 24178, 24179).In(CT_Boolean, 24180, 24181).In(CT_Boolean, 24182, 24183)
      .In(CT_Boolean, 24184, 24185).Out(CT_Boolean, 24187, 24188).Desc(19100);
  // 566 CInstPhidgets0_0_4
  rows.Std(566, 24158).In(CT_Trigger, 24159, 24160).In(CT_String, 24165, 24166).In(CT_Boolean, 24167, 24168)
      .In(CT_Boolean, 24169, 24170).In(CT_Boolean, 24171, 24172).In(CT_Boolean, 24161, 24162)
      .Out(CT_Boolean, 24163, 24164).Desc(19100);
  // 567 CInstPhidgets8_8_8LCD
  rows.Std(567, 24630).In(CT_Trigger, 24631, 24632).In(CT_String, 24643, 24646).In(CT_String, 24647, 24648)
      .In(CT_Int, 24649, 24650).In(CT_Int, 24651, 24652).In(CT_Boolean, 24633, 24634).In(CT_Int, 24635, 24636)
      .In(CT_Int, 24637, 24638).In(CT_Int, 24639, 24640).In(CT_String, 24641, 24642)
      .Out(CT_Boolean, 24644, 24645).Desc(19100);
  // 568 CInstPhidgetsTouch
  rows.Std(568, 24653).In(CT_Trigger, 24654, 24655).In(CT_String, 24658, 24659).Out(CT_Boolean, 24660, 24661)
      .Out(CT_Boolean, 24662, 24663).Out(CT_Boolean, 24664, 24665).Out(CT_Int, 24656, 24657).Desc(19100);
  // 569 CInstPhidgetsTemp
  rows.Std(569, 24597).In(CT_Trigger, 24598, 24599).In(CT_String, 24610, 24621).In(CT_String, 24624, 24625)
      .In(CT_String, 24626, 24627).In(CT_String, 24628, 24629).In(CT_String, 24600, 24601)
      .In(CT_Float, 24602, 24603).In(CT_Float, 24604, 24605).In(CT_Float, 24606, 24607)
      .In(CT_Float, 24608, 24609).Out(CT_Boolean, 24611, 24612).Out(CT_Float, 24613, 24614)
      .Out(CT_Float, 24615, 24616).Out(CT_Float, 24617, 24618).Out(CT_Float, 24619, 24620)
      .Out(CT_Float, 24622, 24623).Desc(19100);
  // 570 CInstPhidgetsAccel
  rows.Std(570, 23951).In(CT_Trigger, 23952, 23953).In(CT_String, 23962, 23963).In(CT_Float, 23964, 23965)
      .In(CT_Float, 23966, 23967).In(CT_Float, 23968, 23969).Out(CT_Boolean, 23954, 23955)
      .Out(CT_Float, 23956, 23957).Out(CT_Float, 23958, 23959).Out(CT_Float, 23960, 23961).Desc(19100);
  // 571 CInstPhidgetsIR
  rows.Std(571, 24341).In(CT_Trigger, 24342, 24343).In(CT_String, 24350, 24351).In(CT_String, 24352, 24353)
      .In(CT_Trigger, 24354, 24355).Out(CT_Boolean, 24356, 24357).Out(CT_String, 24344, 24345)
      .Out(CT_String, 24346, 24347).Out(CT_Int, 24348, 24349).Desc(19100);
  // 572 CInstStringToStringArray2
  rows.Std(572, 25491).In(CT_String, 25492, 25493).In(CT_String, 25494, 25495).In(CT_Int, 25496, 25497)
      .Out(CT_StringArray, 25498).Desc(19104).Desc(19113);
  // 573 CInstStringArrayToString2
  rows.Std(573, 20205).In(CT_StringArray, 20206, 20207).In(CT_String, 20208, 20209).Out(CT_String, 20210)
      .Desc(19104).Desc(19113);
  // 574 CInstPhidgetsAdvServo
  rows.Std(574, 24441).In(CT_Trigger, 24442, 24444).In(CT_String, 24471, 24482).In(CT_Int, 24493, 24498)
      .In(CT_Int, 24499, 24500).In(CT_Boolean, 24501, 24502).In(CT_Boolean, 24445, 24448)
      .In(CT_Float, 24456, 24457).In(CT_Float, 24460, 24462).In(CT_Float, 24463, 24465)
      .In(CT_Float, 24468, 24470).In(CT_Float, 24472, 24473).Out(CT_Boolean, 24474, 24475)
      .Out(CT_Int, 24476, 24477).Out(CT_Boolean, 24478, 24479).Out(CT_Float, 24480, 24481)
      .Out(CT_Float, 24483, 24484).Out(CT_Float, 24485, 24486).Out(CT_Float, 24487, 24488)
      .Out(CT_Float, 24489, 24490).Out(CT_Float, 24491, 24492).Out(CT_Float, 24494, 24495)
      .Out(CT_Float, 24496, 24497).Desc(19100);
  // 575 CInstPhidgetsStepper
  rows.Std(575, 24544).In(CT_Trigger, 24545, 24546).In(CT_String, 24557, 24568).In(CT_Int, 24579, 24590)
      .In(CT_Boolean, 24593, 24594).In(CT_Int, 24595, 24596).In(CT_Float, 24547, 24548)
      .In(CT_Float, 24549, 24550).In(CT_Float, 24551, 24552).In(CT_Trigger, 24553, 24554)
      .Out(CT_Boolean, 24555, 24556).Out(CT_Int, 24558, 24559).Out(CT_Boolean, 24560, 24561)
      .Out(CT_Int, 24562, 24563).Out(CT_Float, 24564, 24565).Out(CT_Float, 24566, 24567)
      .Out(CT_Float, 24569, 24570).Out(CT_Float, 24571, 24572).Out(CT_Float, 24573, 24574)
      .Out(CT_Float, 24575, 24576).Out(CT_Float, 24577, 24578).Out(CT_Int, 24580, 24581)
      .Out(CT_Int, 24582, 24583).Out(CT_Boolean, 24584, 24585).Out(CT_Boolean, 24586, 24587)
      .Out(CT_Boolean, 24588, 24589).Out(CT_Boolean, 24591, 24592).Desc(19100);
  // 576 CInstPhidgetsLED
  rows.Std(576, 24358).In(CT_Trigger, 24359, 24360).In(CT_String, 24369, 24370).In(CT_Int, 24371, 24372)
      .In(CT_Int, 24373, 24374).In(CT_Int, 24375, 24376).In(CT_Int, 24361, 24362).Out(CT_Boolean, 24363, 24364)
      .Out(CT_Int, 24365, 24366).Out(CT_Int, 24367, 24368).Desc(19100);
  // 577 CInstPhidgetsMotorControl
  rows.Std(577, 24377).In(CT_Trigger, 24378, 24379).In(CT_String, 24390, 24401).In(CT_Int, 24412, 24415)
      .In(CT_Float, 24416, 24417).In(CT_Float, 24418, 24419).In(CT_Float, 24380, 24381)
      .In(CT_Int, 24382, 24383).In(CT_Boolean, 24384, 24385).Out(CT_Boolean, 24386, 24387)
      .Out(CT_Int, 24388, 24389).Out(CT_Float, 24391, 24392).Out(CT_Float, 24393, 24394)
      .Out(CT_Float, 24395, 24396).Out(CT_Boolean, 24397, 24398).Out(CT_Boolean, 24399, 24400)
      .Out(CT_Boolean, 24402, 24403).Out(CT_Boolean, 24404, 24405).Out(CT_Int, 24406, 24407)
      .Out(CT_Int, 24408, 24409).Out(CT_Int, 24410, 24411).Out(CT_Float, 24413, 24414).Desc(19100);
  // 578 CInstPhidgetsEncoder
  rows.Std(578, 23970).In(CT_Trigger, 23971, 23973).In(CT_String, 23986, 23997).In(CT_Int, 24000, 24001)
      .In(CT_Boolean, 24002, 24003).In(CT_Int, 24004, 24005).Out(CT_Boolean, 23974, 23976)
      .Out(CT_Int, 23978, 23979).Out(CT_Int, 23980, 23981).Out(CT_Int, 23982, 23983).Out(CT_Int, 23984, 23985)
      .Out(CT_Int, 23987, 23988).Out(CT_Int, 23989, 23990).Out(CT_Boolean, 23991, 23992)
      .Out(CT_Boolean, 23993, 23994).Out(CT_Boolean, 23995, 23996).Out(CT_Boolean, 23998, 23999).Desc(19100);
  // 579 CInstPhidgetsSpatial
  rows.Std(579, 24503).In(CT_Trigger, 24504, 24505).In(CT_String, 24516, 24527).In(CT_Int, 24538, 24539)
      .In(CT_Trigger, 24540, 24541).Out(CT_Boolean, 24542, 24543).Out(CT_Int, 24506, 24507)
      .Out(CT_Int, 24508, 24509).Out(CT_Int, 24510, 24511).Out(CT_Float, 24512, 24513)
      .Out(CT_Float, 24514, 24515).Out(CT_Float, 24517, 24518).Out(CT_Float, 24519, 24520)
      .Out(CT_Float, 24521, 24522).Out(CT_Float, 24523, 24524).Out(CT_Float, 24525, 24526)
      .Out(CT_Float, 24528, 24529).Out(CT_Float, 24530, 24531).Out(CT_Float, 24532, 24533)
      .Out(CT_Float, 24534, 24535).Out(CT_Float, 24536, 24537).Desc(19100);
  // 580 CInstPhidgetsRFID
  rows.Std(580, 24420).In(CT_Trigger, 24421, 24422).In(CT_String, 24433, 24434).In(CT_Boolean, 24435, 24436)
      .In(CT_Boolean, 24437, 24438).In(CT_Boolean, 24439, 24440).In(CT_Boolean, 24423, 24424)
      .Out(CT_Boolean, 24425, 24426).Out(CT_Boolean, 24427, 24428).Out(CT_Boolean, 24429, 24430)
      .Out(CT_String, 24431, 24432).Desc(19100);
  // 583 CInstWiimote
  rows.Std(583, 26112).In(CT_Trigger, 26115, 26116).In(CT_Boolean, 26127, 26138).In(CT_Boolean, 26149, 26158)
      .In(CT_Boolean, 26159, 26160).In(CT_Boolean, 26161, 26162).In(CT_Boolean, 26117, 26118)
      .Out(CT_Boolean, 26119, 26120).Out(CT_Boolean, 26121, 26122).Out(CT_Boolean, 26123, 26124)
      .Out(CT_Boolean, 26125, 26126).Out(CT_Boolean, 26128, 26129).Out(CT_Boolean, 26130, 26131)
      .Out(CT_Boolean, 26132, 26133).Out(CT_Boolean, 26134, 26135).Out(CT_Boolean, 26136, 26137)
      .Out(CT_Boolean, 26139, 26140).Out(CT_Boolean, 26141, 26142).Out(CT_Boolean, 26143, 26144)
      .Out(CT_Float, 26145, 26146).Out(CT_Float, 26147, 26148).Out(CT_Float, 26150, 26151)
      .Out(CT_Float, 26152, 26153).Out(CT_Float, 26154, 26155).Out(CT_Int, 26156, 26157).Desc(19100);
  // 584 CInstWiimoteIR
  rows.Std(584, 26163).In(CT_Int, 26166, 26167).Out(CT_Boolean, 26178, 26187).OutGroup(2, 4, "Dot1")
      .Out(CT_Boolean, 26188, 26189).Out(CT_Float, 26190, 26191).Out(CT_Float, 26192, 26193)
      .OutGroup(5, 7, "Dot2").Out(CT_Boolean, 26168, 26169).Out(CT_Float, 26170, 26171)
      .Out(CT_Float, 26172, 26173).OutGroup(8, 10, "Dot3").Out(CT_Boolean, 26174, 26175)
      .Out(CT_Float, 26176, 26177).Out(CT_Float, 26179, 26180).OutGroup(11, 13, "Dot4")
      .Out(CT_Boolean, 26181, 26182).Out(CT_Float, 26183, 26184).Out(CT_Float, 26185, 26186).Desc(19100);
  // 585 CInstWiiNunchuck
  rows.Std(585, 26196).In(CT_Int, 26197, 26198).Out(CT_Boolean, 26209, 26212).Out(CT_Boolean, 26213, 26214)
      .Out(CT_Boolean, 26215, 26216).Out(CT_Float, 26217, 26218).Out(CT_Float, 26199, 26200)
      .Out(CT_Float, 26201, 26202).Out(CT_Float, 26203, 26204).Out(CT_Float, 26205, 26206)
      .Out(CT_Float, 26207, 26208).Out(CT_Float, 26210, 26211).Desc(19100);
  // 586 CInstComPortString
  rows.Std(586, 20961).In(CT_Int, 20962, 20963).In(CT_Int, 20974, 20985).In(CT_Int, 20996, 21003)
      .In(CT_Int, 21004, 21005).In(CT_Int, 21006, 21007).In(CT_Trigger, 20964, 20965)
      .In(CT_Trigger, 20966, 20967).In(CT_String, 20968, 20969).In(CT_Int, 20970, 20971)
      .In(CT_Trigger, 20972, 20973).In(CT_Boolean, 20975, 20976).In(CT_Boolean, 20977, 20978)
      .In(CT_Trigger, 20979, 20980).In(CT_Boolean, 20981, 20982).In(CT_Trigger, 20983, 20984)
      .In(CT_Trigger, 20986, 20987).Out(CT_Boolean, 20988, 20989).Out(CT_String, 20990, 20991)
      .Out(CT_Trigger, 20992, 20993).Out(CT_String, 20994, 20995).Out(CT_IntArray, 20997, 20998)
      .Out(CT_Boolean, 20999, 21000).Out(CT_Int, 21001, 21002).Desc(19100);
  // 587 CInstIntQueue
  rows.Std(587, 24859).In(CT_Int, 24860, 24861).In(CT_Trigger, 24862, 24863).In(CT_Trigger, 24864, 24865)
      .In(CT_Trigger, 24866, 24867).In(CT_IntArray, 24868, 24869).Out(CT_Int, 24870, 24871)
      .Out(CT_Int, 24872, 24873).Out(CT_IntArray, 24874, 24875).Desc(19113).TypeTexts(24857, 24858);
  // 588 CInstIntStack
  rows.Std(588, 25455).In(CT_Int, 25456, 25457).In(CT_Trigger, 25458, 25459).In(CT_Trigger, 25460, 25461)
      .In(CT_Trigger, 25462, 25463).In(CT_IntArray, 25464, 25465).Out(CT_Int, 25466, 25467)
      .Out(CT_Int, 25468, 25469).Out(CT_IntArray, 25470, 25471).Desc(19113).TypeTexts(25453, 25454);
  // 589 CInstStringQueue
  rows.Std(589, 24878).In(CT_String, 24879, 24880).In(CT_Trigger, 24881, 24882).In(CT_Trigger, 24883, 24884)
      .In(CT_Trigger, 24885, 24886).In(CT_StringArray, 24887, 24888).Out(CT_String, 24889, 24890)
      .Out(CT_Int, 24891, 24892).Out(CT_StringArray, 24893, 24894).Desc(19104).Desc(19113);
  // 590 CInstStringStack
  rows.Std(590, 25474).In(CT_String, 25475, 25476).In(CT_Trigger, 25477, 25478).In(CT_Trigger, 25479, 25480)
      .In(CT_Trigger, 25481, 25482).In(CT_StringArray, 25483, 25484).Out(CT_String, 25485, 25486)
      .Out(CT_Int, 25487, 25488).Out(CT_StringArray, 25489, 25490).Desc(19104).Desc(19113);
  // 592 CInstStringToHex
  rows.Inline(592, "S2Hex", "S2Hex", 8, CT_String, CT_String).Desc(19114);
  // 593 CInstHexToString
  rows.Inline(593, "Hex2S", "Hex2S", 8, CT_String, CT_String).Desc(19114);
  // 594 (no factory entry)
  rows.Std(594, 26249).In(CT_String, 26252, 26253).In(CT_Trigger, 26254, 26255).Out(CT_String, 26256, 26257)
      .Out(CT_Trigger, 26258, 26259).Out(CT_String, 26260, 26261).Desc(19100);
  // 595 CInstGaussianBlur
  rows.StdBadge32(595, 22155).In(CT_Bitmap, 22156, 22157).In(CT_Int, 22160, 22161).In(CT_Int, 22162, 22163)
      .In(CT_Float, 22164, 22165).In(CT_Float, 22166, 22167).Out(CT_Bitmap, 22158, 22159).Flags(8).Desc(19107);
  // 596 CInstHaarFace
  rows.StdBadge32(596, 22404).In(CT_Bitmap, 22405, 22406).In(CT_String, 22413, 22414).In(CT_Int, 22415, 22416)
      .In(CT_Boolean, 22417, 22418).In(CT_Boolean, 22419, 22420).In(CT_Boolean, 22407, 22408)
      .Out(CT_Area, 22409, 22410).Out(CT_Int, 22411, 22412).Desc(19107);
  // 597 CInstCamShift
  rows.StdBadge32(597, 20628).In(CT_Bitmap, 20631, 20632).In(CT_Area, 20641, 20642)
      .In(CT_Trigger, 20643, 20644).In(CT_Trigger, 20645, 20646).In(CT_Int, 20647, 20648)
      .In(CT_Int, 20633, 20634).Out(CT_Area, 20635, 20636).Out(CT_Float, 20637, 20638)
      .Out(CT_Boolean, 20639, 20640).Desc(19107);
  // 598 CInstColorDetect
  rows.StdBadge32(598, 20923).In(CT_Bitmap, 20926, 20927).In(CT_String, 20936, 20937)
      .In(CT_String, 20938, 20939).In(CT_Int, 20940, 20941).Out(CT_Bitmap, 20942, 20943)
      .Out(CT_Area, 20928, 20929).Out(CT_Int, 20930, 20931).Out(CT_Int, 20932, 20933).Out(CT_Int, 20934, 20935)
      .Desc(19107);
  // 599 CInstMotionDetect
  rows.StdBadge32(599, 23521).In(CT_Bitmap, 23524, 23525).In(CT_Int, 23536, 23541).In(CT_Float, 23542, 23543)
      .In(CT_Float, 23544, 23545).In(CT_Float, 23546, 23547).Out(CT_Bitmap, 23526, 23527)
      .Out(CT_Boolean, 23528, 23529).Out(CT_FloatArray, 23530, 23531).Out(CT_FloatArray, 23532, 23533)
      .Out(CT_FloatArray, 23534, 23535).Out(CT_FloatArray, 23537, 23538).Out(CT_FloatArray, 23539, 23540)
      .Desc(19107);
  // 600 CInstVideoSave
  rows.StdBadge32(600, 25882).In(CT_Bitmap, 25885, 25886).In(CT_String, 25891, 25892)
      .In(CT_String, 25893, 25894).In(CT_Int, 25895, 25896).In(CT_Trigger, 25897, 25898)
      .In(CT_Trigger, 25887, 25888).Out(CT_Boolean, 25889, 25890).Desc(19107);
  // 602 CInstVideoDelay
  rows.StdBadge32(602, 25875).In(CT_Bitmap, 25876, 25877).In(CT_Int, 25878, 25879).Out(CT_Bitmap, 25880, 25881)
      .Desc(19107);
  // 603 CInstVlcAudioStreamIn
  rows.StdBadge32(603, 26402).In(CT_String, 26403, 26404).In(CT_Trigger, 26405, 26406)
      .In(CT_Trigger, 26407, 26408).In(CT_Trigger, 26409, 26410).In(CT_Float, 26411, 26412)
      .Out(CT_Mono, 26413, 26414).Out(CT_Mono, 26415, 26416).Out(CT_Int, 26417, 26418)
      .Out(CT_Float, 26419, 26420).Desc(19100);
  // 604 CInstEmacsys
  rows.Std(604, 21887).In(CT_Trigger, 21888, 21889).In(CT_Boolean, 21900, 21911).In(CT_Boolean, 21922, 21933)
      .In(CT_Boolean, 21944, 21955).In(CT_Boolean, 21966, 21973).In(CT_Boolean, 21890, 21891)
      .In(CT_Boolean, 21892, 21893).In(CT_Boolean, 21894, 21895).In(CT_Boolean, 21896, 21897)
      .In(CT_Boolean, 21898, 21899).In(CT_Boolean, 21901, 21902).In(CT_Boolean, 21903, 21904)
      .In(CT_Boolean, 21905, 21906).In(CT_Boolean, 21907, 21908).In(CT_Boolean, 21909, 21910)
      .In(CT_Boolean, 21912, 21913).In(CT_Boolean, 21914, 21915).Out(CT_Boolean, 21916, 21917)
      .Out(CT_Boolean, 21918, 21919).Out(CT_Boolean, 21920, 21921).Out(CT_Boolean, 21923, 21924)
      .Out(CT_Boolean, 21925, 21926).Out(CT_Boolean, 21927, 21928).Out(CT_Boolean, 21929, 21930)
      .Out(CT_Boolean, 21931, 21932).Out(CT_Boolean, 21934, 21935).Out(CT_Boolean, 21936, 21937)
      .Out(CT_Boolean, 21938, 21939).Out(CT_Boolean, 21940, 21941).Out(CT_Boolean, 21942, 21943)
      .Out(CT_Boolean, 21945, 21946).Out(CT_Boolean, 21947, 21948).Out(CT_Boolean, 21949, 21950)
      .Out(CT_Boolean, 21951, 21952).Out(CT_Int, 21953, 21954).Out(CT_Int, 21956, 21957)
      .Out(CT_Int, 21958, 21959).Out(CT_Int, 21960, 21961).Out(CT_Int, 21962, 21963).Out(CT_Int, 21964, 21965)
      .Out(CT_Int, 21967, 21968).Out(CT_Int, 21969, 21970).Out(CT_Int, 21971, 21972).Desc(19100);
  // 605 CInstHttpPost
  rows.Std(605, 22482).In(CT_String, 22485, 22486).In(CT_String, 22490, 22491).In(CT_StringArray, 22492, 22493)
      .In(CT_StringArray, 22494, 22495).In(CT_Trigger, 22496).Out(CT_Boolean, 22497, 22487)
      .Out(CT_String, 22488, 22489).Desc(19109);
  // 606 CInstGenerateGuid
  rows.Std(606, 20582).In(CT_Trigger, 20583).Out(CT_String, 20584).Desc(19109);
  // 607 CInstVstPluginInfo
  rows.Std(607, 26007).In(CT_String, 26009, 26010).In(CT_String, 26011, 26012).In(CT_String, 26013, 26014)
      .In(CT_Int, 26015, 26016).InGroup(5, 5, 26033).In(CT_String, 26017, 26018).InGroup(6, 9, 26034)
      .In(CT_String, 26019, 26020).In(CT_String, 26021, 26022).In(CT_String, 26023, 26024)
      .In(CT_Boolean, 26025, 26026).In(CT_Boolean, 26027, 26028).In(CT_Boolean, 26029, 26030)
      .In(CT_String, 26031, 26032).Flags(3).Desc(19121).TypeTexts(26006, 26008);
  // 609 CInstViewCache
  rows.Std(609, 21876).In(CT_View).In(CT_Trigger, 21877, 21878).Out(CT_View).Desc(19108).TypeTexts(21874, 21875);
  // 610 CInstVoicesToPoly
  rows.Std(610, 25856).In(CT_Voices, 25857, 25858).Out(CT_Poly, 25865, 25866).Out(CT_Poly, 25867, 25868)
      .Out(CT_Poly, 25869, 25870).Out(CT_PolyBoolean, 25871, 25872).Out(CT_Poly, 25859, 25860)
      .Out(CT_Poly, 25861, 25862).Out(CT_Poly, 25863, 25864).Out(CT_Poly, 26234, 26237).Flags(3).Desc(19120)
      .Desc(19106).TypeTexts(25996, 25995);
  // 611 CInstIntArrayHistory
  rows.Std(611, 21806).In(CT_Int, 21807, 21808).In(CT_Int, 21809, 21810).In(CT_Trigger, 21811, 21812)
      .In(CT_Boolean, 21813, 21814).Out(CT_IntArray).Desc(19113).TypeTexts(21804, 21805);
  // 612 CInstStringArrayHistory
  rows.Std(612, 21817).In(CT_Int, 21818, 21819).In(CT_String, 21820, 21821).In(CT_Trigger, 21822, 21823)
      .In(CT_Boolean, 21824, 21825).Out(CT_StringArray).Desc(19113).TypeTexts(21815, 21816);
  // 613 CInstFloatArrayDraw
  rows.Std(613, 21682).In(CT_Int, 21683, 21684).In(CT_Int, 21687, 21688).In(CT_Float, 21689, 21690)
      .In(CT_Boolean, 21691, 21692).In(CT_Trigger, 21693, 21694).In(CT_FloatArray, 21685, 21686)
      .Out(CT_FloatArray).Desc(19113).TypeTexts(21747, 21746);
  // 614 CInstFloatArrayFixedSize
  rows.Std(614, 20408).In(CT_FloatArray, 20409, 20410).In(CT_Int, 20411, 20412).In(CT_Float, 20413, 20414)
      .In(CT_Trigger, 20415, 20416).Out(CT_FloatArray).Desc(19113).TypeTexts(20406, 20407);
  // 615 CInstIntArrayFixedSize
  rows.Std(615, 20419).In(CT_IntArray, 20420, 20421).In(CT_Int, 20422, 20423).In(CT_Int, 20424, 20425)
      .In(CT_Trigger, 20426, 20427).Out(CT_IntArray).Desc(19113).TypeTexts(20417, 20418);
  // 616 CInstStringArrayFixedSize
  rows.Std(616, 20430).In(CT_StringArray, 20431, 20432).In(CT_Int, 20433, 20434).In(CT_String, 20435, 20436)
      .In(CT_Trigger, 20437, 20438).Out(CT_StringArray).Desc(19113).TypeTexts(20428, 20429);
  // 618 CInstDrawGraphDots
  rows.Std(618, 22318).In(CT_View, 22319).In(CT_FloatArray, 22320).In(CT_Area, 22321).In(CT_Colour, 22322)
      .In(CT_Float, 22323).In(CT_Boolean, 22324).Out(CT_View).Desc(19108).TypeTexts(21474, 21473);
  // 622 CInstAllCompareTrigger
  rows.Round(622, "Equal", "=", kRoundGreen, CT_Template, CT_Template, CT_Trigger).Desc(19116).Desc(19115);
  // 623 CInstAllCompareTrigger
  rows.Round(623, "Less", "<", kRoundGreen, CT_Template, CT_Template, CT_Trigger).Desc(19116).Desc(19115);
  // 624 CInstAllCompareTrigger
  rows.Round(624, "LessEq", "<=", kRoundGreen, CT_Template, CT_Template, CT_Trigger).Desc(19116).Desc(19115);
  // 625 CInstAllCompareTrigger
  rows.Round(625, "Greater", ">", kRoundGreen, CT_Template, CT_Template, CT_Trigger).Desc(19116).Desc(19115);
  // 626 CInstAllCompareTrigger
  rows.Round(626, "GreaterEq", ">=", kRoundGreen, CT_Template, CT_Template, CT_Trigger).Desc(19116).Desc(19115);
  // 645 CInstPhidgets8_8_8
  rows.Std(645, 24286).In(CT_Trigger, 24287, 24288).In(CT_String, 24299, 24310)
      .InRow(10, CT_Boolean, 24321, 24332).In(CT_Boolean, 24337, 24338).In(CT_Boolean, 24339, 24340)
      .In(CT_Boolean, 24289, 24290).In(CT_Boolean, 24291, 24292).In(CT_Boolean, 24293, 24294)
      .In(CT_Boolean, 24295, 24296).In(CT_Boolean, 24297, 24298).Out(CT_Boolean, 24300, 24301)
      .Out(CT_Int, 24302, 24303).Out(CT_Int, 24304, 24305).Out(CT_Int, 24306, 24307).Out(CT_Int, 24308, 24309)
      .Out(CT_Int, 24311, 24312).Out(CT_Int, 24313, 24314).Out(CT_Int, 24315, 24316).Out(CT_Int, 24317, 24318)
      .Out(CT_Boolean, 24319, 24320).Out(CT_Boolean, 24322, 24323).Out(CT_Boolean, 24324, 24325)
      .Out(CT_Boolean, 24326, 24327).Out(CT_Boolean, 24328, 24329).Out(CT_Boolean, 24330, 24331)
      .Out(CT_Boolean, 24333, 24334).Out(CT_Boolean, 24335, 24336).Desc(19100);
  // 648 CInstWebCam
  rows.StdBadge32(648, 26099).In(CT_Int, 26100, 26101).In(CT_Trigger, 26104, 26105)
      .In(CT_Trigger, 26106, 26107).In(CT_Trigger, 26108, 26109).In(CT_Boolean, 26110, 26111)
      .Out(CT_Bitmap, 26102, 26103).Desc(19107);
  // 649 CInstImShow
  rows.StdBadge32(649, 26219).In(CT_Bitmap, 26220).In(CT_String, 26221).Out(CT_Bitmap, 26222).Flags(8)
      .Desc(19107);
  // 650 CInstCannyEdge
  rows.StdBadge32(650, 20441).In(CT_Bitmap, 20442, 20443).In(CT_Float, 20444, 20445).In(CT_Float, 20446, 20447)
      .In(CT_Int, 20448, 20449).Out(CT_Bitmap, 20450, 20451).Desc(19107);
  // 651 (no factory entry)
  rows.Std(651, 21068).In(CT_Int, 21069, 21070).In(CT_Int, 21081, 21087).In(CT_Int, 21088, 21089)
      .In(CT_Int, 21090, 21091).In(CT_Int, 21092, 21093).In(CT_Trigger, 21071, 21072)
      .In(CT_Trigger, 21073, 21074).In(CT_Int, 21075, 21076).In(CT_Trigger, 21077, 21078)
      .In(CT_Boolean, 21079, 21080).In(CT_Trigger, 21082, 21083).Out(CT_Boolean, 21084).Out(CT_Trigger, 21085)
      .Out(CT_String, 21086).Flags(8).Desc(19100);
  // 652 (no factory entry)
  rows.Std(652, 21020).In(CT_Int, 21021, 21022).In(CT_Int, 21033, 21036).In(CT_Int, 21037, 21038)
      .In(CT_Int, 21039, 21040).In(CT_Int, 21041, 21042).In(CT_Trigger, 21023, 21024)
      .In(CT_Trigger, 21025, 21026).In(CT_Boolean, 21027, 21028).In(CT_Trigger, 21029, 21030)
      .Out(CT_Boolean, 21031).Out(CT_Int, 21032).Out(CT_Trigger, 21034).Out(CT_String, 21035).Flags(8)
      .Desc(19100);
  // 653 CInstHttpGet
  rows.Std(653, 21339).In(CT_String, 21340).In(CT_Trigger, 21341).Out(CT_Bitmap, 21342, 21343).Desc(19107);
  // 654 (no factory entry)
  rows.Std(654, 24443).In(CT_Trigger, 24446).In(CT_String, 24447, 24455).In(CT_Int, 24458, 24459)
      .In(CT_Float, 24461, 24464).In(CT_Float, 24466, 24467).In(CT_Float, 24469, 24449)
      .In(CT_Float, 24450, 24451).In(CT_Float, 24452).Out(CT_String, 24453).Out(CT_Float, 24454).Desc(19100);
  // 655 (no factory entry)
  rows.Std(655, 21094).In(CT_Int, 21095, 21096).In(CT_Int, 21107, 21115).In(CT_Int, 21116, 21117)
      .In(CT_Int, 21118, 21119).In(CT_Int, 21120, 21121).In(CT_Trigger, 21097, 21098)
      .In(CT_Trigger, 21099, 21100).In(CT_String, 21101, 21102).In(CT_String, 21103, 21104)
      .In(CT_Trigger, 21105, 21106).In(CT_Boolean, 21108, 21109).In(CT_Trigger, 21110, 21111)
      .Out(CT_Boolean, 21112).Out(CT_Trigger, 21113).Out(CT_String, 21114).Flags(8).Desc(19100);
  // 656 (no factory entry)
  rows.Std(656, 21043).In(CT_Int, 21044, 21045).In(CT_Int, 21056, 21061).In(CT_Int, 21062, 21063)
      .In(CT_Int, 21064, 21065).In(CT_Int, 21066, 21067).In(CT_Trigger, 21046, 21047)
      .In(CT_Trigger, 21048, 21049).In(CT_String, 21050, 21051).In(CT_Boolean, 21052, 21053)
      .In(CT_Trigger, 21054, 21055).Out(CT_Boolean, 21057).Out(CT_String, 21058).Out(CT_Trigger, 21059)
      .Out(CT_String, 21060).Flags(8).Desc(19100);
  // 658 (no factory entry)
  rows.Std(658, 23972).In(CT_Trigger, 23975).Out(CT_Int, 23977).Desc(19100);
  // 661 CInstVlcVideoStreamIn
  rows.StdBadge32(661, 25899).In(CT_String, 25902, 25903).In(CT_Int, 25914, 25921).In(CT_Int, 25922, 25923)
      .In(CT_Trigger, 25924, 25925).In(CT_Trigger, 25926, 25927).In(CT_Trigger, 25904, 25905)
      .In(CT_Trigger, 25906, 25907).In(CT_Boolean, 25908, 25909).In(CT_Trigger, 25910, 25911)
      .In(CT_Boolean, 25912, 25913).Out(CT_Bitmap, 25915, 25916).Out(CT_Int, 25917, 25918)
      .Out(CT_Float, 25919, 25920).Desc(19107);
  // 662 CInstMouseDropFiles
  rows.Std(662, 23819).In(CT_View).In(CT_Area, 23820).In(CT_String, 23821, 23822).In(CT_Boolean, 23823, 23824)
      .In(CT_Int, 23825, 23826).Out(CT_StringArray, 23827).Out(CT_Float, 23828).Out(CT_Float, 23829)
      .Out(CT_Boolean, 23830).Out(CT_Trigger, 23831).Desc(19108).TypeTexts(23817, 23818);
  // 663 CInstMathEvaluator
  rows.Std(663, 23834).In(CT_String, 23835).Out(CT_Float).Desc(19103).TypeTexts(23832, 23833);
  // 800 CInstStreamSeqToSch
  rows.InOutOutput(800, "Track", kInOutSequencer, 9, CT_Mono4).Flags(5).Desc(19102).TypeTexts(25140, 25141);
  // 801 CInstStreamSchToSeq
  rows.InOutInput(801, "Track", kInOutSequencer, 9, CT_Mono4).Flags(5).Desc(19102).TypeTexts(25142, 25143);
}
