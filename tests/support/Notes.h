#pragma once

// Good notes of any size, with invented parties: they pass the schema and fire none of the fixed rules.
//
// A sale inside São Paulo from CNPJ 11222333000181 to 11444777000161, issued on 2026-01-15 (2016-01-15 for layout
// 3.10), or on the 15th of another month of that year. Item n has cProd "Pn", CFOP 5102, 2 units at 50.00, and 18% of
// ICMS under CST 00.

#include <string>
#include <string_view>
#include <vector>

namespace kmr::test {

struct NoteOptions {
  int items = 1;
  int number = 1;                              // nNF; each number has its own key
  std::string_view layout = "4.00";            // or "3.10"
  std::string_view issuer = "11222333000181";  // a CNPJ, which may be alphanumeric
  int month = 1;                               // of issue, in the date and in the key
};

// "NFe" and the access key.
std::string NoteId(const NoteOptions& options = {});

// One NFe element on one line, without a declaration.
std::string UnsignedNote(const NoteOptions& options = {});
std::string SignedNote(const NoteOptions& options = {});

// Signs the first infNFe of `xml` with the test signer, whatever its Id.
std::string SignNote(std::string_view xml);

// `xml` with the first `from` that follows `after` replaced. Throws when there is none, so that a case cannot pass
// by changing nothing. `Edited(note, "5102", "1102", "nItem=\"2\"")` changes the second item's CFOP.
std::string Edited(std::string_view xml, std::string_view from, std::string_view to, std::string_view after = {});

// examples/nota.tx2 with one value longer than its field, and the failure that its note must then show.
struct ValueTooLong {
  std::string tx2;
  std::string failure;  // "Falha de Esquema: <path>: ..."
};
std::vector<ValueTooLong> ValuesTooLong();

}  // namespace kmr::test
