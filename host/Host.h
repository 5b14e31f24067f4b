#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/kmrBasicTypes.h"
#include "service/kmrService.h"

namespace kmr::host {

// Element name -> value.
using TFields = std::vector<std::pair<std::string, std::string>>;

// The smallest thing that stands where a host server would: it starts the service over the host program's folder and
// registers the validation plug-in and those that it needs. One may live at a time; any thread may make requests.
class TkmrHost {
 public:
  TkmrHost();
  ~TkmrHost();

  // The record variant that the key needs, with the elements that a host must add to it.
  std::unique_ptr<TqbProduct> CreateRequest(std::string_view key) const;

  // Fills such a record, which takes the values over, and runs the request; the answer is its "Resultado". Throws for a
  // key that is not served and for a field that the record cannot take.
  std::unique_ptr<TqbProduct> Request(std::string_view key, TFields fields) const;

  // Validates a document or a batch with the stored rules. The record takes the document over: hand it on with
  // std::move unless the caller still needs it.
  std::unique_ptr<TqbProduct> Validate(std::string document) const;

 private:
  service::TkmrService service_;
};

}  // namespace kmr::host
