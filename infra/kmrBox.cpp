#include "infra/kmrBox.h"

#include "infra/kmrBoxException.h"
#include "infra/kmrQuarnFactory.h"

namespace kmr {

using namespace platform;

namespace {

template <class T>
T& CreateInto(TqbDictionary<std::unique_ptr<T>>& list, std::string_view factory, std::string_view type,
              std::string_view name) {
  const std::string_view key = name.empty() ? type : name;
  list.Add(key, ComponentFactories().Items(factory).Create<T>(type, name));
  return *list.Items(key);
}

}  // namespace

void TqbLoggableComponent::Log(std::string_view message) const {
  if (OnLogEvent) OnLogEvent(message);
}

void TqbWorker::Execute(TqbProduct& product) {
  Log(Format("Executando worker %s.", Name()));
  product_ = &product;
  DoBeforeExecute(*this, product);
  if (!Threaded) DoExecute(product);
  DoAfterExecute(*this, product);
  Log(Format("Worker %s executado.", Name()));
}

void TqbWorker::DoBeforeExecute(TqbWorker& worker, TqbProduct& product) {
  if (OnBeforeExecute) OnBeforeExecute(worker, product);
}

void TqbWorker::DoAfterExecute(TqbWorker& worker, TqbProduct& product) {
  if (OnAfterExecute) OnAfterExecute(worker, product);
}

std::unique_ptr<TqbWorker> TqbWorker::Prototype() const {
  auto copy = As<TqbWorker>(TqbComponent::Prototype());
  CopyPublishedProperties(*this, *copy);
  return copy;
}

const TPropertyList& TqbWorker::PublishedProperties() const {
  static const TPropertyList kProperties = {
      Published("Threaded", &TqbWorker::Threaded),
      Published("ExpectedProductType", &TqbWorker::ExpectedProductType),
  };
  return kProperties;
}

TqbWorker& TqbWorkFlow::CreateWorker(std::string_view type, std::string_view name) {
  return CreateInto(WorkerList, FactoryName(), type, name);
}

void TqbWorkFlow::Execute(TqbProduct& product) {
  for (const auto& worker : WorkerList) worker->Execute(product);
}

TqbWorkFlowList::TqbWorkFlowList() : factory_name_(kDefaultFactoryName) {}

void TqbWorkFlowList::SetFactoryName(std::string_view name) {
  factory_name_ = name;
  for (const auto& workflow : *this) workflow->SetFactoryName(name);
}

TqbWorkFlow& TqbWorkFlowList::CreateWorkFlow(std::string_view type, std::string_view name) {
  return CreateInto(*this, factory_name_, type, name);
}

void TqbTrack::SetFactoryName(std::string_view name) {
  TqbLoggableComponent::SetFactoryName(name);
  WorkFlowList.SetFactoryName(name);
}

std::unique_ptr<TqbProduct> TqbTrack::CreateProduct(std::string_view type, std::string_view name) {
  auto product = ComponentFactories().Items(FactoryName()).Create<TqbProduct>(type, name);
  Product = product.get();
  return product;
}

void TqbTrack::RunWorkFlow(std::string_view name) {
  TqbWorkFlow& workflow = *WorkFlowList.Items(name);
  if (!Product) throw EqbException(Fmt("O workflow %s não tem um produto para executar.", name));
  Log(Format("Executando workflow %s.", name));
  workflow.Execute(*Product);
  Log(Format("Workflow %s executado.", name));
}

}  // namespace kmr
