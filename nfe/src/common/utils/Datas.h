#pragma once

// From the dates and times of XML to those that are shown. A bad date throws EkmrNFEConvertDateException, and a bad
// time EkmrNFEConvertHoraException. The routines that give a text give an empty one for a blank argument.

#include <string>
#include <string_view>

#include "platform/runtime/DateTime.h"

namespace kmr::nfe {

// The day of a text that starts "yyyy-mm-dd". A part that is no number throws platform::EConvertError.
platform::TDateTime DataXmlToDateTime(std::string_view data, std::string_view path_log = {});

// From "yyyy-mm-dd" to "dd/mm/yyyy".
std::string DataXmlToDataStr(std::string_view data, std::string_view path_log = {});

// The same for a field that is a date in layout "2.00", a date-time with its zone in "3.10", and either in any other.
std::string DataHoraXmlToDataStr(std::string_view data, std::string_view versao, std::string_view path_log = {});

// The "hh:nn:ss" of a date-time with its zone.
std::string DataHoraXmlToHoraStr(std::string_view data_hora, std::string_view path_log = {});

}  // namespace kmr::nfe
