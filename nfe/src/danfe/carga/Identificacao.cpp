// Identification, protocol, parties, bar codes, phrases and stripes.

#include "nfe/src/common/kmrNFeUtils.h"
#include "nfe/src/danfe/carga/CargaDaNota.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Text.h"

namespace kmr::nfe::danfe {
namespace {

using namespace platform;

// Unlike UFToCodigo, this knows "EX" and not the national environment.
std::string GetCodigoUF(std::string_view uf) {
  // "EX" gives 99 and "AN" gives an empty code; both are settled before UFToCodigo is asked.
  if (SameText(uf, "EX")) return "99";
  return SameText(uf, "AN") ? std::string() : UFToCodigo(uf);
}

// The test is on the text, not on the number: "0.00" gives "2", and whatever else the tag holds
// gives "1".
std::string_view IndicadorDeIcms(XmlNode icms_tot, std::string_view base) {
  return Tag(icms_tot, base) == "0.00" ? "2" : "1";
}

std::string_view UmOuZero(bool ligado) { return ligado ? "1" : "0"; }

}  // namespace

// Needs tpEmis in dados_ beforehand, since this method and PopulaProtocolo both read it back from
// there. The three calls at the end add fields by layout level, and the last of them may replace a
// field written here.
void CargaDaNota::PopulaIdentificacao() {
  const XmlNode ide = Grupo("ide");
  // Layouts with date and time use other tag names than those with a bare date, so each call names
  // both tags and TemDataHora picks the one to read and its conversion.
  const auto data = [&](std::string_view tag_com_hora, std::string_view tag_sem_hora) {
    return TemDataHora() ? DataHoraXmlToDataStr(Tag(ide, tag_com_hora), "3.10", "")
                         : DataXmlToDataStr(Tag(ide, tag_sem_hora), "");
  };
  dados_.Gravar("nNF", PadLeft(Tag(ide, "nNF"), 9, '0'));
  dados_.Gravar("DtEmissao", data("dhEmi", "dEmi"));
  dados_.Gravar("DtSaida", data("dhSaiEnt", "dSaiEnt"));
  // From vm40 on, PopulaSaidaEContingencia writes this field again with the justification added,
  // so it has to run after this line.
  if (dados_.Valor("tpEmis") != "1") dados_.Gravar("FraseContingencia", danfe_.FraseContingencia);

  PopulaTipoDeOperacao();
  if (DesdeONivel(TVersaoManual::vm30)) PopulaProtocolo();
  if (DesdeONivel(TVersaoManual::vm40)) PopulaSaidaEContingencia();
}

void CargaDaNota::PopulaTipoDeOperacao() {
  const std::string tipo = Tag(Grupo("ide"), "tpNF");
  if (DesdeONivel(TVersaoManual::vm30)) {
    // A tpNF other than 0 or 1 leaves nTpNF unwritten at this level, whereas from vm30 the value
    // goes through as it is.
    dados_.Gravar("nTpNF", tipo);
  } else if (IsOneOf(tipo, {"0", "1"})) {
    // The first manual's form has 1 for an entry and 2 for an exit.
    dados_.Gravar("nTpNF", tipo == "0" ? "1" : "2");
  }
}

// The emission type decides where the protocol comes from. Types 1, 3, 6 and 7 take it from the
// processed note, types 2, 4 and 5 from an event registered beforehand, and any other type leaves
// the fields unwritten.
void CargaDaNota::PopulaProtocolo() {
  const std::string tipo_emissao = dados_.Valor("tpEmis");
  if (IsOneOf(tipo_emissao, {"1", "3", "6", "7"})) {
    for (const std::string_view campo : {"nProt", "dhRecbto", "xMsg"}) dados_.Gravar(campo, Tag(nota_.nfe_proc, campo));
  } else if (IsOneOf(tipo_emissao, {"2", "4", "5"})) {
    // A protocol given in the options wins over the one read into nota_.dpec. The two go to
    // different fields, nProtEpec and nProt, but share dhRecbto.
    if (!danfe_.ProtocoloEPEC.empty()) {
      dados_.Gravar("nProtEpec", danfe_.ProtocoloEPEC);
      dados_.Gravar("dhRecbto", danfe_.DataHoraEPEC);
    } else if (!nota_.dpec.numero.empty()) {
      dados_.Gravar("nProt", nota_.dpec.numero);
      dados_.Gravar("dhRecbto", nota_.dpec.data_hora);
    }
  }
}

void CargaDaNota::PopulaSaidaEContingencia() {
  const XmlNode ide = Grupo("ide");
  dados_.Gravar("hSaida", TemDataHora() ? DataHoraXmlToHoraStr(Tag(ide, "dhSaiEnt"), danfe_.DiretorioLogErro)
                                        : Tag(ide, "hSaiEnt"));
  // Emission type 1 or lower is not a contingency, so the phrase written by PopulaIdentificacao
  // and the contingency fields stay as they are.
  if (GetTipoEmissao(nota_.inf_nfe, danfe_.NivelLayout()) <= 1) return;

  const std::string justificativa = Tag(ide, "xJust");
  // Replaces the plain phrase with one that carries the reason: phrase "X" and justification "Y"
  // give "X [Y]".
  dados_.Gravar("FraseContingencia", Format("%s [%s]", danfe_.FraseContingencia, justificativa));
  dados_.Gravar("dhContingencia", Tag(ide, "dhCont"));
  dados_.Gravar("JustContingencia", justificativa);
}

// Joins fields already in dados_, so the parties must be loaded first. The separator is written
// even when a part is empty: street "Rua A" without a number gives "Rua A, ".
void CargaDaNota::PopulaEnderecos() {
  dados_.Gravar("EmitEnd", Concat(dados_.Valor("EmitLogradouro"), ", ", dados_.Valor("EmitNumero")));
  dados_.Gravar("DestEnd", Concat(dados_.Valor("DestLogradouro"), ", ", dados_.Valor("DestNumero")));
}

void CargaDaNota::PopulaCodBarra() {
  dados_.Gravar("CodBarra", ChaveDaNota(nota_.inf_nfe));

  // Only a note printed on security paper carries the second code.
  const std::string tipo_emissao = dados_.Valor("tpEmis");
  if (!DesdeONivel(TVersaoManual::vm30) || !IsOneOf(tipo_emissao, {"2", "5"})) return;

  const XmlNode icms_tot = Grupo("ICMSTot");
  // The code has a fixed width for the recipient, so an 11-digit CPF gets three zeros in front to
  // fill the 14 places of a CNPJ.
  const std::string destinatario = PadLeft(Tag(Grupo("dest"), "CNPJ|CPF"), 14, '0');
  // Dropping the point turns the total into cents: "1234.50" becomes "123450".
  const std::string valor = ReplaceFirst(Tag(icms_tot, "vNF"), ".", "");
  // Positions 9 and 10 hold the day in both forms: "2024-03-15" and "2024-03-15T10:00:00-03:00"
  // give "15".
  const std::string dia = Copy(Tag(Grupo("ide"), TemDataHora() ? "dhEmi" : "dEmi"), 9, 2);
  dados_.Gravar("CodBarraDadosNFe",
                MontarCodBarraDadosNFe(GetCodigoUF(dados_.Valor("DestUF")), tipo_emissao, destinatario, valor,
                                       IndicadorDeIcms(icms_tot, "vBC"), IndicadorDeIcms(icms_tot, "vBCST"), dia,
                                       danfe_.DiretorioLogErro));
}

void CargaDaNota::PopulaOpcoes() {
  dados_.Gravar("imprimirDuplicata", UmOuZero(danfe_.ImprimirDuplicata));
  dados_.Gravar("imprimirLocalRetiradaEntrega", UmOuZero(danfe_.ImprimirLocalRetiradaEntrega));
  dados_.Gravar("ImprimirVlrTotalDanfeSimplific", UmOuZero(danfe_.ImprimirVlrTotalDanfeSimplificado));
  // This option is stored as T or F, unlike its neighbours, which use 1 and 0; whoever reads the
  // field has to compare with these letters.
  dados_.Gravar("ExibirAcrescimoEDesconto", danfe_.ExibirAcrescimoEDesconto ? "T" : "F");
  dados_.Gravar("ImprimirFrenteVerso", OrientacaoToStr(danfe_.ImprimirFrenteVerso));
  dados_.Gravar("ConfigTextoRodapeEsq", danfe_.ConfigTextoRodapeEsq);
  dados_.Gravar("ConfigTextoRodapeDir", danfe_.ConfigTextoRodapeDir);
  dados_.Gravar("EmailEmitente", danfe_.EmailEmitente);
}

void CargaDaNota::PopulaFrasesETarjas() {
  // The preview phrase takes precedence: with the business rules switched off it is printed
  // whatever tpAmb says, and the phrase for the test environment is considered only otherwise.
  if (!danfe_.ValidarRegrasNegocio) {
    dados_.Gravar("FraseHomologacao", "PREVISÃO DE DANFE. SEM VALOR FISCAL");
  } else if (Tag(Grupo("ide"), "tpAmb") == "2") {
    dados_.Gravar("FraseHomologacao", danfe_.FraseHomologacao);
  }
  if (danfe_.ImprimirTarjaCancelada && nota_.cancelada) dados_.Gravar("TarjaCancelada", "CANCELADA");
  if (danfe_.ImprimirTarjaDenegada) {
    dados_.Gravar("TarjaDenegada", "NFe SEM VALOR FISCAL\r\n" + Tag(nota_.nfe_proc, "xMotivo"));
  }
}

}  // namespace kmr::nfe::danfe
