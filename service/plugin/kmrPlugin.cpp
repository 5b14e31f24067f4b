#include "service/plugin/kmrPlugin.h"

#include "infra/kmrQuarnFactory.h"
#include "service/plugin/bzCustomConfigForm.h"

namespace kmr::service {

std::unique_ptr<TqbComponent> TkmrBasePlugin::CreateComponent(std::string_view type, std::string_view name,
                                                              std::string_view defaults_file_name) {
  return DefaultComponentFactory().CreateComponent(type, name, defaults_file_name);
}

std::unique_ptr<TbzCustomConfigForm> TkmrBasePlugin::CreateConfigView() { return nullptr; }

}  // namespace kmr::service
