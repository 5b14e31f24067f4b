// The DF-e distribution query, and the two older services that it replaced.

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/events/kinds/Tipo.h"
#include "nfe/src/events/kmrNFeEventos.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using eventos::AutorParaModelo;

namespace {

constexpr std::size_t kTamanhoNsu = 15;
constexpr std::size_t kMaximoDeDownloads = 10;

template <class Erro>
void Recusar(bool falhou, const ExceptionMessage& mensagem, std::string_view path_log) {
  if (falhou) throw Erro(mensagem, path_log);
}

std::string GrupoDaConsulta(TNSUKind tipo, std::string_view nsu, std::string_view chave) {
  if (tipo == TNSUKind::nkUltimo) return MontarTag("distNSU", MontarTag("ultNSU", nsu));
  if (tipo == TNSUKind::nkEspecifico) return MontarTag("consNSU", MontarTag("NSU", nsu));
  return MontarTag("consChNFe", MontarTag("chNFe", EscaparEntidadesXml(chave)));
}

// Commas and blanks separate, except between double quotes.
std::vector<std::string_view> SepararChaves(std::string_view texto) {
  static const Regex kItem(R"re("([^"]*)"|[^,\x00-\x20]+)re");
  std::vector<std::string_view> chaves;
  for (const RegexMatch& item : kItem.FindAll(texto)) chaves.push_back(item[1].empty() ? item[0] : item[1]);
  return chaves;
}

}  // namespace

std::string TkmrNFeEventos::ConsultarDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, TNSUKind tipo,
                                                     Texto chave) {
  ValidarConsultaDistribuicaoDFe(codigo_uf, cnpj_cpf, nsu, chave);
  return Proteger<EkmrNFeEventosException>(
      R"(Um problema foi encontrado durante a Consulta de Distribuição DF-e: "%s")", DiretorioLogErro, [&] {
        std::string resposta =
            EnviarConsultaDFe(MontarXmlConsultaDistribuicaoDFe(codigo_uf, cnpj_cpf, nsu, tipo, chave));
        if (tipo == TNSUKind::nkConsChNFe && ContainsText(resposta, "docZip") && TemFormatoDeChave(chave)) {
          const std::string nota = Descompactar(utils_.GetValueTag("docZip", resposta, "loteDistDFeInt"));
          WriteFile(JoinPath(PrepararPastaDownloads(), Concat(chave, "-nfe.xml")), nota);
        }
        return resposta;
      });
}

std::string TkmrNFeEventos::MontarXmlConsultaDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, TNSUKind tipo,
                                                             Texto chave) const {
  return Trim(Format(CarregarTemplate("consulta_distribuicaodfe.xml"), AmbienteToStr(Ambiente), codigo_uf,
                     DocumentoToTag(true, cnpj_cpf), GrupoDaConsulta(tipo, nsu, chave)));
}

void TkmrNFeEventos::ValidarConsultaDistribuicaoDFe(Texto codigo_uf, Texto cnpj_cpf, Texto nsu, Texto chave) const {
  const Texto log = DiretorioLogErro;
  const std::size_t tamanho = Length(cnpj_cpf);
  Recusar<EkmrNFeDFeUFInvalidaException>(Length(TrimView(codigo_uf)) != 2, "Código da UF deve ter dois digitos.", log);
  Recusar<EkmrNFeDFeUFInvalidaException>(!SomenteNumeros(codigo_uf), "Código da UF deve conter somente números.", log);
  Recusar<EkmrNFeDFeNSUInvalidaException>(nsu != "0" && Length(nsu) != kTamanhoNsu, "NSU deve conter 15 dígitos.", log);
  Recusar<EkmrNFeDFeNSUInvalidaException>(!SomenteNumeros(nsu), "NSU deve conter somente números.", log);
  Recusar<EkmrNFeDFeCNPJInvalidoException>(tamanho != 11 && tamanho != 14,
                                           "Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos.", log);
  Recusar<EkmrNFeDFeCPFInvalidoException>(tamanho == 11 && !utils_.ValidateCPF(cnpj_cpf), "CPF é inválido.", log);
  Recusar<EkmrNFeDFeCNPJInvalidoException>(tamanho == 14 && !utils_.ValidateCNPJ(cnpj_cpf), "CNPJ é inválido.", log);
  Recusar<EkmrNFeDFeChaveInvalidaException>(!chave.empty() && Length(chave) != kTamanhoChaveNFe,
                                            "Chave da consulta precisa ter 44 digitos", log);
}

std::string TkmrNFeEventos::ConsultarNFeDestinadas(int ind_nfe, int ind_emi, Texto ult_nsu) {
  if (TrimView(ult_nsu).empty()) ult_nsu = "0";
  ValidarConsultaNFeDestinadas(ind_nfe, ind_emi, ult_nsu);
  return Proteger<EkmrNFeEventosException>(
      R"(Um problema foi encontrado durante a Consulta de NF Destinadas: "%s")", DiretorioLogErro, [&] {
        const std::string modelo = CarregarTemplate("consulta_nfdestinadas.xml");
        return EnviarConsultaDestinadas(
            Format(modelo, AmbienteToStr(Ambiente), AutorParaModelo(modelo, CNPJ), ind_nfe, ind_emi, ult_nsu));
      });
}

void TkmrNFeEventos::ValidarConsultaNFeDestinadas(int ind_nfe, int ind_emi, Texto ult_nsu) const {
  const Texto log = DiretorioLogErro;
  ValidarInteressado();
  Recusar<EkmrNFeEventosIndNFeInvalidException>(ind_nfe < 0 || ind_nfe > 2,
                                                "Indicador de NF-e (indNFe) da Consulta é inválido.", log);
  Recusar<EkmrNFeEventosIndEmiInvalidException>(ind_emi < 0 || ind_emi > 1,
                                                "Indicador do Emissor (indEmi) da NF-e é inválido.", log);
  Recusar<EkmrNFeEventosUltNSUInvalidException>(!SomenteNumeros(ult_nsu),
                                                "Último NSU (ultNSU) deve conter apenas números.", log);
  Recusar<EkmrNFeEventosUltNSUInvalidException>(ult_nsu.size() > kTamanhoNsu,
                                                "Último NSU (ultNSU) deve conter apenas no máximo 15 dígitos.", log);
}

void TkmrNFeEventos::ValidarInteressado() const {
  const bool cpf = Length(CNPJ) == 11;
  Recusar<EkmrNFeEventosCNPJInvalidException>(cpf ? !utils_.ValidateCPF(CNPJ) : !utils_.ValidateCNPJ(CNPJ),
                                              cpf ? "CPF é inválido." : "CNPJ é inválido.", DiretorioLogErro);
}

std::string TkmrNFeEventos::DownloadNFe(Texto chaves) {
  const std::string elementos = MontarChavesDownload(chaves);
  return Proteger<EkmrNFeEventoDownloadNFeException>(
      R"(Um problema foi encontrado durante o Download da NFe: "%s")", DiretorioLogErro, [&] {
        const std::string modelo = CarregarTemplate("evento_downloadNFe.xml");
        std::string resposta =
            EnviarDownloadNFe(Format(modelo, AmbienteToStr(Ambiente), AutorParaModelo(modelo, CNPJ), elementos));
        if (GetTagContent("cStat", resposta) == "139") SalvarNotasBaixadas(resposta);
        return resposta;
      });
}

std::string TkmrNFeEventos::MontarChavesDownload(Texto chaves) const {
  const auto recusar = [this](bool falhou, const ExceptionMessage& mensagem) {
    Recusar<EkmrNFeEventosChaveInvalidException>(falhou, mensagem, DiretorioLogErro);
  };
  ValidarInteressado();
  const std::vector<Texto> lista = SepararChaves(chaves);
  recusar(lista.empty(), "Nenhuma Chave de NF-e foi informada.");
  Recusar<EkmrNFeEventoDownloadLimitNotasException>(lista.size() > kMaximoDeDownloads,
                                                    "São permitidas no máximo 10 notas por solicitação de download.",
                                                    DiretorioLogErro);
  std::string elementos;
  for (const Texto chave : lista) {
    recusar(Length(chave) != kTamanhoChaveNFe,
            Fmt(R"(A Chave "%s" é inválida. Deve conter exatamente 44 dígitos)", chave));
    recusar(!TemAlfabetoDeChave(chave),
            Fmt(R"(A Chave "%s" é inválida. Deve conter apenas números, e letras maiúsculas só no CNPJ)", chave));
    elementos += MontarTag("chNFe", chave);
  }
  return elementos;
}

void TkmrNFeEventos::SalvarNotasBaixadas(Texto resposta) const {
  const std::string pasta = PrepararPastaDownloads();
  constexpr Texto kErro = R"(Um problema foi encontrado durante da descompactação das NFe: "%s")";
  Proteger<EkmrNFeEventoDownloadNFeException>(kErro, DiretorioLogErro, [&] {
    for (const std::string& ret_nfe : ElementosXml("retNFe", resposta)) SalvarNotaBaixada(ret_nfe, pasta);
  });
}

void TkmrNFeEventos::SalvarNotaBaixada(Texto ret_nfe, Texto pasta) const {
  const std::string chave = GetTagContent("chNFe", ret_nfe);
  if (GetTagContent("cStat", ret_nfe) != "140" || !TemFormatoDeChave(chave)) return;
  const bool compactada = ContainsText(ret_nfe, "NFeZip");
  const auto parte = [&](Texto nome) {
    return compactada ? RemoverDeclaracaoXml(Descompactar(GetTagContent(Concat(nome, "Zip"), ret_nfe)))
                      : ElementoXml(nome, ret_nfe);
  };
  const std::string nota = parte("NFe");
  if (nota.empty()) return;
  const std::string arquivo = JoinPath(pasta, chave + "-NFe.xml");
  WriteFile(arquivo, Format(CarregarTemplate("resposta_eventoDownloadNFe.xml"), nota, parte("protNFe")));
  DispararDownloadNFe(arquivo);
}

std::string TkmrNFeEventos::Descompactar(Texto base64) const {
  std::string documento = utils_.DecompressBase64Gz(base64);
  Recusar<EkmrNFeDescompactarXMLException>(documento.empty(), "Não foi possível descompactar o documento recebido.",
                                           DiretorioLogErro);
  return documento;
}

std::string TkmrNFeEventos::PrepararPastaDownloads() const {
  std::string pasta = utils_.ExpandPath(DiretorioDownloads);
  try {
    ForceDirectories(pasta);
  } catch (const EInOutError&) {
    pasta = ResolvePath(HostFolder() + RemoveChars(pasta, ":"));
    ForceDirectories(pasta);
  }
  return pasta;
}

}  // namespace kmr::nfe
