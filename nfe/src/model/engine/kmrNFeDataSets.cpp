#include "nfe/src/model/engine/kmrNFeDataSets.h"

#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/model/engine/RegrasDeNegocio.h"
#include "nfe/src/model/writers/kmrNFeEscritores.h"
#include "platform/runtime/Files.h"

namespace kmr::nfe {

using namespace platform;

TkmrNFeDataSets::TkmrNFeDataSets() { SetVersaoEsquema(versao_esquema_); }

void TkmrNFeDataSets::SetVersaoEsquema(TVersaoEsquema versao) {
  escritor_ = CriarEscritor(versao);
  escritor_->DiretorioLogErro = diretorio_log_erro_;
  versao_esquema_ = versao;
  campos_rec_.clear();
}

void TkmrNFeDataSets::SetXMLDicionario(std::string_view caminho) {
  const std::string copia(caminho);  // it may be the path of the writer that is about to go
  SetVersaoEsquema(versao_esquema_);
  escritor_->SetXMLDicionario(copia);
}

void TkmrNFeDataSets::SetDiretorioLogErro(std::string_view pasta) {
  diretorio_log_erro_ = pasta;
  escritor_->DiretorioLogErro = diretorio_log_erro_;
  if (!diretorio_log_erro_.empty()) ForceDirectories(diretorio_log_erro_);
}

void TkmrNFeDataSets::Preparar(TVersaoEsquema versao, std::string_view dicionario,
                               std::string_view diretorio_log_erro) {
  versao_esquema_ = versao;
  SetDiretorioLogErro(diretorio_log_erro);
  SetXMLDicionario(dicionario);
}

std::string TkmrNFeDataSets::TextoDoLote() const {
  std::size_t tamanho = 0;
  for (const std::string& nota : escritor_->LoteNFe) tamanho += nota.size() + kCrLf.size();
  std::string texto;
  texto.reserve(tamanho);
  for (const std::string& nota : escritor_->LoteNFe) texto.append(nota).append(kCrLf);
  return texto;
}

TkmrNFeXMLField& TkmrNFeDataSets::Campo(std::string_view grupo, int posicao) {
  if (grupo.empty()) {
    throw EkmrNFeCheckParams("O Grupo deve ser informado para encontrar o campo desejado.", diretorio_log_erro_);
  }
  TkmrNFeXMLField* const campo = CampoRec(grupo, posicao);
  if (campo == nullptr) {
    throw EkmrDataSetFieldNotFoundException(SemCampoRec(grupo, posicao), diretorio_log_erro_);
  }
  return *campo;
}

TkmrNFeXMLField* TkmrNFeDataSets::CampoRec(std::string_view grupo, int posicao) {
  if (ListDataSets().empty()) {
    throw EkmrNFeCheckParams("Não existem DataSets carregados. Verifique se o XMLDicionário foi informado.",
                             diretorio_log_erro_);
  }
  if (grupo.empty()) return nullptr;
  if (campos_rec_.empty()) IndexarCamposRec();
  const auto achado = campos_rec_.find(Concat(grupo, "=", std::to_string(posicao)));
  return achado == campos_rec_.end() ? nullptr : achado->second;
}

std::string SemCampoRec(std::string_view grupo, int posicao) {
  return Format("Não foi encontrado campo configurado para o Grupo %s na posição %d", Excerpt(grupo), posicao);
}

void TkmrNFeDataSets::IndexarCamposRec() {
  for (const auto& grupo : ListDataSets()) {
    for (TXmlFieldNFe* campo : grupo->Campos()) {
      auto* campo_rec = static_cast<TkmrNFeXMLField*>(campo);
      if (campo_rec->Rec.empty()) continue;
      for (const std::string_view lugar : Split(campo_rec->Rec, ",")) campos_rec_.emplace(lugar, campo_rec);
    }
  }
}

void TkmrNFeDataSets::Salvar() {
  const auto aplicar = [this](TTipoRegraKind tipo) {
    AplicarRegrasNegocio({*escritor_, tipo, versao_esquema_, ExcecoesDeRegras});
  };
  if (ValidaRegrasNegocioQuarn) aplicar(TTipoRegraKind::rkQuarn);
  escritor_->Salvar();
  // The official rules find each group where writing the XML left it, the items on the last.
  if (ValidaRegrasNegocio) aplicar(TTipoRegraKind::rkSefaz);
}

}  // namespace kmr::nfe
