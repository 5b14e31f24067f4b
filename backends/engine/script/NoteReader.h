#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "backends/engine/script/Value.h"
#include "platform/xml/Xml.h"

namespace kmr::engine {

// Where a path starts.
enum class Origin { kNote, kItem, kReference };

// A script's view of one note. A path is names joined by "/", with "*", "name[n]" and a final "@attribute".
// Reading from an item or a reference throws Fault when there is no current one.
class NoteReader {
 public:
  struct Cursor {
    std::vector<platform::XmlNode> nodes;
    std::size_t number = 0;  // of the current node, from 1

    std::size_t size() const { return nodes.size(); }
  };

  struct Tally {
    Integer count = 0;
    Decimal sum;
  };

  explicit NoteReader(platform::XmlNode inf_nfe);

  // The text of the first match; that of a group is empty.
  std::optional<Text> First(Origin origin, Text path, Budget& budget);
  Tally All(Origin origin, Text path, Budget& budget);
  std::size_t Number(Origin origin) const;

  // What is no amount reads as 0, so that a note which breaks the schema still gets its verdict.
  static Decimal Amount(Text text);

  Cursor Items;
  Cursor References;

 private:
  platform::XmlNode Start(Origin origin) const;

  platform::XmlNode inf_nfe_;
  // A path from the note may pass every item, and item rules ask for the same paths again and again.
  std::unordered_map<Text, std::optional<Text>> firsts_;
  std::unordered_map<Text, Tally> tallies_;
};

}  // namespace kmr::engine
