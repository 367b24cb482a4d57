#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/component.h"

namespace wenmoor {

// Keeps observer pointers to other components, linked by free notification.
class TLinkHolder : public TComponent {
  WENMOOR_CLASS(TLinkHolder, TComponent)
 public:
  explicit TLinkHolder(TComponent* owner) : TComponent(owner) {}
  void Watch(TComponent* c) {
    targets.push_back(c);
    FreeNotification(c);
  }
  void Notification(TComponent* c, TOperation operation) override {
    TComponent::Notification(c, operation);
    if (operation == opRemove) std::erase(targets, c);
  }
  std::vector<TComponent*> targets;
};
WENMOOR_REGISTER_CLASS(TLinkHolder) {}

namespace {

template <class T = TComponent>
T* Named(TComponent* owner, const std::string& name) {
  T* c = Create<T>(owner);
  c->SetName(name);
  return c;
}

std::string RenameError(TComponent* c, const std::string& name) {
  try {
    c->SetName(name);
  } catch (const EComponentError& e) {
    return e.what();
  }
  return "";
}

// Enough links on each side for the link lists to be indexed, and removals
// in an order other than last first.
TEST(ComponentLinks, FreedComponentIsForgottenByEveryListenerAndOnlyByThem) {
  constexpr int kCount = 40;
  ComponentPtr<> targets_root = CreateUnowned<TComponent>();
  ComponentPtr<> holders_root = CreateUnowned<TComponent>();
  std::vector<TComponent*> targets;
  for (int i = 0; i < kCount; ++i) targets.push_back(Named(targets_root.get(), "T" + std::to_string(i)));
  // One holder watches every target; many holders watch the first target;
  // a sibling of the targets watches the last one.
  auto* all = Named<TLinkHolder>(holders_root.get(), "All");
  for (TComponent* t : targets) all->Watch(t);
  std::vector<TLinkHolder*> firsts;
  for (int i = 0; i < kCount; ++i) {
    firsts.push_back(Named<TLinkHolder>(holders_root.get(), "F" + std::to_string(i)));
    firsts.back()->Watch(targets[0]);
  }
  auto* sibling = Named<TLinkHolder>(targets_root.get(), "Sibling");
  sibling->Watch(targets[kCount - 1]);

  // Listeners that go first must not be told later (a freed one would be).
  for (int i = 0; i < kCount; i += 2) firsts[static_cast<size_t>(i)]->Free();
  std::vector<TComponent*> alive = targets;
  for (int i = 0; i < kCount - 1; i += 3) {  // from the front, not last first
    TComponent* t = targets[static_cast<size_t>(i)];
    t->Free();
    std::erase(alive, t);
    EXPECT_EQ(all->targets, alive) << "after freeing T" << i;
  }
  for (int i = 1; i < kCount; i += 2) EXPECT_TRUE(firsts[static_cast<size_t>(i)]->targets.empty()) << i;
  ASSERT_EQ(sibling->targets.size(), 1u);
  targets[kCount - 1]->Free();
  EXPECT_TRUE(sibling->targets.empty());
  // A listener that asked no more is not told.
  TComponent* last = alive[alive.size() - 2];
  all->RemoveFreeNotification(last);
  last->Free();
  EXPECT_NE(std::find(all->targets.begin(), all->targets.end(), last), all->targets.end());
  std::erase(all->targets, last);
  // The holders' root goes first: the targets' links to them go with it.
  holders_root.reset();
  targets_root.reset();
}

TEST(ComponentNames, UniquePerOwnerWithoutRegardToCaseThroughRenamesAndRemovals) {
  ComponentPtr<> root = CreateUnowned<TComponent>();
  ComponentPtr<> other = CreateUnowned<TComponent>();
  TComponent* alpha = Named(root.get(), "Alpha");
  TComponent* beta = Named(root.get(), "Beta");
  EXPECT_EQ(RenameError(beta, "ALPHA"), "A component named ALPHA already exists");
  EXPECT_EQ(beta->Name(), "Beta");
  EXPECT_EQ(root->FindComponent("bEtA"), beta);

  // A renamed component frees its old name and takes the new one.
  alpha->SetName("Gamma");
  EXPECT_EQ(root->FindComponent("alpha"), nullptr);
  EXPECT_EQ(RenameError(beta, "alpha"), "");
  EXPECT_EQ(root->FindComponent("ALPHA"), beta);
  EXPECT_EQ(RenameError(Named(root.get(), "Delta"), "gamma"), "A component named gamma already exists");
  alpha->SetName("");
  EXPECT_EQ(root->FindComponent("Gamma"), nullptr);
  alpha->SetName("Gamma");

  // A freed component's name is free again; one that moved takes its name along.
  alpha->Free();
  EXPECT_EQ(root->FindComponent("gamma"), nullptr);
  EXPECT_EQ(RenameError(Named(root.get(), "Epsilon"), "GAMMA"), "");
  ComponentPtr<> moved = root->RemoveComponent(beta);
  EXPECT_EQ(root->FindComponent("alpha"), nullptr);
  EXPECT_EQ(RenameError(Named(root.get(), "Eta"), "Alpha"), "");
  EXPECT_EQ(RenameError(moved.get(), "Zeta"), "");  // unowned: no one to clash with

  // Given a component of a name it has, the owner finds the first of them,
  // and the second once the first has gone.
  TComponent* first = Named(root.get(), "Zeta");
  moved->SetName("ZETA");
  TComponent* second = root->InsertComponent(std::move(moved));
  EXPECT_EQ(root->FindComponent("zeta"), first);
  first->Free();
  EXPECT_EQ(root->FindComponent("zeta"), second);
  EXPECT_EQ(RenameError(root->FindComponent("Delta"), "Zeta"), "A component named Zeta already exists");
}

}  // namespace
}  // namespace wenmoor
