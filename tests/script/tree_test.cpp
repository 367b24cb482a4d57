/*
 * Exercises the tree of install objects: how containers order, find and free their children,
 * refuse cycles, and keep their lists right when an object dies or a constructor throws. A few
 * test classes are registered first: a listener that records broadcasts and can run a hook on
 * each, objects of set ranks, one whose name forces it to the front, and two whose constructors
 * throw after linking into a tree. The tests then check broadcasts to a changing set of listeners,
 * processing filtered by install type and system, path specifiers for destination and archive,
 * unique names and the global lists.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/script_fixture.h"
#include "engine/cmp_TInstall.h"
#include "paths/cmp_TPathSpecifier.h"
#include "paths/specifiers_windows.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/cmp_TFileContainer.h"
#include "script/script_exceptions.h"

namespace wenmoor {

// A broadcast listener of dialog rank that records what it hears.
class TTestListener : public TInstallObject {
  WENMOOR_CLASS(TTestListener, TInstallObject)
 public:
  explicit TTestListener(TComponent* owner) : TInstallObject(owner) {}
  // Dialog rank; the ordering test shows such an object placed after directories and files.
  int RegisteredType() const override { return kRankDialog; }
  // Records the code before calling the hook, so a hook that changes the tree still leaves the
  // broadcast recorded.
  void ReceiveInformation(TObject*, int code, TObject*) override {
    heard.push_back(code);
    if (on_heard) on_heard();
  }
  std::vector<int> heard;
  // Optional hook that lets a test change the tree while a broadcast is in progress.
  std::function<void()> on_heard;
};
WENMOOR_REGISTER_CLASS(TTestListener) {}

// An object of the groups' rank (groups themselves hang only below the
// install component or another group).
class TTestGroupRank : public TInstallObject {
  WENMOOR_CLASS(TTestGroupRank, TInstallObject)
 public:
  explicit TTestGroupRank(TComponent* owner) : TInstallObject(owner) {}
  // Group rank; the ordering test shows it placed ahead of directories.
  int RegisteredType() const override { return kRankGroup; }
};
WENMOOR_REGISTER_CLASS(TTestGroupRank) {}

// An object of a name the tree puts first whatever its rank.
class TInstallBde : public TInstallObject {
  WENMOOR_CLASS(TInstallBde, TInstallObject)
 public:
  explicit TInstallBde(TComponent* owner) : TInstallObject(owner) {}
  // A registry rank of its own would not put it first; its class name does.
  int RegisteredType() const override { return kRankRegistry; }
};
WENMOOR_REGISTER_CLASS(TInstallBde) {}

// Objects whose constructors fail after they joined the tree: one after
// taking a container, one after taking a child.
class TFailsAfterJoining : public TInstallObject {
  WENMOOR_CLASS(TFailsAfterJoining, TInstallObject)
 public:
  TFailsAfterJoining(TComponent* owner, TInstallContainer* container) : TInstallObject(owner) {
    // Joins the container before throwing, so the container's list briefly names a half-built
    // object that must be removed again.
    SetContainer(container);
    throw IEInstallContainer("refused");
  }
  int RegisteredType() const override { return kRankInstallFile; }
};
WENMOOR_REGISTER_CLASS(TFailsAfterJoining) {}

class TFailsAfterAdopting : public TInstallObject {
  WENMOOR_CLASS(TFailsAfterAdopting, TInstallObject)
 public:
  TFailsAfterAdopting(TComponent* owner, TInstallObject* child) : TInstallObject(owner) {
    // Makes this half-built object the child's container before throwing, so the child must be
    // left with no container.
    child->SetContainer(this);
    throw IEInstallContainer("refused");
  }
  int RegisteredType() const override { return kRankFileContainer; }
};
WENMOOR_REGISTER_CLASS(TFailsAfterAdopting) {}

namespace {

using TreeTest = testing::ScriptFixture;

std::vector<std::string> ChildNames(const TInstallContainer& parent) {
  std::vector<std::string> names;
  // Lists the children in the order the container keeps them.
  for (int i = 0; i < parent.HelperCount(); ++i) names.push_back(parent.Helpers(i)->Name());
  return names;
}

template <class T>
T* Named(TComponent* owner, const std::string& name) {
  // The owner owns the object; only its name is set here, not its container.
  T* c = Create<T>(owner);
  c->SetName(name);
  return c;
}

TEST_F(TreeTest, ChildrenAreOrderedByRankNewestFirstWithinARank) {
  auto* root = Named<TInstallDirectory>(form(), "Root");
  Named<TInstallDirectory>(form(), "B")->SetContainer(root);
  Named<TInstallDirectory>(form(), "C")->SetContainer(root);
  // B joined first and C second, so within one rank the newest child comes first.
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"C", "B"}));
  Named<TInstallFile>(form(), "F")->SetContainer(root);
  Named<TTestListener>(form(), "L")->SetContainer(root);
  Named<TTestGroupRank>(form(), "G")->SetContainer(root);
  // Trace: G (group) goes first, then the two directories C and B, then the file F, then the
  // listener L, so rank decides before age.
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"G", "C", "B", "F", "L"}));
  // TINSTALLBDE goes first whatever its rank, in any letter case.
  Named<TInstallBde>(form(), "Bde")->SetContainer(root);
  EXPECT_EQ(root->Helpers(0)->Name(), "Bde");
}

TEST_F(TreeTest, CircularReferencesAreRefusedAndChangeNothing) {
  auto* a = Named<TInstallDirectory>(form(), "A");
  auto* b = Named<TInstallDirectory>(form(), "B");
  auto* c = Named<TInstallDirectory>(form(), "C");
  b->SetContainer(a);
  c->SetContainer(b);
  // C is the grandchild of A, so placing A below C would make a loop.
  EXPECT_THROW(a->SetContainer(c), IEInstallContainer);
  EXPECT_THROW(a->SetContainer(a), IEInstallContainer);
  EXPECT_THROW(a->AddHelper(nullptr), IEInstallContainer);
  // Neither refused call moved A or touched any list.
  EXPECT_EQ(a->Container(), nullptr);
  EXPECT_EQ(ChildNames(*c), std::vector<std::string>{});
  EXPECT_EQ(ChildNames(*a), std::vector<std::string>{"B"});
  try {
    a->AddHelper(nullptr);
  } catch (const IEInstallContainer& e) {
    // The message names the container the null helper was offered to.
    EXPECT_EQ(e.Message(), "Cannot add a blank base helper component to A");
  }
}

TEST_F(TreeTest, LookupsByIndexAndClass) {
  auto* root = Named<TInstallDirectory>(form(), "Root");
  auto* f1 = Named<TInstallFile>(form(), "F1");
  f1->SetFileName("one.txt");
  f1->SetContainer(root);
  Named<TInstallDirectory>(form(), "D")->SetContainer(root);
  auto* f2 = Named<TInstallFile>(form(), "F2");
  f2->SetFileName("two.txt");
  f2->SetContainer(root);
  // Counting by class includes subclasses: two files, plus the directory D for the base class,
  // gives 3.
  EXPECT_EQ(root->CountHelpersOfClass(TCustomInstallFile::StaticClass()), 2);
  EXPECT_EQ(root->CountHelpersOfClass(TInstallObject::StaticClass()), 3);
  // F2 is newer, so the files are kept as F2, F1, and index 1 among TInstallFile children gives
  // F1.
  EXPECT_EQ(root->Comp(1, TInstallFile::StaticClass())->Name(), "F1");
  EXPECT_EQ(root->GetFileContainerCount(), 1);
  try {
    // Only indices 0 to 2 exist among the three children.
    root->Helpers(3);
    FAIL();
  } catch (const IEInstallContainer& e) {
    EXPECT_EQ(e.Message(),
              "Tried to reference a helper component in the following component: Root. The following index was used: 3");
  }
  // There are only two files, so index 2 is out of range for that class.
  EXPECT_THROW(root->Comp(2, TInstallFile::StaticClass()), IEInstallContainer);
  root->FreeHelpersOfClass(TCustomInstallFile::StaticClass());
  EXPECT_EQ(ChildNames(*root), std::vector<std::string>{"D"});
  // Freeing helpers destroys them, so they also leave the form's component list.
  EXPECT_EQ(form()->FindComponent("F1"), nullptr);
}

TEST_F(TreeTest, DestroyedObjectsLeaveEveryList) {
  auto* root = Named<TInstallDirectory>(form(), "Root");
  auto* sub = Named<TInstallDirectory>(form(), "Sub");
  auto* listener = Named<TTestListener>(form(), "L");
  sub->SetContainer(root);
  listener->SetContainer(root);
  // Freeing a container detaches each child and drops it from InstallContainers, so no pointer to
  // it remains.
  root->Free();
  EXPECT_EQ(sub->Container(), nullptr);
  EXPECT_EQ(listener->Container(), nullptr);
  const auto& all = InstallContainers().All();
  EXPECT_EQ(std::count(all.begin(), all.end(), static_cast<TInstallContainer*>(root)), 0);
  // The detached child stays alive and owned by the form until it is freed itself.
  sub->Free();
  EXPECT_EQ(form()->FindComponent("Sub"), nullptr);
}

TEST_F(TreeTest, ConstructorFailingAfterJoiningLeavesNoLinkBehind) {
  auto* dir = Named<TInstallDirectory>(form(), "Dir");
  auto* kept = Named<TTestListener>(form(), "Kept");
  kept->SetContainer(dir);
  // The failed object must not stay in Dir's list.
  EXPECT_THROW(Create<TFailsAfterJoining>(form(), dir), IEInstallContainer);
  ASSERT_EQ(dir->HelperCount(), 1);
  EXPECT_EQ(dir->Helpers(0), kept);
  dir->NotifyHelpers(dir, kNotifyProcessStarting, nullptr);  // would reach freed memory
  // Kept still hears broadcasts, and nothing else was reached.
  EXPECT_EQ(kept->heard, std::vector<int>{kNotifyProcessStarting});

  auto* orphan = Named<TTestListener>(form(), "Orphan");
  EXPECT_THROW(Create<TFailsAfterAdopting>(form(), orphan), IEInstallContainer);
  EXPECT_EQ(orphan->Container(), nullptr);
  // The orphan's container was reset, so joining Dir now works normally.
  orphan->SetContainer(dir);  // its old container's list is not touched
  EXPECT_EQ(orphan->Container(), dir);
}

// Broadcasts reach the listeners of the moment: one that joins after a
// broadcast hears the next, one that leaves (even while a broadcast is on
// its way to it) hears no more.
TEST_F(TreeTest, BroadcastsReachTheListenersOfTheMoment) {
  auto* dir = Named<TInstallDirectory>(form(), "Dir");
  auto* first = Named<TTestListener>(form(), "First");
  auto* second = Named<TTestListener>(form(), "Second");
  first->SetContainer(dir);
  dir->NotifyHelpers(dir, kNotifyProcessStarting, nullptr);
  second->SetContainer(dir);
  dir->NotifyHelpers(dir, kNotifyProcessStarting, nullptr);
  // First heard both broadcasts; Second joined between them and heard only the second.
  EXPECT_EQ(first->heard.size(), 2u);
  EXPECT_EQ(second->heard.size(), 1u);
  // Whichever of the two hears first sends the other away.
  first->on_heard = [&] { second->SetContainer(nullptr); };
  second->on_heard = [&] { first->SetContainer(nullptr); };
  dir->NotifyHelpers(dir, kNotifyProcessStarting, nullptr);
  // Three codes were heard before, so a total of 4 means exactly one listener heard this broadcast
  // and the one removed before its turn heard nothing.
  EXPECT_EQ(first->heard.size() + second->heard.size(), 4u) << "the one sent away was told all the same";
  EXPECT_EQ(dir->HelperCount(), 1);
}

// Objects that refer to one that is not their owner, container or child
// hear of its end through their own links.
TEST_F(TreeTest, DyingObjectIsForgottenByThoseThatReferToIt) {
  auto* install = Create<TInstall>(form());
  auto* dir = Named<TInstallDirectory>(form(), "Dir");
  dir->SetContainer(install);
  // Creates the file object inside Dir from a source path.
  auto* icon = TCustomInstallFile::CreateInContainer(form(), dir, "C:\\src\\app.ico");
  TControlPanelExtensionInformation& extended = *install->Win2KExtendedInformation();
  extended.SetDisplayIcon(icon);
  extended.SetReadMe(icon);
  // Clearing one reference must not drop the link that the display icon still holds.
  extended.SetReadMe(nullptr);  // the display icon still names it
  icon->Free();
  // Freeing the icon clears the reference held by the extended information, which is neither its
  // owner nor its container.
  EXPECT_EQ(extended.DisplayIcon(), nullptr);

  // One specifier as destination and archive type, as a script stores them;
  // then the destination changes.
  auto* specifier = Named<TPathSpecifier>(form(), "psShared");
  auto* file = TCustomInstallFile::CreateInContainer(form(), dir, "C:\\src\\a.txt");
  // The setters run inside a loading bracket, as when a script is read, and CancelLoading closes
  // it.
  file->BeginLoading();
  file->SetArchiveFileType(specifier);
  file->SetDestDirType(specifier);
  // The destination moves to the standard container specifier, so only the archive type still
  // refers to psShared.
  file->SetDestDirType(StandardPathSpecifiers().FindSpecifier(TpsContainerDestDir::StaticClass()));
  file->CancelLoading();
  ASSERT_EQ(file->ArchiveFileType(), specifier);
  specifier->Free();
  // Freeing psShared clears the archive type; the destination type points at the standard
  // specifier and is kept.
  EXPECT_EQ(file->ArchiveFileType(), nullptr);
  EXPECT_NE(file->DestDirType(), nullptr);
}

TEST_F(TreeTest, InstallTypesNeverEmpty) {
  auto* d = Create<TInstallDirectory>(form());
  d->SetInstallTypes({});
  // An empty set of install types is replaced by a set holding only itFull.
  EXPECT_EQ(d->InstallTypes(), TInstallTypeSet{itFull});
}

struct ProcessCase {
  const char* name;
  TInstallType current;
  TInstallTypeSet types;
  OSSet os;
  bool processed;
  // Codes the directory broadcasts to its listener during Process, in order.
  std::vector<int> heard;  // broadcasts of the object to its own listener
  // Whether OnAfterProcess ran; it runs only when the object was processed.
  bool after_event;
};

TEST_F(TreeTest, ProcessFiltersByInstallTypeAndSystemAndReportsInOrder) {
  // Every system in OSSet the cases use; the last case lists only oswin95.
  const OSSet all_windows{oswin95, oswinNT, oswin2K, oswin98, oswinME, oswinXP};
  const ProcessCase cases[] = {
      // A directory's own install run adds "installing" (-992) and "ended" (-996).
      {"custom run takes everything", itCustom, {itFull}, all_windows, true, {-990, -999, -992, -996, -989}, true},
      {"type not chosen", itCompact, {itFull}, all_windows, false, {-990, -999}, false},
      {"type chosen", itFull, {itFull}, all_windows, true, {-990, -999, -992, -996, -989}, true},
      {"system not listed", itFull, {itFull}, OSSet{oswin95}, false, {-990}, false},
  };
  for (const auto& c : cases) {
    auto* dir = Create<TInstallDirectory>(form());
    auto* listener = Create<TTestListener>(form());
    listener->SetContainer(dir);
    dir->SetInstallTypes(c.types);
    dir->SetOS(c.os);
    dir->SetCurrentInstallType(c.current);
    std::vector<std::string> events;
    dir->OnBeforeProcess.Assign([&](TInstallContainer*) { events.push_back("before"); });
    dir->OnAfterProcess.Assign([&](TInstallContainer*) { events.push_back("after"); });
    dir->Process();
    // Processed is true only when the install type and the system both match.
    EXPECT_EQ(dir->Processed(), c.processed) << c.name;
    // The listener is no file-related object: only the directory's own
    // broadcasts reach it.
    EXPECT_EQ(listener->heard, c.heard) << c.name;
    // OnBeforeProcess fires in every case, even when processing is then skipped.
    EXPECT_EQ(events.front(), "before") << c.name;
    EXPECT_EQ(events.size() == 2, c.after_event) << c.name;
    // Include is expected true exactly when the case's system set contains oswinXP.
    EXPECT_EQ(dir->Include(), c.os.Contains(oswinXP)) << c.name;
    // The listener is freed before the directory, so the directory never broadcasts to an object
    // that is gone.
    listener->Free();
    dir->Free();
  }
}

TEST_F(TreeTest, SilentAbortSkipsAnObjectOtherErrorsStopTheRun) {
  auto* root = Named<TInstallDirectory>(form(), "Root");
  auto* skipped = Named<TInstallDirectory>(form(), "Skipped");
  auto* next = Named<TInstallDirectory>(form(), "Next");
  skipped->SetContainer(root);
  next->SetContainer(root);
  // EAbort thrown from OnBeforeProcess skips only this child; Process of the root carries on with
  // the next one.
  skipped->OnBeforeProcess.Assign([](TInstallContainer*) { throw EAbort(); });
  root->Process();
  EXPECT_TRUE(root->Processed());
  EXPECT_FALSE(skipped->Processed());
  EXPECT_TRUE(next->Processed());

  auto* failing = Named<TInstallDirectory>(form(), "Failing");
  failing->OnBeforeProcess.Assign([](TInstallContainer*) { throw IEFileContainer("disk on fire"); });
  // Any other exception leaves Process and marks nothing processed.
  EXPECT_THROW(failing->Process(), IEFileContainer);
  EXPECT_FALSE(failing->Processed());
}

TEST_F(TreeTest, DestinationDirectoryJoinsSpecifierAndFragment) {
  auto* dir = Create<TInstallDirectory>(form());
  // With no specifier, the fragment is the whole destination, and the trailing backslash is
  // dropped.
  dir->SetDestDirType(nullptr);
  dir->SetDestDir("C:\\Target\\");
  EXPECT_EQ(dir->GetDestinationDir(), "C:\\Target");

  auto* help = Create<TInstallDirectory>(form());
  dir->SetDestDir("C:\\Program Files\\Qry");
  help->SetContainer(dir);
  // Joining a container gives the child the container-relative destination specifier.
  EXPECT_TRUE(dynamic_cast<TpsContainerDestDir*>(help->DestDirType()));
  help->SetDestDir("\\Help");
  // The fragment is appended to the container's destination, so one backslash joins the two parts.
  EXPECT_EQ(help->GetDestinationDir(), "C:\\Program Files\\Qry\\Help");
  // Leaving the container drops the container-relative specifier.
  help->SetContainer(nullptr);
  EXPECT_EQ(help->DestDirType(), nullptr);
}

TEST_F(TreeTest, ArchivePathFollowsTheContainer) {
  auto* dir = Create<TInstallDirectory>(form());
  dir->SetArchiveFile("C:\\Build\\files.1\\");
  // The trailing backslash is dropped from the archive path.
  EXPECT_EQ(dir->GetArchivePath(), "C:\\Build\\files.1");
  auto* file = Create<TInstallFile>(form());
  file->SetContainer(dir);
  // A file joining a directory takes its archive path from the container.
  EXPECT_TRUE(dynamic_cast<TpsContainerArchiveFile*>(file->ArchiveFileType()));
  EXPECT_EQ(file->GetArchivePath(), "C:\\Build\\files.1");
  file->SetArchiveFile("ignored");  // the container's archive is the whole path
  // With the container specifier, the file's own archive fragment is not stored.
  EXPECT_EQ(file->ArchiveFile(), "");
}

TEST_F(TreeTest, FreedSpecifierIsClearedFromItsUsers) {
  auto* custom = Create<TPathSpecifier>(form());
  auto* dir = Create<TInstallDirectory>(form());
  dir->SetDestDirType(custom);
  dir->SetArchiveFileType(custom);
  custom->Free();
  // Freeing the specifier clears both references to it on the directory.
  EXPECT_EQ(dir->DestDirType(), nullptr);
  EXPECT_EQ(dir->ArchiveFileType(), nullptr);
}

TEST_F(TreeTest, GiveUniqueNameTable) {
  struct Case {
    const char* base;
    const char* want;
  };
  Named<TInstallFile>(form(), "IFreadme_txt");
  Named<TInstallFile>(form(), "IFreadme_txt1");
  // Trace: "IFreadme_txt" and "IFreadme_txt1" are taken, so readme.txt gets suffix 2; the path and
  // the '-' are dropped from my-file.h, and a name with no dot ends in an underscore.
  const Case file_cases[] = {
      {"readme.txt", "IFreadme_txt2"},
      {"C:\\src\\my-file.h", "IFmyfile_h"},
      {"noext", "IFnoext_"},
  };
  for (const auto& c : file_cases) {
    auto* f = Create<TInstallFile>(form());
    GiveUniqueName(f, c.base);
    EXPECT_EQ(f->Name(), c.want) << c.base;
  }
  auto* d1 = Create<TInstallDirectory>(form());
  // Directories use the base as it is, without the file prefix; the second one gets suffix 1.
  GiveUniqueName(d1, "Dir");
  auto* d2 = Create<TInstallDirectory>(form());
  GiveUniqueName(d2, "Dir");
  EXPECT_EQ(d1->Name(), "Dir");
  EXPECT_EQ(d2->Name(), "Dir1");
}

TEST_F(TreeTest, GlobalListsRefuseBlankEntries) {
  // Both global lists refuse a null entry with their own exception type.
  EXPECT_THROW(InstallContainers().Add(nullptr), IEContainerList);
  EXPECT_THROW(AllInstallFiles().Add(nullptr), IECustomInstallFileList);
  auto* f = Create<TInstallFile>(form());
  // A new file object is expected to join AllInstallFiles at its end.
  EXPECT_EQ(AllInstallFiles().Items(AllInstallFiles().Count() - 1), f);
}

}  // namespace
}  // namespace wenmoor
