#include "backends/report/Drawing.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace kmr::report {
namespace {

bool IsRule(const Shape& shape) { return shape.kind == Shape::Kind::kRule || shape.kind == Shape::Kind::kDashedRule; }

double Bottom(const Shape& shape) { return shape.y + shape.height; }

// A text that is kept inside a box which goes on to the next piece is kept inside this one, from 0 to `height`.
void ClipToPiece(Shape& shape, double height) {
  if (!shape.clip || shape.angle != 0) return;
  Box& clip = *shape.clip;
  const double top = std::max(clip.y, -shape.y);
  clip.height = std::max(0.0, std::min(clip.y + clip.height, height - shape.y) - top);
  clip.y = top;
}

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

Divider::Divider(Drawing drawing)
    : shapes_(std::move(drawing.shapes)),
      taken_(shapes_.size()),
      by_top_(shapes_.size()),
      rest_to_show_(std::ranges::count_if(shapes_, [](const Shape& shape) { return !IsRule(shape); })),
      height_(drawing.height) {
  std::iota(by_top_.begin(), by_top_.end(), 0);
  std::ranges::stable_sort(by_top_, {}, [&](std::size_t i) { return shapes_[i].y; });
}

Drawing Divider::TakeTop(double room) {
  // Only a shape that starts within the room can end in it or reach across its foot.
  const double foot = lifted_ + room;
  while (next_ < by_top_.size() && shapes_[by_top_[next_]].y <= foot) reaching_.push_back(by_top_[next_++]);

  // The rest moves up to its first line that did not fit.
  double lifted = foot;
  for (const std::size_t i : reaching_) {
    const Shape& shape = shapes_[i];
    if (!IsRule(shape) && Bottom(shape) > foot) lifted = std::min(lifted, shape.y);
  }

  std::vector<std::pair<std::size_t, Shape>> piece;
  const auto moved = [&](Shape shape) {
    shape.y -= lifted_;
    return shape;
  };
  std::erase_if(reaching_, [&](std::size_t i) {
    Shape& shape = shapes_[i];
    if (Bottom(shape) <= foot) {
      if (!IsRule(shape)) --rest_to_show_;
      taken_[i] = true;
      piece.emplace_back(i, moved(std::move(shape)));
      return true;
    }
    if (IsRule(shape) && shape.y < foot) {
      piece.emplace_back(i, moved(shape));
      piece.back().second.height = foot - shape.y;
    }
    if (shape.y < lifted) {  // a rule, which is cut at the foot and goes on from the top
      shape.height = Bottom(shape) - lifted;
      shape.y = lifted;
    }
    return false;
  });

  Drawing top{.height = room};
  std::ranges::sort(piece, {}, &std::pair<std::size_t, Shape>::first);
  for (auto& [i, shape] : piece) {
    ClipToPiece(shape, room);
    top.shapes.push_back(std::move(shape));
  }
  height_ -= lifted - lifted_;
  lifted_ = lifted;
  if (rest_to_show_ == 0) *this = Divider(Drawing{});
  return top;
}

Drawing Divider::Rest() && {
  Drawing rest{.height = height_};
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    if (taken_[i]) continue;
    rest.shapes.push_back(std::move(shapes_[i]));
    rest.shapes.back().y -= lifted_;
  }
  return rest;
}

}  // namespace kmr::report
