#include "ruby/classes/RubyGraphicsPath.h"

#include <functional>
#include <memory>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/classes/RubyDrawStyle.h"
#include "ruby/host/RubyValues.h"
#include "ruby/classes/RubyView.h"

namespace rubypathclass {

using Gdiplus::GraphicsPath;
using Gdiplus::PointF;

// Paths are built in grid units; drawing and hit tests scale a copy. The default grid step is the
// factor of widen and isVisible.
constexpr float kDefaultGridStep = 8.0f;

void FreePath(void* data) { delete static_cast<GraphicsPath*>(data); }

size_t PathSize(const void* data) {
  const auto* path = static_cast<const GraphicsPath*>(data);
  return sizeof(GraphicsPath) + static_cast<size_t>(path->GetPointCount()) * (sizeof(PointF) + 1);
}

const rb_data_type_t kPathType = {
    "GraphicsPath",
    {nullptr, FreePath, PathSize, nullptr, {nullptr}},
    nullptr,
    nullptr,
    RUBY_TYPED_FREE_IMMEDIATELY,
};

// The receiver's path; TypeError for an object that does not wrap one.
GraphicsPath* PathRec(VALUE self) { return static_cast<GraphicsPath*>(rb_check_typeddata(self, &kPathType)); }

VALUE AllocPath(VALUE klass) { return TypedData_Wrap_Struct(klass, &kPathType, new GraphicsPath(Gdiplus::FillModeWinding)); }

VALUE PathInitialize(VALUE self) {
  PathRec(self);
  return self;
}

// dup and clone copy the figures (the allocator made an empty path).
VALUE PathInitializeCopy(VALUE self, VALUE other) {
  GraphicsPath* path = PathRec(self);
  GraphicsPath* source = PathRec(other);
  if (path == source) return self;
  if (GraphicsPath* copy = source->Clone()) {
    RTYPEDDATA_DATA(self) = copy;
    delete path;
  }
  return self;
}

// One scale matrix applied to the whole path.
void ScalePath(GraphicsPath* path, float factor) {
  Gdiplus::Matrix scale;
  scale.Scale(factor, factor);
  path->Transform(&scale);
}

// A copy of the path scaled by factor; null when the copy fails.
std::unique_ptr<GraphicsPath> ScaledCopy(const GraphicsPath* path, float factor) {
  std::unique_ptr<GraphicsPath> copy(path->Clone());
  if (copy) ScalePath(copy.get(), factor);
  return copy;
}

bool RectArg(VALUE value, Gdiplus::RectF& rect) {
  float r[4];
  if (!RectFromRuby(value, 1.0f, r)) return false;
  rect = Gdiplus::RectF(r[0], r[1], r[2], r[3]);
  return true;
}

float FloatArg(VALUE value) { return NumberToFloatScaled(value, 1.0f); }

// The points of the first argument; empty when there is none or it holds no point.
std::vector<PointF> PointListArg(int argc, VALUE* argv) {
  if (argc < 1) return {};
  return PointListFromRuby(argv[0], 1.0f);
}

Gdiplus::INT Count(const std::vector<PointF>& points) { return static_cast<Gdiplus::INT>(points.size()); }

VALUE PathAddRectangle(VALUE self, VALUE rectValue) {
  GraphicsPath* path = PathRec(self);
  Gdiplus::RectF rect;
  if (RectArg(rectValue, rect)) path->AddRectangle(rect);
  return Qnil;
}

VALUE PathAddLine(VALUE self, VALUE from, VALUE to) {
  GraphicsPath* path = PathRec(self);
  PointF a, b;
  if (PointFromRuby(from, 1.0f, a) && PointFromRuby(to, 1.0f, b)) path->AddLine(a, b);
  return Qnil;
}

VALUE PathAddEllipse(VALUE self, VALUE rectValue) {
  GraphicsPath* path = PathRec(self);
  Gdiplus::RectF rect;
  if (RectArg(rectValue, rect)) path->AddEllipse(rect);
  return Qnil;
}

VALUE PathAddArc(VALUE self, VALUE rectValue, VALUE start, VALUE sweep) {
  GraphicsPath* path = PathRec(self);
  Gdiplus::RectF rect;
  if (RectArg(rectValue, rect)) path->AddArc(rect, FloatArg(start), FloatArg(sweep));
  return Qnil;
}

VALUE PathAddPie(VALUE self, VALUE rectValue, VALUE start, VALUE sweep) {
  GraphicsPath* path = PathRec(self);
  Gdiplus::RectF rect;
  if (RectArg(rectValue, rect)) path->AddPie(rect.X, rect.Y, rect.Width, rect.Height, FloatArg(start), FloatArg(sweep));
  return Qnil;
}

// One argument: the default tension; two: with a tension; four or more: offset, number of
// segments and tension; three: nothing.
VALUE PathAddCurve(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  const std::vector<PointF> points = PointListArg(argc, argv);
  if (points.empty()) return Qnil;
  if (argc == 1) {
    path->AddCurve(points.data(), Count(points));
  } else if (argc == 2) {
    path->AddCurve(points.data(), Count(points), FloatArg(argv[1]));
  } else if (argc >= 4) {
    path->AddCurve(points.data(), Count(points), NumberToInt(argv[1]), NumberToInt(argv[2]), FloatArg(argv[3]));
  }
  return Qnil;
}

VALUE PathAddClosedCurve(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  const std::vector<PointF> points = PointListArg(argc, argv);
  if (points.empty()) return Qnil;
  if (argc == 1) {
    path->AddClosedCurve(points.data(), Count(points));
  } else {
    path->AddClosedCurve(points.data(), Count(points), FloatArg(argv[1]));
  }
  return Qnil;
}

VALUE PathAddBeziers(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  const std::vector<PointF> points = PointListArg(argc, argv);
  if (!points.empty()) path->AddBeziers(points.data(), Count(points));
  return Qnil;
}

VALUE PathAddPolygon(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  const std::vector<PointF> points = PointListArg(argc, argv);
  if (!points.empty()) path->AddPolygon(points.data(), Count(points));
  return Qnil;
}

VALUE PathAddLines(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  const std::vector<PointF> points = PointListArg(argc, argv);
  if (!points.empty()) path->AddLines(points.data(), Count(points));
  return Qnil;
}

// connect only for the value true. A path added to itself goes through a copy, so that libgdiplus
// never reads the figures it is appending to.
VALUE PathAddPath(VALUE self, VALUE other, VALUE connect) {
  GraphicsPath* path = PathRec(self);
  GraphicsPath* adding = RubyPathNative(other);
  if (!adding) return Qnil;
  std::unique_ptr<GraphicsPath> copy;
  if (adding == path) {
    copy.reset(path->Clone());
    if (!copy) return Qnil;
    adding = copy.get();
  }
  path->AddPath(adding, connect == Qtrue);
  return Qnil;
}

VALUE PathCloseFigure(VALUE self) {
  PathRec(self)->CloseFigure();
  return Qnil;
}

VALUE PathFlatten(VALUE self, VALUE flatness) {
  PathRec(self)->Flatten(nullptr, FloatArg(flatness));
  return Qnil;
}

VALUE PathGetPathData(VALUE self) {
  const std::vector<PointF> points = PathRec(self)->GetPathPoints();
  VALUE result = rb_ary_new_capa(static_cast<long>(points.size()));
  for (const PointF& p : points) rb_ary_push(result, rb_assoc_new(DBL2NUM(p.X), DBL2NUM(p.Y)));
  return result;
}

VALUE PathGetBounds(VALUE self) {
  Gdiplus::RectF bounds;
  if (PathRec(self)->GetBounds(&bounds) != Gdiplus::Ok) bounds = Gdiplus::RectF();
  return rb_ary_new_from_args(4, DBL2NUM(bounds.X), DBL2NUM(bounds.Y), DBL2NUM(bounds.Width), DBL2NUM(bounds.Height));
}

// The path becomes the outline of the pen along it, worked out at the default grid step: the pen
// is scaled to pixels there, so its width stays in grid units. A value that is not a pen leaves
// the path as it was.
VALUE PathWiden(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  if (argc < 1) return Qnil;
  if (argc >= 2) RubyViewDataOf(argv[1]);  // must be a View; not used further
  ScaledDrawStyle style;
  MakeScaledDrawStyle(argv[0], kDefaultGridStep, style);
  if (!style.pen) return Qnil;
  ScalePath(path, kDefaultGridStep);
  path->Widen(style.pen, nullptr, Gdiplus::FlatnessDefault);
  ScalePath(path, 1.0f / kDefaultGridStep);
  return Qnil;
}

// The graphics of a View argument (null without one) is read under the View lock, which is held
// for the drawing library's test only: every conversion is done before.
bool TestWithViewGraphics(const RubyViewData* view, const std::function<bool(Gdiplus::Graphics*)>& test) {
  RubyViewGraphicsLock lock;
  return test(view ? view->graphics : nullptr);
}

// Inside the path, tested at the default grid step whatever the View's is.
VALUE PathIsVisible(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  if (argc < 1) return Qfalse;
  const RubyViewData* view = argc >= 2 ? RubyViewDataOf(argv[1]) : nullptr;
  PointF point;
  if (!PointFromRuby(argv[0], kDefaultGridStep, point)) return Qfalse;
  std::unique_ptr<GraphicsPath> copy = ScaledCopy(path, kDefaultGridStep);
  if (!copy) return Qfalse;
  return TestWithViewGraphics(view, [&](Gdiplus::Graphics* g) { return copy->IsVisible(point.X, point.Y, g); })
             ? Qtrue
             : Qfalse;
}

// On the outline the pen draws, at the View's grid step (the default one without a View).
VALUE PathIsOutlineVisible(int argc, VALUE* argv, VALUE self) {
  GraphicsPath* path = PathRec(self);
  if (argc < 2) return Qfalse;
  const RubyViewData* view = argc >= 3 ? RubyViewDataOf(argv[2]) : nullptr;
  const float factor = view ? view->gridStep : kDefaultGridStep;
  PointF point;
  if (!PointFromRuby(argv[0], factor, point)) return Qfalse;
  ScaledDrawStyle style;
  MakeScaledDrawStyle(argv[1], factor, style);
  if (!style.pen) return Qfalse;
  std::unique_ptr<GraphicsPath> copy = ScaledCopy(path, factor);
  if (!copy) return Qfalse;
  return TestWithViewGraphics(view, [&](Gdiplus::Graphics* g) { return copy->IsOutlineVisible(point.X, point.Y, style.pen, g); })
             ? Qtrue
             : Qfalse;
}

}  // namespace rubypathclass

using namespace rubypathclass;

void DefineGraphicsPathClass() {
  VALUE klass = rb_define_class("GraphicsPath", rb_cObject);
  rb_define_alloc_func(klass, AllocPath);
  rb_define_method(klass, "initialize", RUBY_METHOD_FUNC(PathInitialize), 0);
  rb_define_method(klass, "initialize_copy", RUBY_METHOD_FUNC(PathInitializeCopy), 1);
  rb_define_method(klass, "addRectangle", RUBY_METHOD_FUNC(PathAddRectangle), 1);
  rb_define_method(klass, "addLine", RUBY_METHOD_FUNC(PathAddLine), 2);
  rb_define_method(klass, "addEllipse", RUBY_METHOD_FUNC(PathAddEllipse), 1);
  rb_define_method(klass, "addArc", RUBY_METHOD_FUNC(PathAddArc), 3);
  rb_define_method(klass, "addPie", RUBY_METHOD_FUNC(PathAddPie), 3);
  rb_define_method(klass, "addCurve", RUBY_METHOD_FUNC(PathAddCurve), -1);
  rb_define_method(klass, "addClosedCurve", RUBY_METHOD_FUNC(PathAddClosedCurve), -1);
  rb_define_method(klass, "addBeziers", RUBY_METHOD_FUNC(PathAddBeziers), -1);
  rb_define_method(klass, "addPolygon", RUBY_METHOD_FUNC(PathAddPolygon), -1);
  rb_define_method(klass, "addLines", RUBY_METHOD_FUNC(PathAddLines), -1);
  rb_define_method(klass, "addPath", RUBY_METHOD_FUNC(PathAddPath), 2);
  rb_define_method(klass, "closeFigure", RUBY_METHOD_FUNC(PathCloseFigure), 0);
  rb_define_method(klass, "flatten", RUBY_METHOD_FUNC(PathFlatten), 1);
  rb_define_method(klass, "getPathData", RUBY_METHOD_FUNC(PathGetPathData), 0);
  rb_define_method(klass, "getBounds", RUBY_METHOD_FUNC(PathGetBounds), 0);
  rb_define_method(klass, "widen", RUBY_METHOD_FUNC(PathWiden), -1);
  rb_define_method(klass, "isVisible", RUBY_METHOD_FUNC(PathIsVisible), -1);
  rb_define_method(klass, "isOutlineVisible", RUBY_METHOD_FUNC(PathIsOutlineVisible), -1);
}

Gdiplus::GraphicsPath* RubyPathNative(VALUE value) {
  if (!ClassNameIs(value, "GraphicsPath") || !rb_typeddata_is_kind_of(value, &kPathType)) return nullptr;
  return static_cast<GraphicsPath*>(RTYPEDDATA_DATA(value));
}
