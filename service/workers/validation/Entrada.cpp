#include "service/workers/validation/Entrada.h"

#include <array>
#include <atomic>
#include <optional>

#include "backends/engine/Kestrum.h"

#include "nfe/src/common/utils/Conversoes.h"
#include "nfe/src/common/utils/Pastas.h"
#include "platform/crypto/XmlSignature.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Regex.h"
#include "platform/xml/Xml.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/repository/kmrKestrumNFeRepositorio.h"
#include "service/utils/ArvoreDoXml.h"
#include "service/utils/DataDeEmissao.h"
#include "service/utils/DeclaracoesDeNamespace.h"
#include "service/utils/NotasSemAssinatura.h"
#include "service/utils/PacoteDaNota.h"
#include "service/utils/PreparoDaAuditoria.h"
#include "service/utils/ResultadoDoLote.h"
#include "service/utils/Tx2.h"
#include "service/utils/kmrKestrumUtils.h"
#include "service/workers/Preparation.h"
#include "service/workers/validation/ConversaoEAssinatura.h"

namespace kmr::service {

using namespace platform;

namespace {

// The day is read from the tree, the one that the batch reads each note's from: the text would miss a tag that holds
// blanks, attributes or line breaks. Without the tree, as when an envelope was taken off, the text is parsed.
TEmissao EmissaoDoXml(const TqbProduct& record, std::string_view xml) {
  const TArvoreDoXml* arvore = ArvoreDoXml(record);
  std::optional<XmlDocument> lida;
  if (!arvore) {
    try {
      lida = LerArvoreDaEntrada(xml);
    } catch (const EXmlParseError&) {
      // Without a day, the batch's judgement of the text names what is wrong with it.
    }
  }
  const XmlDocument* documento = arvore ? &arvore->Documento : lida ? &*lida : nullptr;
  return {TkmrKestrumNFeUtils::GetVersaoXml(xml), documento ? DiaDoXml(*documento) : ""};
}

// Not a text that calls itself REC ("formato=rec", which IsXML sees): a value of a REC may well say "incluir", and a
// header would then have it converted as TX2 and refused. A byte-order mark does not hide the "<" of XML either.
bool Tx2SemCabecalho(std::string_view entrada) {
  return !TrimView(WithoutBom(entrada)).starts_with('<') && ContainsText(entrada, "incluir") &&
         TkmrKestrumUtils::IsXML(entrada);
}

bool DestinatarioNoExterior(std::string_view texto, bool tx2) {
  static const Regex kRecNoExterior(R"(E05\|(?:[^|]*\|){6}EX\|(?:[^|]*\|){3})");
  return tx2 ? ContainsText(texto, "UF_E12=EX") : kRecNoExterior.IsMatch(texto);
}

nfe::TVersaoManual ManualDaConversao(std::string_view nome) {
  const std::string manual = LowerCase(nome);
  if (manual == "vm40") return nfe::TVersaoManual::vm40;
  if (manual == "vm50") return nfe::TVersaoManual::vm50;
  if (manual == "vm50a") return nfe::TVersaoManual::vm50a;
  if (manual == "vm60") return nfe::TVersaoManual::vm60;
  throw EkmrKestrumNFeConverterTX2ouRECException(Fmt("A versão de manual %s não permite conversão.", nome));
}

void GuardarAssinado(TqbProduct& record, std::string_view assinado) {
  const std::string versao = TkmrKestrumNFeUtils::GetVersaoXml(assinado);
  record["versao"].SetAsString(versao);
  record["xml"].TakeString(TkmrKestrumNFeUtils::InsereCabecalhoDeEnvioDeLote(assinado, versao, 1));
}

constexpr std::string_view kIlegivel = "DocumentoIlegivel";

// A failure of `action` is the input's fault, but for a lack of memory.
template <class Action>
void DoDocumento(TqbProduct& record, const Action& action) {
  try {
    action();
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    record.EnsureElement("PT_Boolean", kIlegivel).SetAsBoolean(true);
    throw;
  }
}

// Starts compiling the schema by which the engine judges the notes when the package is this one, so that the work
// that comes first goes on meanwhile.
// An audit starts it once for each package and layout.
void CompilarEsquemaAntes(const TqbProduct& record, std::string_view manual, std::string_view pacote) {
  const std::string leiaute = record["versao"].AsString();
  try {
    Lembrado(record, Concat("esquema-antes\n", manual, "\n", pacote, "\n", leiaute), [&] {
      engine::CompileSchemaAhead(PastaDoPacoteDeEsquemas(Configuracao(record, "PathXsd"), manual, pacote), manual,
                                 pacote, leiaute);
      return true;
    });
  } catch (const EkmrKestrumNFeConfigException&) {
    // The worker that reads the settings says so.
  }
}

// A cold process reads the version table only once its connection to the database opens, and only then can the package
// that the table names start compiling. So, before that, the one that the installation's own periods name for the day
// starts: the table names it too unless someone edited the table, and a wrong guess costs only processor time. Once
// per process, as later requests find the connection open.
void CompilarEsquemaPrevisto(const TqbProduct& record) {
  static std::atomic<bool> previsto = false;
  if (previsto.exchange(true)) return;
  try {
    const std::string esquemas = nfe::ResolverCaminho(Configuracao(record, "PathXsd"));
    const std::optional<TVigenciaDoPacote> pacote =
        PacotePrevisto(record["versao"].AsString(), record["DataEmissao"].AsString(),
                       [&](const TVigenciaDoPacote& candidato) { return PacoteInstalado(esquemas, candidato); });
    if (pacote) CompilarEsquemaAntes(record, pacote->manual, pacote->pacote);
  } catch (const platform::Exception&) {
    // The choice that the table makes meets it again, and says what is wrong.
  }
}

}  // namespace

bool TkmrIdentificaFormatoDeEntradaWorker::EhIlegivel(const TqbProduct& record) {
  return record.Has(kIlegivel) && record[kIlegivel].AsBoolean();
}

struct TkmrIdentificaFormatoDeEntradaWorker::TFormato {
  std::string_view nome;
  std::string (*sem_envelope)(std::string_view entrada);
  TEmissao (*emissao)(std::string_view entrada);  // of the text formats; that of XML is read from its tree
  std::optional<nfe::TLayoutConvKind> layout;     // of the text formats
  // Whether sem_envelope may change the input, told without a copy; without it, sem_envelope is tried.
  bool (*tem_envelope)(std::string_view entrada) = nullptr;
};

void TkmrIdentificaFormatoDeEntradaWorker::CheckParams(TqbProduct& record) {
  std::string_view entrada = record.Has("xml") ? record["xml"].AsStringView() : "";
  // XML whose bytes are not UTF-8 is judged as the code page of its accents, and each of its notes rejected for it.
  if (!IsValidUtf8(entrada) && TkmrKestrumUtils::IsConteudoXML(entrada)) {
    record["xml"].TakeString(AnsiToUtf8(entrada));
    entrada = record["xml"].AsStringView();
    record.EnsureElement("PT_Boolean", kForaDoUtf8Declarado).SetAsBoolean(true);
  }
  DoDocumento(record, [&] {
    if (entrada.empty()) throw EkmrCheckParamsException("Campo xml deve ser informado");
    CheckInputSize(kDecodedDocument, entrada.size());
    // A TX2 without its header names no format, so it passes for XML, and a value that says "xml" (an address, a free
    // text) would have it refused as broken XML. ExecuteWorker gives it its header and reads it as TX2.
    if (TkmrKestrumUtils::IsConteudoXML(entrada) && !Tx2SemCabecalho(entrada)) {
      auto arvore = std::make_unique<TArvoreDoXml>(VerificarXML(entrada));
      if (const std::string demais = DeclaracoesDemais(arvore->Documento); !demais.empty())
        throw EkmrCheckParamsException(demais);
      GuardarArvore(record, std::move(arvore));
    }
  });
}

XmlDocument TkmrIdentificaFormatoDeEntradaWorker::VerificarXML(std::string_view xml) {
  try {
    return LerArvoreDaEntrada(xml);
  } catch (const EXmlParseError& error) {
    throw EkmrCheckParamsException(XmlInvalido(error));
  }
}

void TkmrIdentificaFormatoDeEntradaWorker::ExecuteWorker(TqbProduct& record) {
  const TFormato* formato = nullptr;
  DoDocumento(record, [&] {
    formato = &NormalizarEntrada(record);
    if (formato->layout) GuardarArvore(record, nullptr);
    IdentificarDataEmissao(record, record["xml"].AsStringView(), *formato);
  });
  CompilarEsquemaPrevisto(record);
  // While the database opens, the signer's key of the first note is read for the check that comes later.
  if (const TArvoreDoXml* arvore = ArvoreDoXml(record))
    if (const XmlNode nota = arvore->Documento.Node().Descendant("infNFe")) ReadSignatureKey(nota);
  // The table, not a guess made before it is read, names the package to compile ahead: a guess would cost a second
  // compilation for a note of any other period.
  PesquisarVersaoEsquema(record);
  CompilarEsquemaAntes(record, record["VersaoManual"].AsString(), record["VersaoEsquema"].AsString());

  // Read in place, for a batch may be large: only the signed notes replace it, once they are made.
  const std::string_view entrada = record["xml"].AsStringView();
  if (formato->layout) {
    DoDocumento(record, [&] { Converter(record, TrimView(entrada), *formato); });
  } else {
    AssinarOQueFalta(record, entrada);
  }
}

void TkmrIdentificaFormatoDeEntradaWorker::AssinarOQueFalta(TqbProduct& record, std::string_view entrada) {
  std::optional<XmlDocument> lida;
  const TArvoreDoXml* arvore = ArvoreDoXml(record);
  if (!arvore) {
    try {
      lida = LerArvoreDaEntrada(entrada);
    } catch (const EXmlParseError&) {
      return;  // the batch's judgement of the text names what is wrong with it
    }
  }
  const XmlDocument& documento = arvore ? arvore->Documento : *lida;
  const std::string certificado = record["NomeCertificado"].AsString();
  std::vector<nfe::TFalhaDaNota> falhas;
  std::optional<std::string> lote;
  if (documento.Node().Descendant("NFe")) {
    lote = AssinarComoEscritas(documento, certificado, falhas);
  } else if (!TkmrKestrumUtils::IsSignedXML(entrada)) {
    // Bare infNFe elements, which the component's signing wraps in an NFe of its own.
    lote = AssinarXml(TrimView(entrada), certificado, &falhas);
  }
  if (lote) {
    nfe::StrToVersaoEsquema(record["VersaoEsquema"].AsString());  // throws for an unknown package
    LogDetail("O XML não está assinando. Assinando XML para validação.");
    GuardarArvore(record, nullptr);
    GuardarAssinado(record, *lote);
  }
  if (!falhas.empty()) record.EnsureElement("PT_String", kFalhasAntesDoMotor).SetAsString(FalhasDasNotas(falhas));
}

auto TkmrIdentificaFormatoDeEntradaWorker::NormalizarEntrada(TqbProduct& record) -> const TFormato& {
  using nfe::TLayoutConvKind;
  static const TFormato kTx2{"TX2", TkmrKestrumUtils::NormalizeTX2Brisvale, EmissaoDoTx2,
                             TLayoutConvKind::lkTXTDataSet};
  static const TFormato kRec{"REC", TkmrKestrumUtils::NormalizeRECBrisvale, EmissaoDoRec, TLayoutConvKind::lkTXTRec};
  static const TFormato kXml{"XML", TkmrKestrumUtils::NormalizeXMLBrisvale, nullptr, std::nullopt,
                             TkmrKestrumUtils::HasXMLBrisvaleEnvelope};

  std::string_view entrada = record["xml"].AsStringView();
  std::optional<std::string> normalizada;
  if (Tx2SemCabecalho(entrada)) entrada = normalizada.emplace(Concat("formato=tx2\r\n", WithoutBom(entrada)));
  const TFormato& formato = TkmrKestrumUtils::IsTX2(entrada) ? kTx2 : TkmrKestrumUtils::IsXML(entrada) ? kXml : kRec;
  if (!formato.tem_envelope || formato.tem_envelope(entrada))
    if (std::string sem_envelope = formato.sem_envelope(entrada); sem_envelope != entrada)
      normalizada = std::move(sem_envelope);
  if (normalizada) {
    GuardarArvore(record, nullptr);
    record["xml"].TakeString(std::move(*normalizada));
  }
  LogStep(Concat("Normalizando input textual da GUI. Formato identificado: ", formato.nome));
  return formato;
}

void TkmrIdentificaFormatoDeEntradaWorker::IdentificarDataEmissao(TqbProduct& record, std::string_view entrada,
                                                                  const TFormato& formato) {
  LogStep("Verificando a data de emissão da NFe para utilizar a PL correta...");
  const TEmissao emissao = formato.emissao ? formato.emissao(entrada) : EmissaoDoXml(record, entrada);
  const std::string data = LeftStr(emissao.data, 10);
  record.EnsureElement("PT_String", "versao").SetAsString(emissao.versao);
  record["DataEmissao"].SetAsString(data);
  // A note whose day cannot be read fails alone, in the batch; but the first note's day chooses the package that
  // writes all the notes of a text.
  if (formato.layout && !IsCalendarDay(data))
    throw EkmrKestrumNFePesquisarRegrasBDException(kDataDaPrimeiraNotaInvalida);
  LogDetail("Data de emissão do arquivo é: " + data);
}

void TkmrIdentificaFormatoDeEntradaWorker::PesquisarVersaoEsquema(TqbProduct& record) const {
  LogStep("Pesquisando esquema de validação pela data de emissão da NFe.");
  const std::string leiaute = record["versao"].AsString();
  const std::string dia = record["DataEmissao"].AsString();
  // The package, its manual and the one in force.
  using TEscolha = std::array<std::string, 3>;
  const auto escolher = [&] {
    const auto carregar = [&](std::string_view filtro) {
      const auto linhas = ReplaceFailure<EkmrKestrumNFeLoadTkmrVersaoBDException>(
          "Erro ao identificar versão de esquema, verifique a data de emissão do xml", [&] {
            return GetRepositorio().LoadTkmrVersao(
                {.campos = "versao,versaomanual,datavigor,datavigenciafinal", .where = std::string(filtro)});
          });
      std::vector<TVigenciaDoPacote> tabela;
      for (int i = 0; i < linhas->Count(); ++i) tabela.push_back(LerVigencia(linhas->Items(i)));
      return tabela;
    };

    const std::string esquemas = nfe::ResolverCaminho(Configuracao(record, "PathXsd"));
    std::vector<std::string> manuais;
    for (const std::string_view manual : ManuaisDoLeiaute(leiaute))
      manuais.push_back("versaomanual=" + QuotedStr(manual));
    const std::vector<TVigenciaDoPacote> do_leiaute =
        carregar(manuais.empty() ? "versaomanual=''" : Concat("(", Join(manuais, " OR "), ")"));
    const TVigenciaDoPacote* escolhido = EscolherPacote(
        do_leiaute, leiaute, dia, [&](const TVigenciaDoPacote& pacote) { return PacoteInstalado(esquemas, pacote); });
    const TVigenciaDoPacote* em_vigor = PacoteEmVigor(do_leiaute, leiaute, dia);
    std::vector<TVigenciaDoPacote> todos;
    if (!escolhido) {
      todos = carregar("");
      if (todos.empty()) throw EkmrKestrumNFeLoadTkmrVersaoBDException("Não há versão de esquema cadastrada.");
      escolhido = &todos.back();
    }
    return TEscolha{escolhido->pacote, escolhido->manual, em_vigor ? em_vigor->pacote : ""};
  };
  const auto [pacote, manual, em_vigor] = Lembrado(record, Concat("pacote\n", leiaute, "\n", dia), escolher);
  record.EnsureElement("PT_String", "VersaoEsquemaEmVigor").SetAsString(em_vigor);
  record["VersaoEsquema"].SetAsString(pacote);
  record["VersaoManual"].SetAsString(manual);
  LogStep(Format("Para validar a NFe será utilizado a versão de esquema %s e a versão manual %s",
                 record["VersaoEsquema"].AsString(), record["VersaoManual"].AsString()));
}

void TkmrIdentificaFormatoDeEntradaWorker::Converter(TqbProduct& record, std::string_view entrada,
                                                     const TFormato& formato) {
  const bool tx2 = formato.layout == nfe::TLayoutConvKind::lkTXTDataSet;
  if (tx2) entrada = DaPrimeiraNotaEmDiante(entrada);
  const TConversao conversao{
      .layout = *formato.layout,
      .manual = ManualDaConversao(record["VersaoManual"].AsString()),
      .esquema = nfe::StrToVersaoEsquema(record["VersaoEsquema"].AsString()),
      .exportacao = DestinatarioNoExterior(entrada, tx2),
      .diretorio_esquemas = record["PathXsd"].AsString(),
      .nome_certificado = record["NomeCertificado"].AsString(),
  };
  try {
    if (conversao.exportacao) LogDetail("Usando template de exportação");
    LogDetail(Format("Transformando o arquivo %s para XML.", formato.nome));
    std::vector<nfe::TCorte> cortes;
    std::vector<nfe::TFalhaDaNota> falhas;
    GuardarAssinado(record, ConverterEAssinar(entrada, conversao, &cortes, &falhas));
    record.EnsureElement("PT_String", kFalhasAntesDoMotor)
        .SetAsString(FalhasDosCortes(cortes) + FalhasDasNotas(falhas));
    record.EnsureElement("PT_Boolean", kNotasDeUmPacote).SetAsBoolean(true);
  } catch (const std::exception& error) {
    LogDetail(Format("Não foi possível transformar o arquivo %s para XML.", formato.nome));
    // The lack is no fault of the text.
    if (platform::IsLackOfMemory(error)) throw;
    throw EkmrKestrumNFeConverterTX2ouRECException(Fmt(
        "%s inválido: %s", formato.nome, Trim(ReplaceEach(platform::UserMessage(error), {{"\r", " "}, {"\n", " "}}))));
  }
}

}  // namespace kmr::service
