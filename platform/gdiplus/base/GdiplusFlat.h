/*
 * Lets C++ code link directly to the library's C entry points. The usual path is to start the
 * library once, create a handle, configure it, use it in drawing calls and release it with the
 * delete or dispose function of its own family. Results come back through pointer parameters, so
 * they mean something only when the returned status is Ok. The C linkage and the exact spelling
 * tie the declarations to the exported symbols, and neither the linker nor the compiler can notice
 * a wrong parameter list. Points and rectangles are this code base's own types, whose layout must
 * match the library's.
 */
#pragma once
// Our declarations of the flat GDI+ functions that libgdiplus exports and that this code base uses.
// Opaque handle types; every function returns a Status. Only the wrapper classes call these.
#include "platform/gdiplus/base/GdiplusEnums.h"

namespace Gdiplus {

// The handle structs have no body, so handles travel only as pointers and cannot be copied or
// deleted by mistake with a plain delete of a complete type. Distinct tags let the compiler reject
// a path where a pen is expected. The aliases below give no such help: a hatch brush and a solid
// brush are the same type to the compiler.
struct GpGraphics;
struct GpPath;
struct GpPen;
struct GpBrush;
struct GpFont;
struct GpFontFamily;
struct GpFontCollection;
struct GpStringFormat;
struct GpImage;
struct GpRegion;
struct GpMatrix;
struct GpImageAttributes;
struct GpCustomLineCap;
using GpBitmap = GpImage;
using GpSolidFill = GpBrush;
using GpLineGradient = GpBrush;
using GpPathGradient = GpBrush;
using GpTexture = GpBrush;
using GpHatch = GpBrush;
using GpAdjustableArrowCap = GpCustomLineCap;

struct GdiplusStartupInput {
  // The library checks this number at start-up, and 1 is the basic interface version.
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  // With 0 the library looks after its own background work and the output record may be null. A
  // nonzero value makes the caller responsible for the hooks returned in GdiplusStartupOutput.
  BOOL SuppressBackgroundThread = 0;
  BOOL SuppressExternalCodecs = 0;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

using GpPointF = PointF;
using GpRectF = RectF;
using GpRect = Rect;

extern "C" {
// Start-up
Status GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);

// Graphics
Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
// libgdiplus: a graphics drawing onto an X11 drawable of a display connection.
Status GdipCreateFromXDrawable_linux(unsigned long drawable, void* display, GpGraphics** graphics);
Status GdipDeleteGraphics(GpGraphics* graphics);
// Takes the packed number that Color::GetValue returns, as the other ARGB parameters do.
Status GdipGraphicsClear(GpGraphics* graphics, ARGB color);
Status GdipFlush(GpGraphics* graphics, FlushIntention intention);
// Rendering modes are state of the graphics object and stay in force for later calls, so code that
// changes one for a single shape should read the old value first or bracket the change with save
// and restore.
Status GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode);
Status GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode);
Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint mode);
Status GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* mode);
Status GdipSetCompositingMode(GpGraphics* graphics, CompositingMode mode);
Status GdipGetCompositingMode(GpGraphics* graphics, CompositingMode* mode);
Status GdipSetCompositingQuality(GpGraphics* graphics, CompositingQuality quality);
Status GdipGetCompositingQuality(GpGraphics* graphics, CompositingQuality* quality);
Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode);
Status GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode);
Status GdipSetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode mode);
Status GdipGetPixelOffsetMode(GpGraphics* graphics, PixelOffsetMode* mode);
// Page unit and scale act after the world transform: a point goes from world to page to device.
// With UnitInch at 96 dpi, a world coordinate of 2 lands on pixel 192 when the world transform is
// identity and the scale is 1.
Status GdipSetPageUnit(GpGraphics* graphics, Unit unit);
Status GdipGetPageUnit(GpGraphics* graphics, Unit* unit);
Status GdipSetPageScale(GpGraphics* graphics, float scale);
Status GdipGetDpiX(GpGraphics* graphics, float* dpi);
Status GdipGetDpiY(GpGraphics* graphics, float* dpi);
Status GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
// Writes into a matrix the caller has already created; it does not hand out a new handle.
// GdipGetClip and the brush transform getters follow the same pattern.
Status GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
Status GdipResetWorldTransform(GpGraphics* graphics);
Status GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, MatrixOrder order);
Status GdipTranslateWorldTransform(GpGraphics* graphics, float dx, float dy, MatrixOrder order);
// The order decides the result. On a graphics already translated by 10, a scale by 2 sends x = 5
// to 5 * 2 + 10 = 20 when prepended and to (5 + 10) * 2 = 30 when appended.
Status GdipScaleWorldTransform(GpGraphics* graphics, float sx, float sy, MatrixOrder order);
// Angles are in degrees here and in the other rotate, arc and pie functions.
Status GdipRotateWorldTransform(GpGraphics* graphics, float angle, MatrixOrder order);
// Takes the clip of another graphics object as the second operand; the source keeps its own.
Status GdipSetClipGraphics(GpGraphics* graphics, GpGraphics* source, CombineMode mode);
// CombineModeReplace discards the current clip, while CombineModeIntersect can only narrow it.
// Nested drawing that must stay inside its parent's area needs Intersect.
Status GdipSetClipRect(GpGraphics* graphics, float x, float y, float w, float h, CombineMode mode);
Status GdipSetClipRectI(GpGraphics* graphics, INT x, INT y, INT w, INT h, CombineMode mode);
Status GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode);
Status GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode);
Status GdipResetClip(GpGraphics* graphics);
Status GdipTranslateClip(GpGraphics* graphics, float dx, float dy);
Status GdipGetClip(GpGraphics* graphics, GpRegion* region);
Status GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect);
// Also limited by the drawing surface, unlike GdipGetClipBounds, which can report a huge rectangle
// when no clip is set.
Status GdipGetVisibleClipBounds(GpGraphics* graphics, GpRectF* rect);
Status GdipIsClipEmpty(GpGraphics* graphics, BOOL* result);
Status GdipIsVisiblePoint(GpGraphics* graphics, float x, float y, BOOL* result);
// The state is a token for GdipRestoreGraphics. Restoring an older token also drops the states
// saved after it: after saving A and then B, restoring A leaves B unusable.
Status GdipSaveGraphics(GpGraphics* graphics, GraphicsState* state);
Status GdipRestoreGraphics(GpGraphics* graphics, GraphicsState state);
Status GdipDrawLine(GpGraphics* graphics, GpPen* pen, float x1, float y1, float x2, float y2);
Status GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
// The rectangle bounds the whole ellipse from which the arc is cut, not the arc itself. Angles
// start at the positive x axis and grow clockwise with y pointing down, so start 0 and sweep 90
// draw the lower right quarter.
Status GdipDrawArc(GpGraphics* graphics, GpPen* pen, float x, float y, float w, float h, float start, float sweep);
Status GdipDrawBezier(GpGraphics* graphics, GpPen* pen, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// Each curve after the first reuses the previous end point, so the count must be 3n + 1: 4 points
// for one curve, 7 for two.
Status GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, float x, float y, float w, float h);
Status GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, float x, float y, float w, float h);
Status GdipDrawPie(GpGraphics* graphics, GpPen* pen, float x, float y, float w, float h, float start, float sweep);
Status GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
Status GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
// The curve passes through the points given, unlike a Bezier curve with its control points. A
// tension of 0 gives straight segments, and larger values bend more.
Status GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count, float tension);
// Draws part of a spline while the points outside that part still shape it. With 5 points, offset
// 1 and 2 segments, the curve runs from points[1] to points[3].
Status GdipDrawCurve3(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count, INT offset,
                      INT numberOfSegments, float tension);
// Adds the segment from the last point back to the first, so the first point need not be repeated.
Status GdipDrawClosedCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count, float tension);
Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, float x, float y, float w, float h);
Status GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, float x, float y, float w, float h);
Status GdipFillPie(GpGraphics* graphics, GpBrush* brush, float x, float y, float w, float h, float start, float sweep);
// The fill mode matters where the outline crosses or overlaps itself. GdipFillPath has no such
// parameter because the path carries its own mode.
Status GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, FillMode fillMode);
Status GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
Status GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region);
Status GdipFillClosedCurve2(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, float tension, FillMode fillMode);
Status GdipDrawImage(GpGraphics* graphics, GpImage* image, float x, float y);
// Stretches the image to w by h; keeping the proportions is the caller's task.
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, float x, float y, float w, float h);
// The destination rectangle comes first, then the source rectangle, whose unit is srcUnit.
// Swapping the two groups still compiles, since all eight are floats.
Status GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, float dx, float dy, float dw, float dh, float sx,
                             float sy, float sw, float sh, Unit srcUnit, const GpImageAttributes* attributes,
                             void* abortCallback, void* callbackData);
// The length counts UTF-16 units, not characters, so a character outside the basic plane counts as
// 2; -1 means the text ends at a null. The layout rectangle is where the text wraps and aligns,
// and a width of 0 leaves the line unlimited.
Status GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font, const GpRectF* layout,
                      const GpStringFormat* format, const GpBrush* brush);
// Takes the same font, layout and format as the drawing call, and the result matches drawn text
// only if these and the text rendering hint agree. The last two outputs tell how much of the text
// fitted the layout.
Status GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font, const GpRectF* layout,
                         const GpStringFormat* format, GpRectF* bounds, INT* codepointsFitted, INT* linesFilled);

// Paths
Status GdipCreatePath(FillMode fillMode, GpPath** path);
Status GdipDeletePath(GpPath* path);
// The copy is a separate handle that needs its own GdipDeletePath; later changes to one do not
// reach the other. The other clone functions work alike.
Status GdipClonePath(GpPath* path, GpPath** clone);
// Empties the path but keeps the handle, and the fill mode returns to FillModeAlternate, so a
// winding path must be set up again.
Status GdipResetPath(GpPath* path);
Status GdipGetPointCount(GpPath* path, INT* count);
// Ask GdipGetPointCount first and size the buffers by it. Points and types are parallel arrays:
// the type at index i describes the point at index i.
Status GdipGetPathPoints(GpPath* path, GpPointF* points, INT count);
// The low bits tell the kind (0 start of a figure, 1 line, 3 Bezier) and 0x80 marks the end of a
// closed figure. A line point that also closes its figure is 0x81.
Status GdipGetPathTypes(GpPath* path, BYTE* types, INT count);
Status GdipGetPathFillMode(GpPath* path, FillMode* fillMode);
Status GdipSetPathFillMode(GpPath* path, FillMode fillMode);
// Leaves the current figure open and makes the next segment begin a new one. Without it or a
// close, an added line or arc is joined to the last point by a straight line.
Status GdipStartPathFigure(GpPath* path);
Status GdipClosePathFigure(GpPath* path);
// Closes the open figures of the whole path, where GdipClosePathFigure closes just the current
// one.
Status GdipClosePathFigures(GpPath* path);
Status GdipGetPathLastPoint(GpPath* path, GpPointF* point);
Status GdipAddPathLine(GpPath* path, float x1, float y1, float x2, float y2);
Status GdipAddPathLine2(GpPath* path, const GpPointF* points, INT count);
// Stored as Bezier pieces, so reading the points back gives curve points and not the rectangle and
// angles passed here.
Status GdipAddPathArc(GpPath* path, float x, float y, float w, float h, float start, float sweep);
Status GdipAddPathBezier(GpPath* path, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
Status GdipAddPathBeziers(GpPath* path, const GpPointF* points, INT count);
Status GdipAddPathCurve2(GpPath* path, const GpPointF* points, INT count, float tension);
Status GdipAddPathCurve3(GpPath* path, const GpPointF* points, INT count, INT offset, INT numberOfSegments,
                         float tension);
Status GdipAddPathClosedCurve2(GpPath* path, const GpPointF* points, INT count, float tension);
Status GdipAddPathRectangle(GpPath* path, float x, float y, float w, float h);
Status GdipAddPathEllipse(GpPath* path, float x, float y, float w, float h);
Status GdipAddPathPie(GpPath* path, float x, float y, float w, float h, float start, float sweep);
Status GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count);
// A nonzero connect joins the first figure of the added path to the last open figure of this one;
// with 0 they stay apart.
Status GdipAddPathPath(GpPath* path, const GpPath* adding, BOOL connect);
// Takes a family and a style in place of a font. The size is in the path's own coordinates and not
// in points, so a font size in points has to be converted first.
Status GdipAddPathString(GpPath* path, const WCHAR* text, INT length, const GpFontFamily* family, INT style,
                         float emSize, const GpRectF* layout, const GpStringFormat* format);
Status GdipTransformPath(GpPath* path, GpMatrix* matrix);
// Replaces curves with line segments in place, so clone the path first if the curves are needed
// later. Flatness is the largest allowed distance from the true curve: a smaller value gives more
// points.
Status GdipFlattenPath(GpPath* path, GpMatrix* matrix, float flatness);
// Turns the path into the outline of the area the pen would cover. The result is meant to be
// filled; stroking it would draw the border of the stroke.
Status GdipWidenPath(GpPath* path, GpPen* pen, GpMatrix* matrix, float flatness);
Status GdipWindingModeOutline(GpPath* path, GpMatrix* matrix, float flatness);
Status GdipReversePath(GpPath* path);
// A null pen gives the bounds of the geometry alone; with a pen the rectangle grows to make room
// for the stroke.
Status GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen);
Status GdipIsVisiblePathPoint(GpPath* path, float x, float y, GpGraphics* graphics, BOOL* result);
// Tests the stroke drawn by the given pen, where GdipIsVisiblePathPoint tests the filled interior.
// A wide pen therefore makes thin lines easier to hit.
Status GdipIsOutlineVisiblePathPoint(GpPath* path, float x, float y, GpPen* pen, GpGraphics* graphics, BOOL* result);

// Pens and line caps
Status GdipCreatePen1(ARGB color, float width, Unit unit, GpPen** pen);
Status GdipCreatePen2(GpBrush* brush, float width, Unit unit, GpPen** pen);
Status GdipClonePen(GpPen* pen, GpPen** clone);
Status GdipDeletePen(GpPen* pen);
Status GdipSetPenWidth(GpPen* pen, float width);
Status GdipGetPenWidth(GpPen* pen, float* width);
Status GdipSetPenColor(GpPen* pen, ARGB color);
Status GdipGetPenColor(GpPen* pen, ARGB* color);
Status GdipSetPenBrushFill(GpPen* pen, GpBrush* brush);
Status GdipSetPenDashStyle(GpPen* pen, DashStyle style);
Status GdipGetPenDashStyle(GpPen* pen, DashStyle* style);
// Lengths alternate between dash and gap and are multiples of the pen width: for a pen 2 wide, {3,
// 1} gives dashes of 6 and gaps of 2. Setting an array also switches the style to DashStyleCustom.
Status GdipSetPenDashArray(GpPen* pen, const float* dashes, INT count);
Status GdipSetPenDashOffset(GpPen* pen, float offset);
// The digits belong to the exported name; a tidier spelling would not link.
Status GdipSetPenDashCap197819(GpPen* pen, DashCap cap);
Status GdipSetPenStartCap(GpPen* pen, LineCap cap);
Status GdipSetPenEndCap(GpPen* pen, LineCap cap);
Status GdipGetPenStartCap(GpPen* pen, LineCap* cap);
Status GdipGetPenEndCap(GpPen* pen, LineCap* cap);
Status GdipSetPenLineCap197819(GpPen* pen, LineCap start, LineCap end, DashCap dash);
Status GdipSetPenLineJoin(GpPen* pen, LineJoin join);
Status GdipGetPenLineJoin(GpPen* pen, LineJoin* join);
// Limits the length of a mitred corner as a ratio to the pen width, which stops sharp angles from
// growing long spikes. It has no effect on round or bevelled joins.
Status GdipSetPenMiterLimit(GpPen* pen, float limit);
Status GdipGetPenMiterLimit(GpPen* pen, float* limit);
Status GdipSetPenMode(GpPen* pen, PenAlignment alignment);
Status GdipGetPenMode(GpPen* pen, PenAlignment* alignment);
Status GdipSetPenCustomStartCap(GpPen* pen, GpCustomLineCap* cap);
Status GdipSetPenCustomEndCap(GpPen* pen, GpCustomLineCap* cap);
// Height comes before width, and both are floats, so a swap goes unnoticed by the compiler. The
// cap is released with GdipDeleteCustomLineCap, as its type is an alias of the general one.
Status GdipCreateAdjustableArrowCap(float height, float width, BOOL isFilled, GpAdjustableArrowCap** cap);
Status GdipCreateCustomLineCap(GpPath* fillPath, GpPath* strokePath, LineCap baseCap, float baseInset, GpCustomLineCap** cap);
Status GdipDeleteCustomLineCap(GpCustomLineCap* cap);
Status GdipSetCustomLineCapWidthScale(GpCustomLineCap* cap, float widthScale);
Status GdipGetCustomLineCapWidthScale(GpCustomLineCap* cap, float* widthScale);
Status GdipSetCustomLineCapStrokeCaps(GpCustomLineCap* cap, LineCap startCap, LineCap endCap);
Status GdipGetCustomLineCapStrokeCaps(GpCustomLineCap* cap, LineCap* startCap, LineCap* endCap);
Status GdipSetCustomLineCapStrokeJoin(GpCustomLineCap* cap, LineJoin join);
Status GdipGetCustomLineCapStrokeJoin(GpCustomLineCap* cap, LineJoin* join);
Status GdipGetPenFillType(GpPen* pen, PenType* type);
Status GdipGetPenBrushFill(GpPen* pen, GpBrush** brush);
Status GdipGetPenDashCap197819(GpPen* pen, DashCap* cap);
// Transforms the pen's tip, not the line drawn: unequal factors make the stroke's thickness depend
// on its direction.
Status GdipScalePenTransform(GpPen* pen, float sx, float sy, MatrixOrder order);
Status GdipResetPenTransform(GpPen* pen);
Status GdipGetPenTransform(GpPen* pen, GpMatrix* matrix);

// Brushes
Status GdipDeleteBrush(GpBrush* brush);
Status GdipCloneBrush(GpBrush* brush, GpBrush** clone);
// Tells the real kind behind a GpBrush pointer. Ask it before calling a function for one kind,
// because the shared handle type lets a wrong kind through.
Status GdipGetBrushType(GpBrush* brush, BrushType* type);
Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
Status GdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
Status GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
Status GdipCreateLineBrush(const GpPointF* p1, const GpPointF* p2, ARGB c1, ARGB c2, WrapMode wrap, GpLineGradient** brush);
Status GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB c1, ARGB c2, LinearGradientMode mode, WrapMode wrap, GpLineGradient** brush);
Status GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB c1, ARGB c2, float angle, BOOL isAngleScalable,
                                            WrapMode wrap, GpLineGradient** brush);
// Factors and positions are parallel arrays of count elements. Positions rise from 0 to 1; a
// factor of 0 gives the start colour and 1 the end colour.
Status GdipSetLineBlend(GpLineGradient* brush, const float* factors, const float* positions, INT count);
// Gives colours along the line directly, in place of mixing the start and end colours by factors.
Status GdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* colors, const float* positions, INT count);
Status GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL use);
Status GdipSetLineWrapMode(GpLineGradient* brush, WrapMode wrap);
// Writes two colours, start and end, so the array must have room for both.
Status GdipGetLineColors(GpLineGradient* brush, ARGB* colors);
Status GdipGetLineRect(GpLineGradient* brush, GpRectF* rect);
Status GdipCreatePathGradient(const GpPointF* points, INT count, WrapMode wrap, GpPathGradient** brush);
Status GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush);
Status GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB color);
Status GdipGetPathGradientCenterColor(GpPathGradient* brush, ARGB* color);
// The count goes both ways: the caller passes the number of colours supplied and reads back the
// number used. It needs a variable that can be written to.
Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colors, INT* count);
Status GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point);
Status GdipGetPathGradientCenterPoint(GpPathGradient* brush, GpPointF* point);
Status GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* colors, const float* positions, INT count);
Status GdipSetPathGradientBlend(GpPathGradient* brush, const float* factors, const float* positions, INT count);
// Scales the boundary about the centre to mark an inner area filled wholly with the centre colour.
// Both at 0 leave only the centre point; 0.5 makes that area half as wide and high.
Status GdipSetPathGradientFocusScales(GpPathGradient* brush, float xScale, float yScale);
Status GdipSetPathGradientWrapMode(GpPathGradient* brush, WrapMode wrap);
Status GdipCreateTexture(GpImage* image, WrapMode wrap, GpTexture** brush);
Status GdipCreateTexture2(GpImage* image, WrapMode wrap, float x, float y, float w, float h, GpTexture** brush);
Status GdipSetTextureTransform(GpTexture* brush, const GpMatrix* matrix);
Status GdipResetTextureTransform(GpTexture* brush);
Status GdipTranslateTextureTransform(GpTexture* brush, float dx, float dy, MatrixOrder order);
Status GdipScaleTextureTransform(GpTexture* brush, float sx, float sy, MatrixOrder order);
Status GdipSetTextureWrapMode(GpTexture* brush, WrapMode wrap);
// The foreground colours the pattern's lines or dots and the background the space between them; a
// background of alpha 0 lets the target show through.
Status GdipCreateHatchBrush(HatchStyle style, ARGB fore, ARGB back, GpHatch** brush);
Status GdipGetHatchStyle(GpHatch* brush, HatchStyle* style);
Status GdipGetHatchForegroundColor(GpHatch* brush, ARGB* color);
Status GdipGetHatchBackgroundColor(GpHatch* brush, ARGB* color);
// Focus is the position from 0 to 1 where the end colour peaks before falling back to the start
// colour, and scale is how strongly it shows there. A focus of 0.5 gives a symmetric band.
Status GdipSetLineLinearBlend(GpLineGradient* brush, float focus, float scale);
Status GdipSetLineSigmaBlend(GpLineGradient* brush, float focus, float scale);
Status GdipGetLineBlendCount(GpLineGradient* brush, INT* count);
Status GdipGetLinePresetBlendCount(GpLineGradient* brush, INT* count);
Status GdipGetLineWrapMode(GpLineGradient* brush, WrapMode* wrap);
Status GdipGetLineTransform(GpLineGradient* brush, GpMatrix* matrix);
Status GdipRotateLineTransform(GpLineGradient* brush, float angle, MatrixOrder order);
Status GdipScaleLineTransform(GpLineGradient* brush, float sx, float sy, MatrixOrder order);
Status GdipTranslateLineTransform(GpLineGradient* brush, float dx, float dy, MatrixOrder order);
Status GdipResetLineTransform(GpLineGradient* brush);
Status GdipSetPathGradientLinearBlend(GpPathGradient* brush, float focus, float scale);
Status GdipSetPathGradientSigmaBlend(GpPathGradient* brush, float focus, float scale);
Status GdipGetPathGradientBlendCount(GpPathGradient* brush, INT* count);
Status GdipGetPathGradientPresetBlendCount(GpPathGradient* brush, INT* count);
Status GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count);
Status GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, INT* count);
// The count holds the capacity of the array on entry and the number of colours on return;
// GdipGetPathGradientSurroundColorCount gives the size to allocate.
Status GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, ARGB* colors, INT* count);
Status GdipGetPathGradientWrapMode(GpPathGradient* brush, WrapMode* wrap);
Status GdipGetPathGradientTransform(GpPathGradient* brush, GpMatrix* matrix);
Status GdipRotatePathGradientTransform(GpPathGradient* brush, float angle, MatrixOrder order);
Status GdipScalePathGradientTransform(GpPathGradient* brush, float sx, float sy, MatrixOrder order);
Status GdipTranslatePathGradientTransform(GpPathGradient* brush, float dx, float dy, MatrixOrder order);
Status GdipResetPathGradientTransform(GpPathGradient* brush);
Status GdipGetTextureWrapMode(GpTexture* brush, WrapMode* wrap);
Status GdipGetTextureTransform(GpTexture* brush, GpMatrix* matrix);
Status GdipRotateTextureTransform(GpTexture* brush, float angle, MatrixOrder order);

// Fonts
Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
Status GdipDeleteFontFamily(GpFontFamily* family);
Status GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone);
// The buffer must hold 32 UTF-16 units, the terminator included. C++ treats the array parameter as
// a pointer, so the compiler does not check the size.
Status GdipGetFamilyName(const GpFontFamily* family, WCHAR name[32], LANGID language);
Status GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
Status GdipGetGenericFontFamilySerif(GpFontFamily** family);
Status GdipGetGenericFontFamilyMonospace(GpFontFamily** family);
Status GdipIsStyleAvailable(const GpFontFamily* family, INT style, BOOL* available);
Status GdipGetEmHeight(const GpFontFamily* family, INT style, uint16_t* height);
// Ascent, descent, line spacing and em height are in the font's design units. Divide by the em
// height and multiply by the font size: an ascent of 1854 with an em of 2048 at size 16 gives
// about 14.5.
Status GdipGetCellAscent(const GpFontFamily* family, INT style, uint16_t* ascent);
Status GdipGetCellDescent(const GpFontFamily* family, INT style, uint16_t* descent);
Status GdipGetLineSpacing(const GpFontFamily* family, INT style, uint16_t* spacing);
Status GdipNewInstalledFontCollection(GpFontCollection** collection);
Status GdipGetFontCollectionFamilyCount(GpFontCollection* collection, INT* count);
// Size the array by GdipGetFontCollectionFamilyCount and pass that size as wanted; found tells how
// many entries were filled.
Status GdipGetFontCollectionFamilyList(GpFontCollection* collection, INT wanted, GpFontFamily** families, INT* found);
// The size is read in the given unit: 12 in UnitPoint is 16 pixels at 96 dpi, while 12 in
// UnitPixel stays 12.
Status GdipCreateFont(const GpFontFamily* family, float emSize, INT style, Unit unit, GpFont** font);
Status GdipDeleteFont(GpFont* font);
Status GdipCloneFont(GpFont* font, GpFont** clone);
Status GdipGetFontSize(GpFont* font, float* size);
Status GdipGetFontStyle(GpFont* font, INT* style);
Status GdipGetFontUnit(GpFont* font, Unit* unit);
Status GdipGetFamily(GpFont* font, GpFontFamily** family);
Status GdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, float* height);
// Needs no graphics object, which suits layout done before there is a surface; the resolution is
// passed in its place.
Status GdipGetFontHeightGivenDPI(const GpFont* font, float dpi, float* height);

// String formats
Status GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
Status GdipDeleteStringFormat(GpStringFormat* format);
Status GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
Status GdipStringFormatGetGenericDefault(GpStringFormat** format);
Status GdipStringFormatGetGenericTypographic(GpStringFormat** format);
// Replaces the whole set of flags. To add one, read the current value with
// GdipGetStringFormatFlags and join the new bit to it.
Status GdipSetStringFormatFlags(GpStringFormat* format, INT flags);
Status GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags);
Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
Status GdipGetStringFormatAlign(const GpStringFormat* format, StringAlignment* align);
// Places the block of lines across the reading direction, which is vertical for horizontal text;
// GdipSetStringFormatAlign works along the line. Near means right in right-to-left text.
Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
Status GdipGetStringFormatLineAlign(const GpStringFormat* format, StringAlignment* align);
Status GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming);
Status GdipGetStringFormatTrimming(const GpStringFormat* format, StringTrimming* trimming);
Status GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT prefix);

// Images and bitmaps
Status GdipLoadImageFromFile(const WCHAR* file, GpImage** image);
// The encoder is a Clsid from the list of GdipGetImageEncoders; the extension in the file name
// does not choose the format.
Status GdipSaveImageToFile(GpImage* image, const WCHAR* file, const CLSID* encoder, const EncoderParameters* params);
Status GdipCloneImage(GpImage* image, GpImage** clone);
Status GdipDisposeImage(GpImage* image);
Status GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count);
Status GdipImageGetFrameDimensionsList(GpImage* image, void* dimensionIds, UINT count);
// Frames are counted per dimension, such as time or page, so the dimension count and list have to
// be fetched first.
Status GdipImageGetFrameCount(GpImage* image, const void* dimensionId, UINT* count);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
Status GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);
Status GdipGetImageType(GpImage* image, ImageType* type);
Status GdipGetImageRawFormat(GpImage* image, GUID* format);
Status GdipGetImageHorizontalResolution(GpImage* image, float* resolution);
Status GdipGetImageVerticalResolution(GpImage* image, float* resolution);
// The size is in bytes and is what must be allocated for GdipGetImageEncoders, which takes both
// numbers back. Do not assume that it equals count times the struct size.
Status GdipGetImageEncodersSize(UINT* count, UINT* size);
Status GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
// With a non-null scan0 the bitmap uses the caller's pixels in place, so that memory must outlive
// it; with null the library allocates its own. The stride must be a multiple of 4: 5 pixels of 24
// bits take 15 bytes, hence 16.
Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** bitmap);
Status GdipCreateBitmapFromFile(const WCHAR* file, GpBitmap** bitmap);
Status GdipCloneBitmapArea(float x, float y, float w, float h, PixelFormat format, GpBitmap* source, GpBitmap** clone);
Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
Status GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);
Status GdipSetImagePalette(GpImage* image, const ColorPalette* palette);
// The flags are ImageLockMode bits. The pixel pointer in data is valid until GdipBitmapUnlockBits
// is called with the same record, and changes made under a write lock count as complete only then.
// For many pixels this is far cheaper than a call for each.
Status GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data);
Status GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);
Status GdipBitmapSetResolution(GpBitmap* bitmap, float xdpi, float ydpi);

// Image attributes
Status GdipCreateImageAttributes(GpImageAttributes** attributes);
Status GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone);
Status GdipDisposeImageAttributes(GpImageAttributes* attributes);
Status GdipResetImageAttributes(GpImageAttributes* attributes, ColorAdjustType type);
// The gray matrix comes into play with ColorMatrixFlagsAltGray and may otherwise be null. Passing
// 0 for enable switches the adjustment off for that category.
Status GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                         const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix, ColorMatrixFlags flags);
Status GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, WrapMode wrap, ARGB color, BOOL clamp);
// Pixels whose channels all lie between low and high become transparent, so equal values key out
// exactly one colour.
Status GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable, ARGB low, ARGB high);
Status GdipSetImageAttributesGamma(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable, float gamma);

// Regions
Status GdipCreateRegion(GpRegion** region);
Status GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
Status GdipCreateRegionRectI(const GpRect* rect, GpRegion** region);
Status GdipCreateRegionPath(GpPath* path, GpRegion** region);
Status GdipCloneRegion(GpRegion* region, GpRegion** clone);
Status GdipDeleteRegion(GpRegion* region);
Status GdipGetRegionScansCount(GpRegion* region, UINT* count, GpMatrix* matrix);
// The array is sized by GdipGetRegionScansCount, which reports a UINT while this function takes an
// INT pointer. Both need the same matrix, since the transform can change how many rectangles make
// up the region.
Status GdipGetRegionScans(GpRegion* region, GpRectF* rects, INT* count, GpMatrix* matrix);
// Covers the whole plane, which is also the state of a region fresh from GdipCreateRegion. To
// collect areas with CombineModeUnion, call GdipSetEmpty first, or the result stays infinite.
Status GdipSetInfinite(GpRegion* region);
Status GdipSetEmpty(GpRegion* region);
Status GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode mode);
Status GdipCombineRegionRectI(GpRegion* region, const GpRect* rect, CombineMode mode);
Status GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode);
Status GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode);
Status GdipTranslateRegion(GpRegion* region, float dx, float dy);
Status GdipTransformRegion(GpRegion* region, GpMatrix* matrix);
// The graphics object supplies the transform and resolution by which the region is judged, as in
// the tests below.
Status GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* rect);
Status GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
Status GdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
Status GdipIsEqualRegion(GpRegion* region, GpRegion* other, GpGraphics* graphics, BOOL* result);
Status GdipIsVisibleRegionPoint(GpRegion* region, float x, float y, GpGraphics* graphics, BOOL* result);

// Matrices
Status GdipCreateMatrix(GpMatrix** matrix);
// A point maps to x * m11 + y * m21 + dx and x * m12 + y * m22 + dy. With 2, 0, 0, 3, 10, 20 the
// point (1, 1) becomes (12, 23).
Status GdipCreateMatrix2(float m11, float m12, float m21, float m22, float dx, float dy, GpMatrix** matrix);
// Builds the mapping from a rectangle to a parallelogram given by three points: the images of the
// upper left, upper right and lower left corners. The fourth corner follows from them.
Status GdipCreateMatrix3(const GpRectF* rect, const GpPointF* points, GpMatrix** matrix);
Status GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone);
Status GdipDeleteMatrix(GpMatrix* matrix);
Status GdipSetMatrixElements(GpMatrix* matrix, float m11, float m12, float m21, float m22, float dx, float dy);
// Writes six floats in the order of the GdipCreateMatrix2 parameters; the array must have room for
// them.
Status GdipGetMatrixElements(const GpMatrix* matrix, float* elements);
Status GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* other, MatrixOrder order);
Status GdipTranslateMatrix(GpMatrix* matrix, float dx, float dy, MatrixOrder order);
Status GdipScaleMatrix(GpMatrix* matrix, float sx, float sy, MatrixOrder order);
Status GdipRotateMatrix(GpMatrix* matrix, float angle, MatrixOrder order);
Status GdipShearMatrix(GpMatrix* matrix, float sx, float sy, MatrixOrder order);
// Works in place and fails when the matrix flattens the plane, for example after a scale by 0.
// GdipIsMatrixInvertible tells this beforehand.
Status GdipInvertMatrix(GpMatrix* matrix);
Status GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
// Leaves out the translation, as suits distances and directions; GdipTransformMatrixPoints applies
// it. Both overwrite the array given.
Status GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
Status GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result);
Status GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result);
}  // extern "C"

}  // namespace Gdiplus
