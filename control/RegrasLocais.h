#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "infra/kmrSingleton.h"
#include "platform/runtime/DateTime.h"

namespace kmr::control {

inline constexpr std::string_view kArquivoRegras = "regras.txt";

// The rules script of local mode. Its file is UTF-16LE without a mark: "Data=yyyy-mm-dd", CR LF, and the script. Any
// thread may call it; one mutex guards both the object and the file.
class TkmrRegrasLocais {
 public:
  // Takes the script from the download's answer. Throws for a refusal, with the server's reason.
  void Load(std::string_view json_regras);

  // Dates the script today and replaces the file, whole or not at all. An empty script is not written.
  void Save(std::string_view arquivo);

  // Throws, and changes nothing, when the file is missing or damaged.
  void LoadByPath(std::string_view arquivo);

  std::string GetScript() const;
  platform::TDateTime GetData() const;

  // Both give the script that the file then holds, whatever other threads load meanwhile. The first is LoadByPath; the
  // second is Load, Save and LoadByPath.
  std::string Ler(std::string_view arquivo);
  std::string Guardar(std::string_view json_regras, std::string_view arquivo);

 private:
  mutable std::recursive_mutex mutex_;
  platform::TDateTime data_ = platform::EncodeDate(2001, 1, 1);
  std::string regras_;
};

class TkmrRegrasLocaisSingleton : public TkmrSingleton {
 public:
  TkmrRegrasLocais RegrasLocais;
};

// The one that all controls of the process share.
inline TkmrRegrasLocais& GetRegrasLocais() { return TkmrSingleton::Instance<TkmrRegrasLocaisSingleton>().RegrasLocais; }

}  // namespace kmr::control
