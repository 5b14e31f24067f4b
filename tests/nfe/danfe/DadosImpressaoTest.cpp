/*
 * Loads correction letters, cancellation events and note summaries from small XML texts and
 * compares the resulting records, written as strings joined by "|". The tests pass a fresh data
 * object to Carregar, which sets the XML and the delimiter, fills the dataset and reads it back
 * through Registros. The last test covers input that has to end in an exception.
 */
#include <gtest/gtest.h>

#include "nfe/src/danfe/kmrDadosImpressao.h"
#include "tests/nfe/danfe/Exemplos.h"
#include "tests/support/Folders.h"

namespace kmr::nfe {
namespace {

using namespace test;

Textos Carregar(TkmrDadosImpressao&& dados, std::string xml, std::string_view campos) {
  dados.Xml = std::move(xml);
  dados.LineDelimiter = ";";
  dados.PopulaDataSet();
  return Registros(dados.DataSource(), campos);
}

std::string Carta(std::string_view correcao, std::string_view sequencia) {
  return Evento("110110", "111", Em("xCorrecao", correcao), sequencia);
}

TEST(CCe, LoadsTheFirstLetterOfTheGreatestSequence) {
  // The sequences 9, 10 and 10 must compare as numbers, since as text "9" would win; of the two
  // tens the earlier one counts. CNPJDest has 16 digits in the XML and the field shows its first
  // 14.
  const std::string cartas = Carta("velha", "9") + Carta("A &amp; B;C", "10") + Carta("repetida", "10");
  EXPECT_EQ(Carregar(TkmrCCeDadosImpressao(), cartas, "CNPJ nProt dhRegEvento xCorrecao CPFCNPJDest xMotivo"),
            Textos{"12345678909|135002|11/05/2023 09:00:07|A & B\r\nC|12345678901234|Registrado"});
}

TEST(CCe, KeepsAFullLengthCorrectionWhenItsDelimitersGrow) {
  // 2 + 995 + 3 gives 1000 characters; both delimiters become two characters, so 1002 must come
  // through uncut.
  const std::string meio(995, 'x');
  EXPECT_EQ(Carregar(TkmrCCeDadosImpressao(), Carta(";;" + meio + "FIM", "1"), "xCorrecao"),
            Textos{"\r\n\r\n" + meio + "FIM"});
}

TEST(Cancelamento, TellsTheNotesProtocolFromItsOwn) {
  const std::string evento = Evento("110111", "111", Tags("nProt=135001 xJust=A_&amp;_B;"));
  constexpr std::string_view kCampos =
      "ChaveCancelamento ChaveNFe NumProtAutorizacaoNFe Justificativa Motivo DataHoraRegistro NumProtCancelamento";
  EXPECT_EQ(Carregar(TkmrCancDadosImpressao(), evento, kCampos),
            Textos{"ID110111|111|135001|A & B;|Registrado|2023-05-11T09:00:07-03:00|135002"});

  // Cut off before retEvento, the event has lost its registration: the last three fields turn
  // blank, while 135001, which lies in detEvento, remains.
  const std::string sem_registro(platform::Between(evento, "<procEventoNFe>", "<retEvento>"));
  EXPECT_EQ(Carregar(TkmrCancDadosImpressao(), sem_registro, kCampos), Textos{"ID110111|111|135001|A & B;|||"});
}

TEST(Resumo, LoadsEverySummaryOfAFile) {
  const HostFolder pasta;
  const std::string datas = Tags("dhEmi=2023-05-10T00:00:00-03:00 dhRecbto=2023-05-10T08:30:00-04:00");
  // "muito" is no number and loads as 0,00. The hour 08:30 is shown as written, without applying
  // its -04:00 offset.
  const std::string arquivo =
      pasta.Write("resumos.xml", Em("resNFe", Tags("CNPJ=1 xNome=P_&amp;_Q vNF=1234.5") + datas) +
                                     Em("resNFe", Tags("CPF=2 vNF=muito") + datas));
  EXPECT_EQ(Carregar(TkmrResumoDadosImpressao(), arquivo, "CNPJ xNome vNF dhEmi dhRecbto"),
            (Textos{"1|P & Q|1.234,50|10/05/2023|10/05/2023 08:30:00", "2||0,00|10/05/2023|10/05/2023 08:30:00"}));
}

TEST(DadosImpressao, RefusesWhatItCannotPrint) {
  const HostFolder pasta;
  EXPECT_THROW(Carregar(TkmrResumoDadosImpressao(), "<resNFe>", "IE"), EkmrNFeReportException);
  EXPECT_THROW(Carregar(TkmrCCeDadosImpressao(), "<evento/>", "CNPJ"), EkmrNFeReportException);
  EXPECT_THROW(Carregar(TkmrCCeDadosImpressao(), Carta("texto", "um"), "CNPJ"), platform::EConvertError);
}

}  // namespace
}  // namespace kmr::nfe
