#include "backends/report/layout/Pagination.h"

#include <algorithm>
#include <numbers>
#include <utility>

#include "backends/report/Renderer.h"

namespace kmr::report {
namespace {

using Edge = FixedBand::Edge;

// Room is set aside before the pages can be counted, so for the widest numbers.
constexpr std::size_t kWidestPageNumber = 999;

// A footer that would take more of the first page than this follows the flowing bands instead.
constexpr double kLargestFooter = 0.35;

// Less than this is not worth starting a body in that has to be divided.
constexpr double kSmallestPiece = 12 * kMillimetre;

// Less than this under a table's labels holds no line of a row.
constexpr double kSmallestFrame = 2 * kMillimetre;

// Less than any line of a legible size.
constexpr double kShortestLine = 2 * kMillimetre;

struct Area {
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }

  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

class Paginator {
 public:
  Paginator(const Template& report, const Scope& scope, Composer& composer)
      : report_(report), scope_(scope), composer_(composer) {}

  std::vector<Drawing> Run() && {
    const std::vector<FlowingBand> displaced = FitFixedBands();
    bodies_.emplace_back();
    for (const FlowingBand& band : report_.flowing_bands) Flow(band);
    for (const FlowingBand& band : displaced) Flow(band);
    FillPage();
    return Finish();
  }

 private:
  [[noreturn]] static void RefuseCrowdedPage() { throw EReportError("O conteúdo não cabe na página do modelo."); }

  Area InsideMargins() const {
    return {report_.margin, report_.margin, report_.width - report_.margin, report_.height - report_.margin};
  }

  // Chooses the fixed bands, measures the room that they leave and gives the footers that have to flow. Should the
  // fixed bands crowd the page, as only a text far longer than any field allows can make them, each text of theirs
  // gives up lines until they do not: at first it may take the page, then half of that, and so on down to one line.
  std::vector<FlowingBand> FitFixedBands() {
    for (tallest_fixed_text_ = InsideMargins().Height();; tallest_fixed_text_ /= 2) {
      std::vector<FlowingBand> displaced = ChooseFixedBands();
      Drawing unused;
      later_room_ = DrawFixedBands(kWidestPageNumber, kWidestPageNumber, unused);
      room_ = DrawFixedBands(1, kWidestPageNumber, unused);
      // What a side band takes is kept on every page, so that a body is the same wherever it falls.
      later_room_.left = room_.left;
      if (std::min({room_.Width(), room_.Height(), later_room_.Height()}) >= kSmallestPiece) return displaced;
      if (tallest_fixed_text_ < kShortestLine) RefuseCrowdedPage();
    }
  }

  std::vector<FlowingBand> ChooseFixedBands() {
    const Area page = InsideMargins();
    fixed_bands_.clear();
    std::vector<FlowingBand> displaced;
    for (const FixedBand& band : report_.fixed_bands) {
      if (band.edge == Edge::kBottom && band.first_page_only &&
          ComposeFixed(band, scope_, page.Width()).height > kLargestFooter * page.Height()) {
        displaced.push_back({.body = band.body});
      } else {
        fixed_bands_.push_back(&band);
      }
    }
    return displaced;
  }

  // Gives the room that they leave.
  Area DrawFixedBands(std::size_t number, std::size_t count, Drawing& page) {
    Scope scope = scope_;
    scope.page = number;
    scope.pages = count;
    const auto at = [&](Edge edge) {
      std::vector<const FixedBand*> bands = fixed_bands_;
      std::erase_if(bands, [=](const FixedBand* band) { return band->edge != edge; });
      if (edge == Edge::kBottom) std::ranges::reverse(bands);  // they stack upwards
      return bands;
    };
    const auto shown = [&](const FixedBand* band) { return number == 1 || !band->first_page_only; };

    Area room = InsideMargins();
    for (const FixedBand* band : at(Edge::kLeft)) {
      Drawing drawing = ComposeFixed(*band, scope, room.Height());
      const double x = std::exchange(room.left, room.left + drawing.height);
      if (shown(band)) page.Add(std::move(drawing), x, room.bottom, std::numbers::pi / 2);
    }
    for (const FixedBand* band : at(Edge::kTop)) {
      if (!shown(band)) continue;
      Drawing drawing = ComposeFixed(*band, scope, room.Width());
      const double y = std::exchange(room.top, room.top + drawing.height);
      page.Add(std::move(drawing), room.left, y);
    }
    for (const FixedBand* band : at(Edge::kBottom)) {
      if (!shown(band)) continue;
      Drawing drawing = ComposeFixed(*band, scope, room.Width());
      room.bottom -= drawing.height;
      page.Add(std::move(drawing), room.left, room.bottom);
    }
    return room;
  }

  Drawing ComposeFixed(const FixedBand& band, const Scope& scope, double width) {
    return composer_.Compose(band.body, scope, width, 0, tallest_fixed_text_);
  }

  void Flow(const FlowingBand& band) {
    if (!AllHold(band.conditions, scope_)) return;
    heading_ = composer_.Compose(band.heading, scope_, room_.Width());
    if (band.dataset.empty()) return Place(band, composer_.Compose(band.body, scope_, room_.Width()));

    const double each_width = room_.Width() / static_cast<double>(band.across);
    for (auto records = composer_.Records(band.dataset, scope_); !records.empty();) {
      const std::size_t count = std::min(band.across, records.size());
      Place(band, composer_.ComposeAcross(band.body, scope_, records.first(count), each_width));
      records = records.subspan(count);
    }
  }

  // A body moves to the next page whole, unless no page could hold it. A table, though, has its frame on the page
  // where it comes, so a row too tall for what is left under its labels there is divided.
  void Place(const FlowingBand& band, Drawing body) {
    if (body.height == 0) return;
    const auto room = [&] { return room_.Height() - (last_on_page_ == &band ? 0 : heading_.height); };
    const bool must_divide = body.height > later_room_.Height() - heading_.height;
    double least = must_divide ? kSmallestPiece : body.height;
    const bool is_table = band.filler.has_value();
    if (is_table && last_on_page_ != &band) least = std::min(least, kSmallestFrame);
    if (room() < least) StartPage();

    if (body.height <= room()) return Append(band, std::move(body));

    Divider rest(std::move(body));
    while (rest.Height() > room()) {
      const double before = rest.Height();
      const bool on_fresh_page = last_on_page_ == nullptr && bodies_.size() > 1;
      Drawing piece = rest.TakeTop(room());
      if (on_fresh_page && before - rest.Height() < 1) RefuseCrowdedPage();
      piece.shapes.push_back({.y = piece.height, .width = room_.Width()});
      Append(band, std::move(piece));
      if (rest.Height() == 0) return;
      StartPage();
    }
    Append(band, std::move(rest).Rest());
  }

  void Append(const FlowingBand& band, Drawing body) {
    if (std::exchange(last_on_page_, &band) != &band) Append(heading_);
    Append(std::move(body));
  }

  void Append(Drawing drawing) {
    const double y = std::exchange(room_.top, room_.top + drawing.height);
    bodies_.back().Add(std::move(drawing), room_.left, y);
  }

  void FillPage() {
    if (last_on_page_ == nullptr || !last_on_page_->filler) return;
    Append(composer_.Compose(*last_on_page_->filler, scope_, room_.Width(), room_.Height()));
  }

  void StartPage() {
    FillPage();
    bodies_.emplace_back();
    room_ = later_room_;
    last_on_page_ = nullptr;
  }

  std::vector<Drawing> Finish() {
    const Drawing stripe = composer_.ComposeStripe(report_.stripe.Fill(scope_), report_.width, report_.height);
    std::vector<Drawing> pages(bodies_.size(), stripe);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      DrawFixedBands(i + 1, pages.size(), pages[i]);
      pages[i].Add(std::move(bodies_[i]), 0, 0);
    }
    return pages;
  }

  const Template& report_;
  const Scope& scope_;
  Composer& composer_;
  std::vector<const FixedBand*> fixed_bands_;
  double tallest_fixed_text_ = 0;
  Area later_room_;
  Area room_;  // what is still free on the current page
  std::vector<Drawing> bodies_;
  Drawing heading_;  // of the band that is flowing
  const FlowingBand* last_on_page_ = nullptr;
};

}  // namespace

std::vector<Drawing> Paginate(const Template& report, const Scope& scope, Composer& composer) {
  return Paginator(report, scope, composer).Run();
}

}  // namespace kmr::report
