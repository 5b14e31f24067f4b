/*
 * Tests how the component chooses, lists, removes and judges its signing certificate. Each test
 * writes certificates into a temporary host folder, sets the choice through a reference into the
 * component's settings, and then signs or asks for a name, a date or the reason of a failure.
 */
#include <gmock/gmock.h>

#include "backends/vornalt/kmrVornalt.h"
#include "platform/runtime/Text.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Judges.h"
#include "tests/support/Keys.h"
#include "tests/support/Thrown.h"

namespace kmr::test {
namespace {

using namespace platform;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

class VornaltCertificates : public testing::Test {
 protected:
  // Certificates made here share their name and first day, so only the last day can decide between
  // them.
  static Certificate ValidUntil(int year) {
    return Certificate::Generate({.common_name = "Loja",
                                  .valid_from = EncodeDate(2020, 1, 1),
                                  .valid_until = EncodeDate(year, 1, 1),
                                  .key = KeyKind::kEllipticP256});
  }

  std::string CheckFailure() const {
    return Thrown<Exception>([&] { component.CheckCertificate(); });
  }

  HostFolder host;
  vornalt::TkmrVornalt component;
  vornalt::CertificateChoice& choice = component.SignerSettings.Certificate;
};

TEST_F(VornaltCertificates, SignsByCommonNameOrSubjectAndAFileWinsOverBoth) {
  InstallSigner(host);
  const std::string_view note = "<NFe><infNFe Id='NFe1'>ação</infNFe></NFe>";
  // The name may end in a line break, or be one of several lines, written as a subject in other
  // capitals.
  for (const std::string& name : {Concat(kSignerName, kCrLf), Concat("Outro\r\ncn=", AnsiUpperCase(kSignerName))}) {
    choice.Name = name;
    EXPECT_TRUE(XmlsecVerifies(component.SignXmlById(note, "NFe1"))) << name;
  }

  host.Write("loja.pfx", ValidUntil(2030).Pkcs12("x"));
  // The name set by the loop stays in place, so the answer "CN=Loja" shows that the file takes
  // precedence.
  choice.File = "loja.pfx";
  choice.Password = "x";
  EXPECT_EQ(component.CertificateNameByPath("", ""), "CN=Loja");
  EXPECT_EQ(component.CertificateNameByPath(SignerPkcs12File(), kSignerPassword), Concat("CN=", kSignerName));
}

TEST_F(VornaltCertificates, TheStorePrefersTheRenewedCertificate) {
  host.Write("Certificados/a.pem", ValidUntil(2025).Pem());
  host.Write("Certificados/b.P12", ValidUntil(2035).Pkcs12(""));
  host.Write("Certificados/c.pfx", "damaged");
  choice.Name = "Loja";
  EXPECT_THAT(component.ListCertificates(), ElementsAre("CN=Loja", "CN=Loja"));
  EXPECT_EQ(DateTimeToStr(component.CertificateExpiration()), "01/01/2035");

  // A part of the name removes nothing. The full subject removes the certificate in use, of 2035,
  // and the one of 2025 takes its place.
  EXPECT_FALSE(component.RemoveCertificate("Loj"));
  EXPECT_TRUE(component.RemoveCertificate("CN=Loja\r\n"));
  EXPECT_EQ(DateTimeToStr(component.CertificateExpiration()), "01/01/2025");
}

TEST_F(VornaltCertificates, AnUnusableCertificateSaysWhy) {
  EXPECT_THAT(CheckFailure(), HasSubstr("Nenhum certificado"));

  choice.Name = "Loja";
  host.Write("Certificados/locked.pfx", ValidUntil(2030).Pkcs12("senha"));
  EXPECT_THAT(CheckFailure(), AllOf(HasSubstr("\"Loja\" não encontrado"), HasSubstr("locked.pfx")));

  host.Write("Certificados/loja.pem", ValidUntil(2030).Pem());
  // The certificate is valid from 2020 to 2030, so June 2025 is inside and "nothing" stands for no
  // exception.
  const std::pair<int, const char*> years[] = {{2019, "só vale a partir"}, {2025, "nothing"}, {2031, "venceu em"}};
  for (const auto& [year, outcome] : years) {
    const FixedClock clock({.year = year, .month = 6, .day = 1});
    EXPECT_THAT(CheckFailure(), HasSubstr(outcome));
  }

  choice.Kind = vornalt::CertificateKind::kSmartCard;
  EXPECT_THAT(CheckFailure(), HasSubstr("cartão"));
}

}  // namespace
}  // namespace kmr::test
