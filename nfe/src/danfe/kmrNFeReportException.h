#pragma once

#include "nfe/src/common/kmrNFeException.h"

namespace kmr::nfe {

// A document cannot be printed.
KMR_EXCEPTION(EkmrNFeReportException, EkmrNFeException);

}  // namespace kmr::nfe
