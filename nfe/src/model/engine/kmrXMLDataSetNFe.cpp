#include "nfe/src/model/engine/kmrXMLDataSetNFe.h"

#include <algorithm>

#include "backends/vornalt/kmrVornaltUtils.h"
#include "nfe/src/common/kmrNFeException.h"
#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe {

using namespace platform;

namespace {

constexpr std::string_view kHandle = "handle";
constexpr std::size_t kFolgaParaEntidades = 20;

bool TemValorVisivel(const TXmlFieldNFe* campo) { return campo->Visible && !campo->IsNull(); }

[[noreturn]] void FalharSemCampo(std::string_view nome, std::string_view diretorio_log_erro) {
  throw EkmrDataSetFieldNotFoundException(Fmt("Campo %s não encontrado", Excerpt(nome)), diretorio_log_erro);
}

std::string HandleDoCampo(const TXmlFieldNFe& campo) {
  return std::string(static_cast<const TXmlDataSetNFe&>(campo.Owner()).HandleDoRegistro());
}

}  // namespace

TXmlFieldNFe& TXmlDataSetNFe::AddField(std::unique_ptr<TXmlFieldNFe> campo) {
  return *campos_.emplace_back(static_cast<TXmlFieldNFe*>(&DataSet::AddField(std::move(campo))));
}

bool TXmlDataSetNFe::RegistroPreenchido() const {
  return std::ranges::any_of(campos_, [this](const TXmlFieldNFe* campo) {
    return TemValorVisivel(campo) && !IsOneOf(campo->FieldName(), {kHandle, XMLMasterField, XMLKeyField});
  });
}

std::string_view TXmlDataSetNFe::HandleDoRegistro() const {
  const Field* handle = FindField(kHandle);
  return handle == nullptr ? std::string_view() : std::string_view(handle->AsString());
}

// --- Building the groups

void TkmrXMLDataSetNFe::SetXMLDicionario(std::string_view caminho) {
  xml_dicionario_ = caminho;
  ver_proc_ = nullptr;
  campos_por_nome_.clear();
  grupos_por_nome_.clear();
  datasets_.clear();
  CriarDataSets();
}

void TkmrXMLDataSetNFe::CriarDataSets() {
  const auto dicionario = AbrirDicionario(xml_dicionario_, DiretorioLogErro);
  for (const EntradaDeGrupo& entrada : *dicionario) {
    TXmlDataSetNFe& grupo = *datasets_.emplace_back(CriarDataSet(entrada));
    grupos_por_nome_.emplace(grupo.Name(), &grupo);
    for (TXmlFieldNFe* campo : grupo.Campos()) campos_por_nome_.emplace(campo->FieldName(), campo);
  }
  SetActiveMasterSource(active_master_source_);
}

std::unique_ptr<TXmlDataSetNFe> TkmrXMLDataSetNFe::CriarDataSet(const EntradaDeGrupo& entrada) {
  auto grupo = std::make_unique<TXmlDataSetNFe>(entrada.Nome);
  for (const EntradaDeCampo& entrada_do_campo : entrada.Campos) {
    TXmlFieldNFe& campo = grupo->AddField(CriarCampo(entrada_do_campo.Nome));
    LerAtributosCampo(entrada_do_campo, campo);
    campo.AoCortar = [this](const TXmlFieldNFe& cortado, std::size_t caracteres) { AnotarCorte(cortado, caracteres); };
  }
  grupo->XMLMasterSource = entrada.MasterSource;
  grupo->XMLMasterField = entrada.MasterField;
  grupo->XMLKeyField = entrada.KeyField;
  grupo->BeforePost = [this, &grupo = *grupo] { AntesDeGravar(grupo); };
  grupo->BeforeInsert = [&grupo = *grupo] { AntesDeIncluir(grupo); };
  grupo->AfterInsert = [this, &grupo = *grupo] { DepoisDeIncluir(grupo); };
  return grupo;
}

std::unique_ptr<TXmlFieldNFe> TkmrXMLDataSetNFe::CriarCampo(std::string nome) const {
  return std::make_unique<TXmlFieldNFe>(std::move(nome));
}

void TkmrXMLDataSetNFe::LerAtributosCampo(const EntradaDeCampo& entrada, TXmlFieldNFe& campo) const {
  campo.Size = entrada.Tamanho + (entrada.Escape ? kFolgaParaEntidades : 0);
  campo.TamanhoMapeadoDataSet = entrada.Tamanho;
  campo.PermiteEscapar = entrada.Escape;
  campo.Required = entrada.Requerido;
  campo.GeraTagVazia = entrada.TagVazia;
  campo.Visible = entrada.Visible;
  campo.TpNode = entrada.TpNode;
  campo.Dica = entrada.Dica;
  campo.DisplayLabel = entrada.Display;
  if (!entrada.Enum.empty()) campo.SetEnum(entrada.Enum);
}

void TkmrXMLDataSetNFe::SetActiveMasterSource(bool ativo) {
  active_master_source_ = ativo;
  for (const auto& grupo : datasets_) {
    const bool ligado = grupo->Master() != nullptr;
    if (ligado && !ativo) {
      grupo->Unlink();
    } else if (!ligado && ativo && !grupo->XMLMasterSource.empty()) {
      grupo->LinkTo(FindDataSet(grupo->XMLMasterSource), grupo->XMLMasterField, grupo->XMLKeyField);
    }
  }
}

// --- Finding

TXmlDataSetNFe& TkmrXMLDataSetNFe::FindDataSet(std::string_view nome) const {
  const std::string procurado = UpperCase(nome);
  const auto achado = grupos_por_nome_.find(procurado);
  if (achado == grupos_por_nome_.end()) {
    throw EkmrDataSetException(Fmt("Parte %s não encontrada.", procurado), DiretorioLogErro);
  }
  return *achado->second;
}

TXmlFieldNFe& TkmrXMLDataSetNFe::Campo(std::string_view nome) const {
  const auto achado = campos_por_nome_.find(nome);
  if (achado == campos_por_nome_.end()) FalharSemCampo(nome, DiretorioLogErro);
  return *achado->second;
}

TXmlFieldNFe& TkmrXMLDataSetNFe::Campo(const TXmlDataSetNFe& grupo, std::string_view nome) const {
  TXmlFieldNFe* campo = grupo.FindField(nome);
  if (campo == nullptr) FalharSemCampo(nome, DiretorioLogErro);
  return *campo;
}

// --- Filling

void TkmrXMLDataSetNFe::Incluir() {
  try {
    LimparDataSets();
    for (const auto& grupo : datasets_) {
      if (grupo->XMLMasterSource.empty()) grupo->Append();
    }
  } catch (const Exception& erro) {
    throw EkmrNFeDataSetException(erro.Message(), "");
  }
}

void TkmrXMLDataSetNFe::IncluirPart(std::string_view grupo) { FindDataSet(grupo).Append(); }

void TkmrXMLDataSetNFe::SalvarPart(std::string_view grupo) {
  TXmlDataSetNFe& dataset = FindDataSet(grupo);
  if (IsPending(dataset.State())) dataset.Post();
}

void TkmrXMLDataSetNFe::LimparDataSets() {
  valores_cortados_.clear();
  for (const auto& grupo : datasets_) grupo->EmptyDataSet();
}

std::size_t TkmrXMLDataSetNFe::HashDoValorCortado::operator()(const ValorCortado& valor) const {
  return std::hash<const void*>()(valor.campo) ^ std::hash<std::string>()(valor.handle);
}

std::size_t TkmrXMLDataSetNFe::CaracteresCortados(const TXmlFieldNFe& campo) const {
  if (valores_cortados_.empty()) return 0;
  const auto valor = valores_cortados_.find({&campo, HandleDoCampo(campo)});
  return valor == valores_cortados_.end() ? 0 : valor->second;
}

void TkmrXMLDataSetNFe::AnotarCorte(const TXmlFieldNFe& campo, std::size_t caracteres) {
  ValorCortado valor = {&campo, HandleDoCampo(campo)};
  if (caracteres > 0) {
    valores_cortados_.insert_or_assign(std::move(valor), caracteres);
  } else {
    valores_cortados_.erase(valor);
  }
}

void TkmrXMLDataSetNFe::AntesDeIncluir(TXmlDataSetNFe& grupo) {
  if (!IsPending(grupo.State()) || grupo.RegistroPreenchido()) return;
  // A blank detExport is still written around its exportInd.
  const bool tem_detalhe = std::ranges::any_of(grupo.Details(), [](const DataSet* detalhe) {
    return static_cast<const TXmlDataSetNFe*>(detalhe)->RegistroPreenchido();
  });
  if (!tem_detalhe) grupo.Cancel();
}

void TkmrXMLDataSetNFe::DepoisDeIncluir(TXmlDataSetNFe& grupo) {
  grupo.FieldByName(kHandle).SetAsString(std::to_string(ProximoHandle(grupo, true)));
  // An active link has lent the key already.
  if (grupo.Master() == nullptr && !grupo.XMLMasterSource.empty()) {
    const Field& origem = FindDataSet(grupo.XMLMasterSource).FieldByName(grupo.XMLMasterField);
    grupo.FieldByName(grupo.XMLKeyField).SetAsString(origem.AsString());
  }
}

void TkmrXMLDataSetNFe::AntesDeGravar(const TXmlDataSetNFe& grupo) {
  for (const TXmlFieldNFe* campo : grupo.Campos()) {
    if (!campo->TemRestricoes()) continue;
    campo->ValidarPreenchimento(DiretorioLogErro);
    campo->ValidarConteudo();
  }
  GetVerProc();
}

int TkmrXMLDataSetNFe::ProximoHandle(const TXmlDataSetNFe& grupo, bool incrementar) {
  int& handle = handles_[grupo.Name()];
  return incrementar ? ++handle : handle;
}

const std::string& TkmrXMLDataSetNFe::GetVerProc() {
  if (ver_proc_ == nullptr) ver_proc_ = &FindDataSet("B").FieldByName("verProc_B27");
  if (ver_proc_->IsNull()) ver_proc_->SetAsString("Versao Aplicativo9");
  return ver_proc_->AsString();
}

// --- Writing

std::string TkmrXMLDataSetNFe::GerarXmlCampo(const TXmlFieldNFe& campo) const {
  std::string xml;
  campo.EscreverXml(xml, vornalt::TkmrVornaltUtils::RemoveAccents(campo.AsString()));
  return xml;
}

std::string TkmrXMLDataSetNFe::GerarXmlCampoPorNome(const TXmlDataSetNFe& grupo, std::string_view nome) const {
  return GerarXmlCampo(Campo(grupo, nome));
}

std::string TkmrXMLDataSetNFe::GerarXmlCampos(const TXmlDataSetNFe& grupo,
                                              std::span<const std::string_view> nomes) const {
  std::string xml;
  for (const std::string_view nome : nomes) xml += GerarXmlCampoPorNome(grupo, nome);
  return xml;
}

std::string TkmrXMLDataSetNFe::GerarXmlDataSet(const TXmlDataSetNFe& grupo) const {
  if (std::ranges::none_of(grupo.Campos(), TemValorVisivel)) return "";
  std::string xml;
  for (const TXmlFieldNFe* campo : grupo.Campos()) xml += GerarXmlCampo(*campo);
  return grupo.TagXML.empty() ? xml : MontarTag(grupo.TagXML, xml);
}

std::string TkmrXMLDataSetNFe::ExpandirMacros(std::string_view modelo) const {
  std::string xml;
  std::string macro;  // the group's letter, then the field's name
  bool em_macro = false;
  for (const char c : modelo) {
    if (c == '@') {
      em_macro = true;
    } else if (c == ')') {
      if (macro.empty()) FalharSemCampo("", DiretorioLogErro);
      const TXmlDataSetNFe& grupo = FindDataSet(macro.substr(0, 1));
      const std::string_view nome = std::string_view(macro).substr(1);
      xml += nome == "*" ? GerarXmlDataSet(grupo) : GerarXmlCampoPorNome(grupo, nome);
      macro.clear();
      em_macro = false;
    } else if (c != '(') {
      (em_macro ? macro : xml) += c;
    }
  }
  return xml;
}

}  // namespace kmr::nfe
