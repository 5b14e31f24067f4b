/*
 * Checks how the plugin's settings move between the declared dictionary, the config.ini file and
 * the dialog that edits them. Each test gets its own plugins folder, reads and writes through the
 * shared configuration object, and compares the result with the file's text. The dialog is built
 * from the dictionary, so a test can change the declared items and then open a new dialog to see
 * the effect.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "infra/kmrBoxException.h"
#include "service/kmrService.h"
#include "service/plugin/bzCustomConfigForm.h"
#include "service/plugin/kmrKestrumNFeConfig.h"
#include "service/plugin/kmrKestrumNFePlugin.h"
#include "tests/support/Folders.h"
#include "tests/support/Thrown.h"

namespace kmr::service {
namespace {

using namespace platform;
using test::Thrown;
using testing::HasSubstr;
using testing::Not;

// Members are built in the order they are declared: the folder, then the service, then the
// reference to its configuration. The constructor body can therefore point that configuration at
// the folder.
class SettingsTest : public testing::Test {
 protected:
  SettingsTest() { config_.PluginsDir = host_.Path("Plugins"); }

  std::string File() const { return host_.Read("Plugins/KestrumNFE/config.ini"); }
  int Mode() const {
    struct stat status {};
    stat(config_.PluginFilePath().c_str(), &status);
    // If stat fails, the zeroed struct gives 0, which no expected mode equals.
    return status.st_mode & 0777;
  }
  static std::unique_ptr<TbzCustomConfigForm> OpenDialog() {
    auto form = TkmrKestrumNFePlugin().CreateConfigView();
    form->LoadConfig();
    return form;
  }

  test::HostFolder host_;
  TkmrService service_;
  TbzKestrumNFeConfig& config_ = GetKestrumNFeConfig();
};

TEST_F(SettingsTest, TheFirstReadMakesAPrivateFileAndLaterEditsShowAtOnce) {
  EXPECT_EQ(config_.ReadString("PathXsd"), "");
  EXPECT_EQ(File(),
            "[KestrumNFE]\r\n[KestrumNFeEsquemas]\r\n[BancoDeDados]\r\n[Helper]\r\n[Telemetria]\r\n[Auditoria]\r\n");
  EXPECT_EQ(Mode(), 0600);

  // Names are found in any case. The line break is stored as a backslash and a comma, which keeps
  // the value on one line of the file.
  config_.WriteString("assuntoemail", "um\r\ndois");
  config_.WriteString("Undeclared", "x");
  EXPECT_THAT(File(), testing::AllOf(HasSubstr("=um\\,dois"), Not(HasSubstr("Undeclared"))));
  EXPECT_EQ(config_.ReadString("AssuntoEmail"), "um\r\ndois");
  // A value that is not a number reads as -1.
  EXPECT_EQ(config_.ReadInteger("AssuntoEmail"), -1);

  // The file is replaced behind the object's back, with a lower-case section and no final line
  // break. Reading 7 shows that values are not served from an earlier load.
  WriteFile(config_.PluginFilePath(), "[auditoria]\nQuantidadeExibicoes=7");
  EXPECT_EQ(config_.ReadInteger("QuantidadeExibicoes"), 7);
  // The new file holds just the auditoria section, so an item declared under Helper has nowhere to
  // be read from.
  config_.Dictionary.Add("Lost", "Kind=TEXT, Section=Helper");
  EXPECT_EQ(Thrown([&] { config_.ReadString("Lost"); }), "Seção não encontrada");
}

TEST_F(SettingsTest, PasswordsAreStoredEncryptedAndAPlainOneStillLoads) {
  host_.Write("Plugins/KestrumNFE/config.ini", "[Auditoria]\nSenhaAuditoria=digitada");
  EXPECT_EQ(config_.ReadString("SenhaAuditoria"), "digitada");
  // This value contains the very characters that encode a line break, so it must come back
  // unchanged.
  config_.WriteString("TokenTelemetria", "segredo\\,1");

  const auto dialog = OpenDialog();
  EXPECT_EQ(dialog->FindControl("edTokenTelemetria")->Text, "segredo\\,1");
  // Saving also encrypts the password that was typed into the file as plain text.
  dialog->SaveConfig();
  EXPECT_THAT(File(), testing::AllOf(Not(HasSubstr("segredo")), Not(HasSubstr("digitada"))));
  EXPECT_EQ(Mode(), 0600);
  EXPECT_EQ(config_.ReadString("SenhaAuditoria") + config_.ReadString("TokenTelemetria"), "digitadasegredo\\,1");

  // Without the key file the stored value cannot be decrypted, and the dialog opens with a blank
  // field instead of failing.
  DeleteFile(host_.Path("secret.key"));
  EXPECT_EQ(OpenDialog()->FindControl("edTokenTelemetria")->Text, "");
}

TEST_F(SettingsTest, TheDialogStopsAtTheFirstRequiredValueThatIsBlank) {
  // With this value filled, the check passes it and stops at the script folder, the one field that
  // turns red.
  config_.WriteString("PathXsd", "x");
  const auto dialog = OpenDialog();
  EXPECT_EQ(dialog->Fields()[1]->Label.Text, "Caminho Scripts *");
  EXPECT_EQ(Thrown([&] { dialog->CheckConfig(); }), "FIELD_REQUIRED");
  EXPECT_EQ(dialog->FindControl("edPathScript")->Color, Rgb(255, 128, 128));
  EXPECT_EQ(dialog->FindControl("edPathXsd")->Color, TEdit().Color);

  host_.Install("Plugins");
  EXPECT_NO_THROW(OpenDialog()->CheckConfig()) << "the installed settings are complete";
}

TEST_F(SettingsTest, TheDialogBuildsLoadsAndSavesEveryKind) {
  config_.Dictionary.Clear();
  config_.Dictionary.Add("Hosts", R"(Section=Hosts,Kind=list,"Display=Um, dois",Nota=Um por linha)");
  config_.Dictionary.Add("Ativo", "Section=Geral,Kind=CHECKBOX,Display=Ativo,Default=True,Required=TRUE");
  config_.Dictionary.Add("Nome", "Section=Geral,Kind=TEXT,Required=true");
  config_.Dictionary.Add("Oculto", "Section=Geral,Kind=TEXT,Visible=false");
  config_.Dictionary.Add("Estranho", "Section=Geral,Kind=SLIDER");
  // The second round must replace the whole Hosts section: a and b vanish and c alone remains.
  for (const char* hosts : {"a=1\r\nb=2", "c=3"}) {
    const auto dialog = OpenDialog();
    EXPECT_EQ(dialog->Fields()[0]->Label.Text, "Um, dois");
    EXPECT_EQ(dialog->FindControl("lbHosts")->Text, "Um por linha");
    EXPECT_EQ(dialog->FindControl("contchAtivo")->Top, 100);
    dialog->FindControl("edHosts")->Text = hosts;
    dialog->FindControl("edNome")->Text = "Ana";
    dialog->CheckConfig();
    dialog->SaveConfig();
  }
  // Only what changed is written: the box kept its default, which the file still does not hold.
  EXPECT_EQ(ReplaceAll(File(), "\r\n\r\n", "\r\n"), "[Geral]\r\nNome=Ana\r\n[Hosts]\r\nc=3\r\n");
  EXPECT_EQ(OpenDialog()->FindControl("edHosts")->Text, "c=3\r\n");

  config_.Dictionary.Add("SemTipo", "Section=Geral");
  EXPECT_EQ(Thrown(OpenDialog), "Campo \"Kind\" não configurado para o item SemTipo");
}

}  // namespace
}  // namespace kmr::service
