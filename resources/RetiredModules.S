// Built-in MODULE resources that stand in for retired primitive types. Each is a module archive
// in the resource layout: 32-bit size minus 6, 16-bit file version, 16-bit type 1, then the
// module record body. These are placeholders that carry the label of the module they stand for:
// empty modules, except where the retired primitive's stored state is handed on (or the module is
// driven after loading), which hold the component that takes it. Every entry is also appended to
// the table that FindEmbeddedResource searches.

  .set MODULE_VERSION, 159
  .set MODULE_BOX_WIDTH, 7
  .set MODULE_BOX_HEIGHT, 4

// MODULE_BEGIN id, "label": the module record up to its contents; the children follow, each
// a component record (CHILD_*), then MODULE_END closes the record and adds it to the table.
.macro MODULE_BEGIN id, label, children
  .section .rodata.tw_module_resources,"a"
tw_module_\id:
  .long tw_module_\id\()_end - tw_module_\id - 6
  .short MODULE_VERSION, 1
  .float 1.0, 0.0, 0.0                                      // zoom, view x, view y
  .byte tw_module_\id\()_label_end - tw_module_\id\()_label  // label: length, characters
tw_module_\id\()_label:
  .ascii "\label"
tw_module_\id\()_label_end:
  .short 0, 0                                               // position
  .byte \children                                           // contents: child count
.endm

// MODULE_END id, panel_mode: no links, the box size, no sync id, the panel mode (0 plain box,
// 254 front panel shown), no automatic panel sets, no field flags, no relink after load.
.macro MODULE_END id, panel_mode
  .short 0                                                  // no links
  .long MODULE_BOX_WIDTH, MODULE_BOX_HEIGHT                 // box size
  .byte 0                                                   // no sync id, no error mark
  .byte \panel_mode
  .byte 0, 0                                                // no automatic panel sets
  .byte 0                                                   // field flags
  .byte 0                                                   // no relink after load
tw_module_\id\()_end:
  .pushsection .data.rel.ro.tw_module_table,"aw"
  .long \id, 0
  .quad tw_module_\id, tw_module_\id\()_end - tw_module_\id
  .popsection
.endm

// PLACEHOLDER_MODULE id, "label": an empty module (no children, no links, no panels).
.macro PLACEHOLDER_MODULE id, label
  MODULE_BEGIN \id, "\label", 0
  MODULE_END \id, 0
.endm

// Component records: type, position, empty label, then the component's own state.
.macro CHILD type, x, y
  .short \type, \x, \y
  .byte 0
.endm

// A module input (input boundary primitive) of the given connector data type, no flags, no text.
.macro CHILD_MODULE_INPUT x, y, data_type
  CHILD 138, \x, \y
  .long \data_type
  .byte 0, 0
.endm

// The float array component (350), empty.
.macro CHILD_FLOAT_ARRAY x, y
  CHILD 350, \x, \y
  .long 0
.endm

// A two-output spectrum component (1195 to 1198): both output arrays empty.
.macro CHILD_SPECTRUM type, x, y
  CHILD \type, \x, \y
  .long 0, 0
.endm

// A front panel (1191) filling a 6 x 3 box with a frame: snapped to all four edges, so the view
// rectangle is derived on reading; shown.
.macro CHILD_FRONT_PANEL x, y
  CHILD 1191, \x, \y
  .float 0.0, 0.0                                           // position in the parent's panel
  .float 6.0, 3.0                                           // box size
  .byte 0                                                   // no anchors
  .byte 15                                                  // all edges snapped, framed
  .byte 1                                                   // shown
.endm

  .section .data.rel.ro.tw_module_table,"aw"
  .balign 8
  .globl tw_module_table
  .hidden tw_module_table
tw_module_table:

PLACEHOLDER_MODULE 4500, "Dummy"
PLACEHOLDER_MODULE 4501, "ADSR"
PLACEHOLDER_MODULE 4502, "Slider - Horizontal"
PLACEHOLDER_MODULE 4503, "Server"
PLACEHOLDER_MODULE 4504, "Client"
PLACEHOLDER_MODULE 4505, "Int Add"
PLACEHOLDER_MODULE 4506, "To PolyInt"
PLACEHOLDER_MODULE 4507, "Float Array to Poly"
PLACEHOLDER_MODULE 4508, "Int to Float"
PLACEHOLDER_MODULE 4509, "Float to Int"
PLACEHOLDER_MODULE 4510, "Read Int"
PLACEHOLDER_MODULE 4511, "Read Nibbles"
PLACEHOLDER_MODULE 4512, "Write Byte"
PLACEHOLDER_MODULE 4513, "Is Playing"
PLACEHOLDER_MODULE 4514, "MonoToGraph"
PLACEHOLDER_MODULE 4515, "ADSR"
PLACEHOLDER_MODULE 4516, "ADSR"
PLACEHOLDER_MODULE 4517, "MIDI to Poly"
PLACEHOLDER_MODULE 4518, "RampLFO"
PLACEHOLDER_MODULE 4519, "SineLFO"
PLACEHOLDER_MODULE 4520, "TimeInfo"
PLACEHOLDER_MODULE 4521, "Down"
PLACEHOLDER_MODULE 4522, "DCounter"
PLACEHOLDER_MODULE 4523, "Biquad"
PLACEHOLDER_MODULE 4524, "Clock"
PLACEHOLDER_MODULE 4525, "PSection"
PLACEHOLDER_MODULE 4526, "TextFile"
PLACEHOLDER_MODULE 4527, "WFile"
PLACEHOLDER_MODULE 4528, "GtoF"
PLACEHOLDER_MODULE 4529, "Envelope"
PLACEHOLDER_MODULE 4530, "MsgLog"
PLACEHOLDER_MODULE 4531, "ARGBtoBitmap"
PLACEHOLDER_MODULE 4532, "BmpToARGB"
PLACEHOLDER_MODULE 4533, "Dbg"
PLACEHOLDER_MODULE 4534, "Debug"
PLACEHOLDER_MODULE 4535, "Graph"
PLACEHOLDER_MODULE 4536, "1st Channel"
PLACEHOLDER_MODULE 4537, "Dead Primitive"
PLACEHOLDER_MODULE 4538, "Table"
PLACEHOLDER_MODULE 4539, "Mem2FA"
PLACEHOLDER_MODULE 4540, "MemAddress (32Bit ONLY)"
PLACEHOLDER_MODULE 4541, "Read"
PLACEHOLDER_MODULE 4542, "Read"
PLACEHOLDER_MODULE 4543, "ReadByte"
PLACEHOLDER_MODULE 4544, "Wave Array Read"
PLACEHOLDER_MODULE 4545, "Wave Array Read"
PLACEHOLDER_MODULE 4546, "Table Read"
PLACEHOLDER_MODULE 4547, "vlcBitmap"
PLACEHOLDER_MODULE 4548, "VLC"
PLACEHOLDER_MODULE 4549, ""
PLACEHOLDER_MODULE 4550, "Crash"
PLACEHOLDER_MODULE 4551, "Block (depcrated)"
PLACEHOLDER_MODULE 4552, "Chord"
PLACEHOLDER_MODULE 4553, "FFT Display"
PLACEHOLDER_MODULE 4554, "XBox360"
PLACEHOLDER_MODULE 4555, "XBox360"
// Modules that receive the retired primitive's stored state, or are driven after loading, hold the
// component that does so.
MODULE_BEGIN 4556, "GUI (deprecated)", 3
  CHILD_MODULE_INPUT 2, 2, 7                                // input 0: View
  CHILD_MODULE_INPUT 2, 6, 8                                // input 1: Area
  CHILD_FRONT_PANEL 10, 2
MODULE_END 4556, 254
MODULE_BEGIN 4557, "FFT", 1
  CHILD_SPECTRUM 1195, 6, 2
MODULE_END 4557, 0
MODULE_BEGIN 4558, "iFFT", 1
  CHILD_SPECTRUM 1196, 6, 2
MODULE_END 4558, 0
MODULE_BEGIN 4559, "RealImg", 1
  CHILD_SPECTRUM 1198, 6, 2
MODULE_END 4559, 0
MODULE_BEGIN 4560, "MagPhase", 1
  CHILD_SPECTRUM 1197, 6, 2
MODULE_END 4560, 0
MODULE_BEGIN 4561, "GraphFFT", 1
  CHILD_SPECTRUM 1195, 6, 2
MODULE_END 4561, 0
PLACEHOLDER_MODULE 4562, "GraphLines"
PLACEHOLDER_MODULE 4563, "LynxMotion PS2"
PLACEHOLDER_MODULE 4564, "Wave Display"
PLACEHOLDER_MODULE 4565, "Log"
PLACEHOLDER_MODULE 4566, "Load"
PLACEHOLDER_MODULE 4567, "CanDo"
PLACEHOLDER_MODULE 4568, "VST"
PLACEHOLDER_MODULE 4569, "draw"
PLACEHOLDER_MODULE 4570, "Sync"
PLACEHOLDER_MODULE 4571, "Sleep"
PLACEHOLDER_MODULE 4572, "Float to Poly"
PLACEHOLDER_MODULE 4573, "Float to Trigger"
PLACEHOLDER_MODULE 4574, "FLStudio"
PLACEHOLDER_MODULE 4575, "Fruity Controller"
PLACEHOLDER_MODULE 4576, "GetPort"
PLACEHOLDER_MODULE 4577, "SetPort"
PLACEHOLDER_MODULE 4578, "FiltPort"
PLACEHOLDER_MODULE 4579, "V to P"
MODULE_BEGIN 4580, "FltArray", 1
  CHILD_FLOAT_ARRAY 6, 2
MODULE_END 4580, 0
MODULE_BEGIN 4581, "Array", 1
  CHILD_FLOAT_ARRAY 6, 2
MODULE_END 4581, 0
PLACEHOLDER_MODULE 4582, "Fonts"

  .section .data.rel.ro.tw_module_table,"aw"
  .globl tw_module_table_end
  .hidden tw_module_table_end
tw_module_table_end:

  .section .note.GNU-stack,"",@progbits
