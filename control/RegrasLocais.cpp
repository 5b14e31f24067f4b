#include "control/RegrasLocais.h"

#include "control/local/Vigencia.h"
#include "infra/kmrUtils.h"
#include "platform/runtime/Cache.h"
#include "platform/runtime/Encoding.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/Text.h"

namespace kmr::control {

using namespace platform;

namespace {

struct TArquivoDeRegras {
  TDateTime data;
  std::string script;
};

std::shared_ptr<const TArquivoDeRegras> Interpretar(const SourceFile& arquivo) {
  const std::string texto = Utf16LeToUtf8(arquivo.content);
  if (!StartsText(texto, "Data") || Copy(texto, 16, 2) != kCrLf) throw Exception("Arquivo de regras locais corrompido");
  return std::make_shared<TArquivoDeRegras>(TArquivoDeRegras{LerData(Copy(texto, 6, 10)), Copy(texto, 18)});
}

}  // namespace

void TkmrRegrasLocais::Load(std::string_view json_regras) {
  const Json resposta = Json::ParseLenient(json_regras);
  if (!resposta.IsObject()) throw EJsonError("A resposta do servidor não é um objeto JSON.");
  if (resposta["result"].Text() == "false")
    throw Exception(resposta["mensagem"].Text() + " Verifique o login e a senha informados");

  const std::lock_guard lock(mutex_);
  regras_ = DecodeBase64Utf16(resposta["Script"].Text());
}

void TkmrRegrasLocais::Save(std::string_view arquivo) {
  const std::lock_guard lock(mutex_);
  ForceDirectories(ExtractFilePath(arquivo));
  if (regras_.empty()) return;
  data_ = Now();
  WriteFile(arquivo, Utf8ToUtf16Le(Concat("Data=", FormatDateTime("yyyy-mm-dd", data_), kCrLf, regras_)),
            {.durable = true});
}

void TkmrRegrasLocais::LoadByPath(std::string_view arquivo) {
  const std::lock_guard lock(mutex_);
  const auto conteudo = CachedFromFile<TArquivoDeRegras>(arquivo, Interpretar);
  data_ = conteudo->data;
  regras_ = conteudo->script;
}

std::string TkmrRegrasLocais::GetScript() const {
  const std::lock_guard lock(mutex_);
  return regras_;
}

TDateTime TkmrRegrasLocais::GetData() const {
  const std::lock_guard lock(mutex_);
  return data_;
}

std::string TkmrRegrasLocais::Ler(std::string_view arquivo) {
  const std::lock_guard lock(mutex_);
  LoadByPath(arquivo);
  return regras_;
}

std::string TkmrRegrasLocais::Guardar(std::string_view json_regras, std::string_view arquivo) {
  const std::lock_guard lock(mutex_);
  Load(json_regras);
  Save(arquivo);
  return Ler(arquivo);
}

}  // namespace kmr::control
