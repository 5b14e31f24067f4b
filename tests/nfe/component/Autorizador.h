#pragma once

#include "nfe/src/common/kmrNFeUtils.h"
#include "platform/xml/Xml.h"
#include "tests/nfe/component/Componente.h"
#include "tests/support/TaxAuthority.h"

namespace kmr::nfe {

inline constexpr char kRecibo[] = "351000000000042";
inline constexpr char kProtocolo[] = "135260000000007";
inline constexpr char kJustificativa[] = "Preço errado: A & B <C>";

// A component that talks to a loopback tax authority, which authorises every note that it is sent.
class ComAutorizador : public Componente {
 protected:
  ComAutorizador() {
    nfe.SetArquivoServidoresHom("nfeServidoresHom.ini");
    nfe.SetArquivoServidoresProd("nfeServidoresProd.ini");
    nfe.ValidarEsquemaAntesEnvio = true;

    autoridade.Serve("consStatServ", Retorno("retConsStatServ", "107"));
    autoridade.Serve("consGTIN", Retorno("retConsGTIN", "9490"));
    autoridade.Serve("ConsCad", Retorno("retConsCad", "111"));
    autoridade.Serve("inutNFe", Retorno("retInutNFe", "102"));
    autoridade.Serve("enviNFe", [this](const test::AuthorityRequest& lote) {
      protocolos_ = Autorizar(lote.message);
      if (lote.Value("indSinc") == "1") return Retorno("retEnviNFe", "104", protocolos_);
      return Retorno("retEnviNFe", "103", MontarTag("infRec", MontarTag("nRec", kRecibo)));
    });
    autoridade.Serve("consReciNFe", [this](auto&) { return Retorno("retConsReciNFe", "104", protocolos_); });
    autoridade.Serve("consSitNFe", [this](auto&) { return Retorno("retConsSitNFe", "100", protocolos_); });
  }

  static std::string Retorno(std::string_view raiz, std::string_view cstat, std::string_view resto = {}) {
    return platform::Format(R"(<%s xmlns="%s" versao="4.00"><tpAmb>2</tpAmb><cStat>%s</cStat>%s</%0:s>)", raiz,
                            platform::kNFeNamespace, cstat, resto);
  }

  // A protNFe for each signed note.
  static std::string Autorizar(std::string_view lote, std::string_view cstat = "100") {
    std::string protocolos;
    for (const std::string& nota : ElementosXml("NFe", lote)) {
      protocolos += platform::Format(
          R"(<protNFe versao="4.00"><infProt Id="ID%s"><tpAmb>2</tpAmb><verAplic>LOOPBACK</verAplic><chNFe>%s</chNFe>)"
          "<dhRecbto>2026-01-15T16:00:00-03:00</dhRecbto><nProt>%0:s</nProt><digVal>%2:s</digVal><cStat>%s</cStat>"
          "<xMotivo>Processado</xMotivo></infProt></protNFe>",
          kProtocolo, ExtrairChaveNFe(nota), GetTagContent("DigestValue", nota), cstat);
    }
    return protocolos;
  }

  static std::string Processada(std::string_view nota, std::string_view cstat = "100") {
    return platform::Format(R"(<nfeProc xmlns="%s" versao="4.00">%s%s</nfeProc>)", platform::kNFeNamespace, nota,
                            Autorizar(nota, cstat));
  }

  // Gives a key of the list of homologation an address of the loopback authority, or none.
  void Listar(std::string_view secao, std::string_view chave, bool presente = true) const {
    const std::string arquivo = host.Path("nfeServidoresHom.ini");
    platform::IniFile lista = *platform::IniFile::Load(arquivo);
    lista.WriteString(secao, chave, presente ? autoridade.Url(platform::Concat("Hom/", secao, "/", chave)) : "");
    lista.Save(arquivo);
  }

  test::AuthorityRequest Postado() const { return autoridade.Requests().at(autoridade.Requests().size() - 1); }
  std::vector<std::string> Arquivos(std::string_view pasta) const { return platform::ListFiles(host.Path(pasta)); }
  std::string Copia(std::string_view final) const {
    return host.Path(platform::Concat("XmlDestinatario/", Chave(), final));
  }

  // The one log of that kind.
  std::string Log(std::string_view kind) {
    platform::StringList logs;
    nfe.ListarLogs(&logs, TLogFilter::lfCustom, platform::Concat("*-", kind, ".xml"));
    EXPECT_EQ(logs.Count(), 1) << kind;
    return logs[0];
  }

 private:
  std::string protocolos_;  // of the last lot; only the server's threads use it

 protected:
  test::TaxAuthority autoridade{host};
};

}  // namespace kmr::nfe
