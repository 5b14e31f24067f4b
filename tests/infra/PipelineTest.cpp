#include <gmock/gmock.h>

#include "infra/kmrBox.h"
#include "infra/kmrBoxException.h"
#include "infra/kmrFramework.h"
#include "infra/kmrQuarnFactory.h"
#include "tests/support/Thrown.h"

namespace kmr {
namespace {

using test::Thrown;
using testing::ElementsAre;

enum class Tone { kPlain, kLoud };

// Signs the product with its name, or fails when it is named so.
class TSigner : public TqbWorker {
 public:
  int Copies = 0;
  double Weight = 0;
  Tone Voice = Tone::kPlain;
  std::uint32_t Sides = 0;

  const TPropertyList& PublishedProperties() const override {
    static constexpr std::string_view kTones[] = {"Plain", "Loud"};
    static constexpr std::string_view kSides[] = {"Front", "Back", "Edge"};
    static const TPropertyList kProperties =
        Inherit(TqbWorker::PublishedProperties(),
                {Published("Copies", &TSigner::Copies), Published("Weight", &TSigner::Weight),
                 Published("Voice", &TSigner::Voice, kTones), PublishedSet("Sides", &TSigner::Sides, kSides)});
    return kProperties;
  }

 protected:
  void DoExecute(TqbProduct& product) override {
    if (Name() == "failing") throw EkmrException("broken");
    product.CreateElement("PT_String", Name());
  }
};

class PipelineTest : public testing::Test {
 protected:
  PipelineTest() {
    TqbComponentFactory& factory = ComponentFactories().RegisterFactory("Plugin");
    factory.RegisterComponent("WK_Signer", TqbComponent::Create<TSigner>);
    track_ = factory.Create<TqbTrack>("TK_Track");
    track_->OnLogEvent = [this](std::string_view message) { events_.emplace_back(message); };
    product_ = track_->CreateProduct("PD_Product", "P");
    workflow_ = &track_->WorkFlowList.CreateWorkFlow("WF_Workflow", "WF_Main");
  }

  TkmrFramework framework_;
  std::vector<std::string> events_;
  std::unique_ptr<TqbProduct> product_;
  std::unique_ptr<TqbTrack> track_;
  TqbWorkFlow* workflow_;
};

TEST_F(PipelineTest, AFailingWorkerEndsTheChain) {
  for (const char* name : {"first", "failing", "third"}) workflow_->CreateWorker("WK_Signer", name);
  EXPECT_EQ(Thrown<EkmrException>([&] { track_->RunWorkFlow("wf_main"); }), "broken");
  EXPECT_EQ(product_->AsINI(), "[P]\r\nfirst=");
  EXPECT_EQ(Thrown([&] { track_->RunWorkFlow("WF_Other"); }), "Item [WF_Other] não foi encontrado");
  EXPECT_THAT(events_, ElementsAre("Executando workflow wf_main."));
}

TEST_F(PipelineTest, AThreadedWorkerFiresItsEventsButSkipsItsBody) {
  TqbWorker& worker = workflow_->CreateWorker("WK_Signer");
  worker.Threaded = true;
  worker.OnLogEvent = track_->OnLogEvent;
  worker.OnBeforeExecute = [&](TqbWorker&, TqbProduct&) { events_.emplace_back("before"); };
  worker.OnAfterExecute = [&](TqbWorker&, TqbProduct&) { events_.emplace_back("after"); };
  track_->RunWorkFlow("WF_Main");
  EXPECT_EQ(product_->ElementList.Count(), 0);
  EXPECT_THAT(events_, ElementsAre("Executando workflow WF_Main.", "Executando worker WK_Signer.", "before", "after",
                                   "Worker WK_Signer executado.", "Workflow WF_Main executado."));
}

TEST_F(PipelineTest, ATracksFactoryReachesItsExistingWorkflows) {
  track_->SetFactoryName("QuarnBox");
  EXPECT_THROW(workflow_->CreateWorker("WK_Signer"), EqbException);
}

TEST_F(PipelineTest, AWorkersPrototypeCarriesItsPublishedProperties) {
  const TRTTIEnabler source(workflow_->CreateWorker("WK_Signer"));
  const std::pair<const char*, const char*> values[] = {
      {"THREADED", "True"}, {"EXPECTEDPRODUCTTYPE", ""}, {"COPIES", "3"},
      {"WEIGHT", "1,5"},    {"VOICE", "Loud"},           {"SIDES", "[Front,Edge]"},
  };
  for (const auto& [name, text] : values) source.SetValue(name, text);

  const auto prototype = As<TqbWorker>(*source.RTTIObject).Prototype();
  const TRTTIEnabler copy(*prototype);
  ASSERT_EQ(copy.propertyCount(), 6);
  for (int i = 0; i < copy.propertyCount(); ++i) {
    EXPECT_EQ(copy.propertynames(i), values[i].first);
    EXPECT_EQ(copy.GetValue(values[i].first), values[i].second);
  }
  copy.SetValue("voice", "");
  EXPECT_EQ(As<TSigner>(*prototype).Voice, Tone::kPlain);
  EXPECT_THROW(copy.SetValue("Copies", "many"), EPropertyError);
  TqbWorker plain;
  EXPECT_THROW(CopyPublishedProperties(*prototype, plain), EPropertyError);
}

}  // namespace
}  // namespace kmr
