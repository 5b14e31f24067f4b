#include <gmock/gmock.h>

#include "host/Host.h"
#include "infra/kmrQuarnFactory.h"
#include "platform/crypto/Secrets.h"
#include "platform/net/Connection.h"
#include "platform/runtime/Text.h"
#include "service/plugin/kmrPluginManager.h"
#include "tests/support/Folders.h"
#include "tests/support/Keys.h"
#include "tests/support/SmtpServer.h"

namespace kmr::host {
namespace {

using namespace platform;
using test::WalkFiles;
using testing::ElementsAre;
using testing::HasSubstr;

class EmailPlugin : public testing::Test {
 protected:
  // Gives the record's "Result".
  static std::string Send(const TFields& fields) {
    const auto record = ComponentFactories().Items("THubService").Create<TqbProduct>("PD_HubRequest");
    for (const char* name : {"ConfigPath", "Profile", "Result", "Enviado", "DataEnvio", "EmailDestinatario", "Anexos",
                             "CC", "CCo", "Assunto", "Mensagem"}) {
      record->CreateElement("PT_String", name);
    }
    record->CreateElement("PT_Boolean", "isHTML");
    record->Items("Profile").SetAsString("DEFAULT");
    record->Items("EmailDestinatario").SetAsString("a@example.com");
    for (const auto& [name, value] : fields) record->Items(name).SetAsString(value);
    service::GetPlugin<service::IkmrRequestPlugin>("Email").ProcessRequest(*record, "sendEmail");
    return record->Items("Result").AsString();
  }

  test::HostFolder folder_;
  TkmrHost host_;
};

TEST_F(EmailPlugin, WithoutAServerItWritesToTheOutboxAndRefusesForgedHeaders) {
  EXPECT_THROW(Send({{"Assunto", "x\r\nBcc: b@example.com"}}), ENetError);
  EXPECT_THROW(Send({{"EmailDestinatario", "a@example.com\nBcc: b@example.com"}}), ENetError);
  EXPECT_THROW(Send({{"Profile", "outro"}}), Exception);
  const std::string file = Send({{"Assunto", "Auditoria"}});
  EXPECT_THAT(WalkFiles(folder_.Path("outbox"), "*.eml"), ElementsAre(file));
  EXPECT_THAT(ReadFile(file), testing::AllOf(HasSubstr("To: a@example.com\r\n"), HasSubstr("Subject: Auditoria\r\n")));
}

TEST_F(EmailPlugin, AProfileLogsInOverTlsByDefault) {
  const test::SmtpServer smtp({.tls = test::SmtpServerOptions::Tls::kStartTls, .user = "ana", .secret = "segredo"});
  test::TrustAuthority(folder_);
  folder_.Write(
      "Plugins/Email/config.ini",
      Format(
          "[fiscal]\nServidor=localhost\nPorta=%d\nUsuario=ana\nSenha=%s\nAutoridades=\\Certificados\\autoridades.crt",
          smtp.Port(), EncryptSecret("segredo")));
  Send({{"Profile", "fiscal"}, {"CCo", "b@example.com"}, {"Anexos", folder_.Write("nota.xml", "<NFe/>") + ";"}});
  EXPECT_THROW(Send({{"Profile", "fiscal"}, {"EmailDestinatario", "unknown@example.com"}}), ENetError);

  const std::vector<test::ReceivedMail> mail = smtp.Messages();
  ASSERT_EQ(mail.size(), 1);
  EXPECT_TRUE(mail[0].encrypted);
  EXPECT_THAT(mail[0].recipients, ElementsAre("a@example.com", "b@example.com"));
  EXPECT_EQ(mail[0].attachments.at("nota.xml"), "<NFe/>");
}

}  // namespace
}  // namespace kmr::host
