// The documents that the tax authority holds for us.

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Paths.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::pair<std::string_view, std::string_view> kNomesDosEventos[] = {
    {"110111", "caneve"}, {"110110", "cce"},    {"210200", "co-mde"},
    {"210210", "ci-mde"}, {"210220", "do-mde"}, {"210240", "or-mde"},
};

// The document's file below the target folder. Empty when its key or its type, which come from outside, is no name.
std::string NomeDoDocumento(std::string_view documento) {
  const auto nome = [](std::string_view pasta, std::string_view chave, std::string_view final) {
    return TemFormatoDeChave(chave) ? Concat(pasta, chave, final, ".xml") : "";
  };
  const std::string chave = Trim(GetTagContent("chNFe", documento));
  if (ContainsText(documento, "<resNFe ")) return nome("Resumo/", chave, "");

  // The first chNFe of a full note may be that of another, which it exports.
  if (!ContainsText(documento, "<resEvento ") && !ContainsText(documento, "<procEventoNFe ")) {
    return nome("", ExtrairChaveNFe(documento), "-nfe");
  }
  const std::string tipo = GetTagContent("tpEvento", documento);
  for (const auto& [codigo, final] : kNomesDosEventos) {
    if (codigo == tipo) return nome("", chave, Concat("-", final));
  }
  return IsLettersAndDigits(tipo) ? nome("", chave, "-" + tipo) : "";
}

}  // namespace

std::string TkmrNFe::ConsultarDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, TNSUKind tipo_nsu) {
  return EventosConferidos().ConsultarDistribuicaoDFe(codigo_uf, cnpj_cpf, nsu, tipo_nsu);
}

std::string TkmrNFe::ConsultarDistribuicaoDFeChave(Texto codigo_uf, Texto cnpj_cpf, Texto chave) {
  return EventosConferidos().ConsultarDistribuicaoDFe(codigo_uf, cnpj_cpf, "000000000000000", TNSUKind::nkConsChNFe,
                                                      chave);
}

void TkmrNFe::TratarXMLRetornoDFe(Texto xml, Texto diretorio) {
  if (GetTagContent("cStat", xml) != "138") return;
  const std::string pasta =
      TrimView(diretorio).empty() ? JoinPath(DiretorioXmlDestinatario(), "DFe") : ResolverCaminho(diretorio);
  ForceDirectories(JoinPath(pasta, "Resumo"));

  std::vector<std::string> compactados;
  GetUtils().XPathSelectNodes(xml, R"(//*[local-name()="docZip"])", compactados, "", true);
  for (const std::string& compactado : compactados) {
    const std::string documento = DescompactarXMLZip(compactado);
    const std::string chave = Trim(GetTagContent("chNFe", documento));
    if (chave.empty()) continue;
    if (const std::string nome = NomeDoDocumento(documento); nome.empty()) {
      RegistrarFalha(Format("O documento %s não foi gravado: a chave ou o tipo do evento é inválido.", chave));
    } else {
      SalvarLinhas(JoinPath(pasta, nome), documento);
    }
  }
}

}  // namespace kmr::nfe
