// The events of the tax reform. Some messages lack their accented letters; callers know them so.

#include "nfe/src/events/kinds/Grupos.h"
#include "nfe/src/events/kinds/Tipo.h"

namespace kmr::nfe::eventos {

namespace {

constexpr Campo kOrgaoAutor = &Dados::orgao_autor;
constexpr Campo kVersao = &Dados::versao_aplicativo;

std::string Itens(const Dados& dados) {
  const Grupo& grupo = *GrupoDoEvento(dados.tp_evento);
  std::string xml;
  for (const Item& item : dados.itens) xml += grupo.Montar(item);
  return xml;
}

Regras ChaveEAutor() { return {ChavePreenchida(), ChaveDe44(), OrgaoAutorPreenchido(), OrgaoAutorValido()}; }

Regras DataEFuso() { return {DataValida(), FusoValido().Com("Fuso Horario do evento inválido.")}; }

Regras Usuais(const Regras& seguintes = {}) { return Juntar({ChaveEAutor(), DataEFuso(), seguintes}); }

Regras UsuaisSemAcentos() {
  return {ChavePreenchida().Com("Chave da NF-e est vazia."),
          ChaveDe44().Com("Chave da NF-e deve conter exatamente 44 dgitos."),
          OrgaoAutorPreenchido().Com("Favor Preencher rgo Autor."),
          OrgaoAutorValido().Com("Cdigo do rgo Autor incorreto."),
          DataValida().Com("Data/Hora do evento invlida"),
          FusoValido().Com("Fuso Horario do evento invlido.")};
}

// The shape of most kinds with items.
Montagem DeItens(std::string_view modelo, std::string_view sem_itens, std::string_view erro) {
  return {.modelo = modelo,
          .orgao_da_uf = true,
          .regras = Usuais({ComItens(sem_itens)}),
          .lacunas = {Sequencia, kOrgaoAutor, kVersao, Itens},
          .erro = erro};
}

Tipo CancelamentoDeEvento() {
  return {"110001",
          {.modelo = "evento_cancelamentodeevento.xml",
           .orgao_da_uf = true,
           .regras = UsuaisSemAcentos(),
           .lacunas = {Sequencia, kOrgaoAutor, kVersao, &Dados::tp_evento_cancelado, &Dados::protocolo},
           .erro = R"(Um problema foi encontrado durante a geração do XML de Cancelamento de Evento: "%s")"},
          {"ENVIOCANCELAMENTOEVENTO", "cancevt-env", "cancevt-ret"},
          {.sufixo = "-cancevt.xml",
           .nao_autorizado =
               "No foi possvel gerar o XML Destinatrio: O evento de Cancelamento de Evento no est autorizado."}};
}

Tipo EfetivoPagamento() {
  return {
      "112110",
      {.modelo = "evento_efetivopagamento.xml",
       .orgao_da_uf = true,
       .regras =
           Juntar({UsuaisSemAcentos(), {CnpjPreenchido(), SequenciaAte20().Com("Sequncia mnima de 1 e mxima de 20.")}}),
       .lacunas = {Sequencia, kOrgaoAutor, kVersao},
       .erro = R"(Um problema foi encontrado durante a gerao do XML de Efetivo Pagamento: "%s")"},
      {"ENVIOEFETIVOPAGAMENTO", "pag-env", "pag-ret"},
      {.sufixo = "-pag.xml",
       .nao_autorizado = "No foi possvel gerar o XML Destinatrio: O evento de Efetivo Pagamento no est autorizado."}};
}

Tipo ImportacaoAlcZfm() {
  const Regras autor = {ChavePreenchida().Com("Chave da NF-e est  vazia."),
                        ChaveDe44(),
                        OrgaoAutorPreenchido(),
                        OrgaoAutorValido(),
                        {DiferenteDe(&Dados::tp_autor, {"1"}), R"(O Tipo de Autor (aTpAutor) deve ser "1".)"}};
  return {"112120",
          {.modelo = "evento_importacaoalczfm.xml",
           .orgao_da_uf = true,
           .regras = Juntar({autor, DataEFuso(), {ComItens("Nenhum item informado para importação ALC/ZFM.")}}),
           .lacunas = {Sequencia, kOrgaoAutor, &Dados::tp_autor, kVersao, Itens},
           .erro = R"(Um problema foi encontrado durante a geração do XML de Importação ALC/ZFM: "%s")"},
          {"ENVIOIMPORTACAOALCZFM", "impalc-env", "impalc-ret"},
          {.sufixo = "-impalc.xml",
           .nao_autorizado =
               "Não foi possível gerar o XML Destinatário: O evento de Importacao de ALC/ZFM não está autorizado."}};
}

Tipo PerdaDoFornecedor() {
  return {"112130",
          {.modelo = "evento_informeperecimentoperca.xml",
           .regras = {ChavePreenchida().Com("Chave da NF-e est vazia."),
                      ChaveNoAlfabeto().Com("Chave da NF-e deve conter apenas nmeros."),
                      ChaveDe44().Com("Chave da NF-e deve conter exatamente 44 dgitos."),
                      OrgaoPreenchido().Com("Favor Preencher rgo."), OrgaoValido().Com("Cdigo do rgo incorreto."),
                      CnpjPreenchido(), CnpjDe11Ou14().Com("CNPJ deve conter 14 dgitos ou 11 dgitos quando for CPF."),
                      SequenciaAte20().Com("Sequncia mnima de 1 e mxima de 20."),
                      DataValida().Com("Data/Hora do evento invlida"),
                      FusoValido().Com("Fuso Horario do evento invlido, o valor deve ser no formato -HH:MM"),
                      ComItens("Nenhum item informado para apropriao de crdito.")},
           .lacunas = {Sequencia, &Dados::orgao, kVersao, Itens},
           .erro = R"(Um problema foi encontrado durante a gerao do XML de Apropriao de Crdito: "%s")"},
          {"ENVIOINFOPERECIMENTO", "infperca-env", "infperca-ret", Rota::kPropria, true},
          {.sufixo = "-infperca.xml",
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: O evento de Informe Perecimento ou Perca."}};
}

Tipo FornecimentoNaoRealizado() {
  return {"112140",
          DeItens("evento_fornecimentonaorealizado.xml", "Nenhum item informado para o evento.",
                  R"(Erro ao gerar XML de Fornecimento não Realizado: "%s")"),
          {"ENVIOFORNECIMENTONAOREALIZADO", "fornnaoreal-env", "fornnaoreal-ret"},
          {.sufixo = "-fornnaoreal.xml",
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: "
                             "O evento de Fornecimento não Realizado não está autorizado."}};
}

Tipo AtualizacaoDaEntrega() {
  return {"112150",
          {.modelo = "evento_atualizacaodataentrega.xml",
           .orgao_da_uf = true,
           .regras = Usuais(
               {{EmBranco(&Dados::data_prevista), "A Data de Previsão de Entrega (aDPrevEntrega) não foi informada."}}),
           .lacunas = {Sequencia, kOrgaoAutor, kVersao, &Dados::data_prevista},
           .erro = R"(Erro ao gerar XML de Atualização de Data de Entrega: "%s")"},
          {"ENVIOATUALIZACAODATAENTREGA", "attdata-env", "attdata-ret"},
          {.sufixo = "-attdata.xml",
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: "
                             "O evento de Atualização de Data de Entrega não está autorizado."}};
}

Tipo CreditoPresumido() {
  return {
      "211110",
      DeItens("evento_apropriacaocreditopresumido.xml", "Nenhum item informado para apropriação de crédito presumido.",
              R"(Erro ao gerar XML de Crédito Presumido: "%s")"),
      {"ENVIOAPROPRIACAOCREDITOPRESUMIDO", "credpres-env", "credpres-ret"},
      {.sufixo = "-credpres.xml",
       .nao_autorizado =
           "Não foi possível gerar o XML Destinatário: O evento de Crédito Presumido não está autorizado."}};
}

Tipo ConsumoPessoal() {
  const Regra autor{DiferenteDe(&Dados::tp_autor, {"1", "2"}), R"(O Tipo de Autor (aTpAutor) deve ser "1" ou "2".)"};
  return {"211120",
          {.modelo = "evento_consumopessoal.xml",
           .orgao_da_uf = true,
           .regras =
               Juntar({ChaveEAutor(), {autor}, DataEFuso(), {ComItens("Nenhum item informado para consumo pessoal.")}}),
           .lacunas = {Sequencia, kOrgaoAutor, &Dados::tp_autor, kVersao, Itens},
           .erro = R"(Um problema foi encontrado durante a geração do XML de Consumo Pessoal: "%s")"},
          {"ENVIOCONSUMOPESSOAL", "conspes-env", "conspes-ret"},
          {.sufixo = "-conspes.xml",
           .nao_autorizado =
               "Não foi possível gerar o XML Destinatário: O evento de Consumo Pessoal não está autorizado."}};
}

Tipo PerdaDoAdquirente() {
  return {"211124",
          DeItens("evento_perecimentotransporte.xml", "Nenhum item informado para o evento.",
                  R"(Erro ao gerar XML de Perecimento: "%s")"),
          {"ENVIOPERECIMENTOTRANSPORTE", "pertrans-env", "pertrans-ret"},
          {.sufixo = "-pertrans.xml",
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: "
                             "O evento de Perecimento no Transporte não está autorizado."}};
}

Tipo AceiteDeDebito() {
  return {"211128",
          {.modelo = "evento_aceitedebito.xml",
           .orgao_da_uf = true,
           .regras = Usuais(),
           .lacunas = {Sequencia, kOrgaoAutor, kVersao, &Dados::ind_aceitacao},
           .erro = R"(Erro ao gerar XML de Aceite de Débito: "%s")"},
          {"ENVIOACEITEDEBITO", "aceitedeb-env", "aceitedeb-ret"},
          {.sufixo = "-aceitedeb.xml",
           .nao_autorizado =
               "Não foi possível gerar o XML Destinatário: O evento de Aceite de Débito não está autorizado."}};
}

Tipo Imobilizacao() {
  return {
      "211130",
      {.modelo = "evento_imobilizacaoitem.xml",
       .regras = {ChavePreenchida(), ChaveDe44(), OrgaoPreenchido(), OrgaoValido(), CnpjPreenchido(), SequenciaAte20(),
                  DataValida(), FusoValido(), ComItens("Nenhum item informado para imobilização.")},
       .lacunas = {Sequencia, &Dados::orgao, kVersao, Itens},
       .erro = R"(Um problema foi encontrado durante a geração do XML de Imobilização de Item: "%s")"},
      {"ENVIOIMOBILIZACAOITEM", "imob-env", "imob-ret"},
      {.sufixo = "-imob.xml",
       .nao_autorizado =
           "Não foi possível gerar o XML Destinatário: O evento de Imobilização de Item não está autorizado."}};
}

Tipo CreditoDeCombustivel() {
  return {"211140",
          DeItens("evento_apropriacaocreditocombustivel.xml", "Nenhum item informado para o evento.",
                  R"(Erro ao gerar XML de Crédito de Combustível: "%s")"),
          {"ENVIOAPROPRIACAOCREDITOCOMBUSTIVEL", "credcomb-env", "credcomb-ret"},
          {.sufixo = "-credcomb.xml",
           .nao_autorizado =
               "Não foi possível gerar o XML Destinatário: O evento de Crédito Combustível não está autorizado."}};
}

Tipo ApropriacaoDeCredito() {
  return {
      "211150",
      {.modelo = "evento_apropriacaocredito.xml",
       .regras = Juntar({Chave(),
                         {OrgaoPreenchido(), OrgaoValido(), CnpjPreenchido(), CnpjDe11Ou14(), SequenciaAte20(),
                          DataValida(), FusoValido(), ComItens("Nenhum item informado para apropriação de crédito.")}}),
       .lacunas = {Sequencia, &Dados::orgao, kVersao, Itens},
       .erro = R"(Um problema foi encontrado durante a geração do XML de Apropriação de Crédito: "%s")"},
      {"ENVIOAPROPRIACAODECREDITOIBSCBS", "apcred-env", "apcred-ret", Rota::kGenerica, true},
      {.sufixo = "-apcred.xml",
       .nao_autorizado =
           "Não foi possível gerar o XML Destinatário: O evento de Apropriação de Crédito não está autorizado."}};
}

Tipo TransferenciaDeIbs() {
  const Regras aceite = {
      VersaoDe1A20(),
      {Vazio(&Dados::tp_autor), "Favor Preencher tipo Autor."},
      {DiferenteDe(&Dados::tp_autor, {"8"}), "Código do Autor incorreto."},
      {TamanhoFora(&Dados::ind_aceitacao, 1, 1), "Código de aceite deve conter exatamente 1 dígitos"}};
  return {"212110",
          {.modelo = "evento_manifestacaotransfibs.xml",
           .regras = Juntar({Chave(),
                             {OrgaoPreenchido(), OrgaoDe2()},
                             OrgaoAutor(),
                             {SequenciaAte99(), DataValida(), FusoValido()},
                             Cnpj(),
                             aceite}),
           .lacunas = {&Dados::tp_evento, Sequencia, kOrgaoAutor, &Dados::tp_autor, kVersao, &Dados::ind_aceitacao},
           .erro = "Um problema foi encontrado durante a geração do XML de envio Manifestacao Transferencia de Credito "
                   "Operacao Sucesso \"%s\""},
          {"ENVIOMANIFESTRANSFIBS", "manifestoptc-env", "manifestoptc-ret", Rota::kPropria, true},
          {.sufixo = "-manifestoptc.xml",
           .modelo = "manxmlevento_dest.xml",
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: A Manifestação não está autorizada."}};
}

Tipo TransferenciaDeCbs() {
  return {"212120",
          {.modelo = "evento_manifestacaotransfcbs.xml",
           .orgao_da_uf = true,
           .regras = {ChavePreenchida(),
                      ChaveDe44().Com("Chave da NF-e deve conter 44 dígitos."),
                      OrgaoAutorPreenchido().Com("Código do Órgão Autor (UF) não informado."),
                      OrgaoAutorValido().Com("Código do Órgão Autor inválido."),
                      {EmBranco(kVersao), "Versão do Aplicativo não informada."},
                      DataValida(),
                      FusoValido().Com("Fuso Horário do evento inválido, o valor deve ser no formato -HH:MM")},
           .lacunas = {Sequencia, kOrgaoAutor, kVersao, &Dados::ind_aceitacao}},
          {"ENVIOMANIFESTACAOTRANSFCBS", "manifcbs-env", "manifcbs-ret", Rota::kGenerica, true},
          {.sufixo = "-manifcbs.xml",
           .nao_autorizado = "Não foi possível gerar o XML Destinatário: "
                             "O evento de Manifestação de Transferência de Crédito CBS não está autorizado."}};
}

}  // namespace

std::vector<Tipo> TiposDaReforma() {
  return {CancelamentoDeEvento(),     EfetivoPagamento(),     ImportacaoAlcZfm(),  PerdaDoFornecedor(),
          FornecimentoNaoRealizado(), AtualizacaoDaEntrega(), CreditoPresumido(),  ConsumoPessoal(),
          PerdaDoAdquirente(),        AceiteDeDebito(),       Imobilizacao(),      CreditoDeCombustivel(),
          ApropriacaoDeCredito(),     TransferenciaDeIbs(),   TransferenciaDeCbs()};
}

}  // namespace kmr::nfe::eventos
