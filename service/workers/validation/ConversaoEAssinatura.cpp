#include "service/workers/validation/ConversaoEAssinatura.h"

#include "platform/runtime/Exception.h"

namespace kmr::service {

std::string ConverterEAssinar(std::string_view, const TConversao&) {
  throw platform::Exception("A conversão para XML ainda não está disponível: envie o XML assinado.");
}

std::string AssinarXml(std::string_view, std::string_view) {
  throw platform::Exception("A assinatura de XML ainda não está disponível: envie o XML assinado.");
}

}  // namespace kmr::service
