#include "nfe/src/model/writers/ChaveDeAcesso.h"

#include <string>
#include <string_view>

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using enum TVersaoEsquema;

std::size_t DigitosDoCodigo(TVersaoEsquema pacote) { return pacote < pl_006e ? 9 : 8; }

// Whose CNPJ or CPF the key carries: a note that a tax office issues for someone has that office's.
std::string_view CampoDoEmissor(const TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote) {
  const bool avulsa = !nota.Campo("CNPJ_D02").IsNull();
  const auto tem_cpf = [&] { return !nota.Campo("CPF_C02a").IsNull(); };
  if (avulsa && (pacote >= pl_008a || tem_cpf())) return "CNPJ_D02";
  return pacote >= pl_009 && tem_cpf() ? "CPF_C02a" : "CNPJ_C02";
}

// The day of issue, of which the key takes the year and the month. A note whose day cannot be read fails for it alone,
// once written, so its key has zeros there instead of failing the whole lot.
std::string DiaDaChave(const std::string& dia) { return IsCalendarDay(dia) ? dia : "0000-00-00"; }

std::string MontarChave(const TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote) {
  const auto valor = [&](std::string_view nome) -> const std::string& { return nota.Campo(nome).AsString(); };
  const auto montar = [&](std::string_view tp_emis, std::string_view codigo) {
    return MontarChaveNFe(DiaDaChave(valor(pacote < pl_008a ? "dEmi_B09" : "dhEmi_B09")), valor("cUF_B02"),
                          valor(CampoDoEmissor(nota, pacote)), valor("mod_B06"), valor("serie_B07"), valor("nNF_B08"),
                          tp_emis, codigo, "");
  };
  const std::string& codigo = valor("cNF_B03");
  if (pacote >= pl_006e) return montar(valor("tpEmis_B22"), codigo);

  // In layout 1.10 the place of tpEmis belongs to the first of cNF's nine digits.
  if (codigo.size() > DigitosDoCodigo(pacote)) {
    throw EkmrNFeCheckParams(Fmt(
        "Falha ao montar chave da NFe - Motivo: O Código da nota(cNF) \"%s\", excede o máximo de 9 dígitos", codigo));
  }
  if (codigo.size() < DigitosDoCodigo(pacote)) return montar("0", codigo);
  return montar(codigo.substr(0, 1), codigo.substr(1));
}

}  // namespace

void GravarChaveDeAcesso(TkmrXMLDataSetNFe& nota, TVersaoEsquema pacote) {
  TXmlDataSetNFe& atributos = nota.FindDataSet("A");
  TXmlDataSetNFe& identificacao = nota.FindDataSet("B");
  identificacao.First();
  atributos.Edit();
  const std::string chave = MontarChave(nota, pacote);
  nota.Campo("Id_A03").SetAsString("NFe" + chave);
  atributos.Post();

  identificacao.Edit();
  // Only a short code is assigned again: given a value that fits, the field would forget that it cut the code.
  TXmlFieldNFe& codigo = nota.Campo("cNF_B03");
  const std::string completo = PadLeft(codigo.AsString(), DigitosDoCodigo(pacote), '0');
  if (completo != codigo.AsString()) codigo.SetAsString(completo);
  nota.Campo("cDV_B23").SetAsString(RightStr(chave, 1));
  identificacao.Post();
}

}  // namespace kmr::nfe
