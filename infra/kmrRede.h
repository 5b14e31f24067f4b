#pragma once

// The network share on which an installation may keep its files, as section "REDE" of the settings describes it.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "infra/QuickRTTI.h"
#include "infra/kmrException.h"

namespace kmr {

KMR_EXCEPTION(EkmrRedeException, EkmrException);

struct TShare {
  std::string drive;  // "Z:"
  std::string path;
  std::string user;  // this and the password are both given or both empty
  std::string password;
};

// What maps shares to drives. Any thread may call it.
class IShareProvider {
 public:
  virtual ~IShareProvider() = default;

  // 0, or an error code of Windows networking, such as 53 for a path that cannot be reached.
  virtual int Connect(const TShare& share) = 0;
  virtual void Disconnect(const TShare& share) = 0;
  virtual bool IsConnected(const TShare& share) = 0;
};

// Replaces the provider of the whole process. Null restores the default, which mounts nothing: a share is connected
// when its path is a folder, mounted by whoever runs the machine.
void SetShareProvider(std::shared_ptr<IShareProvider> provider);

// Failures throw EkmrRedeException, and never show the password.
class TkmrRede : public TPersistent {
 public:
  // One letter.
  const std::string& Unidade() const { return unidade_; }
  void SetUnidade(std::string_view unidade);

  // Kept without its final separator.
  const std::string& Path() const { return path_; }
  void SetPath(std::string_view path);

  std::string Usuario;
  std::string Senha;

  // Reads "nfeconfig.ini", or else "Brisvale.ini", in the host program's folder. Without either, nothing changes.
  void LoadConfig();

  void CheckParams() const;
  void Conectar() const;
  void Desconectar() const;
  bool CheckarUnidade() const;

  const TPropertyList& PublishedProperties() const override;

 private:
  TShare Share() const;

  std::string unidade_;
  std::string path_;
};

// When a share is configured and its drive is absent, maps it and waits for it to answer.
void EnsureNetworkDrive(std::chrono::milliseconds time_out = std::chrono::seconds(30));

}  // namespace kmr
