/*
 * Resolves paths against a note's XML: a path is cut at its slashes, Walk descends one step per
 * call, and a visitor gets the text of each match and may stop the search. First stops at the
 * first match, while All adds the matches up. Paths from the note itself are memoized, whereas
 * those from an item or a reference are walked anew, since their start changes with the cursors'
 * numbers. The work is charged to the caller's budget.
 */
#include "backends/engine/script/NoteReader.h"

#include <algorithm>

#include "platform/runtime/Numbers.h"

namespace kmr::engine {

using namespace platform;

namespace {

constexpr std::size_t kStepsPerMemo = 50;

struct Step {
  Text name;        // empty for any element
  int ordinal = 0;  // 0 for all of that name
};

// "det[2]" gives the name det and ordinal 2, while "det[0]" and "det[x]" both come to 0 and throw.
// The empty name is refused before "*" is turned into one, so an empty step throws instead of
// matching any element.
Step ParseStep(Text text) {
  Step step{text};
  bool bad = false;
  if (const std::size_t bracket = text.find('['); bracket != Text::npos && text.ends_with(']')) {
    step = {text.substr(0, bracket),
            std::max(TryStrToInt(text.substr(bracket + 1, text.size() - bracket - 2)).value_or(0), 0)};
    bad = step.ordinal == 0;
  }
  if (bad || step.name.empty()) throw Fault("caminho incorreto em " + Quoted(text));
  if (step.name == "*") step.name = {};
  return step;
}

// Hands the text of each match to `visit` until that answers true, and tells whether it did.
template <class Visit>
bool Walk(XmlNode parent, Text path, Budget& budget, const Visit& visit) {
  budget.SpendOn(path);
  if (path.starts_with('@')) {
    const std::optional<std::string> attribute = parent.FindAttribute(path.substr(1));
    return attribute && visit(*attribute);
  }
  const std::size_t slash = path.find('/');
  const Step step = ParseStep(path.substr(0, slash));
  int ordinal = 0;
  std::size_t passed = 0;  // the elements looked at, the match that ends the walk included
  bool done = false;
  for (XmlNode child = parent.FirstChild().ElementFromHere(step.name, passed); child;
       child = child.NextSibling().ElementFromHere(step.name, passed)) {
    ++passed;
    // Counts matches under this parent alone: each parent's walk starts its own ordinal.
    if (step.ordinal != 0 && ++ordinal != step.ordinal) continue;
    if (slash != Text::npos) {
      done = Walk(child, path.substr(slash + 1), budget, visit);
    } else if (child.Child()) {
      done = visit({});  // a group
    } else {
      const std::optional<Text> text = child.SingleText();
      done = text ? visit(*text) : visit(child.Text());
    }
    if (done) break;
  }
  // Ten elements passed cost 1 + 10 / 2 = 6; deeper steps have charged for themselves by now.
  budget.Spend(1 + passed / 2);
  return done;
}

template <class Result, class Compute>
Result Memoized(std::unordered_map<Text, Result>& memo, Text path, Budget& budget, const Compute& compute) {
  // A known answer returns before the charge. A compute that throws leaves no entry.
  if (const auto known = memo.find(path); known != memo.end()) return known->second;
  budget.Spend(kStepsPerMemo);
  const Result result = compute();
  // The path and what it found serve every later rule, while the memory of the rule that asked goes with it.
  memo.emplace(budget.KeepForTheNote(path), result);
  return result;
}

}  // namespace

NoteReader::NoteReader(XmlNode inf_nfe) : inf_nfe_(inf_nfe) {
  for (const XmlNode item : inf_nfe.Children("det")) Items.nodes.push_back(item);
  for (const XmlNode reference : inf_nfe.Child("ide").Children("NFref")) References.nodes.push_back(reference);
}

std::size_t NoteReader::Number(Origin origin) const {
  const bool item = origin == Origin::kItem;
  const std::size_t number = (item ? Items : References).number;
  if (number == 0)
    throw Fault(item ? "não há item atual fora de 'for each Item'"
                     : "não há referência atual fora de 'for each NFRef'");
  return number;
}

XmlNode NoteReader::Start(Origin origin) const {
  if (origin == Origin::kNote) return inf_nfe_;
  // Numbers count from 1 and nodes from 0; Number has thrown if there is no current one.
  return (origin == Origin::kItem ? Items : References).nodes[Number(origin) - 1];
}

std::optional<Text> NoteReader::First(Origin origin, Text path, Budget& budget) {
  const auto find = [&] {
    std::optional<Text> first;
    Walk(Start(origin), path, budget, [&](Text text) {
      first = origin == Origin::kNote ? budget.KeepForTheNote(text) : budget.Keep(text);
      return true;
    });
    return first;
  };
  return origin == Origin::kNote ? Memoized(firsts_, path, budget, find) : find();
}

NoteReader::Tally NoteReader::All(Origin origin, Text path, Budget& budget) {
  const auto add_up = [&] {
    Tally tally;
    Walk(Start(origin), path, budget, [&](Text text) {
      budget.SpendOn(text);
      // Unreadable text still counts: "2.50" and "abc" give a count of 2 and a sum of 2.50.
      tally = {tally.count + 1, tally.sum + Amount(text)};
      return false;
    });
    return tally;
  };
  return origin == Origin::kNote ? Memoized(tallies_, path, budget, add_up) : add_up();
}

Decimal NoteReader::Amount(Text text) {
  // The product of any two amounts still fits.
  constexpr Decimal kLimit(100'000'000'000'000);
  const Decimal amount = Decimal::Parse(text).value_or(Decimal());
  // The bound is exclusive: exactly 100000000000000 reads as 0, on either side of zero.
  return amount.Abs() < kLimit ? amount : Decimal();
}

}  // namespace kmr::engine
