// The exchanges with the tax authority. All follow Trocar, and differ in their row and their own checks.

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/component/kmrNFe.h"
#include "nfe/src/component/kmrNFeInterface.h"
#include "platform/runtime/Finally.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;
using vornalt::TkmrVornaltUtils;

// One row describes one kind of exchange, so a new one needs a row and its checks, not another
// copy of Trocar. Rows with designated names must keep the order of these fields.
struct TOperacaoSefaz {
  std::string_view comando;  // of "Mapping.txt"; empty where the request is not checked here
  std::string_view log_pedido;
  std::string_view log_retorno;
  std::string_view falha;
  // Defaults to the same row's log_retorno, so kStatus gets "sta" without naming it twice.
  // kSincrono sets it apart: its reply is logged as "rec-sinc" but takes its file name from
  // "env-sinc-ret".
  std::string_view arquivo_do_retorno = log_retorno;
  bool registra_depois = false;  // the request is logged only once it has its reply
  bool lote = false;             // each of its notes gets a reference to the request's log
};

namespace {

constexpr TOperacaoSefaz kStatus{"STATUS", "ped-sta", "sta", "Erro ao consultar status do serviço: "};
constexpr TOperacaoSefaz kRecibo{"CONSULTARECIBO", "ped-rec", "pro-rec", "Erro ao consultar recibo: "};
constexpr TOperacaoSefaz kInutilizacao{"INUTILIZACAO", "ped-inu", "inu", "Erro ao inutilizar NF-e: "};
constexpr TOperacaoSefaz kGtin{"CONSULTAGTIN", "ped-gtin", "gtin", "Erro ao consultar GTIN: "};
constexpr TOperacaoSefaz kConsulta{.comando = "CONSULTANF",
                                   .log_pedido = "ped-sit",
                                   .log_retorno = "sit",
                                   .falha = "Erro ao consultar NF-e: ",
                                   .registra_depois = true};
constexpr TOperacaoSefaz kCadastro{.comando = "CONSULTACADASTRO",
                                   .log_pedido = "ped-cad",
                                   .log_retorno = "cad",
                                   .falha = "Erro ao consultar cadastro: ",
                                   .registra_depois = true};
// Has no comando, like kSincrono: ValidarLoteParaEnvio has already checked these requests against
// "ENVIO" when ValidarEsquemaAntesEnvio is on.
constexpr TOperacaoSefaz kLote{
    .log_pedido = "env-lot", .log_retorno = "rec", .falha = "Erro ao enviar NF-e: ", .lote = true};
constexpr TOperacaoSefaz kSincrono{.log_pedido = "env-sinc-lot",
                                   .log_retorno = "rec-sinc",
                                   .falha = "Erro ao enviar NF-e (síncrono): ",
                                   .arquivo_do_retorno = "env-sinc-ret",
                                   .lote = true};

}  // namespace

// What an exchange leaves to its caller: the reply to return, and the log names that the follow-up
// steps need to tie notes and receipts to their logs.
struct TkmrNFe::Troca {
  std::string resposta;
  std::string log_pedido;  // bare names
  std::string log_retorno;
};

// Runs one exchange: schema check, request log, post, reply log. id goes into the log names, and
// postar makes the actual call on the service it is given.
TkmrNFe::Troca TkmrNFe::Trocar(const TOperacaoSefaz& operacao, Texto id, Texto pedido,
                               const std::function<std::string(TkmrNFEInterface&)>& postar) {
  TkmrNFEInterface& servico = GetInterfaceNFe();
  if (!operacao.comando.empty()) ValidarEsquemaXml(pedido, operacao.comando);

  Troca troca;
  // Logged before the post, the request stays on record even if the post throws. Rows with
  // registra_depois leave no log of a failed post.
  if (!operacao.registra_depois) troca.log_pedido = SaveLog(pedido, operacao.log_pedido, id);
  // Needs the name set just above, so a row with lote must not also set registra_depois.
  if (operacao.lote) GravarReferenciasEnvioLote(troca.log_pedido);
  // Only the post is wrapped with the row's falha text; errors from the schema check or from
  // logging pass through as they are.
  troca.resposta = FalhandoComo<EkmrNFeException>(operacao.falha, [&] { return postar(servico); });
  if (operacao.registra_depois) troca.log_pedido = SaveLog(pedido, operacao.log_pedido, id);
  troca.log_retorno = SaveLog(troca.resposta, operacao.log_retorno, id,
                              TkmrVornaltUtils::GetLogFileName(operacao.arquivo_do_retorno, id));
  return troca;
}

// The list is chosen only after its download, which may be what brings it.
void TkmrNFe::PrepararOperacao() {
  UpdateIniServidores();
  RefreshNFeData();
  CheckCertificate();
}

void TkmrNFe::ExigirSemAcentos(Texto valor, Texto mensagem) {
  // Compares the value with its copy stripped of accents: "São" differs from "Sao" and throws,
  // "123" passes. The message needs a %s for the value.
  if (TkmrVornaltUtils::RemoveAccents(valor) != valor)
    throw EkmrNFeCheckParams(Fmt(mensagem, valor), DiretorioLogErro());
}

std::string TkmrNFe::StatusDoServico() {
  PrepararOperacao();
  // std::function accepts the member pointer and calls it on the service. The id is empty because
  // a status query concerns no particular note.
  return Trocar(kStatus, "", GetInterfaceNFe().GetPedido_Status(), &TkmrNFEInterface::StatusDoServico).resposta;
}

std::string TkmrNFe::ConsultarNF(Texto nota_id) {
  PrepararOperacao();
  ExigirSemAcentos(nota_id, "ID da Nota não pode conter acentos: %s");
  const Troca troca = Trocar(kConsulta, nota_id, GetInterfaceNFe().GetPedido_ConsultarNF(nota_id),
                             [&](auto& servico) { return servico.ConsultarNF(nota_id); });
  // The recipient's XML is made from the logged reply, so it is tried only when logs are kept on
  // disk.
  if (SalvarLogsEmDisco && CStatAutorizado(troca.resposta)) GerarXmlDestinatarioNota(nota_id, troca.log_retorno);
  return troca.resposta;
}

std::string TkmrNFe::EnviarNF(Texto num_lote, Texto lote_notas, bool compactado) {
  // Catches a batch of nothing but blanks, which the emptiness test in ValidarTamanhoArquivoEnvio
  // would let through, and does so before the server list and certificate are touched.
  if (TrimView(lote_notas).empty())
    throw EkmrNFeCheckParams("Favor preencher o parâmetro aLoteNotas", DiretorioLogErro());
  PrepararOperacao();
  const std::string pedido = ValidarLoteParaEnvio(num_lote, lote_notas);
  const Troca troca =
      Trocar(kLote, num_lote, pedido, [&](auto& servico) { return servico.EnviarNF(pedido, compactado); });
  const std::string recibo = ExtrairNRec(troca.resposta);
  // Trocar has already written the references of the notes. This one ties the receipt to the
  // request's log and has to wait, since the receipt number arrives in the reply.
  if (SalvarLogsEmDisco && !recibo.empty()) GravarReferenciaEnvioLote(recibo, troca.log_pedido);
  return troca.resposta;
}

std::string TkmrNFe::EnviarNFSincrono(Texto num_lote, Texto lote_nota, bool compactado) {
  if (VersaoManual() < TVersaoManual::vm50a) {
    throw EkmrNFeException("Só é possível fazer o envio síncrono de NF-e com versão manual 5.0a ou superior.");
  }
  if (TrimView(lote_nota).empty())
    throw EkmrNFeCheckParams("Favor preencher o parâmetro aLoteNota", DiretorioLogErro());
  if (TkmrNFeXmlUtils::GetNumNotas(lote_nota) > 1) {
    throw EkmrNFeCheckParams("O lote de notas para envio síncrono deve conter somente uma NF-e", DiretorioLogErro());
  }
  PrepararOperacao();
  // The shared template asks for an asynchronous send, so the built request is switched here. The
  // tag must keep this exact spelling in the template, or the swap finds nothing. The schema check
  // has already run, on the text with 0.
  const std::string pedido =
      ReplaceFirst(ValidarLoteParaEnvio(num_lote, lote_nota), "<indSinc>0</indSinc>", "<indSinc>1</indSinc>");
  // With a single note in the batch, the logs go under its key instead of the batch number, and
  // the recipient's XML uses the same key.
  const std::string chave = ExtrairChaveNFe(lote_nota);
  const Troca troca =
      Trocar(kSincrono, chave, pedido, [&](auto& servico) { return servico.EnviarNFSincrono(pedido, compactado); });
  // The status is read inside infProt because the reply also has an outer cStat, which speaks of
  // the batch and not of the note.
  if (SalvarLogsEmDisco && CStatAutorizado(TkmrVornaltUtils::GetValueTag("infProt", troca.resposta))) {
    GerarXmlDestinatarioNota(chave, troca.log_retorno);
  }
  return troca.resposta;
}

std::string TkmrNFe::ConsultarRecibo(Texto num_recibo) {
  PrepararOperacao();
  if (Length(num_recibo) != 15) {
    throw EkmrNFeCheckParams(Fmt("Número do Recibo deve ter exatamente 15 dígitos: %s", Excerpt(num_recibo)),
                             DiretorioLogErro());
  }
  ExigirSemAcentos(num_recibo, "Número do Recibo não pode conter acentos: %s");
  const Troca troca = Trocar(kRecibo, num_recibo, GetInterfaceNFe().GetPedido_ConsultaRecibo(num_recibo),
                             [&](auto& servico) { return servico.ConsultarRecibo(num_recibo); });
  // The outer cStat is the right one here, as a receipt may cover several notes; what becomes of
  // each is left to GerarXmlDestinatarioRecibo.
  if (SalvarLogsEmDisco && GetTagContent("cStat", troca.resposta) == "104") {
    GerarXmlDestinatarioRecibo(num_recibo, troca.log_retorno);
  }
  return troca.resposta;
}

std::string TkmrNFe::ConsultarGTIN(Texto gtin) {
  // Takes the last two steps of PrepararOperacao only; the server list is not updated for this
  // query.
  RefreshNFeData();
  CheckCertificate();
  return Trocar(kGtin, gtin, GetInterfaceNFe().GetPedido_ConsultaGTIN(gtin),
                [&](auto& servico) { return servico.ConsultarGTIN(gtin); })
      .resposta;
}

// Throws EkmrNFeCheckParams for the justification and EkmrNFeRuleException for the range, so a
// caller can tell them apart. A justification of 14 characters fails, one of 15 passes.
void TkmrNFe::ValidarInutilizacao(Texto nf_ini, Texto nf_fin, Texto justificativa) {
  if (Length(justificativa) < 15) {
    throw EkmrNFeCheckParams(Fmt("Justificativa deve conter no mínimo 15 caracteres: %s", Excerpt(justificativa)),
                             DiretorioLogErro());
  }
  // As doubles, since the difference of two 64-bit numbers may not be one.
  if (static_cast<double>(StrToInt64(nf_fin)) - static_cast<double>(StrToInt64(nf_ini)) > 10000) {
    throw EkmrNFeRuleException(
        "[I04]: 201 - Rejeição: Número máximo de numeração a inutilizar ultrapassou o limite (10000).",
        DiretorioLogErro());
  }
}

std::string TkmrNFe::MontarInfInut(Texto id, Texto ano, Texto cnpj_cpf, Texto modelo, Texto serie, Texto nf_ini,
                                   Texto nf_fin, Texto justificativa) {
  // The values fill the template by position, so their order must match its placeholders. The
  // justification is free text and is escaped, so that an "&" in it cannot break the XML.
  return Format(LoadTemplate("infinut_inutilizarnf.xml"), Concat("ID", id), nfe_data_.AmbienteStr, nfe_data_.LocalCode,
                ano, DocumentoToTag(VersaoManual() == TVersaoManual::vm60, cnpj_cpf), modelo, serie, nf_ini, nf_fin,
                EscaparEntidadesXml(justificativa));
}

std::string TkmrNFe::MontarPedidoInutilizacao(Texto inf_inut) {
  return Format(LoadTemplate("assinar_inutilizacao.xml"), inf_inut, "");
}

std::string TkmrNFe::InutilizarNF(Texto /*nota_id*/, Texto ano, Texto cnpj_cpf, Texto modelo, Texto serie, Texto nf_ini,
                                  Texto nf_fin, Texto justificativa) {
  // The key is worked out from the fields themselves, which is why the nota_id parameter has no
  // name and is ignored.
  const std::string id = CalculaChaveInutilizacao(ano, cnpj_cpf, modelo, serie, nf_ini, nf_fin);
  CheckCertificate();
  ValidarInutilizacao(nf_ini, nf_fin, justificativa);

  const std::string inf_inut = MontarInfInut(id, ano, cnpj_cpf, modelo, serie, nf_ini, nf_fin, justificativa);
  // PrepararTexto comes before signing because the signature covers infInut: a change to that text
  // afterwards would make it invalid.
  const std::string assinada = AssinarElemento(PrepararTexto(MontarPedidoInutilizacao(inf_inut)), "infInut");
  // Two texts go on from here: pedido is checked, logged and used for the final document, while
  // the service call receives assinada.
  const std::string pedido = GetInterfaceNFe().GetPedido_InutilizarNF(assinada);

  // A copy, so that the schema check can be dropped for this call without altering the shared row.
  TOperacaoSefaz operacao = kInutilizacao;
  if (Length(cnpj_cpf) == 11) operacao.comando = {};  // the national schema knows no CPF
  const Troca troca = Trocar(operacao, Concat(ano, cnpj_cpf, modelo, serie, nf_ini, nf_fin), pedido,
                             [&](auto& servico) { return servico.InutilizarNF(assinada); });
  if (SalvarLogsEmDisco && GetTagContent("cStat", troca.resposta) == "102")
    MontarProcInutNFe(id, pedido, troca.resposta);
  return troca.resposta;
}

// Returns the document as an element named after its type, so "CPF" with 11 digits gives a CPF
// element. Lengths are exact for CNPJ and CPF, and a minimum of 3 for IE.
std::string TkmrNFe::MontarDocumentoCadastro(Texto documento, Texto tp_documento) {
  const auto exigir = [&](bool condicao, Texto mensagem, Texto valor) {
    if (!condicao) throw EkmrCheckParams(Fmt(mensagem, valor), DiretorioLogErro());
  };
  const std::size_t tamanho = Length(documento);
  if (SameText(tp_documento, "CNPJ")) {
    exigir(tamanho == 14, "O CNPJ %s deve conter exatamente 14 dígitos.", documento);
  } else if (SameText(tp_documento, "CPF")) {
    exigir(tamanho == 11, "O CPF %s deve conter exatamente 11 dígitos.", documento);
  } else {
    // Reached by whatever is neither CNPJ nor CPF, so an unknown type is refused before its length
    // is looked at.
    exigir(SameText(tp_documento, "IE"), "Tipo de Documento: %s inválido. Informe: [CNPJ, CPF ou IE]", tp_documento);
    exigir(tamanho >= 3, "A Inscrição Estadual %s deve conter pelo menos 3 dígitos.", documento);
  }
  return MontarTag(tp_documento, EscaparEntidadesXml(documento));
}

std::string TkmrNFe::ConsultarCadastro(Texto documento, Texto tp_documento, Texto uf) {
  // An empty uf means the component's own state, read before nfe_data_ is changed below.
  if (uf.empty()) uf = UF();
  RefreshNFeData();
  CheckCertificate();
  const TkmrNFEInterface& consultado = GetInterfaceNFe();
  const std::string elemento = MontarDocumentoCadastro(documento, tp_documento);

  // For this call the templates and the address are those of the state asked about.
  TNFeData nossos = nfe_data_;
  // Puts our own data back on every way out, exceptions included. Until then the whole component
  // sees the other state's data, so nothing after this line may count on our own UF.
  const Finally restaurar([&] { nfe_data_ = std::move(nossos); });
  nfe_data_.UF = uf;
  nfe_data_.LocalCode = UFToCodigo(uf);
  // Looks up the address with nfe_data_ as it stands, so it must be called after UF and LocalCode
  // are set.
  const auto oferece = [&](Texto servico) { return !consultado.GetWSAddress(servico, false).empty(); };
  // At vm60 a state with CadConsulta4 keeps its version. Without it, or from vm50a up to vm60, the
  // state must offer CadConsulta3 and the call goes out as vm50a. Versions below vm50a skip the
  // block.
  if (VersaoManual() >= TVersaoManual::vm50a && !(VersaoManual() == TVersaoManual::vm60 && oferece("CadConsulta4"))) {
    if (!oferece("CadConsulta3")) {
      throw EkmrNFeException(Fmt("A UF %s não possui serviço definido para ConsultarCadastro.", uf),
                             DiretorioLogErro());
    }
    nfe_data_.VersaoManual = TVersaoManual::vm50a;
  }
  // The request is built only now, after the state and version are settled. The reply is already
  // in the returned string when restaurar runs.
  return Trocar(kCadastro, documento, consultado.GetPedido_ConsultaCadastro(uf, elemento),
                [&](auto& servico) { return servico.ConsultarCadastro(uf, elemento); })
      .resposta;
}

}  // namespace kmr::nfe
