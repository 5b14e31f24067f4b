#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Folders.h"
#include "tests/support/LoopbackServer.h"

namespace kmr::test {

struct AuthorityRequest {
  // The text of the first element of that name in the message; empty when there is none.
  std::string Value(std::string_view element) const;

  std::string address;  // "<list>/<section>/<key>", such as "Hom/SP/nfeRecepcaoEvento4"
  std::string action;   // the SOAP action
  std::string envelope;
  std::string message;     // what nfeDadosMsg holds, or nfeDadosMsgZip unpacked
  std::string root;        // the message's name, such as "envEvento"
  std::string violations;  // of the official XSDs, one a line; for an event, also of that of its kind
};

// The tax authority's web services on loopback, behind mutual TLS. It answers events by itself; Serve adds others.
//
// Construction lays the host folder out for talking to it: the signer in the store, our authority trusted, Esquemas/
// with its mappings, and both servers lists with every address turned into one of this server's.
class TaxAuthority {
 public:
  // Gives the result element, which is then wrapped in nfeResultMsg, or a whole SOAP envelope.
  using Service = std::function<std::string(const AuthorityRequest&)>;

  explicit TaxAuthority(const HostFolder& host);

  // Answers the messages of that root element. One that nobody serves gets status 500.
  void Serve(std::string_view root, Service service);
  void Serve(std::string_view root, std::string_view answer);

  // Serves every event with that cStat, in place of 135.
  void AnswerEventsWith(std::string_view status);

  // The next request not yet so marked gets this HTTP status.
  void FailNext(int http_status);

  // A message that breaks its XSD gets a SOAP fault that says how, until this is called.
  void TolerateViolations();

  // For an address that the installed lists lack.
  std::string Url(std::string_view address) const { return server_.Url("/" + std::string(address)); }

  // All so far, oldest first.
  std::vector<AuthorityRequest> Requests() const;

  // A retEnvEvento with that cStat for each event of the request.
  static std::string EventAnswer(const AuthorityRequest& request, std::string_view status);

 private:
  Reply Handle(const ReceivedRequest& received);
  void InstallServersList(const HostFolder& host, std::string_view list) const;

  mutable std::mutex mutex_;
  std::map<std::string, Service, std::less<>> services_;
  std::deque<int> failures_;
  bool tolerant_ = false;
  std::vector<AuthorityRequest> requests_;
  LoopbackServer server_;
};

}  // namespace kmr::test
