#pragma once

#include <string_view>

#include "infra/kmrBasicTypes.h"

namespace kmr::service {

inline constexpr std::string_view kPersistencePluginName = "Persistence";

// What the host's "Persistence" plug-in offers: the records of the rules database, as lists whose item type names the
// record type. Requests call it from several threads at once. A failure throws, and then nothing has changed.
class IkmrPersistence {
 public:
  virtual ~IkmrPersistence() = default;

  // Appends to `list` the records that match the condition `where`, with the columns `campos`, in the order `order`,
  // skipping `start` of them and giving at most `limit`. An empty text, like a limit of 0, restricts nothing.
  virtual void Load(TqbProductList& list, std::string_view start, std::string_view limit, std::string_view where,
                    std::string_view campos, std::string_view relationship, std::string_view order, bool reserved) = 0;

  // An item with an empty "handle" becomes a new record and gets its handle; any other changes the record that it
  // names.
  virtual void Save(TqbProductList& list) = 0;

  // Saves `list` and then, in the same transaction, `links`, whose items first take in the column `handle_column` the
  // handle that the first item of `list` has by then: a record and its links are stored together, or not at all.
  virtual void SaveWithLinks(TqbProductList& list, TqbProductList& links, std::string_view handle_column) = 0;

  virtual void Delete(TqbProductList& list) = 0;
};

}  // namespace kmr::service
