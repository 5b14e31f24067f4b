/*
 * Builds the XML of notes and events from short notations and reads datasets back as text for the
 * tests. Tags and Em make elements, Det, Icms and Total nest them as a note does, and Nota and
 * Evento wrap the result in a whole document. Their results are plain strings, so a batch is made
 * by joining them. Registro and Registros turn loaded records into strings that a test can compare
 * in one go.
 */
#pragma once

// Small documents to print, and ways to read what was loaded from them.

#include <string>
#include <string_view>
#include <vector>

#include "nfe/src/danfe/kmrDataSet.h"
#include "platform/runtime/Text.h"

namespace kmr::test {

using Textos = std::vector<std::string>;

// "a=1 b=2" gives "<a>1</a><b>2</b>"; an underscore in a value stands for a blank.
inline std::string Tags(std::string_view pares) {
  std::string xml;
  // A pair has to contain "=", as partes[1] is read unchecked, and a value can hold neither a
  // blank nor another "=". Nothing is escaped: callers write entities such as "&amp;" themselves.
  for (const std::string_view par : platform::Split(pares, " ")) {
    const auto partes = platform::Split(par, "=");
    xml += platform::Concat("<", partes[0], ">", platform::ReplaceAll(partes[1], "_", " "), "</", partes[0], ">");
  }
  return xml;
}

inline std::string Em(std::string_view grupo, std::string_view conteudo) {
  return platform::Concat("<", grupo, ">", conteudo, "</", grupo, ">");
}

// resto follows prod as its sibling, which is where taxes and infAdProd belong.
inline std::string Det(int numero, std::string_view prod, std::string_view resto = {}) {
  return platform::Concat("<det nItem=\"", std::to_string(numero), "\">", Em("prod", prod), resto, "</det>");
}

inline std::string Icms(std::string_view pares) { return Em("imposto", Em("ICMS", Em("ICMSxx", Tags(pares)))); }

inline std::string Total(std::string_view pares) { return Em("total", Em("ICMSTot", Tags(pares))); }

// An aggregate for designated initialisers, which must name the fields in the order declared here.
struct Nota {
  std::string chave = "111";
  std::string versao = "4.00";
  std::string emissao = "1";
  std::string ide = {};
  std::string corpo = {};
  std::string status = "100";  // empty for a bare note
  std::string protocolo = "135001";

  std::string Xml() const {
    const std::string nfe = platform::Concat(
        R"(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe Id="NFe)", chave, "\" versao=\"", versao, "\">",
        Em("ide", Tags("nNF=123 dhEmi=2023-05-10T08:30:00-03:00 tpEmis=" + emissao) + ide), corpo,
        "</infNFe><Signature/></NFe>");
    const std::string prot_nfe =
        Em("protNFe", Em("infProt", Tags("dhRecbto=recebida nProt=" + protocolo + " cStat=" + status + " xMotivo=M")));
    // An empty status drops the protocol group, so protocolo has no effect then. The declaration
    // is repeated for each note of a joined batch.
    return R"(<?xml version="1.0"?>)" + (status.empty() ? nfe : Em("nfeProc", nfe + prot_nfe));
  }
};

inline std::string Evento(std::string_view tipo, std::string_view chave, std::string_view detalhe = {},
                          std::string_view sequencia = "1") {
  // The Id is made from the type alone, so two letters of one type share it and differ by sequence
  // and text.
  return platform::Concat(
      R"(<?xml version="1.0"?><procEventoNFe><evento versao="1.00"><infEvento Id="ID)", tipo, "\">",
      Tags("cOrgao=35 CPF=12345678909 dhEvento=2023-05-11T09:00:00-03:00"), Em("chNFe", chave), Em("tpEvento", tipo),
      Em("nSeqEvento", sequencia), Em("detEvento", detalhe), "</infEvento></evento>",
      Em("retEvento", Em("infEvento", Tags("xMotivo=Registrado CNPJDest=1234567890123456 nProt=135002 "
                                           "dhRegEvento=2023-05-11T09:00:07-03:00"))),
      "</procEventoNFe>");
}

// The blank-separated `campos` of the current record, joined by "|".
inline std::string Registro(const nfe::TkmrDataSet& data_set, std::string_view campos) {
  Textos valores;
  for (const std::string_view campo : platform::Split(campos, " ")) valores.push_back(data_set.Valor(campo));
  return platform::Join(valores, "|");
}

// The same of every record that the dataset shows. It is left on the first.
inline Textos Registros(nfe::TkmrDataSet& data_set, std::string_view campos) {
  Textos registros;
  // This moves the dataset's cursor, and datasets that depend on it follow; hence the return to
  // the first record afterwards.
  for (data_set.First(); !data_set.Eof(); data_set.Next()) registros.push_back(Registro(data_set, campos));
  data_set.First();
  return registros;
}

}  // namespace kmr::test
