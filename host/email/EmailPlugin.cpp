/*
 * Sends the message that a record describes through the SMTP server of its account, or writes it
 * to a file when the account names no server. ProcessRequest finds the profile, builds the message
 * from record and profile, lets Deliver choose the way, and then writes the outcome back to the
 * record. The settings class describes the same keys to the configuration dialog, while sending
 * reads them straight from the settings file. Start registers the factory for the records and Stop
 * takes it away again.
 */
#include "host/email/EmailPlugin.h"

#include "infra/kmrQuarnFactory.h"
#include "platform/crypto/Secrets.h"
#include "platform/net/Mail.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/Numbers.h"
#include "platform/runtime/Paths.h"
#include "platform/runtime/System.h"
#include "platform/runtime/Text.h"
#include "service/plugin/bzCustomConfigForm.h"
#include "service/plugin/kmrPluginConfig.h"

namespace kmr::host {

using namespace platform;

namespace {

constexpr std::string_view kHubFactory = "THubService";

class TkmrEmailConfig : public service::TkmrPluginConfig {
 public:
  std::string ProblemWith(std::string_view key, std::string_view value) const override {
    // Blank is accepted for every key, since an account may leave its settings out.
    if (value.empty()) return {};
    // Text that is no number becomes 0, which the range refuses along with the rest: "abc" and
    // "70000" both fail. For other keys the number is ignored.
    const int port = TryStrToInt(value).value_or(0);
    if (SameText(key, "Porta") && (port < 1 || port > 65535)) {
      return Format("A porta é um número de 1 a 65535, e não \"%s\".", value);
    }
    if (SameText(key, "Seguranca") && !IsOneOf(LowerCase(value), {"starttls", "tls", "nenhuma"})) {
      return Format("A segurança do e-mail deve ser starttls, tls ou nenhuma, e não \"%s\".", value);
    }
    return {};
  }

 protected:
  // The keys must match those that AccountOf, MessageOf and Deliver read, or a setting saved in
  // the dialog would have no effect on sending.
  void Setup() override {
    PluginName = kEmailPluginName;
    PluginsDir = HostFolder() + "Plugins/";
    Dictionary.Add("Remetente", "Section=DEFAULT,Kind=TEXT,Display=Remetente");
    Dictionary.Add("Servidor", "Section=DEFAULT,Kind=TEXT,Display=Servidor SMTP (vazio: a pasta outbox)");
    Dictionary.Add("Porta", "Section=DEFAULT,Kind=TEXT,Display=Porta");
    Dictionary.Add("Seguranca", "Section=DEFAULT,Kind=TEXT,Display=starttls ou tls ou nenhuma");
    Dictionary.Add("Usuario", "Section=DEFAULT,Kind=TEXT,Display=Usuário");
    Dictionary.Add("Senha", "Section=DEFAULT,Kind=PASSWORD,Display=Senha");
    Dictionary.Add("Autoridades", "Section=DEFAULT,Kind=TEXT,Display=Arquivo PEM de outras autoridades confiáveis");
  }
};

struct TProfile {
  // A key that is present but blank counts as missing: an empty "Seguranca" still gives the
  // fallback "starttls".
  std::string Read(std::string_view key, std::string_view fallback = {}) const {
    const std::string value = file->ReadString(name, key);
    return value.empty() ? std::string(fallback) : value;
  }

  std::shared_ptr<const IniFile> file;
  std::string name;
};

TProfile ProfileOf(const TqbProduct& record) {
  const std::string path = record["ConfigPath"].AsString();
  TProfile profile{IniFile::Load(path.empty() ? HostFolder() + "Plugins/Email/config.ini" : path),
                   record["Profile"].AsString()};
  // "DEFAULT" may lack a section, but any other name must have one. A mistyped profile thus fails
  // here, where it would otherwise read as an account without a server and end in the outbox.
  if (!SameText(profile.name, "DEFAULT") && !profile.file->HasSection(profile.name)) {
    throw Exception(Fmt("O perfil de e-mail \"%s\" não existe.", profile.name));
  }
  return profile;
}

// Checks the name again, because the settings file can be edited without passing through
// ProblemWith. An unknown name throws, so a typing error never turns into a connection without
// encryption.
SmtpSecurity SecurityOf(std::string_view name) {
  if (SameText(name, "starttls")) return SmtpSecurity::kRequireStartTls;
  if (SameText(name, "tls")) return SmtpSecurity::kImplicitTls;
  if (SameText(name, "nenhuma")) return SmtpSecurity::kNone;
  throw Exception(Fmt("A segurança do e-mail deve ser starttls, tls ou nenhuma: \"%s\".", name));
}

SmtpAccount AccountOf(const TProfile& profile) {
  SmtpAccount account{.host = profile.Read("Servidor"),
                      .port = profile.file->ReadInteger(profile.name, "Porta", 0),
                      .security = SecurityOf(profile.Read("Seguranca", "starttls")),
                      .tls = {.ca_file = ResolvePath(profile.Read("Autoridades"))}};
  // Without a user there is no login, and the password is neither read nor decrypted.
  if (const std::string user = profile.Read("Usuario"); !user.empty()) {
    account.login = Credentials{user, DecryptSecret(profile.Read("Senha"))};
  }
  return account;
}

MailMessage MessageOf(const TqbProduct& record, const TProfile& profile) {
  MailMessage message{.from = profile.Read("Remetente", "Kestrum <kestrum@localhost>"),
                      .to = record["EmailDestinatario"].AsString(),
                      .cc = record["CC"].AsString(),
                      .bcc = record["CCo"].AsString(),
                      .subject = record["Assunto"].AsString(),
                      .body = record["Mensagem"].AsString(),
                      .html = record["isHTML"].AsBoolean()};
  // Kept in a variable because the pieces of the split may be views into it. Blank pieces are
  // skipped and the others trimmed: "a.pdf; b.xml;" gives two attachments.
  const std::string files = record["Anexos"].AsString();
  for (const std::string_view file : Split(files, ";")) {
    if (!TrimView(file).empty()) message.attachments.push_back(MailAttachment::FromFile(TrimView(file)));
  }
  return message;
}

// Gives the server's name, or the path of the file.
std::string Deliver(const MailMessage& message, const TProfile& profile) {
  // The account is built only when there is a server, so a wrong "Seguranca" or password does not
  // stop a message bound for the outbox.
  if (std::string server = profile.Read("Servidor"); !server.empty()) {
    SendMail(AccountOf(profile), message);
    return server;
  }
  const std::string eml = ComposeMail(message);
  // The time sorts the files by when they were written, and the GUID keeps apart two messages of
  // the same millisecond.
  std::string path = Format("%soutbox/%s-%s.eml", HostFolder(), FormatDateTime("yyyymmdd-hhnnsszzz", Now()), NewGuid());
  ForceDirectories(ExtractFilePath(path));
  // The file holds the whole message, so only its owner may read it.
  WriteFile(path, eml, {.owner_only = true});
  return path;
}

}  // namespace

void TkmrEmailPlugin::Start() {
  ComponentFactories()
      .RegisterFactory(kHubFactory)
      .RegisterComponent("PD_HubRequest", TqbComponent::Create<TqbProduct>);
}

void TkmrEmailPlugin::Stop() {
  // The settings instance is made on demand by CreateConfigView, so a later start begins with a
  // new one.
  TkmrSingleton::Destroy<TkmrEmailConfig>();
  ComponentFactories().UnregisterFactory(kHubFactory);
}

std::unique_ptr<service::TbzCustomConfigForm> TkmrEmailPlugin::CreateConfigView() {
  auto form = std::make_unique<service::TbzCustomConfigForm>(TkmrSingleton::Instance<TkmrEmailConfig>());
  form->CreateConfigView();
  return form;
}

void TkmrEmailPlugin::ProcessRequest(TqbProduct& record, std::string_view key) {
  if (!SameText(key, "sendEmail")) throw Exception(Fmt("O plugin de e-mail não tem a operação \"%s\".", key));
  const TProfile profile = ProfileOf(record);
  // Any failure throws from this line or the one before, so the record is marked as sent only once
  // the message was delivered or written. "Enviado" is true for the outbox too; "Result" tells the
  // two apart.
  const std::string destination = Deliver(MessageOf(record, profile), profile);
  record["Result"].SetAsString(destination);
  record["Enviado"].SetAsBoolean(true);
  record["DataEnvio"].SetAsDateTime(Now());
}

}  // namespace kmr::host
