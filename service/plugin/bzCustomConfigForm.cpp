#include "service/plugin/bzCustomConfigForm.h"

#include "infra/kmrBoxException.h"
#include "platform/crypto/Secrets.h"
#include "platform/runtime/Numbers.h"

namespace kmr::service {

using namespace platform;

namespace {

constexpr TColor kMissingValueColor = Rgb(255, 128, 128);

bool IsTrueText(std::string_view text) { return SameText(text, "true") || TryStrToInt(text).value_or(0) != 0; }

bool IsList(const TkmrFormContainer& field) { return SameText(field.Properties.Value("Kind"), "LIST"); }
bool IsCheckBox(const TkmrFormContainer& field) { return SameText(field.Properties.Value("Kind"), "CHECKBOX"); }

std::string StoredText(const IniFile& file, const TkmrFormContainer& field) {
  return file.ReadString(field.Properties.Value("Section"), field.ItemName, field.Properties.Value("Default"));
}

std::string RevealSecret(std::string_view stored) {
  try {
    return DecryptSecret(stored);
  } catch (const ECryptoError&) {
    return "";  // the dialog is where a lost password is typed again, so it must open
  }
}

}  // namespace

TkmrFormContainer::TkmrFormContainer(std::string_view item_name, int position, StringList properties)
    : ItemName(item_name), Position(position), Properties(std::move(properties)) {}

TControl* TkmrFormContainer::AddInput(std::string_view kind) {
  if (kind == "TEXT" || kind == "PASSWORD") {
    auto& edit = Add<TEdit>();
    if (kind == "PASSWORD") edit.PasswordChar = '*';
    return &edit;
  }
  if (kind == "MEMO" || kind == "LIST") {
    auto& memo = Add<TMemo>();
    memo.Height = 230;
    memo.ScrollBars = true;
    return &memo;
  }
  if (kind == "CHECKBOX") {
    auto& box = Add<TCheckBox>();
    box.Text = std::exchange(Label.Text, "");
    return &box;
  }
  return nullptr;
}

void TkmrFormContainer::BuildControl() {
  const std::string kind = UpperCase(Properties.Value("Kind"));
  if (kind.empty()) throw EqbDynamicFieldException(Fmt("Campo \"Kind\" não configurado para o item %s", ItemName));

  Label.Font.Bold = SameText(Properties.Value("Required"), "TRUE");
  Label.Text = Properties.Value("Display") + (Label.Font.Bold ? " *" : "");
  Label.Align = Align = TAlign::kTop;
  Top = (Position + 1) * 50;
  Height = Label.Height + 10;

  Input = AddInput(kind);
  if (Input) {
    Input->Name = (kind == "CHECKBOX" ? "ch" : "ed") + ItemName;
    Input->TabOrder = Position;
    Input->Align = TAlign::kClient;
    Name = "cont" + Input->Name;
    Height += Input->Height;
  }
  if (Properties.IndexOfName("Nota") >= 0) {
    auto& note = Add<TLabel>();
    note.Name = "lb" + ItemName;
    note.Text = Properties.Value("Nota");
    note.Align = TAlign::kBottom;
    Height += note.Height;
  }
}

bool TkmrFormContainer::IsMissing() const {
  const bool takes_text = Input && !IsCheckBox(*this);
  return takes_text && Properties.Value("Required") == "TRUE" && TrimView(Input->Text).empty();
}

TbzCustomConfigForm::TbzCustomConfigForm(TkmrPluginConfig& plugin_config) : PluginConfig(plugin_config) {
  Text = "bzCustomConfigForm";
  Width = 635;
  Height = 300;
}

void TbzCustomConfigForm::CreateConfigView() {
  const TkmrDAOSectionDic& keys = PluginConfig.Dictionary;
  for (int position = 0; position < keys.Count(); ++position) {
    const StringList properties = ParseDescriptor(keys.GetValueOfIndex(position));
    if (const std::string visible = properties.Value("Visible"); !visible.empty() && !IsTrueText(visible)) continue;
    auto& panel = Add<TkmrFormContainer>(keys.GetKeyOfIndex(position), position, properties);
    panel.BuildControl();
    if (panel.Input) fields_.push_back(&panel);
  }
}

void TbzCustomConfigForm::LoadConfig() {
  const auto file = PluginConfig.LoadFile();
  for (const TkmrFormContainer* field : fields_) {
    const std::string section = field->Properties.Value("Section");
    const std::string fallback = field->Properties.Value("Default");
    if (IsCheckBox(*field)) {
      dynamic_cast<TCheckBox&>(*field->Input).Checked = file->ReadBool(section, field->ItemName, IsTrueText(fallback));
    } else if (IsList(*field)) {
      field->Input->Text = PluginConfig.ReadSection(section).Text();
    } else {
      const std::string stored = StoredText(*file, *field);
      field->Input->Text = PluginConfig.IsSecret(field->ItemName) ? RevealSecret(stored) : stored;
    }
  }
  loaded_.clear();
  for (const TkmrFormContainer* field : fields_) {
    const std::string stored = StoredText(*file, *field);
    const bool plain_secret = PluginConfig.IsSecret(field->ItemName) && !stored.empty() && !IsStoredSecret(stored);
    loaded_.push_back(plain_secret ? std::nullopt : std::optional(Shown(*field)));
  }
}

std::string TbzCustomConfigForm::Shown(const TkmrFormContainer& field) {
  if (IsCheckBox(field)) return dynamic_cast<const TCheckBox&>(*field.Input).Checked ? "1" : "0";
  return field.Input->Text;
}

void TbzCustomConfigForm::CheckConfig() {
  for (const TkmrFormContainer* field : fields_) {
    if (field->IsMissing()) {
      field->Input->Color = kMissingValueColor;
      throw EqbDynamicFieldRequiredException("FIELD_REQUIRED");
    }
  }
}

void TbzCustomConfigForm::SaveConfig() {
  PluginConfig.EditFile([this](IniFile& file) {
    for (std::size_t index = 0; index < fields_.size(); ++index) {
      const TkmrFormContainer* field = fields_[index];
      // An unchanged value is left alone: written, a default would add a key, and a secret a new ciphertext.
      if (index < loaded_.size() && loaded_[index] == Shown(*field)) continue;
      const std::string section = field->Properties.Value("Section");
      const std::string& text = field->Input->Text;
      if (IsCheckBox(*field)) {
        file.WriteBool(section, field->ItemName, dynamic_cast<const TCheckBox&>(*field->Input).Checked);
      } else if (IsList(*field)) {
        file.EraseSection(section);
        file = IniFile(Format("%s[%s]\r\n%s", file.Text(), section, text));
      } else {
        file.WriteString(section, field->ItemName, PluginConfig.IsSecret(field->ItemName) ? EncryptSecret(text) : text);
      }
    }
  });
}

}  // namespace kmr::service
