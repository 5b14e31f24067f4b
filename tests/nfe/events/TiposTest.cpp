// Every kind, from its named sender to the tax authority and back to its copy.

#include "platform/runtime/Regex.h"
#include "tests/nfe/events/Bancada.h"
#include "tests/support/EngineData.h"
#include "tests/support/Folders.h"
#include "tests/support/Judges.h"

namespace kmr::nfe {
namespace {

using namespace platform;
using test::WalkFiles;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::SizeIs;
using testing::UnorderedElementsAre;

using Envio = std::function<std::string(TkmrNFeEventos&)>;

struct Caso {
  std::string codigo;
  Envio enviar;
  std::string orgao;
  std::string detalhe;  // the values after descEvento, in order
  std::string logs;     // of the request and of the answer; "x" stands for "x-env x-ret"
  std::string copia;
  std::string aceitos = "135 136";
  int sequencia = 3;
};

void PrintTo(const Caso& caso, std::ostream* saida) { *saida << caso.codigo; }

const std::string kOutraData = "2026-01-14T01:02:03";

// Of the key and the text "foto".
const std::string kHash = vornalt::TkmrVornaltUtils::HashSha1Base64(kChave + "foto");

Envio Manifestar(int tipo) {
  return [tipo](TkmrNFeEventos& e) { return e.ManifestacaoDestinatario(tipo, kChave, kCpf, kTexto, kData, kFuso, 3); };
}

Envio Prorrogar(const std::string& tipo) {
  return [tipo](TkmrNFeEventos& e) {
    e.ItensQuantidade = {.itens = {"4", "5"}, .quantidade = {"6", "7.5"}};
    return e.EnviarPedidoProrrogacao("7", kChave, kProtocolo, kData, "41", tipo, 3, kFuso);
  };
}

Envio CancelarProrrogacao(const std::string& tipo) {
  return
      [tipo](TkmrNFeEventos& e) { return e.CancelarPedidoProrrogacao("7", kChave, kProtocolo, kData, tipo, 3, kFuso); };
}

Envio Responder(const std::string& tipo) {
  return [tipo](TkmrNFeEventos& e) {
    return e.EnviarEventoFisco("7", kChave, "ID111500" + kChave + "02", "0", StringList("6\n7"), StringList("2\n1"), {},
                               StringList("10\n8"), StringList("Outra"), "", "1", "5", "Mais", kData, "41", tipo, 3,
                               kFuso);
  };
}

std::vector<Caso> Casos() {
  using E = TkmrNFeEventos;
  static const std::string k = kChave;
  const std::string protocolo = kProtocolo;
  const std::string hash = kHash + " " + kData + kFuso;
  return {
      {"110110", [](E& e) { return e.EnviarCCe(k, kTexto, kData, "41", "7", 3, kFuso); }, "41", kTexto, "env-lot rec",
       "cce", "135"},
      {"110111", [](E& e) { return e.CancelarNFeEvento("7", k, kProtocolo, kTexto, kData, 3, kFuso); }, "35",
       protocolo + " " + kTexto, "caneve", "caneve", "135 155"},
      {"110130",
       [](E& e) {
         return e.EnviarComprovanteEntrega(k, "91", kData, "7", "41", kOutraData, "v9", "1", kFuso, "RG1", "Maria",
                                           "-23.550520", "-46.633308", "foto", 3);
       },
       "91", "41 1 v9 " + kOutraData + kFuso + " RG1 Maria -23.550520 -46.633308 " + hash, "cent", "cent", "135"},
      {"110131",
       [](E& e) { return e.CancelarComprovanteEntrega("7", k, kProtocolo, "91", kData, "41", "v9", "1", kFuso, 3); },
       "91", "41 1 v9 " + protocolo, "canccent", "canccent", "135"},
      {"110150",
       [](E& e) { return e.EnviarAtorInteressado(k, "91", kData, "7", "41", kCpf, "2", "1", "v9", 3, kFuso); }, "91",
       Concat("41 2 v9 ", kCpf, " 1"), "atorint", "atorint", "135"},
      {"110192",
       [](E& e) {
         return e.EnviarInsucessoEntrega(k, "92", kData, "7", "41", kOutraData, "v9", kFuso, "2", "-23.550520",
                                         "-46.633308", "foto", "4", kTexto, 3);
       },
       "92", Concat("41 v9 ", kOutraData, kFuso, " 2 4 ", kTexto, " -23.550520 -46.633308 ", hash), "ient", "ient",
       "135"},
      {"110193", [](E& e) { return e.CancelarInsucessoEntrega("7", k, kProtocolo, "92", "41", "v9", kData, kFuso, 3); },
       "92", "41 v9 " + protocolo, "cancient", "cancient", "135"},
      {"110750",
       [](E& e) {
         return e.EnviarConciliacaoFinanceira(k, "92", "v9", kData, "7", kFuso, 3, "1", "03", "Cartão", "9.90",
                                              "2026-01-13", "11111111000191", "PR", "22222222000191", "02", "aut",
                                              "33333333000191", "RS");
       },
       "92", "v9 1 03 Cartão 9.90 2026-01-13 11111111000191 PR 22222222000191 02 aut 33333333000191 RS", k + "-3-econf",
       "econf", "135"},
      {"110751", [](E& e) { return e.CancelarConciliacaoFinanceira(k, "92", "v9", kData, "7", kFuso, 3, kProtocolo); },
       "92", "v9 " + protocolo, "canceconf", "canceconf", "135"},
      {"111500", Prorrogar("111500"), "41", protocolo + " 4 6 5 7.5", "eppenv-lot epprec", "", ""},
      {"111501", Prorrogar("111501"), "41", protocolo + " 4 6 5 7.5", "eppenv-lot epprec", "", ""},
      {"111502", CancelarProrrogacao("111502"), "35", "ID111500" + k + "03 " + protocolo, "canepp", "", ""},
      {"111503", CancelarProrrogacao("111503"), "35", "ID111501" + k + "03 " + protocolo, "canepp", "", ""},
      {"411500", Responder("411500"), "41", "ID111500" + k + "02 0 6 2 10 Outra 7 1 8", "eppenv-lot epprec", "", ""},
      {"411501", Responder("411501"), "41", "ID111500" + k + "02 0 6 2 10 Outra 7 1 8", "eppenv-lot epprec", "", ""},
      {"411502", Responder("411502"), "41", "ID111500" + k + "02 1 5 Mais", "eppenv-lot epprec", "", ""},
      {"411503", Responder("411503"), "41", "ID111500" + k + "02 1 5 Mais", "eppenv-lot epprec", "", ""},
      {"210200", Manifestar(1), "35", "", "mandest", "co-mde"},
      {"210210", Manifestar(2), "35", "", "mandest", "ci-mde"},
      {"210220", Manifestar(3), "35", "", "mandest", "do-mde"},
      {"210240", Manifestar(4), "35", kTexto, "mandest", "or-mde"},
      {"110001",
       [](E& e) { return e.EnviarCancelamentoDeEvento("7", k, "41", kData, "v9", kFuso, "112110", kProtocolo, 3); },
       "35", "41 v9 112110 " + protocolo, "cancevt", "cancevt"},
      {"112110", [](E& e) { return e.EnviarEfetivoPagamento("7", k, "41", kData, "v9", kFuso, 3); }, "35", "41 1 v9 1",
       "pag", "pag"},
      {"112120",
       [](E& e) {
         return e.EnviarImportacaoAlcZfm("7", k, "41", "1", kData, "v9", kFuso, 3, {{"4", "5", "6", "7", "UN"}});
       },
       "35", "41 1 v9 4 5.00 6.00 7.0000 UN", "impalc", "impalc"},
      {"112130",
       [](E& e) {
         return e.EnviarOcorrenciaPercaTransporteFornecedor("7", k, "41", "2", kData, "v9", kFuso, 3,
                                                            {{"4", "5", "6", "7", "UN", "8", "9"}});
       },
       "41", "41 1 v9 4 5.00 6.00 7.0000 UN 8.00 9.00", "infperca", "infperca"},
      {"112140",
       [](E& e) {
         return e.EnviarFornecimentoNaoRealizado("7", k, "41", kData, "v9", kFuso, 3, {{"4", "5", "6", "7", "UN"}});
       },
       "35", "41 1 v9 4 5.00 6.00 7.0000 UN", "fornnaoreal", "fornnaoreal"},
      {"112150", [](E& e) { return e.EnviarAtualizacaoDataEntrega("7", k, "41", kData, "v9", kFuso, "2026-02-01", 3); },
       "35", "41 1 v9 2026-02-01", "attdata", "attdata"},
      {"211110",
       [](E& e) {
         return e.EnviarApropriacaoCreditoPresumido("7", k, "41", kData, "v9", kFuso, 3,
                                                    {{"4", "5", "01", "6", "7", "02", "8", "9"}, {"5", "1", " ", "6"}});
       },
       "35", "41 1 v9 4 5.00 01 6.0000 7.00 02 8.0000 9.00 5 1.00", "credpres", "credpres"},
      {"211120",
       [](E& e) {
         return e.EnviarConsumoPessoal("7", k, "41", "2", kData, "v9", kFuso, 3, {{"4", "5", "6", "7", "UN", k, "8"}});
       },
       "35", "41 2 v9 4 5.00 6.00 7.0000 UN " + k + " 8", "conspes", "conspes"},
      {"211124",
       [](E& e) {
         return e.EnviarPerecimentoTransporte("7", k, "41", kData, "v9", kFuso, 3, {{"4", "5", "6", "7", "UN"}});
       },
       "35", "41 2 v9 4 5.00 6.00 7.0000 UN", "pertrans", "pertrans"},
      {"211128", [](E& e) { return e.EnviarAceiteDebito("7", k, "41", kData, "v9", kFuso, 3, "0"); }, "35", "41 2 v9 0",
       "aceitedeb", "aceitedeb"},
      {"211130",
       [](E& e) {
         return e.EnviarImobilizacaoItem("7", k, "41", kData, "v9", kFuso, 3, {{"4", "5", "6", "7", "UN"}});
       },
       "41", "41 2 v9 4 5.00 6.00 7.0000 UN", "imob", "imob"},
      {"211140",
       [](E& e) {
         return e.EnviarApropriacaoCreditoCombustivel("7", k, "41", kData, "v9", kFuso, 3, {{"4", "5", "6", "7", "L"}});
       },
       "35", "41 2 v9 4 5.00 6.00 7.0000 L", "credcomb", "credcomb"},
      {"211150",
       [](E& e) {
         return e.EnviarApropriacaoCredito("7", k, "41", kData, "v9", kFuso, 3, {{"4", "5", "6"}});
       },
       "41", "41 2 v9 4 5.00 6.00", "apcred", "apcred"},
      {"212110",
       [](E& e) { return e.EnviarManifestacaoTransferenciaIBS(k, "91", kData, "7", "41", "8", "v9", kFuso, "0", 3); },
       "91", "41 8 v9 0", "manifestoptc", "manifestoptc"},
      {"212120", [](E& e) { return e.EnviarManifestacaoTransferenciaCBS("7", k, "41", kData, "v9", kFuso, 3, "0"); },
       "35", "41 8 v9 0", "manifcbs", "manifcbs"},
      {"110140",
       [](E& e) {
         const std::string nota = test::Edited(test::UnsignedNote(), "<UF>SP<", "<UF>RJ<", "<enderDest>");
         e.DiretorioLog += "outros/";
         const std::string lote = e.MontarXmlEPEC("7", nota, kData, kFuso);
         e.DiretorioLog = ReplaceFirst(e.DiretorioLog, "outros/", "");
         return e.EnviarEPEC(e.AssinarEPEC(lote));
       },
       "91", "35 1 1 2026-01-15T10:30:00-03:00 1 110042490114 RJ 11444777000161 244123456119 100.00 18.00 0.00", "epec",
       "epec", "136", 1},
  };
}

std::string Detalhe(std::string_view evento) {
  static const Regex kFixo("<(descEvento|xCondUso)>[^<]*");
  static const Regex kValor(R"re(Item="([^"]+)"|>([^<]+)<)re");
  const std::string detalhe = kFixo.Replace(ElementoXml("detEvento", evento), "");
  std::vector<std::string> valores;
  for (const RegexMatch& valor : kValor.FindAll(detalhe)) valores.push_back(Concat(valor[1], valor[2]));
  return Join(valores, " ");
}

class CadaTipo : public Eventos, public testing::WithParamInterface<Caso> {
 protected:
  // Sends the event to an authority that answers `status`, starting from empty folders.
  void Enviar(std::string_view status) {
    DeleteTree(host.Path("Log"));
    DeleteTree(host.Path("Copias"));
    autoridade.AnswerEventsWith(status);
    autoridade.TolerateViolations();
    EXPECT_EQ(utils.GetValueTag("cStat", caso.enviar(eventos), "infEvento"), status);
  }

  const Caso& caso = GetParam();
};

TEST_P(CadaTipo, IsSignedAndValidUnderBothManualsWithEveryValueInItsPlace) {
  Listar("SP", "nfeRecepcaoEvento");
  for (const auto& [versao, servico_listado] :
       {std::pair{TVersaoManual::vm60, "nfeRecepcaoEvento4"}, {TVersaoManual::vm50a, "nfeRecepcaoEvento"}}) {
    eventos.VersaoManual = versao;
    Enviar("135");
    const test::AuthorityRequest lote = Postado();
    EXPECT_EQ(lote.violations, "");
    EXPECT_TRUE(test::XmlsecVerifies(lote.message));
    EXPECT_EQ(lote.address, Concat("Hom/SP/", servico_listado));
    EXPECT_EQ(GetIdNota(lote.message), Format("ID%s%s%2.2d", caso.codigo, kChave, caso.sequencia));
    const bool manifestacao = caso.codigo.starts_with("2102");
    EXPECT_EQ(lote.Value("idLote"), manifestacao ? "1" : "7");
    EXPECT_THAT(lote.message, HasSubstr(Format("<cOrgao>%s</cOrgao><tpAmb>2</tpAmb>%s<chNFe>%s</chNFe><dhEvento>%s%s"
                                               "</dhEvento><tpEvento>%s</tpEvento><nSeqEvento>%d<",
                                               caso.orgao, DocumentoToTag(true, manifestacao ? kCpf : kCnpj), kChave,
                                               kData, kFuso, caso.codigo, caso.sequencia)));
    EXPECT_EQ(Detalhe(lote.message), caso.detalhe);
  }
}

TEST_P(CadaTipo, IsLoggedAlwaysAndCopiedOnlyWhenAccepted) {
  const std::vector<std::string> logs =
      DividirString(Contains(caso.logs, " ") ? caso.logs : Format("%s-env %0:s-ret", caso.logs), " ");
  for (const auto* status : {"135", "136", "155", "573"}) {
    SCOPED_TRACE(status);
    Enviar(status);
    EXPECT_THAT(Arquivos("Log"),
                UnorderedElementsAre(EndsWith("-" + logs[0] + ".xml"), EndsWith("-" + logs[1] + ".xml")));
    if (!Contains(caso.aceitos, status)) {
      EXPECT_THAT(Arquivos("Copias"), ElementsAre());
      continue;
    }
    const std::string nome = kChave + "-" + caso.copia + ".xml";
    ASSERT_THAT(Arquivos("Copias"), ElementsAre(nome));
    const std::string copia = host.Read("Copias/" + nome);
    EXPECT_EQ(copia.starts_with("\xEF\xBB\xBF"), caso.codigo == "110111" || caso.codigo.starts_with("2102"));
    EXPECT_EQ(ElementoXml("evento", copia), ElementoXml("evento", Postado().message));
    EXPECT_TRUE(eventos.EventoAutorizado(copia) || status == std::string("155"));
  }

  utils.SaveLogToFile = eventos.SalvarLogsEmDisco = false;
  Enviar(caso.codigo == "110140" ? "136" : "135");
  EXPECT_THAT(WalkFiles(host.Path(), "*.xml"), ElementsAre());
}

// The lot's own XSD and that of the copy; the kinds that are not copied have none of the second, and those not listed
// are of the tax reform.
std::pair<std::string, std::string> Esquemas(std::string_view codigo) {
  static const std::map<std::string, std::pair<std::string, std::string>, std::less<>> kPorTipo = {
      {"110110", {"envCCe", "procCCeNFe"}},
      {"110111", {"envEventoCancNFe", "procEventoCancNFe"}},
      {"110130", {"envEventoEntregaNFe", "procEventoEntregaNFe"}},
      {"110131", {"envEventoCancEntregaNFe", "procEventoCancEntregaNFe"}},
      {"110140", {"envEPEC", "procEPEC"}},
      {"110150", {"envEventoAtorInteressado", "procEventoAtorInteressado"}},
      {"110192", {"envEventoInsucessoNFe", "procEventoInsucessoNFe"}},
      {"110193", {"envEventoCancInsucessoNFe", "procEventoCancInsucessoNFe"}},
      {"110750", {"envEventoEConf", "procEventoEConf"}},
      {"110751", {"envEventoCancEConf", "procEventoCancEConf"}},
      {"111500", {"envRemIndus", ""}},
      {"111501", {"envRemIndus", ""}},
      {"111502", {"envRemIndus", ""}},
      {"111503", {"envRemIndus", ""}},
      {"411500", {"envEvento", ""}},
      {"411501", {"envEvento", ""}},
      {"411502", {"envEvento", ""}},
      {"411503", {"envEvento", ""}},
      {"210200", {"envConfRecebto", "procConfRecebtoNFe"}},
      {"210210", {"envConfRecebto", "procConfRecebtoNFe"}},
      {"210220", {"envConfRecebto", "procConfRecebtoNFe"}},
      {"210240", {"envConfRecebto", "procConfRecebtoNFe"}},
  };
  const auto esquemas = kPorTipo.find(codigo);
  return esquemas == kPorTipo.end() ? std::pair{"envEvento", "procEventoNFe"} : esquemas->second;
}

TEST_P(CadaTipo, ItsLotItsDetailAndItsCopyPassTheirXsds) {
  REQUIRE_CORPUS();
  const auto xsd = [](std::string_view nome) {
    return Format("%s/%s_v1.00.xsd", test::SchemaPackage("pl_010c"), nome);
  };
  const auto [lote, processado] = Esquemas(caso.codigo);
  Enviar(caso.codigo == "110140" ? "136" : "135");
  const test::AuthorityRequest pedido = Postado();
  EXPECT_EQ(pedido.violations, "");  // of envEvento and of each detEvento by e<tpEvento>
  EXPECT_TRUE(test::XmllintValidates(pedido.message, xsd(lote)));
  if (processado.empty()) return;
  const std::vector<std::string> copias = Arquivos("Copias");
  ASSERT_THAT(copias, SizeIs(1));
  EXPECT_TRUE(test::XmllintValidates(host.Read("Copias/" + copias[0]), xsd(processado)));
}

INSTANTIATE_TEST_SUITE_P(Eventos, CadaTipo, testing::ValuesIn(Casos()), testing::PrintToStringParamName());

}  // namespace
}  // namespace kmr::nfe
