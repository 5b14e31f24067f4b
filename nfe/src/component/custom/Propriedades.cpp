// The state, and the settings by name.

#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/component/kmrCustomNFe.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

void TkmrCustomNFe::SetUF(std::string_view uf) {
  std::string sigla = UpperCase(uf);
  if (UFToCodigo(sigla).empty()) throw EkmrCheckParams(Fmt("a sigla da UF %s, é inválida.", uf), DiretorioLogErro());
  uf_ = std::move(sigla);
}

std::string TkmrCustomNFe::GetLocalCode() const { return UFToCodigo(uf_); }

int TkmrCustomNFe::ObterCodigoUF(std::string_view uf) {
  const std::string codigo = uf == UpperCase(uf) && uf != "AN" ? UFToCodigo(uf) : "";
  if (codigo.empty()) throw EkmrNFeException(Fmt("UF %s não encontrada.", uf), DiretorioLogErro());
  return StrToInt(codigo);
}

TPropriedade TkmrCustomNFe::Propriedade(std::string_view nome) {
  for (TPropriedade& propriedade : Propriedades()) {
    if (SameText(propriedade.nome, nome)) return std::move(propriedade);
  }
  throw EkmrCheckParams(Fmt("A propriedade %s não existe.", nome), DiretorioLogErro());
}

std::vector<TPropriedade> TkmrCustomNFe::Propriedades() {
  using Eu = TkmrCustomNFe;
  const auto definir_ambiente = [this](std::string_view texto) {
    const int codigo = StrToInt(texto);
    if (codigo != 1 && codigo != 2) {
      throw EkmrCheckParams(Fmt("Ambiente %s inválido. Utilize 1 (produção) ou 2 (homologação).", texto),
                            DiretorioLogErro());
    }
    Ambiente = codigo == 1 ? TAmbienteKind::akProducao : TAmbienteKind::akHomologacao;
  };
  const auto ignorar = [](std::string_view) {};
  return {
      Ligar("Name", Name),
      Ligar("Tag", Tag),
      {"Versao", Versao, ignorar},
      {"VersaoManual", [this] { return VersaoManualToStr(versao_manual_); },
       [this](std::string_view texto) { SetVersaoManual(StrToVersaoManual(texto, DiretorioLogErro())); }},
      Ligar("UF", this, &Eu::UF, &Eu::SetUF),
      Ligar("CNPJ", CNPJ),
      {"Ambiente", [this] { return AmbienteToStr(Ambiente); }, definir_ambiente, true},
      Ligar("ModoOperacao", ModoOperacao, ModoOperacaoToStr,
            [this](std::string_view texto) { return StrToModoOperacao(texto, DiretorioLogErro()); }),
      Ligar("CaracteresRemoverAcentos", CaracteresRemoverAcentos),
      Ligar("IdCSRT", IdCSRT),
      Ligar("CSRT", CSRT),
      Ligar("ValidarEsquemaAntesEnvio", ValidarEsquemaAntesEnvio),
      Ligar("AtualizarArquivoServidores", AtualizarArquivoServidores),
      Ligar("DiagnosticMode", DiagnosticMode),
      {"NomeCertificado", [this] { return TrimRight(NomeCertificado().Text()); },
       [this](std::string_view texto) { NomeCertificado().SetText(texto); }},
      Ligar("TipoCertificado", TipoCertificado, CertificadoKindToStr, StrToCertificadoKind),
      Ligar("CaminhoCertificado", CaminhoCertificado),
      Ligar("SenhaCertificado", SenhaCertificado),
      Ligar("PinCode", PinCode),
      Ligar("Proxy", Proxy),
      Ligar("Usuario", Usuario),
      Ligar("Senha", Senha),
      Ligar("TimeOut", TimeOut),
      Ligar("IgnoreInvalidCertificates", IgnoreInvalidCertificates),
      Ligar("ConexaoSegura", ConexaoSegura),
      Ligar("HttpLibs", HttpLibs),
      Ligar("DanfeSimplificado", DanfeSimplificado),
      Ligar("ValidarSubreport", ValidarSubreport),
      Ligar("AnexarDanfePDF", AnexarDanfePDF),
      {"EntregaXML", [] { return "exEmail"; }, ignorar},
      Ligar("SectionINI", SectionINI),
      Ligar("DiretorioLog", this, &Eu::DiretorioLog, &Eu::SetDiretorioLog),
      Ligar("DiretorioLogErro", this, &Eu::DiretorioLogErro, &Eu::SetDiretorioLogErro),
      Ligar("DiretorioTemporario", this, &Eu::DiretorioTemporario, &Eu::SetDiretorioTemporario),
      Ligar("DiretorioTemplates", this, &Eu::DiretorioTemplates, &Eu::SetDiretorioTemplates),
      Ligar("DiretorioEsquemas", this, &Eu::DiretorioEsquemas, &Eu::SetDiretorioEsquemas),
      Ligar("ArquivoServidoresHom", this, &Eu::ArquivoServidoresHom, &Eu::SetArquivoServidoresHom),
      Ligar("ArquivoServidoresProd", this, &Eu::ArquivoServidoresProd, &Eu::SetArquivoServidoresProd),
  };
}

}  // namespace kmr::nfe
