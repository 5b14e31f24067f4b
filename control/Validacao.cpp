// ValidarXml in both modes, and the download of rules.

#include <optional>

#include "backends/vornalt/CertificateStore.h"
#include "control/Formulario.h"
#include "control/RegrasLocais.h"
#include "control/Resposta.h"
#include "control/kmrKestrumClientException.h"
#include "control/kmrKestrumClientX.h"
#include "control/local/kmrKestrumLocal.h"
#include "infra/kmrCriptografia.h"
#include "platform/net/Http.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Regex.h"
#include "platform/runtime/Text.h"

namespace kmr::control {

using namespace platform;

namespace {

constexpr std::string_view kMarcaDeExcecao = "EXCEPTION,";

std::string EnderecoDasRegras(std::string_view servidor) {
  Url url = ParseUrl(servidor);
  url.host.insert(0, url.login);
  return url.Origin() + "/kestrumgui/downloadscripts";
}

// Only the blanks of XML are trimmed: any other code, such as a NUL, stays for the reading to refuse, as the plug-in's
// does.
std::string_view SemEspacosEmVolta(std::string_view documento) {
  constexpr std::string_view kEspacos = " \t\r\n";
  const std::size_t inicio = documento.find_first_not_of(kEspacos);
  if (inicio == kNotFound) return {};
  return documento.substr(inicio, documento.find_last_not_of(kEspacos) - inicio + 1);
}

// A form field has "?" for what the ANSI code page lacks, and the schema, which refuses such characters, accepts "?".
std::string ComReferencias(std::string_view documento) {
  const std::string_view xml = SemEspacosEmVolta(WithoutBom(documento));
  if (!xml.starts_with('<')) return std::string(documento);
  static const Regex kForaDoLatin1(R"([^\x00-\xFF])");
  return kForaDoLatin1.Replace(xml, [](const RegexMatch& caractere) {
    std::size_t inicio = 0;
    return Format("&#%d;", static_cast<int>(NextCharacter(caractere[0], inicio)));
  });
}

// Whether the form field's round trip through the ANSI code page changes the UTF-8 text: only a character past
// Latin-1, whose first byte is 0xC4 or more, or a C1 control, 0xC2 0x80 to 0xC2 0x9F, which the code page lacks.
bool MudaNoFormulario(std::string_view texto) {
  for (std::size_t k = 0; k < texto.size(); ++k) {
    const auto byte = static_cast<unsigned char>(texto[k]);
    if (byte >= 0xC4) return true;
    if (byte == 0xC2 && k + 1 < texto.size() && static_cast<unsigned char>(texto[k + 1]) < 0xA0) return true;
  }
  return false;
}

// The document as the server reads it from the form field, which it is handed on as without the field's encoding: with
// references for what lies past Latin-1. Most documents need none, and are handed on as they are, uncopied.
class TDocumentoDoFormulario {
 public:
  explicit TDocumentoDoFormulario(std::string_view documento) {
    const std::string_view xml = SemEspacosEmVolta(WithoutBom(documento));
    texto_ = xml.starts_with('<') ? xml : documento;
    if (MudaNoFormulario(documento)) texto_ = copia_.emplace(AnsiToUtf8(Utf8ToAnsi(ComReferencias(documento))));
  }

  std::string_view Texto() const { return texto_; }

 private:
  std::optional<std::string> copia_;
  std::string_view texto_;
};

// As the plug-in does, the bound holds for the document once decoded to UTF-8.
void RecusarAcimaDoLimite(std::size_t tamanho_em_utf8) {
  try {
    CheckInputSize(kDecodedDocument, tamanho_em_utf8);
  } catch (const ETooLargeError& erro) {
    throw EkmrKestrumClientValidarException(platform::UserMessage(erro));
  }
}

}  // namespace

std::string TkmrKestrumClientX::ValidarXml(std::string_view xml, std::string_view delimitador) {
  if (xml.empty()) throw EkmrKestrumClientXMLVazioException("Deve ser informado um XML para validação");
  RecusarAcimaDoLimite(xml.size());
  const std::string_view documento = SemEspacosEmVolta(xml);
  std::string resposta =
      modo_operacao_ == TModoOperacao::moLocal ? ValidarLocalmente(documento) : ValidarNoServidor(documento);

  if (TipoResposta == TResposta::trTexto) {
    resposta = FormatTextResult(resposta, TrimView(delimitador).empty() ? "|" : delimitador, ExibirRegrasValidacao);
    TotalRejeicao = std::to_string(CountTextRejections(resposta));
  } else {
    TotalRejeicao = std::to_string(CountJsonRejections(resposta));
  }
  if (Contains(resposta, kMarcaDeExcecao))
    throw EkmrKestrumClientValidarException(ReplaceFirst(resposta, kMarcaDeExcecao, ""));
  return resposta;
}

// --- Client mode

std::string TkmrKestrumClientX::BuildPostBody(std::string_view documento) {
  FixarProdutoEEstagio();
  return Format("txtXML=%s&Login=%s&Senha=%s&Client=COMPONENTE&CodProduto=%d&handleestagio=%d&TipoResposta=%d",
                CodificarCampo(documento), CodificarCampo(Login), CodificarCampo(TkmrCriptografia::Encrypt(Senha)),
                CodigoProduto, static_cast<int>(Estagio), static_cast<int>(TipoResposta));
}

HttpRequest TkmrKestrumClientX::NovoPost(std::string_view endereco, std::string_view corpo) const {
  HttpRequest post = FormPost(endereco, {});
  post.body = corpo;
  post.time_out = std::chrono::milliseconds(TimeOut);
  if (const std::string autoridades = HostFolder().append(vornalt::kAuthoritiesFile); FileExists(autoridades))
    post.tls.ca_file = ResolvePath(autoridades);
  return post;
}

std::string TkmrKestrumClientX::ValidarNoServidor(std::string_view documento) {
  HttpRequest post = NovoPost(Servidor(), BuildPostBody(documento));
  try {
    const std::string destino = TextoDaResposta(SendHttp(post));
    // The form holds the password and the invoice.
    const Url url = ParseUrl(destino);
    if (!IsSafeRedirect(post.url, destino))
      throw ENetError(Fmt("O servidor indicou um endereço sem criptografia: %s", url.Origin()));
    post.url = destino;
    return TextoDaResposta(SendHttp(post));
  } catch (const std::exception& erro) {
    throw EkmrKestrumClientValidarException(
        Concat("Ocorreu um erro durante a validação: ", platform::UserMessage(erro)));
  }
}

// --- Local mode

std::string TkmrKestrumClientX::ValidarLocalmente(std::string_view documento) {
  // A document whose bytes are not UTF-8 is judged as the code page of its accents, and each of its notes rejected.
  const bool fora_do_utf8 = !IsValidUtf8(documento);
  const std::optional<std::string> em_utf8 = fora_do_utf8 ? std::optional(AnsiToUtf8(documento)) : std::nullopt;
  if (em_utf8) RecusarAcimaDoLimite(em_utf8->size());
  FixarProdutoEEstagio();
  // Handed on as the server would read it, with no form between.
  const TDocumentoDoFormulario pedido(em_utf8 ? *em_utf8 : documento);
  try {
    const std::string script = AtualizarRegrasAutomaticamente ? BaixarScript() : ScriptGuardado();
    TkmrKestrumLocal validador(diretorio_templates_, diretorio_esquemas_, diretorio_regras_, diretorio_log_erro_);
    validador.SenhaCertificado = SenhaDoCertificado();
    validador.ForaDoUtf8 = fora_do_utf8;
    std::string resposta = validador.ValidarXml(pedido.Texto(), TipoResposta == TResposta::trJSON, script);
    pacotes_locais_ = validador.Pacotes;
    return resposta;
  } catch (const std::exception& erro) {
    // A message that has the whole path already keeps it.
    const std::string_view arquivo = arquivo_regras_.empty() ? kArquivoRegras : arquivo_regras_;
    throw EkmrKestrumClientValidarException(
        "Ocorreu um erro durante a validação local: " +
        ReplaceEach(platform::UserMessage(erro), {{arquivo, arquivo}, {kArquivoRegras, arquivo}}));
  }
}

std::string TkmrKestrumClientX::ScriptGuardado() const {
  if (!FileExists(arquivo_regras_)) {
    throw EkmrKestrumClientValidarException(
        "É necessário realizar o download do arquivo regras.txt, pois ele não existe no diretório de regras: " +
        diretorio_regras_);
  }
  return GetRegrasLocais().Ler(arquivo_regras_);
}

std::string TkmrKestrumClientX::BaixarScript() const {
  if (diretorio_regras_.empty()) throw Exception("O caminho onde irá ser salvo as regras locais deve ser informado");
  try {
    HttpRequest post = NovoPost(EnderecoDasRegras(Servidor()),
                                Format("login=%s&senha=%s", CodificarCampo(Login), CodificarCampo(Senha)));
    if (PortaProxy != 0) post.proxy = {Format("%s:%d", ServidorProxy, PortaProxy), {UsuarioProxy, SenhaProxy}};
    return GetRegrasLocais().Guardar(TextoDaResposta(SendHttp(post)), arquivo_regras_);
  } catch (const std::exception& erro) {
    if (FileExists(arquivo_regras_)) return GetRegrasLocais().Ler(arquivo_regras_);
    throw Exception(
        Concat("Não foi possível fazer o download do script de regras. Erro: ", platform::UserMessage(erro)));
  }
}

}  // namespace kmr::control
