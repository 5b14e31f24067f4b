// Requests, lots, signing frames and recipient copies.

#include "nfe/src/common/templates/Modelo.h"

namespace kmr::nfe::templates {

namespace {

constexpr char kCabecalho[] =
    R"(<cabecMsg xmlns="{nfe}" versao="{layout}"><versaoDados>{layout}</versaoDados></cabecMsg>)";
// The copy of any kind of event: the proc XSDs of the manifestations and of EPEC ask for the same version as the rest.
constexpr char kEventoProcessado[] =
    R"(<?xml version="1.0" encoding="utf-8"?><procEventoNFe xmlns="{nfe}" versao="1.00">%s%s</procEventoNFe>)";
constexpr char kLoteDeEventos[] = R"(<envEvento xmlns="{nfe}" versao="1.00"><idLote>%s</idLote>%s</envEvento>)";

}  // namespace

std::vector<Modelo> Mensagens() {
  return {
      // Signing frames: what is signed, then its signature.
      {"assinar_inutilizacao.xml", R"(<inutNFe xmlns="{nfe}" versao="{layout}">%s%s</inutNFe>)"},
      {"assinar_nota.xml", R"(<NFe xmlns="{nfe}">%s%s</NFe>)"},
      {"assinarevento.xml", R"(<evento xmlns="{nfe}" versao="1.00">%s%s</evento>)"},
      {"signature_info.xml",
       R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>)"
       R"(<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)"
       R"(<SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>)"
       R"(<Reference URI="%s"><Transforms>)"
       R"(<Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>)"
       R"(<Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms>)"
       R"(<DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue></DigestValue></Reference>)"
       R"(</SignedInfo><SignatureValue></SignatureValue>)"
       R"(<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>)"},

      {"cabec_consultacadastro.xml", R"(<?xml version="1.0" encoding="UTF-8"?>)" + std::string(kCabecalho)},
      {"cabec_consultanf.xml", R"(<?xml version="1.0" encoding="UTF-8"?>)" + std::string(kCabecalho)},
      {"cabec_enviarnota.xml", kCabecalho},

      // Lots.
      {.nome = "pedido_enviarnota.xml",
       .texto = R"(<enviNFe xmlns="{nfe}" versao="{layout}"><idLote>%s</idLote><indSinc>0</indSinc>%s%s</enviNFe>)",
       .nacional = R"(<enviNFe xmlns="{nfe}" versao="4.00"><idLote>%s</idLote>%s%s</enviNFe>)"},
      {"evento_envio.xml", kLoteDeEventos},
      {"enviocce.xml", kLoteDeEventos},
      {"envioepec.xml", kLoteDeEventos},
      {"envio_manifestacaodestinatario.xml", kLoteDeEventos},
      {"evento_enviocancelar.xml", kLoteDeEventos},

      // Requests.
      {"pedido_status.xml",
       R"(<consStatServ xmlns="{nfe}" versao="{layout}"><tpAmb>%s</tpAmb><cUF>%s</cUF><xServ>STATUS</xServ>)"
       R"(</consStatServ>)"},
      {"pedido_consultanf.xml",
       R"(<consSitNFe xmlns="{nfe}" versao="{layout}"><tpAmb>%s</tpAmb><xServ>CONSULTAR</xServ><chNFe>%s</chNFe>)"
       R"(</consSitNFe>)"},
      {"pedido_consultarecibo.xml",
       R"(<consReciNFe xmlns="{nfe}" versao="{layout}"><tpAmb>%s</tpAmb><nRec>%s</nRec></consReciNFe>)"},
      {"pedido_consultacadastro.xml",
       R"(<ConsCad xmlns="{nfe}" versao="2.00"><infCons><xServ>CONS-CAD</xServ><UF>%s</UF>%s</infCons></ConsCad>)"},
      {"pedido_inutilizarnf.xml", "%s"},
      {"infinut_inutilizarnf.xml",
       R"(<infInut Id="%s"><tpAmb>%s</tpAmb><xServ>INUTILIZAR</xServ><cUF>%s</cUF><ano>%s</ano>{autor})"
       R"(<mod>%s</mod><serie>%s</serie><nNFIni>%s</nNFIni><nNFFin>%s</nNFFin><xJust>%s</xJust></infInut>)"},
      {"consulta_gtin.xml", R"(<consGTIN xmlns="{nfe}" versao="1.00"><GTIN>%s</GTIN></consGTIN>)"},
      {"consulta_distribuicaodfe.xml",
       R"(<distDFeInt xmlns="{nfe}" versao="1.01"><tpAmb>%s</tpAmb><cUFAutor>%s</cUFAutor>%s%s</distDFeInt>)"},
      {"consulta_nfdestinadas.xml",
       R"(<consNFeDest xmlns="{nfe}" versao="1.01"><tpAmb>%s</tpAmb><xServ>CONSULTAR NFE DEST</xServ>{autor})"
       R"(<indNFe>%d</indNFe><indEmi>%d</indEmi><ultNSU>%s</ultNSU></consNFeDest>)"},
      {"evento_downloadnfe.xml",
       R"(<downloadNFe xmlns="{nfe}" versao="1.00"><tpAmb>%s</tpAmb><xServ>DOWNLOAD NFE</xServ>{autor}%s</downloadNFe>)"},

      // Recipient copies.
      {"envioxml_dest.xml", R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc versao="{layout}" xmlns="{nfe}">)"
                            R"(%s<protNFe xmlns="{nfe}" versao="{layout}">%s</protNFe></nfeProc>)"},
      {"resposta_eventodownloadnfe.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc versao="{layout}" xmlns="{nfe}">%s%s</nfeProc>)"},
      {"cancxml_dest.xml",
       R"(<?xml version="1.0" encoding="utf-8"?><procCancNFe xmlns="{nfe}" versao="{layout}">%s%s</procCancNFe>)"},
      {"eventoxml_dest.xml", kEventoProcessado},
      {"manxmlevento_dest.xml", kEventoProcessado},
      {"inutxml_dest.xml",
       R"(<?xml version="1.0" encoding="UTF-8"?><ProcInutNFe xmlns="{nfe}" versao="{layout}">%s%s</ProcInutNFe>)"},
  };
}

}  // namespace kmr::nfe::templates
