#pragma once

// The report data: print datasets as one JSON text, in the form that docs/print-data.md describes.

#include <span>
#include <string>

#include "nfe/src/danfe/kmrDataSet.h"

namespace kmr::nfe {

// An array of the datasets that are not details of a listed one, each with its details nested in its records; the
// empty text for an empty list. Control characters are written raw, so the text needs a lenient reader.
// Moves the cursor of every dataset that it writes to the end.
std::string DataSetsToJson(std::span<TkmrDataSet* const> data_sets);

bool IsDetailDataSource(std::span<TkmrDataSet* const> data_sets, const TkmrDataSet& data_set);

}  // namespace kmr::nfe
