// Symbols of the primitive types 1000 to 1199, in ascending id order. The pin order of every row
// is the connector index order of the components of that type, by which stored schematics
// restore their links: never reorder, insert or drop a pin here.
#include "catalogue/Symbols303To1199.h"

#include "catalogue/SymbolRows.h"

// Runs through the whole id range on each call, and the table decides row by row whether a symbol
// is made, so a lookup of one id passes over the other statements without building them. Each
// statement is complete at its semicolon and depends on no other. The ids have gaps, such as 1007
// to 1012, 1094 to 1108 and 1190; the last is a retired id that kReplacementModules maps to
// resource 4555. Rows 1191 and 1195 to 1198 define types that GetRetiredStateReaderType returns,
// so their ids have to stay in step with it.
void AddSymbols1000To1199(CPrimitiveSymbolTable* table, Gdiplus::Graphics* g) {
  // Holds only the two pointers, which must stay valid until the last row is done. In the rows
  // below, the layout row and the connector index are different things: in symbol 1013 nine inputs
  // fill rows 1 to 9, InRow(11) then places the tenth input, index 9 counted from 0, and the next
  // In goes to row 12. Moving a pin to another row is therefore harmless to stored links, while
  // changing the order of the calls is not. Inputs and outputs are counted apart, so an Out
  // between two In calls does not shift the inputs.
  SymbolRows rows(table, g);

  // Ids 1000 to 1099.
  // 1000 CInstStringBinaryToHex
  rows.Inline(1000, "B2Hex", "B2Hex", 8, CT_String, CT_String).Desc(19114);
  // 1001 CInstHexToBinary
  rows.Inline(1001, "Hex2B", "Hex2B", 8, CT_String, CT_String).Desc(19114);
  // 1002 CInstColorToHSV
  rows.Std(1002, 25963).In(CT_Colour).Out(CT_String, 25964, 25965).Out(CT_Int, 25966, 25967)
      .Out(CT_Int, 25968, 25969).Out(CT_Int, 25970, 25971).Desc(19108).TypeTexts(20958, 20957);
  // 1003 CInstHSVToColor
  rows.Std(1003, 22467).In(CT_String, 22468, 22469).In(CT_Int, 22470, 22471).In(CT_Int, 22472, 22473)
      .In(CT_Int, 22474, 22475).Out(CT_Colour, 22476, 22477).Desc(19108).TypeTexts(22479, 22478);
  // 1004 CInstASIOPanel
  rows.Std(1004, 20909).In(CT_Trigger, 20910, 20911).Out(CT_Boolean, 20912, 20913).Desc(19102).TypeTexts(20604, 20603);
  // 1005 CInstEmacsysGSM
  rows.Std(1005, 21974).In(CT_Int, 21975, 21976).In(CT_String, 21987, 21992).In(CT_String, 21993, 21994)
      .In(CT_Trigger, 21995, 21996).In(CT_Trigger, 21997, 21998).In(CT_Trigger, 21977, 21978)
      .Out(CT_Int, 21979, 21980).Out(CT_Int, 21981, 21982).Out(CT_Int, 21983, 21984).Out(CT_Int, 21985, 21986)
      .Out(CT_StringArray, 21988, 21989).Out(CT_StringArray, 21990, 21991).Desc(19100);
  // 1006 CInstIfThenElse
  rows.Std(1006, 22521).In(CT_String, 22524, 22525).In(CT_String, 22530, 22531).In(CT_String, 22532, 22533)
      .In(CT_StringArray, 22534, 22535).In(CT_StringArray, 22536, 22537).In(CT_String, 22526, 22527)
      .Out(CT_String, 22528, 22529).Desc(19105);
  // 1013 CInstLabJack
  rows.Std(1013, 22649).In(CT_Trigger, 22650, 22651).In(CT_String, 22662, 22673).In(CT_String, 22684, 22695)
      .In(CT_Trigger, 22706, 22717).In(CT_Int, 22654, 22655).In(CT_String, 22656, 22657)
      .In(CT_Int, 22658, 22659).In(CT_Trigger, 22660, 22661).In(CT_Int, 22663, 22664, 2)
      .InRow(11, CT_Float, 22665, 22666, 2).In(CT_Float, 22667, 22668, 2)
      .In(CT_BooleanDisabled, 22669, 22670, 2).In(CT_BooleanDisabled, 22671, 22672, 2)
      .In(CT_BooleanDisabled, 22674, 22675, 2).In(CT_BooleanDisabled, 22676, 22677, 2)
      .In(CT_BooleanDisabled, 22678, 22679, 2).In(CT_BooleanDisabled, 22680, 22681, 2)
      .In(CT_BooleanDisabled, 22682, 22683, 2).In(CT_BooleanDisabled, 22685, 22686, 2)
      .In(CT_BooleanDisabled, 22687, 22688, 2).In(CT_BooleanDisabled, 22689, 22690, 2)
      .In(CT_BooleanDisabled, 22691, 22692, 2).In(CT_BooleanDisabled, 22693, 22694, 2)
      .In(CT_BooleanDisabled, 22696, 22697, 2).In(CT_BooleanDisabled, 22698, 22699, 2)
      .In(CT_BooleanDisabled, 22700, 22701, 2).In(CT_BooleanDisabled, 22702, 22703, 2)
      .Out(CT_Boolean, 22728, 22739).Out(CT_Float, 22652, 22653).OutRow(9, CT_Float, 22704, 22705)
      .Out(CT_Float, 22707, 22708).Out(CT_Float, 22709, 22710).Out(CT_Float, 22711, 22712)
      .Out(CT_Boolean, 22713, 22714).Out(CT_Boolean, 22715, 22716).Out(CT_Boolean, 22718, 22719)
      .Out(CT_Boolean, 22720, 22721).Out(CT_Boolean, 22722, 22723).Out(CT_Boolean, 22724, 22725)
      .Out(CT_Boolean, 22726, 22727).Out(CT_Boolean, 22729, 22730).Out(CT_Boolean, 22731, 22732)
      .Out(CT_Boolean, 22733, 22734).Out(CT_Boolean, 22735, 22736).Out(CT_Boolean, 22737, 22738)
      .Out(CT_Boolean, 22740, 22741).Out(CT_Boolean, 22742, 22743).Out(CT_Boolean, 22744, 22745)
      .Out(CT_Boolean, 22746, 22747).Desc(19100);
  // 1014 CInstLabJackLV
  rows.Std(1014, 22748).In(CT_Trigger, 22749, 22750).In(CT_String, 22767, 22778).In(CT_String, 22789, 22800)
      .In(CT_Trigger, 22811, 22822).In(CT_Int, 22759, 22760).In(CT_String, 22761, 22762)
      .In(CT_Int, 22763, 22764).In(CT_Trigger, 22765, 22766).In(CT_Int, 22768, 22769)
      .InRow(11, CT_Float, 22770, 22771).In(CT_Float, 22772, 22773).In(CT_BooleanDisabled, 22774, 22775, 2)
      .In(CT_BooleanDisabled, 22776, 22777, 2).In(CT_BooleanDisabled, 22779, 22780, 2)
      .In(CT_BooleanDisabled, 22781, 22782, 2).In(CT_BooleanDisabled, 22783, 22784, 2)
      .In(CT_BooleanDisabled, 22785, 22786, 2).In(CT_BooleanDisabled, 22787, 22788, 2)
      .In(CT_BooleanDisabled, 22790, 22791, 2).In(CT_BooleanDisabled, 22792, 22793, 2)
      .In(CT_BooleanDisabled, 22794, 22795, 2).In(CT_BooleanDisabled, 22796, 22797, 2)
      .In(CT_BooleanDisabled, 22798, 22799, 2).In(CT_BooleanDisabled, 22801, 22802, 2)
      .In(CT_BooleanDisabled, 22803, 22804, 2).In(CT_BooleanDisabled, 22805, 22806, 2)
      .In(CT_BooleanDisabled, 22807, 22808, 2).In(CT_BooleanDisabled, 22809, 22810, 2)
      .In(CT_BooleanDisabled, 22812, 22813, 2).In(CT_BooleanDisabled, 22814, 22815, 2)
      .In(CT_BooleanDisabled, 22816, 22817, 2).Out(CT_Boolean, 22833, 22844).Out(CT_Float, 22751, 22758)
      .OutRow(13, CT_Boolean, 22818, 22819).Out(CT_Boolean, 22820, 22821).Out(CT_Boolean, 22823, 22824)
      .Out(CT_Boolean, 22825, 22826).Out(CT_Boolean, 22827, 22828).Out(CT_Boolean, 22829, 22830)
      .Out(CT_Boolean, 22831, 22832).Out(CT_Boolean, 22834, 22835).Out(CT_Boolean, 22836, 22837)
      .Out(CT_Boolean, 22838, 22839).Out(CT_Boolean, 22840, 22841).Out(CT_Boolean, 22842, 22843)
      .Out(CT_Boolean, 22845, 22846).Out(CT_Boolean, 22847, 22848).Out(CT_Boolean, 22849, 22850)
      .Out(CT_Boolean, 22851, 22852).Out(CT_Boolean, 22853, 22854).Out(CT_Boolean, 22752, 22753)
      .Out(CT_Boolean, 22754, 22755).Out(CT_Boolean, 22756, 22757).Desc(19100);
  // 1015 CInstMeasureText
  rows.Std(1015, 23292).In(CT_String, 23293, 23294).In(CT_Area, 23295, 23296).In(CT_Font, 23297, 23298)
      .In(CT_StringFormat, 23299, 23300).Out(CT_Area, 23301, 23302).Desc(19108).TypeTexts(23304, 23303);
  // 1018 (no factory entry)
  rows.Std(1018, 25501).In(CT_String, 25502, 25503).In(CT_Trigger, 25514, 25521).In(CT_Trigger, 25522, 25523)
      .In(CT_Trigger, 25524, 25525).In(CT_Trigger, 25526, 25527).In(CT_Boolean, 25504, 25505)
      .In(CT_Trigger, 25506, 25507).In(CT_Float, 25508, 25509).Out(CT_Bitmap, 25510, 25511)
      .Out(CT_Mono, 25512, 25513).Out(CT_Mono, 25515, 25516).Out(CT_String, 25517, 25518)
      .Out(CT_Float, 25519, 25520).Desc(19100);
  // 1020 CInstBooleanXOr
  rows.Round(1020, "Xor", "Xor", kRoundGreen, CT_Boolean, CT_Boolean, CT_Boolean).Desc(19116);
  // 1021 CInstIntXOr
  rows.Round(1021, "Xor", "Xor", kRoundGreen, CT_Int, CT_Int, CT_Int).Desc(19103);
  // 1022 CInstIntOr
  rows.Round(1022, "Or", "BitOr", kRoundGreen, CT_Int, CT_Int, CT_Int).Desc(19103);
  // 1023 CInstIntNot
  rows.Inline(1023, "Not", "Not", 7, CT_Int, CT_Int).Desc(19103);
  // 1024 CInstXimea
  rows.Std(1024, 26326).In(CT_Int, 26327, 26328).In(CT_Trigger, 26339, 26344).In(CT_Trigger, 26345, 26346)
      .In(CT_Trigger, 26347, 26348).In(CT_Int, 26349, 26350).In(CT_Int, 26329, 26330).In(CT_Int, 26331, 26332)
      .In(CT_Int, 26333, 26334).In(CT_Int, 26335, 26336).In(CT_Float, 26337, 26338).In(CT_Int, 26340, 26341)
      .Out(CT_Bitmap, 26342, 26343).Desc(19107);
  // 1025 CInstMCDAQ1208FS
  rows.StdBadge32(1025, 23071).In(CT_Int, 23072, 23073).In(CT_String, 23084, 23095)
      .In(CT_Trigger, 23106, 23117).InRow(5, CT_Int, 23128, 23139, 2).In(CT_Int, 23150, 23161, 2)
      .InRow(13, CT_BooleanDisabled, 23076, 23077, 2).In(CT_BooleanDisabled, 23078, 23079, 2)
      .In(CT_BooleanDisabled, 23080, 23081, 2).In(CT_BooleanDisabled, 23082, 23083, 2)
      .In(CT_BooleanDisabled, 23085, 23086, 2).In(CT_BooleanDisabled, 23087, 23088, 2)
      .In(CT_BooleanDisabled, 23089, 23090, 2).In(CT_BooleanDisabled, 23091, 23092, 2)
      .In(CT_BooleanDisabled, 23093, 23094, 2).In(CT_BooleanDisabled, 23096, 23097, 2)
      .In(CT_BooleanDisabled, 23098, 23099, 2).In(CT_BooleanDisabled, 23100, 23101, 2)
      .In(CT_BooleanDisabled, 23102, 23103, 2).In(CT_BooleanDisabled, 23104, 23105, 2)
      .In(CT_BooleanDisabled, 23107, 23108, 2).In(CT_BooleanDisabled, 23109, 23110, 2)
      .In(CT_Trigger, 23164, 23165, 2).Out(CT_String, 23074, 23075).OutRow(5, CT_Float, 23111, 23112)
      .Out(CT_Float, 23113, 23114).Out(CT_Float, 23115, 23116).Out(CT_Float, 23118, 23119)
      .Out(CT_Float, 23120, 23121).Out(CT_Float, 23122, 23123).Out(CT_Float, 23124, 23125)
      .Out(CT_Float, 23126, 23127).Out(CT_Boolean, 23129, 23130).Out(CT_Boolean, 23131, 23132)
      .Out(CT_Boolean, 23133, 23134).Out(CT_Boolean, 23135, 23136).Out(CT_Boolean, 23137, 23138)
      .Out(CT_Boolean, 23140, 23141).Out(CT_Boolean, 23142, 23143).Out(CT_Boolean, 23144, 23145)
      .Out(CT_Boolean, 23146, 23147).Out(CT_Boolean, 23148, 23149).Out(CT_Boolean, 23151, 23152)
      .Out(CT_Boolean, 23153, 23154).Out(CT_Boolean, 23155, 23156).Out(CT_Boolean, 23157, 23158)
      .Out(CT_Boolean, 23159, 23160).Out(CT_Boolean, 23162, 23163).Out(CT_Int, 23166, 23167).Desc(19100);
  // 1026 CInstPhidgets2_2_2
  rows.Std(1026, 24267).In(CT_Trigger, 24268, 24269).In(CT_String, 24278, 24279)
      .InRow(4, CT_Boolean, 24280, 24281).In(CT_Boolean, 24282, 24283).Out(CT_Boolean, 24284, 24285)
      .Out(CT_Int, 24270, 24271).Out(CT_Int, 24272, 24273).Out(CT_Boolean, 24274, 24275)
      .Out(CT_Boolean, 24276, 24277).Desc(19100);
  // 1027 CInstPhidgetsGPS
  rows.Std(1027, 24097).In(CT_Trigger, 24098, 24099).In(CT_String, 24108, 24109).Out(CT_Boolean, 24110, 24111)
      .Out(CT_Boolean, 24112, 24113).Out(CT_Float, 24114, 24115).Out(CT_Float, 24100, 24101)
      .Out(CT_Float, 24102, 24103).Out(CT_Float, 24104, 24105).Out(CT_Float, 24106, 24107).Desc(19100);
  // 1028 CInstPhidgetsFreqCtr
  rows.Std(1028, 24006).In(CT_Trigger, 24007, 24008).In(CT_String, 24019, 24030).InGroup(3, 6, "0")
      .In(CT_Boolean, 24035, 24036).In(CT_Int, 24037, 24038).In(CT_Int, 24039, 24040)
      .In(CT_Trigger, 24009, 24010).InGroup(7, 10, "1").In(CT_Boolean, 24011, 24012).In(CT_Int, 24013, 24014)
      .In(CT_Int, 24015, 24016).In(CT_Trigger, 24017, 24018).Out(CT_Boolean, 24020, 24021)
      .OutRow(3, CT_Float, 24022, 24023).Out(CT_Int, 24024, 24025).Out(CT_Int, 24026, 24027)
      .OutRow(7, CT_Float, 24028, 24029).Out(CT_Int, 24031, 24032).Out(CT_Int, 24033, 24034).Desc(19100);
  // 1029 CInstPhidgetsAnalog
  rows.Std(1029, 24041).In(CT_Trigger, 24042, 24043).In(CT_String, 24054, 24057).InGroup(3, 4, "0")
      .In(CT_Boolean, 24058, 24059).In(CT_Float, 24060, 24061).InGroup(5, 6, "1").In(CT_Boolean, 24062, 24063)
      .In(CT_Float, 24044, 24045).InGroup(7, 8, "2").In(CT_Boolean, 24046, 24047).In(CT_Float, 24048, 24049)
      .InGroup(9, 10, "3").In(CT_Boolean, 24050, 24051).In(CT_Float, 24052, 24053)
      .Out(CT_Boolean, 24055, 24056).Desc(19100);
  // 1030 CInstPhidgetsBridge
  rows.Std(1030, 24064).In(CT_Trigger, 24065, 24066).In(CT_String, 24077, 24088).In(CT_Int, 24091, 24092)
      .InGroup(4, 5, "").In(CT_Boolean, 24093, 24094).In(CT_Int, 24095, 24096).InGroup(6, 7, "")
      .In(CT_Boolean, 24067, 24068).In(CT_Int, 24069, 24070).InGroup(8, 9, "").In(CT_Boolean, 24071, 24072)
      .In(CT_Int, 24073, 24074).InGroup(10, 11, "").In(CT_Boolean, 24075, 24076).In(CT_Int, 24078, 24079)
      .Out(CT_Boolean, 24080, 24081).OutRow(4, CT_Float, 24082, 24083).OutRow(6, CT_Float, 24084, 24085)
      .OutRow(8, CT_Float, 24086, 24087).OutRow(10, CT_Float, 24089, 24090).Desc(19100);
  // 1031 CInstMCDAQ1608FS
  rows.StdBadge32(1031, 23168).In(CT_Int, 23169, 23170).In(CT_String, 23181, 23192)
      .In(CT_Trigger, 23203, 23214, 2).InRow(11, CT_BooleanDisabled, 23227, 23228, 2)
      .In(CT_BooleanDisabled, 23171, 23172, 2).In(CT_BooleanDisabled, 23173, 23174, 2)
      .In(CT_BooleanDisabled, 23175, 23176, 2).In(CT_BooleanDisabled, 23177, 23178, 2)
      .In(CT_BooleanDisabled, 23179, 23180, 2).In(CT_BooleanDisabled, 23182, 23183, 2)
      .In(CT_BooleanDisabled, 23184, 23185, 2).In(CT_Trigger, 23221, 23222, 2).Out(CT_String, 23225, 23226)
      .OutRow(3, CT_Float, 23186, 23187).Out(CT_Float, 23188, 23189).Out(CT_Float, 23190, 23191)
      .Out(CT_Float, 23193, 23194).Out(CT_Float, 23195, 23196).Out(CT_Float, 23197, 23198)
      .Out(CT_Float, 23199, 23200).Out(CT_Float, 23201, 23202).Out(CT_Boolean, 23204, 23205)
      .Out(CT_Boolean, 23206, 23207).Out(CT_Boolean, 23208, 23209).Out(CT_Boolean, 23210, 23211)
      .Out(CT_Boolean, 23212, 23213).Out(CT_Boolean, 23215, 23216).Out(CT_Boolean, 23217, 23218)
      .Out(CT_Boolean, 23219, 23220).Out(CT_Int, 23223, 23224).Desc(19100);
  // 1032 CInstOWL
  rows.Std(1032, 23836).In(CT_Trigger, 23839, 23840).In(CT_Trigger, 23847, 23848)
      .InRow(5, CT_Int, 23849, 23850).Out(CT_Boolean, 23851, 23852).Out(CT_String, 23853, 23854)
      .Out(CT_IntArray, 23841, 23842).Out(CT_FloatArray, 23843, 23844).Out(CT_Float, 23845, 23846).Desc(19100)
      .TypeTexts(23838, 23837);
  // 1033 CInstStreamRubyToMono
  rows.Inline(1033, "ToMono", "", 6, CT_Value, CT_Mono).Flags(3).Desc(19114);
  // 1034 CInstStreamToRuby
  rows.Inline(1034, "ToFrame", "", 6, CT_Mono, CT_Value).Flags(3).Desc(19114);
  // 1035 CInstStreamRubyToMono
  rows.Std(1035, 25170).Out(CT_Value, 25171, 25172).Flags(3).Desc(19109);
  // 1036 CInstStreamToRuby
  rows.Std(1036, 23504).In(CT_Mono, 23505, 23506).In(CT_Value, 23507, 23508).Out(CT_Value, 23509, 23510)
      .Flags(3).Desc(19114);
  // 1037 CInstNetvoxUSB
  rows.StdBadge32(1037, 23775).In(CT_Trigger, 23778, 23779).In(CT_Int, 23780, 23781).In(CT_Int, 23782, 23783)
      .Out(CT_Boolean, 23784, 23785).Out(CT_String, 23786, 23787).Flags(3).Desc(19100).TypeTexts(23777, 23776);
  // 1038 CInstNetvoxPowerOutlet
  rows.StdBadge32(1038, 23723).In(CT_String, 23724, 23725).In(CT_Trigger, 23736, 23741)
      .In(CT_Trigger, 23742, 23743).In(CT_Boolean, 23744, 23745).In(CT_Trigger, 23746, 23747)
      .Out(CT_String, 23726, 23727).Out(CT_Int, 23728, 23729).Out(CT_Boolean, 23730, 23731)
      .Out(CT_Int, 23732, 23733).Out(CT_Int, 23734, 23735).Out(CT_Int, 23737, 23738)
      .Out(CT_Float, 23739, 23740).Flags(3).Desc(19100).TypeTexts(23749, 23748);
  // 1039 CInstNetvoxTempSensor
  rows.StdBadge32(1039, 23750).In(CT_String, 23751, 23752).In(CT_Trigger, 23763, 23766)
      .In(CT_Trigger, 23767, 23768).In(CT_Int, 23769, 23770).In(CT_Int, 23771, 23772).In(CT_Int, 23753, 23754)
      .Out(CT_String, 23755, 23756).Out(CT_Int, 23757, 23758).Out(CT_Float, 23759, 23760)
      .Out(CT_Float, 23761, 23762).Out(CT_Int, 23764, 23765).Flags(3).Desc(19100).TypeTexts(23774, 23773);
  // 1040 CInstNetvoxAlarmSecurity
  rows.StdBadge32(1040, 23677).In(CT_String, 23678, 23679).In(CT_Trigger, 23690, 23693)
      .In(CT_Trigger, 23694, 23695).In(CT_Int, 23696, 23697).Out(CT_String, 23698, 23699)
      .Out(CT_Int, 23680, 23681).Out(CT_String, 23682, 23683).Out(CT_Int, 23684, 23685)
      .Out(CT_Boolean, 23686, 23687).Out(CT_Boolean, 23688, 23689).Out(CT_Boolean, 23691, 23692).Flags(3)
      .Desc(19100).TypeTexts(23701, 23700);
  // 1041 CInstNetvoxLightSensor
  rows.StdBadge32(1041, 23702).In(CT_String, 23703, 23704).In(CT_Trigger, 23713, 23714)
      .In(CT_Trigger, 23715, 23716).In(CT_Int, 23717, 23718).In(CT_Int, 23719, 23720).In(CT_Int, 23705, 23706)
      .Out(CT_String, 23707, 23708).Out(CT_Int, 23709, 23710).Out(CT_Int, 23711, 23712).Flags(3).Desc(19100).TypeTexts(23722, 23721);
  // 1042 CInstAllAdd
  rows.Round(1042, "Add", "Add", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103)
      .TypeTexts(20058, 20057);
  // 1043 CInstAllSubtract
  rows.Round(1043, "Sub", "Sub", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103)
      .TypeTexts(20170, 20169);
  // 1044 CInstAllMultiply
  rows.Round(1044, "Mul", "Mul", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103)
      .TypeTexts(20162, 20161);
  // 1045 CInstAllDivide
  rows.Round(1045, "Div", "Div", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103)
      .TypeTexts(20101, 20100);
  // 1046 CInstAllMax
  rows.Round(1046, "Max", "M", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103).TypeTexts(20156, 20155);
  // 1047 CInstAllMin
  rows.Round(1047, "Min", "m", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103).TypeTexts(20158, 20157);
  // 1048 CInstAllCompare
  rows.Round(1048, "Equal", "=", kRoundGreen, CT_Template, CT_Template, CT_Boolean).Desc(19116);
  // 1049 CInstAllCompare
  rows.Round(1049, "Less", "<", kRoundGreen, CT_Template, CT_Template, CT_Boolean).Desc(19116);
  // 1050 CInstAllCompare
  rows.Round(1050, "LessEq", "<=", kRoundGreen, CT_Template, CT_Template, CT_Boolean).Desc(19116);
  // 1051 CInstAllCompare
  rows.Round(1051, "Greater", ">", kRoundGreen, CT_Template, CT_Template, CT_Boolean).Desc(19116);
  // 1052 CInstAllCompare
  rows.Round(1052, "GreaterEq", ">=", kRoundGreen, CT_Template, CT_Template, CT_Boolean).Desc(19116);
  // 1053 CInstAllTSwitch
  rows.Round(1053, "Switch", "T", kRoundGreen, CT_Template, CT_Trigger, CT_Template).Desc(19115)
      .TypeTexts(20176, 20175);
  // 1054 CInstAllLSwitch
  rows.Round(1054, "Last", "L", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19115).TypeTexts(20145, 20144);
  // 1055 CInstBackgroundColor
  rows.Std(1055, 20152).In(CT_Colour, 20153, 20154).Desc(19108).TypeTexts(21639, 21638);
  // 1056 CInstAllTriggerBlocker
  rows.Inline(1056, "Blocker", ">>>", 7, CT_Template, CT_Template).Desc(19115).TypeTexts(20172, 20171);
  // 1057 CInstAllSelect
  rows.Hand(1057, 20600, {-1, 0, 6, 6}).RoundBackground(kRoundGreen, "S", {1, 1, 2, 2})
      .In(1, CT_Template, 20601).In(3, CT_Template, 20602).In(5, CT_Boolean).Out(2, CT_Template).Desc(19105)
      .TypeTexts(20168, 20167);
  // 1058 CInstAllChanged
  rows.Inline(1058, "Changed", "Change", 8, CT_Template, CT_Template).Desc(19115).TypeTexts(20086, 20085);
  // 1059 CInstAllArrayBuilder
  rows.Std(1059, 20916).In(CT_Template).Out(CT_Template).Desc(19114).Desc(19113).TypeTexts(20915, 20914);
  // 1060 CInstAllTriggerSwitch
  rows.Hand(1060, 25809, {-1, 0, 6, 4}).InlineBackground(kInlineGreen, ">>", {0, 0, 4, 2}).In(1, CT_Template)
      .In(3, CT_Boolean).Out(1, CT_Template).Desc(19115).TypeTexts(20174, 20173);
  // 1061 CInstDSInDevices
  rows.Std(1061, 21524).Out(CT_Int, 21525).Out(CT_StringArray, 21526).Desc(19109).TypeTexts(21522, 21521);
  // 1062 CInstDSInSelect
  rows.Std(1062, 21527).In(CT_Int, 21530, 21531).Out(CT_Int, 21532).Desc(19102).TypeTexts(21529, 21528);
  // 1063 CInstAllArraySplit
  rows.Std(1063, 25428).In(CT_Template).Out(CT_Template).Desc(19114).Desc(19113).TypeTexts(20084, 20083);
  // 1064 CInstDMX
  rows.Std(1064, 21318).In(CT_Int, 21321, 21322).In(CT_Trigger, 21325, 21326).In(CT_Trigger, 21327, 21328)
      .In(CT_String, 21329, 21330).In(CT_Trigger, 21331, 21332).Out(CT_String, 21323, 21324).Desc(19100);
  // 1065 CInstHID
  rows.Std(1065, 22435).In(CT_Int, 22438, 22439).In(CT_Trigger, 22450, 22453).In(CT_Trigger, 22454, 22455)
      .In(CT_String, 22456, 22457).In(CT_Trigger, 22458, 22459).In(CT_Trigger, 22440, 22441)
      .Out(CT_Boolean, 22442, 22443).Out(CT_StringArray, 22444, 22445).Out(CT_StringArray, 22446, 22447)
      .Out(CT_StringArray, 22448, 22449).Out(CT_String, 22451, 22452).Desc(19100);
  // 1066 CInstSchematicFolder
  rows.Std(1066, 21730).Out(CT_String, 21731, 21732).Out(CT_String, 21733, 21734).Flags(3).Desc(19109);
  // 1067 CInstFocusMode
  rows.Std(1067, 22101).In(CT_Trigger, 22102, 22103).Desc(19109).TypeTexts(22105, 22104);
  // 1068 CInstAboutToClose
  rows.Std(1068, 20873).In(CT_Boolean, 20874, 20875).In(CT_Trigger, 20876, 20877).Out(CT_Trigger, 20878, 20879)
      .Desc(19115).TypeTexts(20204, 20203);
  // 1069 CInstFrameDll
  rows.Std(1069, 21282).In(CT_Value, 21283, 21285).In(CT_String, 21310, 21311).In(CT_String, 21312, 21313)
      .In(CT_FloatArray, 21314, 21315).Out(CT_Value, 21316, 21317).Flags(0).Desc(19106);
  // 1070 CInstExternalDll
  rows.Std(1070, 21284).In(CT_String, 21286, 21287).In(CT_String, 21298, 21303).In(CT_Boolean, 21304, 21305)
      .In(CT_Trigger, 21306, 21307).In(CT_Trigger, 21308, 21309).In(CT_Value, 21288, 21289)
      .Out(CT_Boolean, 21290, 21291).Out(CT_Boolean, 21292, 21293).Out(CT_Boolean, 21294, 21295)
      .Out(CT_Invisible, 21296, 21297).Out(CT_Invisible, 21299, 21300).Out(CT_Invisible, 21301, 21302)
      .Desc(19109).TypeTexts(21661, 21660);
  // 1071 CInstAllTeachingGoal
  rows.InOutInput(1071, "Goal", kInOutGreen, 8, CT_Trigger).Desc(19101).TypeTexts(25690, 25689);
  // 1072 CInstGoalProgress
  rows.Std(1072, 22232).In(CT_Trigger, 22235, 22236).Out(CT_Int, 22237, 22238).Out(CT_Int, 22239, 22240)
      .Out(CT_String, 22241, 22242).Desc(19101).TypeTexts(22234, 22233);
  // 1073 CInstMCDAQUSBTEMP
  rows.StdBadge32(1073, 23229).In(CT_Int, 23230, 23231).In(CT_String, 23242, 23253)
      .In(CT_Trigger, 23264, 23275).InRow(11, CT_BooleanDisabled, 23284, 23285, 2)
      .In(CT_BooleanDisabled, 23232, 23233, 2).In(CT_BooleanDisabled, 23234, 23235, 2)
      .In(CT_BooleanDisabled, 23236, 23237, 2).In(CT_BooleanDisabled, 23238, 23239, 2)
      .In(CT_BooleanDisabled, 23240, 23241, 2).In(CT_BooleanDisabled, 23243, 23244, 2)
      .In(CT_BooleanDisabled, 23245, 23246, 2).Out(CT_String, 23282, 23283).OutRow(3, CT_Float, 23247, 23248)
      .Out(CT_Float, 23249, 23250).Out(CT_Float, 23251, 23252).Out(CT_Float, 23254, 23255)
      .Out(CT_Float, 23256, 23257).Out(CT_Float, 23258, 23259).Out(CT_Float, 23260, 23261)
      .Out(CT_Float, 23262, 23263).Out(CT_Boolean, 23265, 23266).Out(CT_Boolean, 23267, 23268)
      .Out(CT_Boolean, 23269, 23270).Out(CT_Boolean, 23271, 23272).Out(CT_Boolean, 23273, 23274)
      .Out(CT_Boolean, 23276, 23277).Out(CT_Boolean, 23278, 23279).Out(CT_Boolean, 23280, 23281).Desc(19100);
  // 1074 CInstBrackenbox
  rows.Std(1074, 21999).In(CT_Trigger, 22002, 22005).In(CT_String, 22016, 22027).In(CT_Boolean, 22038, 22049)
      .In(CT_Boolean, 22060, 22069).In(CT_Boolean, 22070, 22071).In(CT_Boolean, 22006, 22007)
      .In(CT_Int, 22008, 22009).In(CT_Int, 22010, 22011).In(CT_Int, 22012, 22013).In(CT_Int, 22014, 22015)
      .In(CT_Int, 22017, 22018).In(CT_Int, 22019, 22020).In(CT_Int, 22021, 22022).In(CT_Int, 22023, 22024)
      .In(CT_Int, 22025, 22026).Out(CT_Boolean, 22028, 22029).Out(CT_String, 22030, 22031)
      .Out(CT_Boolean, 22032, 22033).Out(CT_Boolean, 22034, 22035).Out(CT_Boolean, 22036, 22037)
      .Out(CT_Boolean, 22039, 22040).Out(CT_Int, 22041, 22042).Out(CT_Int, 22043, 22044)
      .Out(CT_Int, 22045, 22046).Out(CT_Int, 22047, 22048).Out(CT_Boolean, 22050, 22051)
      .Out(CT_Boolean, 22052, 22053).Out(CT_Boolean, 22054, 22055).Out(CT_Boolean, 22056, 22057)
      .Out(CT_Invisible, 22058, 22059).OutGroup(16, 19, "Vornels").Out(CT_Int, 22061, 22062)
      .Out(CT_Int, 22063, 22064).Out(CT_Int, 22065, 22066).Out(CT_Int, 22067, 22068).Desc(19100);
  // 1075 CInstBrackDigitalIO
  rows.Std(1075, 20739).In(CT_Int, 20740, 20741).In(CT_Boolean, 20750, 20751).In(CT_Boolean, 20752, 20753)
      .In(CT_Boolean, 20754, 20755).In(CT_Boolean, 20756, 20757).Out(CT_Invisible, 20742, 20743)
      .Out(CT_Boolean, 20744, 20745).Out(CT_Boolean, 20746, 20747).Out(CT_Boolean, 20748, 20749).Desc(19100);
  // 1076 CInstBrackTempIR
  rows.Std(1076, 20769).In(CT_Int, 20770, 20771).Out(CT_Invisible, 20772, 20773).Out(CT_Float, 20774, 20775)
      .Out(CT_Float, 20776, 20777).Desc(19100);
  // 1077 CInstBrackCapSense
  rows.Std(1077, 20728).In(CT_Int, 20729, 20730).Out(CT_Invisible, 20731, 20732).OutGroup(2, 3, "Button")
      .Out(CT_Boolean, 20733, 20734).Out(CT_Boolean, 20735, 20736).Out(CT_Int, 20737, 20738).Desc(19100);
  // 1078 CInstBrackRelay
  rows.Std(1078, 20800).In(CT_Int, 20801, 20802).InGroup(2, 3, "Relay").In(CT_Boolean, 20803, 20804)
      .In(CT_Boolean, 20805, 20806).Out(CT_Invisible, 20807, 20808).Desc(19100);
  // 1079 CInstBrack7SegLED
  rows.Std(1079, 20686).In(CT_Int, 20687, 20688).In(CT_Int, 20689, 20690).In(CT_Boolean, 20692, 20694)
      .Out(CT_Invisible, 20691, 20693).Desc(19100);
  // 1080 CInstBrackBuzzer
  rows.Std(1080, 20717).In(CT_Int, 20718, 20719).In(CT_Int, 20720, 20721).In(CT_Int, 20722, 20723)
      .In(CT_Trigger, 20724, 20725).Out(CT_Boolean, 20726, 20727).Desc(19100);
  // 1081 CInstBrack8x8LED
  rows.Std(1081, 20695).In(CT_Int, 20696, 20697).In(CT_Int, 20698, 20699).In(CT_String, 20700, 20701)
      .In(CT_Trigger, 20702, 20703).Out(CT_Invisible, 20704, 20705).Desc(19100);
  // 1082 CInstBrackProximity
  rows.Std(1082, 20793).In(CT_Int, 20794, 20795).Out(CT_Invisible, 20796, 20797).Out(CT_Float, 20798, 20799)
      .Desc(19100);
  // 1083 CInstBrackAccel
  rows.Std(1083, 20706).In(CT_Int, 20707, 20708).Out(CT_Invisible, 20709, 20710).OutGroup(2, 4, "Axis")
      .Out(CT_Float, 20711, 20712).Out(CT_Float, 20713, 20714).Out(CT_Float, 20715, 20716).Desc(19100);
  // 1084 CInstBrackSpeakup
  rows.Std(1084, 20816).In(CT_Int, 20817, 20818).Out(CT_Invisible, 20819, 20820).Out(CT_Int, 20821, 20822)
      .Desc(19100);
  // 1085 CInstTriggerToIndex
  rows.Std(1085, 22553).In(CT_Trigger).Out(CT_Int, 22556).Desc(19115).TypeTexts(25813, 25812);
  // 1086 CInstBrackGyro
  rows.Std(1086, 20758).In(CT_Int, 20759, 20760).Out(CT_Invisible, 20761, 20762).OutGroup(2, 4, "Axis")
      .Out(CT_Int, 20763, 20764).Out(CT_Int, 20765, 20766).Out(CT_Int, 20767, 20768).Desc(19100);
  // 1087 CInstBrackRFID
  rows.Std(1087, 20809).In(CT_Int, 20810, 20811).Out(CT_Invisible, 20812, 20813).Out(CT_String, 20814, 20815)
      .Desc(19100);
  // 1088 CInstBrackSegway
  rows.Std(1088, 20653).In(CT_String, 20654, 20655).In(CT_Int, 20666, 20677).In(CT_Int, 20680, 20681)
      .In(CT_Float, 20682, 20683).In(CT_Float, 20684, 20685).In(CT_Float, 20656, 20657)
      .In(CT_Int, 20658, 20659).In(CT_Int, 20660, 20661).In(CT_Float, 20662, 20663).In(CT_Float, 20664, 20665)
      .In(CT_Int, 20667, 20668).In(CT_Trigger, 20669, 20670).In(CT_Trigger, 20671, 20672)
      .In(CT_Trigger, 20673, 20674).Out(CT_Invisible, 20675, 20676).Out(CT_Float, 20678, 20679).Desc(19100);
  // 1089 CInstBrackLEDStrip
  rows.Std(1089, 20782).In(CT_Int, 20783, 20784).In(CT_Int, 20789, 20790).In(CT_Int, 20785, 20786)
      .In(CT_Int, 20778, 20779).In(CT_Int, 20787, 20788).In(CT_Int, 20780, 20781).In(CT_Trigger, 20791, 20792)
      .Out(CT_Invisible).Desc(19100);
  // 1090 CInstRacing
  rows.Std(1090, 25972).In(CT_Boolean, 25973).Out(CT_Boolean, 25974, 25975).Out(CT_String, 25976, 25977)
      .Desc(19100);
  // 1091 CInstDirectInputJoystick
  rows.Std(1091, 26432).In(CT_String, 26437, 26438).In(CT_Boolean, 26439, 26440).Out(CT_Boolean, 26441, 26442)
      .Out(CT_IntArray, 26443, 26444).OutGroup(3, 5, 26433).Out(CT_Float, 26445, 26446)
      .Out(CT_Float, 26447, 26448).Out(CT_Float, 26449, 26450).OutGroup(6, 8, 26434)
      .Out(CT_Float, 26451, 26452).Out(CT_Float, 26453, 26454).Out(CT_Float, 26455, 26456)
      .OutGroup(9, 10, 26435).Out(CT_Float, 26457, 26458).Out(CT_Float, 26459, 26460).OutGroup(11, 14, 26436)
      .Out(CT_Float, 26461, 26462).Out(CT_Float, 26463, 26464).Out(CT_Float, 26465, 26466)
      .Out(CT_Float, 26467, 26468).Desc(19100);
  // 1092 CInstDirectInputJoystickList
  rows.Std(1092, 26423).In(CT_Trigger, 26424, 26425).Out(CT_StringArray, 26426, 26427)
      .Out(CT_StringArray, 26428, 26429).Desc(19100);
  // 1093 CInstXBox360
  rows.Std(1093, 26264).In(CT_Int, 26274, 26275).In(CT_Boolean, 26276, 26277).InGroup(3, 4, 26265)
      .In(CT_Float, 26278, 26279).In(CT_Float, 26280, 26281).Out(CT_Boolean, 26282, 26283)
      .OutGroup(2, 5, 26266).Out(CT_Boolean, 26284, 26285).Out(CT_Boolean, 26286, 26287)
      .Out(CT_Boolean, 26288, 26289).Out(CT_Boolean, 26290, 26291).OutGroup(6, 9, 26267)
      .Out(CT_Boolean, 26292, 26293).Out(CT_Boolean, 26294, 26295).Out(CT_Boolean, 26296, 26297)
      .Out(CT_Boolean, 26298, 26299).OutGroup(10, 11, 26268).Out(CT_Boolean, 26300, 26301)
      .Out(CT_Boolean, 26302, 26303).OutGroup(12, 13, 26269).Out(CT_Boolean, 26304, 26305)
      .Out(CT_Boolean, 26306, 26307).OutGroup(14, 15, 26270).Out(CT_Boolean, 26308, 26309)
      .Out(CT_Boolean, 26310, 26311).OutGroup(16, 17, 26271).Out(CT_Float, 26312, 26313)
      .Out(CT_Float, 26314, 26315).OutGroup(18, 19, 26272).Out(CT_Float, 26316, 26317)
      .Out(CT_Float, 26318, 26319).OutGroup(20, 21, 26273).Out(CT_Float, 26320, 26321)
      .Out(CT_Float, 26322, 26323).Desc(19100);

  // Ids 1100 to 1199.
  // 1109 CInstViewScale
  rows.Std(1109, 21703).In(CT_View).In(CT_Float, 21704, 21705).Out(CT_View).Desc(19108).TypeTexts(21701, 21702);
  // 1110 CInstRubyEdit
  rows.Hand(1110, 25091, {-1, 0, 24, 20}).EditBackground(kEditRubyEnabled, {0, -0.4f, 22, 18.8f})
      .In(1, CT_String, 25092).Out(1, CT_String, 25093).Desc(19117);
  // 1111 CInstMouseWheel
  rows.Std(1111, 26243).In(CT_Mouse, 26244, 26245).Out(CT_Float, 26246).Desc(19108).TypeTexts(23581, 23580);
  // 1112 CInstStreamPolyToMonoMin
  rows.Inline2(1112, "MonoMin", "m", 6, CT_Poly, CT_Mono, CT_String).Flags(3).Desc(19114).TypeTexts(26366, 26365);
  // 1113 CInstStreamPolyToMonoMax
  rows.Inline2(1113, "MonoMax", "M", 6, CT_Poly, CT_Mono, CT_String).Flags(3).Desc(19114).TypeTexts(26368, 26367);
  // 1114 CInstStreamMathDouble
  rows.Round(1114, "Div", "Div", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 1115 CInstNetworkServer
  rows.Std(1115, 25213).In(CT_String, 25226, 25227).In(CT_Int, 25214, 25215).In(CT_String, 25228, 25237)
      .In(CT_Trigger, 25238, 25239).In(CT_Trigger, 25240, 25241).In(CT_String, 25242, 25243)
      .In(CT_Boolean, 25216, 25217).In(CT_Trigger, 25218, 25219).In(CT_Boolean, 25220, 25221)
      .In(CT_Trigger, 25222, 25223).Out(CT_Boolean, 25224, 25225).Out(CT_String, 25229, 25230)
      .Out(CT_String, 25231, 25232).Out(CT_Trigger, 25233, 25234).Out(CT_String, 25235, 25236).Desc(19100);
  // 1116 CInstNetworkClient
  rows.Std(1116, 20828).In(CT_String, 20829, 20830).In(CT_Int, 20843, 20852).In(CT_Int, 20841, 20842)
      .In(CT_String, 20853, 20854).In(CT_Trigger, 20855, 20856).In(CT_Trigger, 20857, 20858)
      .In(CT_String, 20831, 20832).In(CT_Boolean, 20833, 20834).In(CT_Trigger, 20835, 20836)
      .In(CT_Boolean, 20837, 20838).In(CT_Trigger, 20839, 20840).Out(CT_Boolean, 20844, 20845)
      .Out(CT_String, 20846, 20847).Out(CT_Trigger, 20848, 20849).Out(CT_String, 20850, 20851).Desc(19100);
  // 1117 CInstVstHostInfo
  rows.Std(1117, 26375).In(CT_String, 26376, 26377).In(CT_String, 26378, 26379).In(CT_Int, 26380, 26381)
      .Out(CT_String, 26382, 26383).Out(CT_String, 26384, 26385).Out(CT_Int, 26386, 26387).Desc(19121)
      .TypeTexts(26373, 26374);
  // 1118 CInstStreamMathDouble
  rows.Round(1118, "Min", "m", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 1119 CInstStreamMathDouble
  rows.Round(1119, "Max", "M", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 1120 CInstStreamRoundDouble
  rows.Inline(1120, "Floor", "Floor", 8, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 1121 CInstStreamRound
  rows.Inline(1121, "Round", "Round", 8, CT_Stream, CT_Stream).Desc(19103);
  // 1122 CInstStreamRound
  rows.Inline(1122, "Floor", "Floor", 8, CT_Stream, CT_Stream).Desc(19103);
  // 1123 CInstStreamCompare
  rows.Round(1123, "Equal", "=", kRoundStream, CT_Stream, CT_Stream, CT_StreamBoolean).Flags(3).Desc(19116);
  // 1124 CInstStreamCompareDouble
  rows.Round(1124, "Equal", "=", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamBoolean).Flags(3)
      .Desc(19116);
  // 1125 CInstStreamCompareDouble
  rows.Round(1125, "Less", "<", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamBoolean).Flags(3)
      .Desc(19116);
  // 1126 CInstStreamCompareDouble
  rows.Round(1126, "LessEq", "<=", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamBoolean).Flags(3)
      .Desc(19116);
  // 1127 CInstStreamCompareDouble
  rows.Round(1127, "Greater", ">", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamBoolean).Flags(3)
      .Desc(19116);
  // 1128 CInstStreamCompareDouble
  rows.Round(1128, "GreaterEq", ">=", kRoundStream, CT_StreamDouble, CT_StreamDouble, CT_StreamBoolean)
      .Flags(3).Desc(19116);
  // 1129 CInstStreamFloatArrayRead
  rows.Std(1129, 21677).In(CT_FloatArray, 21678).In(CT_Stream, 21679, 21680).Out(CT_Stream, 21681).Desc(19114)
      .Desc(19113);
  // 1130 CInstStreamPackDouble
  rows.Std(1130, 25827).In(CT_MonoDouble, 25830).In(CT_MonoDouble, 25831).In(CT_MonoDouble, 25832)
      .In(CT_MonoDouble, 25833).Out(CT_Mono4Double, 25834).Desc(19114);
  // 1131 CInstStreamUnpackDouble
  rows.Std(1131, 25843).In(CT_Mono4Double, 25846).Out(CT_MonoDouble, 25847).Out(CT_MonoDouble, 25848)
      .Out(CT_MonoDouble, 25849).Out(CT_MonoDouble, 25850).Desc(19114);
  // 1132 CInstStreamMathDouble
  rows.Inline(1132, "Reciprocal", "1/x", 7, CT_StreamDouble, CT_StreamDouble).Flags(3).Desc(19103);
  // 1133 CInstStreamMath
  rows.Inline(1133, "Abs", "Abs", 7, CT_Stream, CT_Stream).Flags(3).Desc(19103);
  // 1134 CInstStreamMathDouble
  rows.Inline(1134, "Abs", "Abs", 7, CT_StreamDouble, CT_StreamDouble).Flags(3).Desc(19103);
  // 1135 CInstStreamMath
  rows.Inline(1135, "Inv", "Inv", 7, CT_Stream, CT_Stream).Flags(3).Desc(19103);
  // 1136 CInstStreamMathDouble
  rows.Inline(1136, "Inv", "Inv", 7, CT_StreamDouble, CT_StreamDouble).Flags(3).Desc(19103);
  // 1137 CInstStreamMath
  rows.Inline(1137, "Sqrt", "Sqrt", 7, CT_Stream, CT_Stream).Flags(3).Desc(19103);
  // 1138 CInstStreamMathDouble
  rows.Inline(1138, "Sqrt", "Sqrt", 7, CT_StreamDouble, CT_StreamDouble).Flags(3).Desc(19103);
  // 1139 CInstStreamSelect
  rows.Hand(1139, 21198, {-1, 0, 6, 6}).RoundBackground(kRoundStream, "S", {1, 1, 2, 2})
      .In(1, CT_Stream, 21200).In(3, CT_Stream, 21199).In(5, CT_StreamBoolean).Out(2, CT_Stream).Desc(19105);
  // 1140 CInstStreamSelectDouble
  rows.Hand(1140, 21203, {-1, 0, 6, 6}).RoundBackground(kRoundStream, "S", {1, 1, 2, 2})
      .In(1, CT_StreamDouble, 21205).In(3, CT_StreamDouble, 21204).In(5, CT_StreamBoolean)
      .Out(2, CT_StreamDouble).Desc(19105);
  // 1141 CInstStreamDelayDouble
  rows.Std(1141, 21236).In(CT_StreamDouble, 21237).In(CT_Int, 21238, 21239).Out(CT_StreamDouble).Flags(3)
      .Desc(19106);
  // 1142 CInstStreamIsPlaying
  rows.Std(1142, 22621).Out(CT_StreamBoolean, 22622).Flags(3).Desc(19121);
  // 1143 CInstStreamDelaySampleDouble
  rows.Std(1143, 21244).In(CT_StreamDouble, 21247).Out(CT_StreamDouble).Flags(3).Desc(19106);
  // 1144 CInstStreamCounterDouble
  rows.Std(1144, 24672).In(CT_Trigger, 24673).Out(CT_StreamDouble).Desc(19115);
  // 1145 CInstStreamSin1Double
  rows.Inline(1145, "Sin1", "Sin1", 7, CT_StreamDouble, CT_StreamDouble).Flags(3).Desc(19103);
  // 1146 CInstStreamCos1Double
  rows.Inline(1146, "Cos1", "Cos1", 7, CT_StreamDouble, CT_StreamDouble).Flags(3).Desc(19103);
  // 1147 CInstStreamTan1Double
  rows.Inline(1147, "Tan1", "Tan1", 7, CT_StreamDouble, CT_StreamDouble).Flags(3).Desc(19103);
  // 1148 CInstStreamOscSineDouble
  rows.Std(1148, 25331).In(CT_StreamDouble, 25332, 25333).In(CT_StreamDouble, 25334, 25335)
      .In(CT_StreamBoolean, 25336, 25337).Out(CT_StreamDouble, 25338).Flags(3).Desc(19106);
  // 1149 CInstStreamOscSawDouble
  rows.Std(1149, 25189).In(CT_StreamDouble, 25190, 25191).In(CT_StreamDouble, 25192, 25193)
      .In(CT_StreamBoolean, 25194, 25195).Out(CT_StreamDouble, 25196).Flags(3).Desc(19106);
  // 1150 CInstStreamOscTriangleDouble
  rows.Std(1150, 24721).In(CT_StreamDouble, 24722, 24723).In(CT_StreamDouble, 24724, 24725)
      .In(CT_StreamBoolean, 24726, 24727).Out(CT_StreamDouble, 24728).Flags(3).Desc(19106);
  // 1151 CInstStreamPitchToFreqDouble
  rows.Inline(1151, "ToFreq", "P-F", 7, CT_StreamDouble, CT_StreamDouble).Desc(19103);
  // 1152 CInstStreamSamplePosDouble
  rows.Std(1152, 25135).Out(CT_StreamDouble, 25139).Flags(3).Desc(19121);
  // 1153 CInstStreamPPQPosDouble
  rows.Std(1153, 24736).Out(CT_StreamDouble, 24740, 24741).Flags(3).Desc(19121);
  // 1154 CInstStreamBarStartPosDouble
  rows.Std(1154, 20871).Out(CT_StreamDouble, 20872).Flags(3).Desc(19121);
  // 1155 CInstStreamTimeSignatureDouble
  rows.Std(1155, 25653).Out(CT_StreamDouble, 25658).Out(CT_StreamDouble, 25659).Flags(3).Desc(19121);
  // 1156 CInstStreamTempoDouble
  rows.Std(1156, 25668).Out(CT_StreamDouble, 25669).Flags(3).Desc(19121);
  // 1157 CInstStreamBiquadDouble
  rows.Std(1157, 20011).In(CT_StreamDouble, 20012).In(CT_StreamDouble, 20013).In(CT_StreamDouble, 20014)
      .In(CT_StreamDouble, 20015).In(CT_StreamDouble, 20016).In(CT_StreamDouble, 20017).Out(CT_StreamDouble)
      .Flags(3).Desc(19106);
  // 1158 CInstStreamBiquadCoefsDouble
  rows.Std(1158, 20899).In(CT_StreamDouble, 20900, 20901).In(CT_StreamDouble, 20902, 20903)
      .Out(CT_StreamDouble, 20904).Out(CT_StreamDouble, 20905).Out(CT_StreamDouble, 20906)
      .Out(CT_StreamDouble, 20907).Out(CT_StreamDouble, 20908).Flags(3).Desc(19106);
  // 1159 CInstPresetFromPlainText
  rows.Std(1159, 23859).In(CT_String, 23860, 23861).In(CT_Int, 23862, 23863).In(CT_Boolean, 23864, 23865)
      .In(CT_Trigger, 23866, 23867).Out(CT_Preset, 23868).Out(CT_String, 23869).Out(CT_Trigger, 23870)
      .Out(CT_Trigger, 23871).Desc(19111).TypeTexts(23857, 23858);
  // 1160 CInstPresetToPlainText
  rows.Std(1160, 23874).In(CT_String, 23875, 23876).In(CT_Boolean, 23877, 23878).In(CT_Trigger, 23879, 23880)
      .Out(CT_Preset, 23881).Out(CT_String, 23882).Out(CT_Trigger, 23883).Desc(19111).TypeTexts(23872, 23873);
  // 1161 CInstPresetShowOrder
  rows.Std(1161, 25712).In(CT_Boolean, 25713, 25714).In(CT_Trigger, 25715, 25716).Out(CT_Preset, 25717)
      .Out(CT_String, 25718).Desc(19111).TypeTexts(25710, 25711);
  // 1162 CInstAudioInOuts
  rows.Std(1162, 25721).Out(CT_StringArray, 25722).Out(CT_StringArray, 25723).Desc(19102).TypeTexts(25719, 25720);
  // 1163 CInstPresetLoad
  rows.Std(1163, 20368).In(CT_String, 20369, 20370).In(CT_Int, 20371, 20372).In(CT_Boolean, 20373, 20374)
      .In(CT_String, 20375, 20376).In(CT_Int, 20377, 20378).In(CT_Int, 20379, 20380)
      .In(CT_Trigger, 20381, 20382).Out(CT_Preset, 20383).Out(CT_String, 20384).Out(CT_Trigger, 20385)
      .Out(CT_Trigger, 20386).Out(CT_Int, 20387).Desc(19111).TypeTexts(20366, 20367);
  // 1164 CInstPresetSave
  rows.Std(1164, 20390).In(CT_String, 20391, 20392).In(CT_String, 20393, 20394).In(CT_Boolean, 20395, 20396)
      .In(CT_String, 20397, 20398).In(CT_Int, 20399, 20400).In(CT_Trigger, 20401, 20402).Out(CT_Preset, 20403)
      .Out(CT_Trigger, 20404).Out(CT_Trigger, 20405).Desc(19111).TypeTexts(20388, 20389);
  // 1165 CInstStreamPolyToMonoHop
  rows.Hand(1165, "Hop", {-1, 0, 6, 4}).InlineBackground(kInlineGray, "H", {0.5f, 1, 3, 2}).In(1, CT_Poly)
      .In(3, CT_Int).Out(1, CT_Mono).Out(3, CT_String).Flags(3).Desc(19114).TypeTexts(26370, 26369);
  // 1166 CInstAllAbs
  rows.Inline(1166, "Abs", "Abs", 7, CT_Template, CT_Template).Desc(19103).TypeTexts(20146, 20147);
  // 1167 CInstStreamMonoToPoly
  rows.Inline(1167, "Mono", "", 6, CT_Mono, CT_Poly).Flags(3).Desc(19114).TypeTexts(25000, 25001);
  // 1168 CInstAllSum
  rows.Inline(1168, "Sum", "Sum", 7, CT_Template, CT_Template).Desc(19103).TypeTexts(20148, 20149);
  // 1169 CInstAllSort
  rows.Inline(1169, "Sort", "Sort", 7, CT_Template, CT_Template).Desc(19113).TypeTexts(20150, 20151);
  // 1170 CInstAllModulo
  rows.Round(1170, "Mod", "Mod", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103)
      .TypeTexts(20160, 20159);
  // 1171 CInstAllArrayAppend
  rows.Round(1171, "Append", "a", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19113)
      .TypeTexts(22565, 22566);
  // 1172 CInstAllLength
  rows.Inline(1172, "Len", "Len", 7, CT_Template, CT_Int).Desc(19103).TypeTexts(21783, 21784);
  // 1173 CInstStreamPolyToMono
  rows.Inline2(1173, "Poly", "", 6, CT_Poly, CT_Mono4, CT_String).Flags(3).Desc(19114).TypeTexts(26364, 26363);
  // 1174 CInstStreamPolyToMonoMin
  rows.Inline2(1174, "MonoMin", "m", 6, CT_Poly, CT_Mono4, CT_String).Flags(3).Desc(19114).TypeTexts(26366, 26365);
  // 1175 CInstStreamPolyToMonoMax
  rows.Inline2(1175, "MonoMax", "M", 6, CT_Poly, CT_Mono4, CT_String).Flags(3).Desc(19114).TypeTexts(26368, 26367);
  // 1176 CInstStreamPolyToMonoHop
  rows.Hand(1176, "Hop", {-1, 0, 6, 4}).InlineBackground(kInlineGray, "H", {0.5f, 1, 3, 2}).In(1, CT_Poly)
      .In(3, CT_Int).Out(1, CT_Mono4).Out(3, CT_String).Flags(3).Desc(19114).TypeTexts(26370, 26369);
  // 1177 CInstStreamPolyToMonoSelective
  rows.Hand(1177, "Selective", {-1, 0, 6, 4}).InlineBackground(kInlineGray, "S", {0.5f, 1, 3, 2})
      .In(1, CT_Poly).In(3, CT_Mono).Out(1, CT_Mono4).Out(3, CT_String).Flags(3).Desc(19114).TypeTexts(26372, 26371);
  // 1178 CInstCreateWaveTable
  rows.Std(1178, 25672).In(CT_FloatArray, 25673, 25674).In(CT_Boolean, 25675, 25676)
      .In(CT_IntArray, 25677, 25678).In(CT_Trigger, 25679, 25680).Out(CT_Mem, 25681).Out(CT_Trigger, 25682)
      .Desc(19106).Desc(19114).Desc(19113).Desc(19119);
  // 1179 CInstMemToFloatArray
  rows.Std(1179, 23318).In(CT_Mem, 23319).In(CT_Int, 23320, 23321).In(CT_Int, 23322, 23323)
      .In(CT_Trigger, 23324, 23325).Out(CT_FloatArray, 23326).Desc(19114).Desc(19113).Desc(19119);
  // 1180 CInstMemSection
  rows.Std(1180, 23329).In(CT_Mem, 23330).In(CT_Int, 23331, 23332).In(CT_Int, 23333, 23334)
      .In(CT_Trigger, 23335, 23336).Out(CT_Mem, 23337).Desc(19119);
  // 1181 CInstMemCopy
  rows.Std(1181, 23340).In(CT_Mem, 23341, 23342).In(CT_Int, 23343, 23344).In(CT_Mem, 23345, 23346)
      .In(CT_Trigger, 23347, 23348).Desc(19119);
  // 1182 CInstMemInfo
  rows.Std(1182, 20132).In(CT_Mem, 20133).Out(CT_Int, 20134, 20135).Out(CT_Int, 20136, 20137)
      .Out(CT_Int, 20138, 20139).Out(CT_Int, 20140, 20141).Desc(19119);
  // 1183 CInstStreamWaveArrayRead
  rows.Std(1183, 24930).In(CT_MemArray, 24931).In(CT_Stream, 24932, 24933).In(CT_Stream, 24934, 24935)
      .Out(CT_Stream, 24936).Out(CT_Stream, 24937).Desc(19119).Desc(19113).Desc(19106);
  // 1184 CInstStreamTableRead
  rows.Std(1184, 24964).In(CT_Mem, 24969, 24970).In(CT_Stream, 24965, 24966).In(CT_Stream, 24967, 24968)
      .In(CT_StreamBoolean, 24971, 24972).Out(CT_Stream, 24973).Desc(19119).Desc(19106);
  // 1185 CInstSvg
  rows.Std(1185, 20020).In(CT_String, 20021, 20022).In(CT_Float, 20023, 20024).In(CT_Float, 20025, 20026)
      .In(CT_String, 20027, 20028).In(CT_String, 20029, 20030).In(CT_Trigger, 20031, 20032)
      .Out(CT_Bitmap, 20033).Out(CT_Trigger, 20034).Out(CT_Trigger, 20035).Desc(19108).TypeTexts(20018, 20019);
  // 1186 CInstStreamMidiCC
  rows.Std(1186, 23382).In(CT_Midi, 23383).In(CT_Int, 23384, 23385).In(CT_Float, 23386, 23387)
      .In(CT_Float, 23388, 23389).In(CT_Float, 23390, 23391).Out(CT_Stream, 23392).Flags(3).Desc(19120);
  // 1187 CInstStreamMidiAftertouch
  rows.Std(1187, 23403).In(CT_Midi, 23404).Out(CT_Stream, 23405).Flags(3).Desc(19120);
  // 1188 CInstStreamMidiPitchBend
  rows.Std(1188, 23408).In(CT_Midi, 23409).Out(CT_Stream, 23410).Flags(3).Desc(19120);
  // 1189 CInstViewWindow
  rows.Std(1189, 20568).In(CT_Boolean, 20569, 20570).In(CT_Int, 20571, 20572).In(CT_Int, 20573, 20574)
      .In(CT_Boolean, 20575, 20576).In(CT_String, 20577, 20578).Out(CT_View).Out(CT_Boolean, 20579).Desc(19108)
      .TypeTexts(20566, 20567);
  // 1191 CInstModuleGui
  rows.Std(1191, 23358).In(CT_View, 23359).In(CT_Boolean, 23367, 23368).In(CT_Boolean, 23365, 23366)
      .Out(CT_View).Desc(19108);
  // 1192 CInstModuleGui
  rows.Std(1192, 24789).In(CT_View, 24790).In(CT_Boolean, 24795, 24796).Out(CT_View).Desc(19108);
  // 1193 CInstFolderDialog
  rows.Std(1193, 20038).In(CT_Trigger, 20039, 20040).In(CT_String, 20041, 20042).In(CT_String, 20043, 20044)
      .Out(CT_String, 20045).Out(CT_Trigger, 20046).Out(CT_Trigger, 20047).Flags(3).Desc(19109).TypeTexts(20036, 20037);
  // 1194 CInstAllAtan2
  rows.Round(1194, "Atan2", "Atan2", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103)
      .TypeTexts(20586, 20585);
  // 1195 CInstFloatArrayFFT
  rows.Std(1195, 21865).In(CT_FloatArray, 21866, 21867).In(CT_FloatArray, 21868, 21869)
      .In(CT_Trigger, 21870, 21871).Out(CT_FloatArray, 21872).Out(CT_FloatArray, 21873).Desc(19114).Desc(19113)
      .TypeTexts(21864, 21863);
  // 1196 CInstFloatArrayIFFT
  rows.Std(1196, 22587).In(CT_FloatArray, 22588, 22589).In(CT_FloatArray, 22590, 22591)
      .In(CT_Trigger, 22592, 22593).Out(CT_FloatArray, 22594).Out(CT_FloatArray, 22595).Desc(19114).Desc(19113)
      .TypeTexts(22585, 22586);
  // 1197 CInstFloatArrayToMagPhase
  rows.Std(1197, 22996).In(CT_FloatArray, 22997, 22998).In(CT_FloatArray, 22999, 23000)
      .In(CT_Trigger, 23001, 23002).Out(CT_FloatArray, 23003).Out(CT_FloatArray, 23004).Desc(19114).Desc(19113)
      .TypeTexts(22994, 22995);
  // 1198 CInstFloatArrayFromMagPhase
  rows.Std(1198, 24976).In(CT_FloatArray, 24977, 24978).In(CT_FloatArray, 24979, 24980)
      .In(CT_Trigger, 24981, 24982).Out(CT_FloatArray, 24983).Out(CT_FloatArray, 24984).Desc(19114).Desc(19113)
      .TypeTexts(24974, 24975);
  // 1199 CInstAllHypot
  rows.Round(1199, "Hypot", "Hypot", kRoundGreen, CT_Template, CT_Template, CT_Template).Desc(19103)
      .TypeTexts(20605, 20606);
}
