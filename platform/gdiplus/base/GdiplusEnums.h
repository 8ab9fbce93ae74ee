/*
 * Supplies the vocabulary shared by the colour class and the flat GDI+ declarations: integer
 * aliases, enumerations, pixel format codes and plain records. These values and records cross a C
 * boundary unchanged, so the numbers, the int base of the enumerations and the order of the record
 * fields form a binary contract with the library. Pixel format codes are built from parts, and the
 * two helper functions take those parts out again.
 */
#pragma once
// GDI+ enumerations and small value records with their published numeric values.
#include <cstdint>

#include "platform/base/Geometry.h"

namespace Gdiplus {

using ARGB = uint32_t;
using BOOL = int;
using BYTE = uint8_t;
using UINT = unsigned int;
using INT = int;
using WCHAR = char16_t;
using LANGID = uint16_t;
using PixelFormat = INT;
using GraphicsState = UINT;
using GraphicsContainer = UINT;

// Ok is 0, so a status used directly as a condition is true on failure.
enum Status : int {
  Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, ObjectBusy = 4, InsufficientBuffer = 5,
  NotImplemented = 6, Win32Error = 7, WrongState = 8, Aborted = 9, FileNotFound = 10, ValueOverflow = 11,
  AccessDenied = 12, UnknownImageFormat = 13, FontFamilyNotFound = 14, FontStyleNotFound = 15,
  NotTrueTypeFont = 16, UnsupportedGdiplusVersion = 17, GdiplusNotInitialized = 18, PropertyNotFound = 19,
  PropertyNotSupported = 20, ProfileNotFound = 21,
};

enum Unit : int { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };
// Alternate fills areas that a ray leaves after an odd number of edge crossings; Winding counts
// edge directions. Two nested squares drawn the same way round leave a hole under Alternate and
// none under Winding.
enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };
enum SmoothingMode : int {
  SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
  // AntiAlias and AntiAlias8x4 share the value 4, so one switch cannot have a case for both.
  SmoothingModeNone = 3, SmoothingModeAntiAlias = 4, SmoothingModeAntiAlias8x4 = 4, SmoothingModeAntiAlias8x8 = 5,
};
enum TextRenderingHint : int {
  TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1, TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3, TextRenderingHintAntiAlias = 4, TextRenderingHintClearTypeGridFit = 5,
};
// SourceOver blends by alpha. SourceCopy overwrites the target, alpha included, so a transparent
// source erases what was there.
enum CompositingMode : int { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum CompositingQuality : int {
  CompositingQualityInvalid = -1, CompositingQualityDefault = 0, CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2, CompositingQualityGammaCorrected = 3, CompositingQualityAssumeLinear = 4,
};
enum InterpolationMode : int {
  InterpolationModeInvalid = -1, InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3, InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5, InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7,
};
enum PixelOffsetMode : int {
  PixelOffsetModeInvalid = -1, PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2, PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4,
};
// The last two differ in direction: Exclude keeps the existing area minus the new one, Complement
// keeps the new area minus the existing one.
enum CombineMode : int {
  CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2, CombineModeXor = 3,
  CombineModeExclude = 4, CombineModeComplement = 5,
};
// Points are row vectors, so a prepended transform acts before the existing one and an appended
// transform acts after it.
enum MatrixOrder : int { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
enum DashStyle : int { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4, DashStyleCustom = 5 };
// The value 1 is skipped: it is the square cap in LineCap, which has no dash counterpart.
enum DashCap : int { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum LineCap : int {
  LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3, LineCapNoAnchor = 0x10,
  LineCapSquareAnchor = 0x11, LineCapRoundAnchor = 0x12, LineCapDiamondAnchor = 0x13, LineCapArrowAnchor = 0x14,
  // The mask picks out the anchor group: LineCapDiamondAnchor & 0xf0 is 0x10, while
  // LineCapTriangle & 0xf0 is 0.
  LineCapCustom = 0xff, LineCapAnchorMask = 0xf0,
};
enum LineJoin : int { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum PenAlignment : int { PenAlignmentCenter = 0, PenAlignmentInset = 1 };
enum WrapMode : int { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };
enum LinearGradientMode : int {
  LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1,
  LinearGradientModeForwardDiagonal = 2, LinearGradientModeBackwardDiagonal = 3,
};
enum BrushType : int { BrushTypeSolidColor = 0, BrushTypeHatchFill = 1, BrushTypeTextureFill = 2, BrushTypePathGradient = 3, BrushTypeLinearGradient = 4 };
// Known kinds have the same numbers as in BrushType, since a pen draws with a brush of that kind.
enum PenType : int {
  PenTypeSolidColor = 0, PenTypeHatchFill = 1, PenTypeTextureFill = 2, PenTypePathGradient = 3, PenTypeLinearGradient = 4,
  PenTypeUnknown = -1,
};
// Values follow from position, so inserting or reordering a name would shift the patterns after
// it. Cross is 4, SolidDiamond is 52 and HatchStyleTotal is therefore 53, a count and not a
// pattern.
enum HatchStyle : int {
  HatchStyleHorizontal = 0, HatchStyleVertical, HatchStyleForwardDiagonal, HatchStyleBackwardDiagonal, HatchStyleCross,
  HatchStyleDiagonalCross, HatchStyle05Percent, HatchStyle10Percent, HatchStyle20Percent, HatchStyle25Percent,
  HatchStyle30Percent, HatchStyle40Percent, HatchStyle50Percent, HatchStyle60Percent, HatchStyle70Percent,
  HatchStyle75Percent, HatchStyle80Percent, HatchStyle90Percent, HatchStyleLightDownwardDiagonal,
  HatchStyleLightUpwardDiagonal, HatchStyleDarkDownwardDiagonal, HatchStyleDarkUpwardDiagonal,
  HatchStyleWideDownwardDiagonal, HatchStyleWideUpwardDiagonal, HatchStyleLightVertical, HatchStyleLightHorizontal,
  HatchStyleNarrowVertical, HatchStyleNarrowHorizontal, HatchStyleDarkVertical, HatchStyleDarkHorizontal,
  HatchStyleDashedDownwardDiagonal, HatchStyleDashedUpwardDiagonal, HatchStyleDashedHorizontal, HatchStyleDashedVertical,
  HatchStyleSmallConfetti, HatchStyleLargeConfetti, HatchStyleZigZag, HatchStyleWave, HatchStyleDiagonalBrick,
  HatchStyleHorizontalBrick, HatchStyleWeave, HatchStylePlaid, HatchStyleDivot, HatchStyleDottedGrid,
  HatchStyleDottedDiamond, HatchStyleShingle, HatchStyleTrellis, HatchStyleSphere, HatchStyleSmallGrid,
  HatchStyleSmallCheckerBoard, HatchStyleLargeCheckerBoard, HatchStyleOutlinedDiamond, HatchStyleSolidDiamond,
  HatchStyleTotal, HatchStyleLargeGrid = HatchStyleCross, HatchStyleMin = HatchStyleHorizontal,
  HatchStyleMax = HatchStyleTotal - 1,
};
// Bits that combine: bold underlined text is 1 | 4 = 5. The flat functions take the style as a
// plain INT for this reason.
enum FontStyle : int {
  FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3, FontStyleUnderline = 4, FontStyleStrikeout = 8,
};
enum StringAlignment : int { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
// Bits to be joined with |; such a sum is not a named value, so the flat functions carry it as
// INT.
enum StringFormatFlags : int {
  StringFormatFlagsDirectionRightToLeft = 0x1, StringFormatFlagsDirectionVertical = 0x2, StringFormatFlagsNoFitBlackBox = 0x4,
  StringFormatFlagsDisplayFormatControl = 0x20, StringFormatFlagsNoFontFallback = 0x400,
  StringFormatFlagsMeasureTrailingSpaces = 0x800, StringFormatFlagsNoWrap = 0x1000, StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000,
};
enum StringTrimming : int {
  StringTrimmingNone = 0, StringTrimmingCharacter = 1, StringTrimmingWord = 2, StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4, StringTrimmingEllipsisPath = 5,
};
enum HotkeyPrefix : int { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };
enum ImageType : int { ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2 };
// Read and write access together are 1 | 2 = 3, which has no name here; GdipBitmapLockBits takes
// the flags as UINT.
enum ImageLockMode : int { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum ColorAdjustType : int {
  ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1, ColorAdjustTypeBrush = 2, ColorAdjustTypePen = 3,
  // Count is the number of real categories before it, and Any lies beyond them.
  ColorAdjustTypeText = 4, ColorAdjustTypeCount = 5, ColorAdjustTypeAny = 6,
};
enum ColorMatrixFlags : int { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };
enum FlushIntention : int { FlushIntentionFlush = 0, FlushIntentionSync = 1 };

// Pixel formats: index | bits per pixel << 8 | property flags.
constexpr PixelFormat PixelFormatIndexed = 0x00010000;
constexpr PixelFormat PixelFormatGDI = 0x00020000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;
// Marks colour channels already multiplied by alpha. The formats below that set it set
// PixelFormatAlpha as well.
constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
constexpr PixelFormat PixelFormatExtended = 0x00100000;
constexpr PixelFormat PixelFormatCanonical = 0x00200000;
constexpr PixelFormat PixelFormatUndefined = 0;
// Same value as PixelFormatUndefined; which meaning applies depends on the call.
constexpr PixelFormat PixelFormatDontCare = 0;
constexpr PixelFormat PixelFormat1bppIndexed = 1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI;
constexpr PixelFormat PixelFormat4bppIndexed = 2 | (4 << 8) | PixelFormatIndexed | PixelFormatGDI;
constexpr PixelFormat PixelFormat8bppIndexed = 3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI;
constexpr PixelFormat PixelFormat16bppGrayScale = 4 | (16 << 8) | PixelFormatExtended;
constexpr PixelFormat PixelFormat16bppRGB555 = 5 | (16 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat16bppRGB565 = 6 | (16 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat16bppARGB1555 = 7 | (16 << 8) | PixelFormatAlpha | PixelFormatGDI;
constexpr PixelFormat PixelFormat24bppRGB = 8 | (24 << 8) | PixelFormatGDI;
constexpr PixelFormat PixelFormat32bppRGB = 9 | (32 << 8) | PixelFormatGDI;
// Works out as 10 + 0x2000 + 0x40000 + 0x20000 + 0x200000 = 0x26200A.
constexpr PixelFormat PixelFormat32bppARGB = 10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical;
constexpr PixelFormat PixelFormat32bppPARGB = 11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI;
constexpr PixelFormat PixelFormat48bppRGB = 12 | (48 << 8) | PixelFormatExtended;
constexpr PixelFormat PixelFormat64bppARGB = 13 | (64 << 8) | PixelFormatAlpha | PixelFormatCanonical | PixelFormatExtended;
constexpr PixelFormat PixelFormat64bppPARGB = 14 | (64 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatExtended;
// Takes out the depth byte: 0x26200A >> 8 is 0x2620, and its low byte 0x20 is 32 bits per pixel.
// The result is in bits, so divide by 8 for bytes only when the depth is at least 8.
inline UINT GetPixelFormatSize(PixelFormat f) { return (static_cast<UINT>(f) >> 8) & 0xff; }
inline bool IsAlphaPixelFormat(PixelFormat f) { return (f & PixelFormatAlpha) != 0; }

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
  bool operator==(const GUID& o) const;
};
using CLSID = GUID;

// Raw formats of decoded images.
extern const GUID ImageFormatMemoryBMP;
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatGIF;
extern const GUID ImageFormatTIFF;

// The data of a locked bitmap area.
// A palette as GDI+ passes it: flags, entry count, then the entries (Count of them).
struct ColorPalette {
  UINT Flags;
  UINT Count;
  // Stands for a run of Count entries, so the block must be allocated larger than the struct: 256
  // colours need 12 + 255 * 4 = 1032 bytes.
  ARGB Entries[1];
};
constexpr UINT PaletteFlagsGrayScale = 2;

struct BitmapData {
  UINT Width;
  UINT Height;
  // Bytes from one row to the next, padding included. It can be negative for bottom-up rows, so
  // row y is found at Scan0 + y * Stride with signed arithmetic.
  INT Stride;
  ::Gdiplus::PixelFormat PixelFormat;
  void* Scan0;
  uintptr_t Reserved;
};

// A 5 x 5 colour matrix applied to (R, G, B, A, 1) row vectors.
struct ColorMatrix {
  // Indexed as row, then column: the row is the input channel and the column the output. m[3][3]
  // scales alpha, and m[4][0] is added to red because the fifth input is the constant 1.
  float m[5][5];
};

// GdipGetImageEncoders fills an array of these. Clsid is the value to hand to GdipSaveImageToFile;
// FormatID names the image format and is not accepted in its place.
struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  uint32_t Flags;
  uint32_t Version;
  uint32_t SigCount;
  uint32_t SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

// Left incomplete, so code here can pass a pointer to it, null included, but cannot build one.
struct EncoderParameters;

// Names of status codes, for reports.
const char* StatusName(Status status);

}  // namespace Gdiplus
