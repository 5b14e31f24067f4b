#include "service/workers/rules/Resposta.h"

#include <unordered_set>

#include "service/utils/kmrKestrumNFeUtils.h"
#include "service/utils/kmrKestrumUtils.h"

namespace kmr::service {

using namespace platform;

void ResponderSucesso(TqbProduct& record, std::string_view mensagem) {
  record["Resultado"].SetAsString(TkmrKestrumNFeUtils::RetornoStatusJson("true", EscapeJson(mensagem)));
}

Json Objeto(std::string_view nome, Json valor) {
  Json objeto = Json::Object();
  objeto.Add(nome, std::move(valor));
  return objeto;
}

void ResponderJson(TqbProduct& record, std::string_view nome, Json valor) {
  record["Resultado"].SetAsString(Objeto(nome, std::move(valor)).Dump());
}

Json TextoEmUmaLinha(std::string_view texto) { return Json::String(TkmrKestrumUtils::RemoveQuebradeLinha(texto)); }

Json ListarEmJson(const TqbProductList& registros, const std::vector<TMembro>& membros, TSemHandle sem_handle) {
  Json lista = Json::Array();
  std::unordered_set<std::string> listados;
  for (const TqbProduct* registro : registros) {
    const std::string handle = (*registro)[membros.front().elemento].AsString();
    if (handle.empty() ? sem_handle == TSemHandle::kOmitir : !listados.insert(handle).second) continue;
    Json objeto = Json::Object();
    for (const TMembro& membro : membros)
      objeto.Add(membro.nome, membro.valor((*registro)[membro.elemento].AsString()));
    lista.Add(std::move(objeto));
  }
  return lista;
}

}  // namespace kmr::service
