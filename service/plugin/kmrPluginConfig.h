#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "infra/kmrBasicTypes.h"
#include "infra/kmrSingleton.h"
#include "platform/runtime/IniFile.h"
#include "platform/runtime/StringList.h"

namespace kmr::service {

// Key -> descriptor, such as "Section=Helper,Kind=TEXT,Display=Url do Helper,Required=TRUE".
using TkmrDAOSectionDic = TqbDictionary<std::string>;

// The items of a descriptor, as "name=value" lines.
platform::StringList ParseDescriptor(std::string_view descriptor);

// A plug-in's settings: <PluginsDir>/<PluginName>/config.ini, which only its owner can read. Every call sees the file
// as it is now, and makes it when it is missing. A key of kind PASSWORD is written as a stored secret.
// An undeclared key reads as the default and writes nothing; one without a section throws EqbPluginConfigException.
// Any thread may read.
class TkmrPluginConfig : public TkmrSingleton {
 public:
  TkmrDAOSectionDic Dictionary;
  std::string PluginName;
  std::string PluginsDir;  // at first, "Plugins" under the current directory

  std::string PluginFilePath() const;

  // The defaults are the empty text, -1 and false.
  std::string ReadString(std::string_view key) const { return StringIn(*LoadFile(), key); }
  int ReadInteger(std::string_view key) const;
  bool ReadBool(std::string_view key) const;

  virtual void WriteString(std::string_view key, std::string_view value);
  void WriteInteger(std::string_view key, int value);
  void WriteBool(std::string_view key, bool value);

  // Each element is the key of its name.
  void ReadProduct(TqbProduct& product) const;
  void WriteProduct(const TqbProduct& product);

  // Its "key=value" lines, as stored.
  platform::StringList ReadSection(std::string_view section) const;

  bool IsSecret(std::string_view key) const;

  // What is wrong with `value` as the value of `key`, in the user's words; empty when it will do. By default any
  // value does.
  virtual std::string ProblemWith(std::string_view key, std::string_view value) const;

  // The file as stored, and one atomic change to it.
  std::shared_ptr<const platform::IniFile> LoadFile() const;
  void EditFile(const std::function<void(platform::IniFile&)>& edit);

  // ReadString from a file already loaded, so that many keys come from one state of it.
  virtual std::string StringIn(const platform::IniFile& file, std::string_view key) const;

 protected:
  void Init() override { Setup(); }

  // Subclasses declare their keys here.
  virtual void Setup();

  // Writes the header of each section.
  virtual void CreateDefaultFile(std::string_view file_name) const;

 private:
  std::string SectionOf(std::string_view key) const;
};

// Stores the line breaks of a value as a delimiter.
class TkmrPluginCfgDelimited : public TkmrPluginConfig {
 public:
  std::string LineDelimiter;

  std::string StringIn(const platform::IniFile& file, std::string_view key) const override;
  void WriteString(std::string_view key, std::string_view value) override;
};

}  // namespace kmr::service
