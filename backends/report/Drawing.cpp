#include "backends/report/Drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kmr::report {
namespace {

bool IsRule(const Shape& shape) { return shape.kind == Shape::Kind::kRule || shape.kind == Shape::Kind::kDashedRule; }

double Bottom(const Shape& shape) { return shape.y + shape.height; }

}  // namespace

void Drawing::Add(Drawing other, double x, double y, double angle) {
  const double sine = std::sin(angle);
  const double cosine = std::cos(angle);
  for (Shape& shape : other.shapes) {
    const double across = shape.x * cosine + shape.y * sine;
    const double down = shape.y * cosine - shape.x * sine;
    shape.x = x + across;
    shape.y = y + down;
    shape.angle += angle;
    shapes.push_back(std::move(shape));
  }
}

Drawing Drawing::TakeTop(double room) {
  double shift = room;
  for (const Shape& shape : shapes) {
    if (!IsRule(shape) && Bottom(shape) > room) shift = std::min(shift, shape.y);
  }

  Drawing top{.height = room};
  std::vector<Shape> rest;
  for (Shape& shape : shapes) {
    if (Bottom(shape) <= room) {
      top.shapes.push_back(std::move(shape));
      continue;
    }
    if (IsRule(shape) && shape.y < room) {
      top.shapes.push_back(shape);
      top.shapes.back().height = room - shape.y;
    }
    const double bottom = Bottom(shape) - shift;
    shape.y = std::max(0.0, shape.y - shift);
    shape.height = bottom - shape.y;
    rest.push_back(std::move(shape));
  }
  shapes = std::move(rest);
  height -= shift;
  if (std::ranges::all_of(shapes, IsRule)) *this = {};
  return top;
}

}  // namespace kmr::report
