#pragma once

// The pipeline of a request: a track holds workflows, a workflow holds workers, and the workers run over one product,
// one after the other, on the caller's thread. Nothing here catches an exception.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/kmrBasicTypes.h"

namespace kmr {

using TkmrBoxOnLogEvent = std::function<void(std::string_view message)>;

class TqbLoggableComponent : public TqbComponent {
 public:
  TkmrBoxOnLogEvent OnLogEvent;

  void Log(std::string_view message) const;
};

class TqbChecker : public TqbComponent {};
using TqbCheckList = std::vector<std::unique_ptr<TqbChecker>>;

// One step over a product.
class TqbWorker : public TqbLoggableComponent {
 public:
  using TOnExecuteEvent = std::function<void(TqbWorker& worker, TqbProduct& product)>;

  bool Threaded = false;  // skips the body; no thread is started
  TOnExecuteEvent OnBeforeExecute;
  TOnExecuteEvent OnAfterExecute;

  // Kept for the host; the framework never consults them.
  TOnExecuteEvent OnExecute;
  TOnExecuteEvent OnExecuteCheckers;
  TOnExecuteEvent OnCheckParts;
  TqbCheckList BeforeExecuteCheckList;
  TqbCheckList AfterExecuteCheckList;
  std::string ExpectedProductType;

  void Execute(TqbProduct& product);

  // A new worker of the same class, with the same published properties.
  std::unique_ptr<TqbWorker> Prototype() const;

  const TPropertyList& PublishedProperties() const override;

 protected:
  virtual void DoBeforeExecute(TqbWorker& worker, TqbProduct& product);
  virtual void DoAfterExecute(TqbWorker& worker, TqbProduct& product);
  virtual void DoExecute(TqbProduct& /*product*/) {}

  // The product of the latest Execute; null before the first.
  TqbProduct* Product() const { return product_; }

 private:
  TqbProduct* product_ = nullptr;
};

using TqbWorkerList = TqbDictionary<std::unique_ptr<TqbWorker>>;

class TqbWorkFlow : public TqbLoggableComponent {
 public:
  TqbWorkerList WorkerList;

  // Kept for the host; the framework never consults them.
  bool Enabled = false;
  bool Visible = false;
  std::string ExpectedProductType;

  // Appends a worker made by the workflow's factory. An empty name stands for the type's. Throws EListError when the
  // name is taken.
  TqbWorker& CreateWorker(std::string_view type, std::string_view name = {});

  // Runs the workers in order; the first exception ends the chain.
  virtual void Execute(TqbProduct& product);
};

class TqbWorkFlowList : public TqbDictionary<std::unique_ptr<TqbWorkFlow>> {
 public:
  TqbWorkFlowList();

  // The factory of the workflows, the default one at first. Setting it reaches those already made.
  const std::string& FactoryName() const { return factory_name_; }
  void SetFactoryName(std::string_view name);

  // Like CreateWorker.
  TqbWorkFlow& CreateWorkFlow(std::string_view type, std::string_view name = {});

 private:
  std::string factory_name_;
};

// The workflows of one request, and the product that they run over.
class TqbTrack : public TqbLoggableComponent {
 public:
  TqbWorkFlowList WorkFlowList;
  TqbProduct* Product = nullptr;  // not owned

  void SetFactoryName(std::string_view name) override;

  // Makes a product with the track's factory and sets it as Product. The caller owns it.
  [[nodiscard]] std::unique_ptr<TqbProduct> CreateProduct(std::string_view type, std::string_view name = {});

  // The name ignores case. Throws EqbItemNotFoundException when no workflow has it, and EqbException without a Product.
  void RunWorkFlow(std::string_view name);

  // A track is its own prototype.
  TqbTrack& Prototype() { return *this; }
};

}  // namespace kmr
