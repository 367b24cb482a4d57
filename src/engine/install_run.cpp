// The installation run: from the host form's first activation (or the
// resumption after a restart) to the end of the program.
//
// Phases of Process, in order: the record, the archive information,
// OnAfterInitialized, the before-install dialogs (-986, -980), the engine's
// tree, the deferred registrations, the objects of fixed kinds; then either
// the restart (RunOnce entry, language, reboot dialog -987, OnBeforeReboot,
// ExitWindowsEx) or the success report (-995, -979), the clean-up and the
// removal of the record. An exception ends the run in HandleException.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ctime>

#include "engine/cmp_TInstall.h"
#include "engine/self_extract_info.h"
#include "engine/setup_switches.h"
#include "engine/install_net.h"
#include "platform/rtl/cleanup.h"
#include "platform/rtl/localize.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/win/file_stream.h"
#include "platform/win/files.h"
#include "platform/win/process.h"
#include "platform/win/interrupts.h"
#include "platform/win/shutdown.h"
#include "platform/win/machine.h"
#include "platform/win/undo_journal.h"
#include "registry/cmp_TWnmrRegistry.h"
#include "registry/routines_Registry.h"
#include "script/cmp_TCustomInstallFile.h"
#include "script/event_parameters.h"
#include "script/run_progress.h"
#include "script/script_exceptions.h"
#include "script/shared_archive.h"
#include "archive/cmp_TWnmrCompress.h"
#include "support/cmp_TProgramLauncher.h"
#include "support/routines_API.h"

namespace wenmoor {
namespace {

constexpr char kRunOnceName[] = "WenmoorUnfinished";
// The record's value that keeps the run's destination for the resumption.
constexpr char kResumeDestination[] = "DestinationDir";
// The record's value that names the resumption it registered, so that a
// later run of the same record can take it back.
constexpr char kResumeCommand[] = "ResumeCommand";
constexpr char kRunOnceKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The objects of fixed kinds, by registered type, in the order they are
// installed, with the status text shown meanwhile.
struct KindStep {
  int registered_type;
  const char* status;
};
constexpr KindStep kKindSteps[] = {
    {2750, "Installing ODBC drivers..."},
    {2875, "Installing ODBC sources..."},
    {3000, "Installing Borland Database Engine aliases..."},
    {7000, "Installing shell links..."},
    {8000, "Installing shell links..."},
    {4000, "Installing INI files..."},
    {kRankRegistry, "Installing registry keys..."},
    {8700, ""},
    {9052, ""},
    {9050, ""},
    {9054, ""},
};

TDateTime Now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  struct timespec t {};
  t.tv_sec = static_cast<time_t>(seconds.count());
  t.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
  return platform::UnixTimeToDateTime(t);
}

// Visits the resume entries (values named after kRunOnceName) that hold
// `command`, in both RunOnce keys (the per-user one is where earlier
// versions registered on the NT family), with the key open; `visit` says
// whether to go on.
template <class Visit>
void ForEachResumption(const std::string& command, Visit visit) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    try {
      TwnmrRegistry registry;
      registry.SetRootKey(root);
      if (!registry.OpenKey(kRunOnceKey, false)) continue;
      for (const std::string& name : registry.ValueNames()) {
        if (CompareText(name.substr(0, sizeof kRunOnceName - 1), kRunOnceName) != 0) continue;
        if (registry.GetDataType(name) == rdString && registry.ReadString(name) == command &&
            !visit(registry, name))
          return;
      }
    } catch (const std::exception&) {
    }
  }
}

// Whether `command` is registered already: a run that was interrupted after
// registering and is now repeated must not leave two resumptions behind.
bool RunOnceHolds(const std::string& command) {
  bool held = false;
  ForEachResumption(command, [&](TwnmrRegistry&, const std::string&) { return !(held = true); });
  return held;
}

// Deletes the files of a directory the loading program made, then the
// directory once it is empty; what is in use stays.
void DeleteFilesAndDirectory(const std::string& directory) {
  std::vector<std::string> files;
  for (const platform::FindData& entry : platform::FindFiles(directory + "\\*.*")) {
    if (entry.name == "." || entry.name == "..") continue;
    files.push_back(directory + "\\" + entry.name);
  }
  platform::DeleteFiles(files);  // what is in use stays
  platform::RemoveDirectory(directory);
}

}  // namespace

void TCustomInstall::Process() {
  aborted_ = false;
  RunStartTime() = Now();
  DeferRegistration() = true;
  DeferredRegistrations().Clear();
  unfinished_count_ = 0;
  cleanup_pending_ = false;
  running_ = true;
  try {
    BeginUndo();
    if (use_loading_program_ && !HasSwitch(kSwitchSource))
      throw IEInstall(
          "The path of the loading program was not passed correctly. If you are running your install project in "
          "the IDE, then you need to add two command line parameters. In Run | Parameters | \"Run Parameters\", "
          "type in: -d \"-sBUILDPATH\" where BUILDPATH is the path into which you built the distributables. "
          "Example: -d \"-sC:\\My Build\".");
    if (HasSwitch(kSwitchNewRun)) ClearUnfinished();
    CurrentRecordKey() = FindInstallRecord(true);
    ClearUnfinished();
    WithdrawEarlierResumption();
    // A self-extracting distribution holds files.1 inside setup.exe.
    if (HasSwitch(kSwitchSelfExtractor))
      SharedArchive().SetOffset(ReadSelfExtractInfo(GetArchivePath()).files1_start);
    ReadArchiveInfo();
    OnAfterInitialized(this);
    NotifyHelpers(this, kNotifyRunInitialised, nullptr);
    NotifyHelpers(this, kNotifyBeforeInstallDialogs, nullptr);
    if (aborted_) return;  // the handler ran while the dialogs were shown
    CheckUninstallKey();

    WithCleanup(
        [&] {
          UninstallFileRecords::Grouping grouping(file_records_);
          TFileContainer::Process();
          RegisterDeferredFiles();
          for (const KindStep& step : kKindSteps) InstallObjectsOfKind(step.registered_type, step.status);
          grouping.Finish();
          RefuseNothingInstalled();
        },
        [&] {
          // Extraction keeps the archive open between files; no longer.
          SharedArchive().CloseArchive();
          OnAfterInstallObjects(this, SharedArchive().Abort());
        });

    if (unfinished_count_ > 0 || reboot_) RegisterRunOnce();
    const bool was_reboot = reboot_;
    if (was_reboot) SaveLanguage();
    // The installation waits only for the restart: from here on it is not
    // taken back.
    if (was_reboot) CommitUndo();
    if (reboot_) NotifyHelpers(this, kNotifyRestartNeeded, nullptr);
    if (reboot_) OnBeforeReboot(this, reboot_);
    if (reboot_) {
      RebootWindows();
      TApplication::Instance().Terminate();
    }
    if (was_reboot) {
      // The success report comes after the restart, from ResumeAfterReboot.
      result_ = RunResult::RestartPending;
      running_ = false;
      TApplication::Instance().Terminate();
      return;
    }
    FinishGoodInstall();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

void TCustomInstall::RecoverInterruptedRuns() {
  // A run that was killed left its journal: its changes go first, so that
  // this program starts from the machine as it was before that run.
  if (platform::UndoJournal::RecoverInterrupted(platform::Machine::Current().Prefix()) > 0)
    std::fputs("setup: an earlier installation on this machine was interrupted; what it had changed has been undone\n",
               stderr);
}

void TCustomInstall::BeginUndo() {
  undo_.reset();
  RecoverInterruptedRuns();  // one killed while this program waited on its pages
  if (rollback_ && !IsDesigning()) undo_ = platform::UndoJournal::Begin(platform::Machine::Current().Prefix());
}

void TCustomInstall::CommitUndo() {
  // A Ctrl-C that came while the last objects were installed still
  // aborts: the installation is not complete until here.
  if (platform::PendingInterrupt()) throw EAIUserAbort();
  if (!undo_) return;
  undo_->Commit();
  undo_.reset();
}

void TCustomInstall::RollBackRun() {
  if (!undo_) return;
  // Whatever happens here, the failure or abort is still reported.
  try {
    SharedArchive().CloseArchive();
    const int failed = undo_->Rollback();
    if (failed > 0)
      std::fprintf(stderr, "setup: %d changes of the installation could not be taken back\n", failed);
  } catch (const std::exception&) {
  }
  undo_.reset();
  // The record this run made is gone with the rest.
  if (!CurrentRecordKey().empty()) {
    TwnmrRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.KeyExists(CurrentRecordKey())) CurrentRecordKey().clear();
  }
}

// A run whose objects were all left out for the version of Windows has
// installed nothing: reporting success would tell the user the product is
// there when it is not.
void TCustomInstall::RefuseNothingInstalled() {
  bool left_out = SkippedForSystem();
  for (TInstallContainer* object : InstallContainers().All()) {
    if (object == this) continue;
    if (object->Processed()) return;
    left_out = left_out || object->SkippedForSystem();
  }
  if (left_out)
    throw IEInstall("Nothing of this installation is meant for this version of Windows; nothing was installed.");
}

void TCustomInstall::CheckUninstallKey() const {
  for (const TInstallContainer* object : InstallContainers().All())
    if (object->Uninstall() && object->RecordsUninstall() && object->IsIncluded()) {
      object->UninstallKey();
      return;
    }
}

// The end of a completed installation, in the run or after the restart.
void TCustomInstall::FinishGoodInstall() {
  ReportRunFinished(ifsInstall, GetDestinationDir());
  NotifyGoodInstall();
  CleanupSetupFiles();
  RemoveInstallRecord();
  if (run_automatic_) Shutdown();
  RunFilesAfterInstall();
  result_ = RunResult::Completed;
  running_ = false;
}

void TCustomInstall::ReadArchiveInfo() {
  if (ArchiveInfoRead()) return;
  OnBeforeReadArchiveInfo(this);
  NotifyHelpers(this, kNotifyReadingArchiveInfo, nullptr);
  TCursor saved = crDefault;
  if (host_form_) {
    saved = host_form_->Cursor();
    host_form_->SetCursor(crHourGlass);
  }
  StatusMessage(LocalizeMessage("Reading file information..."));
  WithCleanup(
      [&] {
        TFileContainer::ReadArchiveInfo();
        if (distribute_type_ != dtTraditional) ReadRemoteFileList(*this);
      },
      [&] {
        if (host_form_) host_form_->SetCursor(saved);
        ClearStatusMessage();
      });
  SetArchiveInfoRead(true);
  OnAfterReadArchiveInfo(this);
  NotifyHelpers(this, kNotifyArchiveInfoRead, nullptr);
}

void TCustomInstall::InstallObjectsOfKind(int registered_type, const std::string& status) {
  bool shown = false;
  WithCleanup(
      [&] {
        // A copy: installing an object may create or free others.
        const std::vector<TInstallContainer*> objects = InstallContainers().All();
        for (TInstallContainer* object : objects) {
          if (object->RegisteredType() != registered_type) continue;
          if (!IsBlank(status) && !shown) {
            StatusMessage(LocalizeMessage(status));
            shown = true;
          }
          object->Process();
        }
      },
      [&] {
        if (shown) ClearStatusMessage();
      });
}

void TCustomInstall::NotifyGoodInstall() {
  // The product's last steps (its handler here) still belong to the run.
  OnBeforeNotifyGoodInstall(this);
  // The installation is complete: what follows reports it and no longer
  // takes it back.
  CommitUndo();
  NotifyHelpers(this, kNotifyGoodInstall, nullptr);
  NotifyHelpers(this, kNotifyAfterGoodInstallDialogs, nullptr);
  OnAfterNotifyGoodInstall(this);
}

void TCustomInstall::NotifyBadInstall() {
  OnBeforeNotifyBadInstall(this);
  NotifyHelpers(this, kNotifyBadInstall, nullptr);
  NotifyHelpers(this, kNotifyAfterBadInstallDialogs, nullptr);
  OnAfterNotifyBadInstall(this);
}

std::string TCustomInstall::RunOnceCommand() {
  const std::string location = SetupLocation();
  const std::string directory = ExcludeTrailingBackslash(ExtractFilePath(location));
  std::string command = "\"" + TApplication::Instance().ExeName();
  if (HasSwitch(kSwitchSelfExtractor))
    command += "\" -r \"-e" + ExtractFileName(location) + "\" \"-s" + directory + "\"";
  else
    command += "\" -r \"-s" + directory + "\"";
  if (HasSwitch(kSwitchCleanup)) command += " -c";
  // The machine starts the resumption with no terminal and none of this
  // run's environment: a silent run stays silent through its arguments.
  const UiBackend* backend = TApplication::Instance().ActiveBackend();
  for (const std::string& argument : InterfaceArguments(backend && backend->Name() == "headless"))
    command += " " + platform::QuoteArgument(argument);
  return command;
}

// A run of this record that ended waiting for a restart left a resumption
// in RunOnce. This run does the whole installation again (the unfinished
// list was just cleared), so the resumption of the earlier one would only
// fail at the restart or put its older files back: it goes, with the
// temporary copy of the program it would have started.
void TCustomInstall::WithdrawEarlierResumption() {
  std::string earlier;
  ReadRegistryString(hkLocalMachine, CurrentRecordKey(), kResumeCommand, earlier, "");
  if (earlier.empty()) return;
  ForEachResumption(earlier, [](TwnmrRegistry& registry, const std::string& name) {
    registry.DeleteValue(name);
    return true;
  });
  const std::vector<std::string> argv = platform::CommandLineToArgv(earlier);
  const std::string program = argv.empty() ? "" : argv.front();
  const std::string directory = ExtractFileDir(program);
  if (!program.empty() && CompareText(program, TApplication::Instance().ExeName()) != 0 &&
      CompareText(ExtractFileName(directory).substr(0, 3), "wns") == 0)
    DeleteFilesAndDirectory(directory);
  TwnmrRegistry record;
  record.SetRootKey(HKEY_LOCAL_MACHINE);
  if (record.OpenKey(CurrentRecordKey(), false)) record.DeleteValue(kResumeCommand);
}

void TCustomInstall::RegisterRunOnce() {
  // The resumption starts from the script as it was loaded: what the user
  // chose on the pages and what the product's handlers set is gone then.
  // The destination is what the resumed objects need, so the record keeps it.
  if (!CurrentRecordKey().empty())
    WriteRegistryString(hkLocalMachine, CurrentRecordKey(), kResumeDestination, GetDestinationDir());
  const std::string command = RunOnceCommand();
  if (!CurrentRecordKey().empty()) WriteRegistryString(hkLocalMachine, CurrentRecordKey(), kResumeCommand, command);
  if (RunOnceHolds(command)) return;
  if (!AddRunOnce(kRunOnceName, command, true))
    throw IEInstall("Cannot register the install to be run on reboot in the RunOnce key in the registry");
}

void TCustomInstall::RebootWindows() {
  const TOSVerType os = GetWindowsVersion();
  bool done = false;
  if (os == oswin95 || os == oswin98 || os == oswinME) {
    done = platform::ExitWindowsEx(platform::EWX_REBOOT, 0);
  } else if (NTFamily.Contains(os)) {
    platform::TokenHandle token;
    uint64_t luid = 0;
    done = platform::OpenProcessToken(platform::TOKEN_ADJUST_PRIVILEGES | platform::TOKEN_QUERY, token) &&
           platform::LookupPrivilegeValue("SeShutdownPrivilege", luid) &&
           platform::AdjustTokenPrivileges(token, luid, platform::SE_PRIVILEGE_ENABLED) &&
           platform::ExitWindowsEx(platform::EWX_REBOOT, 0);
  }
  if (done) return;
  if (OnFailedReboot) OnFailedReboot(this);
  else ShowMessage(LocalizeMessage("Could not reboot windows. Please manually reboot windows."));
}

void TCustomInstall::CleanupSetupFiles() {
  if (!use_loading_program_ || !HasSwitch(kSwitchCleanup) || HasSwitch(kSwitchDebug) || IsDesigning()) return;
  bool go_on = true;
  OnBeforeCleanup(this, go_on);
  if (!go_on) return;

  const std::string program = TApplication::Instance().ExeName();
  const std::string directory = ProgramDirectory();
  DeleteFilesAndDirectory(directory);
  // Nothing left: nothing for a batch file to do. (Here a running program
  // may delete its own file, which Windows refuses.)
  if (!platform::DirectoryExists(directory)) return;

  // What is still in use goes once this program has ended: a batch file,
  // started hidden when the engine is destroyed.
  const std::string batch = ChangeFileExt(CreateTempFileName(false), ".bat");
  const std::string text = "ERASE " + program + "\r\n" + "DELTREE /Y " + directory + "\r\n" + "ERASE " +
                           ChangeFileExt(batch, ".PIF") + "\r\n" + "ERASE " + batch + "\r\n";
  try {
    TFileStream out(batch, fmCreate);
    out.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  } catch (const Exception&) {
    return;  // without a batch file what is left stays
  }
  cleanup_batch_ = batch;
  cleanup_pending_ = true;
}

void TCustomInstall::RunFilesAfterInstall() {
  for (int i = 0; i < AllInstallFiles().Count(); ++i) {
    TCustomInstallFile* file = AllInstallFiles().Items(i);
    if (!file->RunAfterInstall()) continue;
    bool default_action = true;
    OnBeforeRunFile(this, file, default_action);
    if (!file->RunAfterInstall() || !default_action) continue;
    ComponentPtr<TProgramLauncher> launcher = CreateUnowned<TProgramLauncher>();
    launcher->SetFileName(file->DestinationPath());
    launcher->SetShowMode(smNormal);
    launcher->Launch();
  }
}

void TCustomInstall::Shutdown() {
  bool quit = true;
  OnBeforeShutdown(this, quit);
  if (quit) TApplication::Instance().Terminate();
}

bool TCustomInstall::ConfirmUserAbort() {
  bool quit = true;
  OnUserAbort(this, quit);
  return quit;
}

void TCustomInstall::HandleException(const std::exception& e) {
  // A request to stop from outside (Ctrl-C, kill) has been acted on once it
  // ends up here; another one must not cut short the clean-up below.
  platform::AcknowledgeInterrupt();
  TApplication& app = TApplication::Instance();
  if (!running_) {
    if (result_ == RunResult::NotRun) result_ = RunResult::Failed;
    app.ShowException(e);
    return;
  }
  running_ = false;
  aborted_ = true;
  try {
    RollBackRun();
    if (dynamic_cast<const EAIUserAbort*>(&e)) {
      result_ = RunResult::Aborted;
      NotifyBadInstall();
      CleanupSetupFiles();
      RemoveInstallRecord();
      if (run_automatic_) Shutdown();
    } else {
      result_ = RunResult::Failed;
      NotifyBadInstall();
      app.ShowException(e);
      Shutdown();
    }
  } catch (const std::exception&) {
    if (run_automatic_) app.Terminate();
  }
}

void TCustomInstall::ResumeAfterReboot() {
  running_ = true;
  try {
    CurrentRecordKey() = FindInstallRecord(false);
    LoadLanguageIntoTranslator();
    std::string destination;
    if (!CurrentRecordKey().empty())
      ReadRegistryString(hkLocalMachine, CurrentRecordKey(), kResumeDestination, destination, "");
    if (!destination.empty()) {
      SetDestDirType(nullptr);
      SetDestDir(destination);
    }
    TStringList entries;
    ReadUnfinished(entries);
    for (int i = 0; i < entries.Count(); ++i) {
      const std::string& entry = entries[i];
      std::string name;
      int kind = 0;
      if (!SplitUnfinishedEntry(entry, name, kind))
        throw IEInstall("There is an invalid entry for the unfinished install list %s", entry);
      if (kind == 1) {
        platform::DeleteFile(name);
      } else if (kind == kUnfinishedReplacement) {
        // The new file under its temporary name: the restart should have
        // moved it over the one that was in use.
        if (platform::FileExists(name))
          throw IEInstall("The file %s was not moved into place when Windows restarted.", name);
      } else if (kind == 0) {
        const std::vector<TInstallContainer*> objects = InstallContainers().All();
        for (TInstallContainer* object : objects)
          if (CompareText(object->Name(), name) == 0) object->ResumeAfterReboot();
      }
    }
    // Cleared once every entry is done (each is safe to do twice): a resumption
    // that is interrupted is resumed again in full.
    ClearUnfinished();
    FinishGoodInstall();
  } catch (const std::exception& e) {
    HandleException(e);
  }
}

}  // namespace wenmoor
