#pragma once

// The tags of the rules that fired, and the helper service that has articles about them.

#include <string>
#include <string_view>
#include <vector>

#include "service/workers/kmrKestrumBaseWorker.h"

namespace kmr::service {

// Stands between a rule's tags and its message in a line of "TagMensagem".
inline constexpr std::string_view kMarcadorTagMensagem = "#;kmr%TagMensagem;#";

// The pieces between ";" that are not empty.
std::vector<std::string_view> SepararTags(std::string_view tags);

// The same as JSON strings, separated by commas.
std::string TagsEmJson(std::string_view tags);

// For the rules in "Handles": "Tags" becomes all their tags, separated by ";", and "TagMensagem" a line for each.
class TkmrPesquisarTagsWorker : public TkmrGuardedWorker<EkmrPesquisarTagsWorkerException> {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// When there are "Tags", turns them into JSON strings and puts the helper's articles, if it is on, in "DadosHelper".
class TkmrConsumirHelperWorker : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

// When the helper is on, answers its tag list for the query "DadosHelper".
class TkmrGetTagsHelperWorker : public TkmrKestrumBaseWorker {
 protected:
  void ExecuteWorker(TqbProduct& record) override;
};

}  // namespace kmr::service
