#pragma once

// What poppler and zbar make of a PDF file.

#include <string>
#include <string_view>
#include <vector>

namespace kmr::test {

// The text of each page, in the order in which it was drawn.
std::vector<std::string> PdfPages(std::string_view path);

// The pages, counted from 1, that have ink less than `margin` points from an edge.
std::vector<int> PdfPagesInkedNearTheEdge(std::string_view path, double margin);

// The sorted contents of the bar codes on a page, counted from 1, when printed at 300 dpi.
std::vector<std::string> PdfBarcodes(std::string_view path, int page = 1);

}  // namespace kmr::test
