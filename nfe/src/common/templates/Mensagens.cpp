// Requests, lots, signing frames and recipient copies.

#include "nfe/src/common/templates/Modelo.h"
#include "nfe/src/common/utils/Texto.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::templates {

using platform::Concat;

namespace {

constexpr char kAssinatura[] =
    R"(<Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo>)"
    R"(<CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>)"
    R"(<SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/>)"
    R"(<Reference URI="%s"><Transforms>)"
    R"(<Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>)"
    R"(<Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms>)"
    R"(<DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue></DigestValue></Reference>)"
    R"(</SignedInfo><SignatureValue></SignatureValue>)"
    R"(<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>)";

std::string NotaProcessada(std::string_view conteudo) {
  return Concat(kDeclaracaoMaiuscula, R"(<nfeProc versao="{layout}" xmlns="{nfe}">)", conteudo, "</nfeProc>");
}

}  // namespace

std::vector<Modelo> Mensagens() {
  const std::string cabecalho = Raiz("cabecMsg", "{layout}", Campos("versaoDados={layout}"));
  const std::string lote_de_notas = Raiz("enviNFe", "{layout}", Campos("idLote indSinc=0 %s%s"));
  const std::string lote_de_eventos = Raiz("envEvento", "1.00", Campos("idLote %s"));
  return {
      {"assinar_inutilizacao.xml", Raiz("inutNFe", "{layout}", "%s%s")},
      {"assinar_nota.xml", R"(<NFe xmlns="{nfe}">%s%s</NFe>)"},
      {"assinarevento.xml", Raiz("evento", "1.00", "%s%s")},
      {"signature_info.xml", kAssinatura},

      {"cabec_consultacadastro.xml", Concat(kDeclaracaoMaiuscula, cabecalho)},
      {"cabec_consultanf.xml", Concat(kDeclaracaoMaiuscula, cabecalho)},
      {"cabec_enviarnota.xml", cabecalho},

      {"pedido_enviarnota.xml", lote_de_notas, Variante::kLayout310},
      {"pedido_enviarnota.xml", Raiz("enviNFe", "4.00", Campos("idLote %s%s")), Variante::kNacional},
      {"pedido_enviarnota.xml", lote_de_notas},
      {"evento_envio.xml", lote_de_eventos},
      {"enviocce.xml", lote_de_eventos},
      {"envioepec.xml", lote_de_eventos},
      {"envio_manifestacaodestinatario.xml", lote_de_eventos},
      {"evento_enviocancelar.xml", lote_de_eventos},

      {"pedido_status.xml", Raiz("consStatServ", "{layout}", Campos("tpAmb cUF xServ=STATUS"))},
      {"pedido_consultanf.xml", Raiz("consSitNFe", "{layout}", Campos("tpAmb xServ=CONSULTAR chNFe"))},
      {"pedido_consultarecibo.xml", Raiz("consReciNFe", "{layout}", Campos("tpAmb nRec"))},
      {"pedido_consultacadastro.xml", Raiz("ConsCad", "2.00", MontarTag("infCons", Campos("xServ=CONS-CAD UF %s")))},
      {"pedido_inutilizarnf.xml", "%s"},
      {"infinut_inutilizarnf.xml",
       Concat(R"(<infInut Id="%s">)", Campos("tpAmb xServ=INUTILIZAR cUF ano {autor} mod serie nNFIni nNFFin xJust"),
              "</infInut>")},
      {"consulta_gtin.xml", Raiz("consGTIN", "1.00", Campos("GTIN"))},
      {"consulta_distribuicaodfe.xml", Raiz("distDFeInt", "1.01", Campos("tpAmb cUFAutor %s%s"))},
      {"consulta_nfdestinadas.xml",
       Raiz("consNFeDest", "1.01",
            "<tpAmb>%s</tpAmb><xServ>CONSULTAR NFE DEST</xServ>" + Campos("{autor} indNFe=%d indEmi=%d ultNSU"))},
      {"evento_downloadnfe.xml", Raiz("downloadNFe", "1.00", "<tpAmb>%s</tpAmb><xServ>DOWNLOAD NFE</xServ>{autor}%s")},

      {"envioxml_dest.xml", NotaProcessada("%s" + Raiz("protNFe", "{layout}", "%s"))},
      {"resposta_eventodownloadnfe.xml", NotaProcessada("%s%s")},
      {"cancxml_dest.xml", Concat(kDeclaracaoMinuscula, Raiz("procCancNFe", "{layout}", "%s%s"))},
      {"eventoxml_dest.xml", Concat(kDeclaracaoMinuscula, Raiz("procEventoNFe", "1.00", "%s%s"))},
      {"manxmlevento_dest.xml", Concat(kDeclaracaoMinuscula, Raiz("procEventoNFe", "{layout}", "%s%s"))},
      {"inutxml_dest.xml", Concat(kDeclaracaoMaiuscula, Raiz("ProcInutNFe", "{layout}", "%s%s"))},
  };
}

}  // namespace kmr::nfe::templates
