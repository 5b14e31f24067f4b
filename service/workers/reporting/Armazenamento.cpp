/*
 * Keeps validated batches as objects, written through a library loaded at run time, and saves for
 * each a row whose "xml" column holds the object's address instead of the document. The upload
 * comes before the save, so a row is written only once its object has an address. Listing reads
 * those rows back and answers the addresses alone.
 */
#include "service/workers/reporting/Armazenamento.h"

#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/xml/Xml.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/workers/rules/Pesquisa.h"

namespace kmr::service {

using namespace platform;

namespace {

// Account, bucket, key and content; gives null, or the reason of a failure.
using TUploadObject = const char16_t*(const char16_t*, const char16_t*, const char16_t*, const char16_t*);

// The module's reason when an object is under the key already.
constexpr std::u16string_view kObjetoExistente = u"O objeto já existe.";

// Batches of one first note stored in the same second would share a name; the later ones get "-2", "-3" and so on
// before the extension, so that none replaces another, and one stored alone keeps the plain name.
constexpr int kNomesPorSegundo = 1000;

// Part of each object's key, joined straight to the name, hence the slash at its end.
constexpr std::string_view kPastaDosObjetos = "Producao/";

std::string PastaLocal() { return HostFolder() + "Armazenamento"; }

// The module gets its settings as one text of "Name=value" lines. The local folder is handed over
// even when an endpoint is configured.
std::string Conta(const TbzKestrumNFeConfig& config) {
  return Format("AccountName=%s\r\nAccountKey=%s\r\nEndpoint=%s\r\nRegion=%s\r\nFolder=%s",
                config.ReadString("ChaveArmazenamento"), config.ReadString("SegredoArmazenamento"),
                config.ReadString("UrlArmazenamento"), config.ReadString("RegiaoArmazenamento"), PastaLocal());
}

std::string Bucket(const TbzKestrumNFeConfig& config) {
  const std::string bucket = config.ReadString("BucketArmazenamento");
  return bucket.empty() ? "kestrum" : bucket;
}

// Without a public address, where the objects were put.
std::string PrefixoDosEnderecos(const TbzKestrumNFeConfig& config) {
  // Taken as it stands: neither bucket, folder nor separator is added, so the setting must end
  // exactly where the object's name begins.
  if (std::string publico = config.ReadString("UrlPublicaArmazenamento"); !publico.empty()) return publico;
  const std::string url = config.ReadString("UrlArmazenamento");
  // With no address and no bucket configured, the prefix is the local folder followed by
  // "kestrum/Producao/".
  return JoinPath(url.empty() ? PastaLocal() : url, Concat(Bucket(config), "/", kPastaDosObjetos));
}

DynamicLibrary CarregarDll(const std::string& nome_dll) {
  return ReplaceFailure<Exception>("Não foi possível carregar a DLL. Verifique o nome da DLL informada.",
                                   [&] { return DynamicLibrary(nome_dll); });
}

TUploadObject& CarregarFuncaoDll(const DynamicLibrary& dll, const std::string& nome_dll, const char* nome_funcao) {
  auto* const funcao = dll.Find<TUploadObject>(nome_funcao);
  if (!funcao) throw Exception(Concat("Não encontrou a função ", nome_funcao, " na DLL ", nome_dll));
  return *funcao;
}

}  // namespace

std::string TkmrSalvarXMLWorker::UploadXml(std::string_view conteudo, std::string_view nome) {
  const TbzKestrumNFeConfig& config = GetKestrumNFeConfig();
  const std::string nome_dll = HostFolder() + "kmrS3Lib.so";
  // Held for the whole loop, since both the function and the reasons it returns come from this
  // library.
  const DynamicLibrary dll = CarregarDll(nome_dll);
  TUploadObject& upload = CarregarFuncaoDll(dll, nome_dll, "UploadObject");
  const std::u16string conta = Utf8ToUtf16(Conta(config)), bucket = Utf8ToUtf16(Bucket(config));
  const std::u16string texto = Utf8ToUtf16(conteudo);
  const std::string extensao = ExtractFileExt(nome);
  // The name without its extension: "a.xml" gives "a", so the second try is "a-2.xml". The first
  // try uses the name unchanged.
  const std::string_view base = nome.substr(0, nome.size() - extensao.size());
  for (int vez = 1; vez <= kNomesPorSegundo; ++vez) {
    const std::string proprio = vez == 1 ? std::string(nome) : Concat(base, "-", std::to_string(vez), extensao);
    // The upload itself tells whether the name is taken, so no separate look-up is made that
    // another request could overtake.
    const char16_t* falha =
        upload(conta.c_str(), bucket.c_str(), Utf8ToUtf16(Concat(kPastaDosObjetos, proprio)).c_str(), texto.c_str());
    if (!falha) return Concat(PrefixoDosEnderecos(config), proprio);
    // Compares the text, not the pointer, because the right side is a string view. Only a taken
    // name leads to another try; any other reason ends the loop at once.
    if (falha != kObjetoExistente) throw Exception("Não foi possível armazenar o XML: " + Utf16ToUtf8(falha));
  }
  throw Exception(Fmt("Não foi possível armazenar o XML: já há %d objetos com o nome %s.", kNomesPorSegundo, nome));
}

std::string TkmrSalvarXMLWorker::GetIdNota(std::string_view xml) {
  const XmlDocument documento = XmlDocument::Parse(TrimView(xml));
  // local-name() finds the element whatever XML namespace the note declares, and SelectFirst keeps
  // to the first note of a batch.
  std::string id = ReplaceAll(documento.Node().SelectFirst("//*[local-name()='infNFe']/@Id").Text(), "NFe", "");
  // The Id comes from the document and becomes part of the object's name, so separators and dots
  // must not survive: "NFe35-12" gives "3512".
  std::erase_if(id, [](char c) { return !IsLetterOrDigit(c); });
  return id;
}

std::string TkmrSalvarXMLWorker::GetCNPJ(std::string_view xml) { return nfe::GetTagContentInTag("emit", "CNPJ", xml); }

void TkmrSalvarXMLWorker::ExecuteWorker(TqbProduct& record) {
  if (record["SalvarXML"].AsString() != "true") return;
  const auto registro = GetRepositorio().CreateProductTkmrXML();
  const auto preencher = [&](std::string_view coluna, std::string_view valor) {
    (*registro)[coluna].SetAsString(valor);
  };
  // A view into the record, so "xml" must not be changed before the upload below has used it.
  const std::string_view xml = record["xml"].AsStringView();
  const std::string usuario = record["Login"].AsString();
  const std::string cnpj = GetCNPJ(xml);
  // Read once, so that the "data" column and the object's name carry the same moment.
  const TDateTime agora = Now();

  preencher("data", DateTimeToStr(agora));
  preencher("cnpj", cnpj);
  preencher("resultado", record["Resultado"].AsString());
  preencher("pl", record["VersaoEsquema"].AsString());
  preencher("usuario", usuario);
  preencher("tempoexecucao", TimeToStr(record["TempoExecucao"].AsDateTime()));
  // Without the element the column is left unset rather than written as an empty text.
  if (record.Has("EmailDestinatarioAuditoria")) {
    preencher("emailauditoria", record["EmailDestinatarioAuditoria"].AsString());
  }
  // In this format "nn" is the minutes, as "mm" already means the month.
  preencher("xml", UploadXml(xml, Concat(GetIdNota(xml), "-", FormatDateTime("yyyy-mm-dd-hh-nn-ss", agora), ".xml")));
  GetRepositorio().SaveTkmrXML(*registro);
  LogDetail(Format("Armazenado o xml de validação do usuario: %s. (CNPJ: %s)", usuario, cnpj));
}

void TkmrListarXMLWorker::ExecuteWorker(TqbProduct& record) {
  TFiltro filtro;
  if (const std::string login = record["Login"].AsString(); !login.empty()) filtro.Texto("usuario", login, "Login");
  filtro.Condicao(record["Filtro"].AsString());
  const auto registros =
      Pesquisar(GetRepositorio(), kTkmrXML, {.filtro = filtro, .campos = "xml", .falha = "Erro ao listar xml: %s"});
  std::vector<std::string> enderecos;
  for (const TqbProduct* registro : *registros) enderecos.push_back((*registro)["xml"].AsString());
  // Line breaks stand between the addresses only, and no match gives an empty "Resultado".
  record["Resultado"].SetAsString(Join(enderecos, kCrLf));
}

}  // namespace kmr::service
