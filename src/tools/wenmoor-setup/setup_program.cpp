#include "setup_program.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallInformation.h"
#include "engine/setup_switches.h"
#include "platform/rtl/form_error.h"
#include "platform/rtl/form_reader.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/forms.h"
#include "platform/ui/headless/headless_backend.h"
#include "platform/win/interrupts.h"
#include "platform/win/machine.h"
#include "platform/win/own_program.h"
#include "platform/win/paths.h"
#include "platform/win/progress_line.h"
#include "platform/win/registry_store.h"
#include "script/run_progress.h"

namespace wenmoor {
namespace {

// The standard error report of the platform: without a window system, one
// line on standard error.
void ShowError(const std::exception& e) {
  platform::ClearProgressLine();
  if (auto* form_error = dynamic_cast<const EFormError*>(&e)) {
    std::fprintf(stderr, "%s\n", form_error->what());
    return;
  }
  std::fprintf(stderr, "%s\n", e.what());
}

// The whole file in one read: the script of a large installation runs to
// megabytes, which a string stream would copy twice more on the way.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return std::nullopt;
  return text;
}

// Without windows, nothing else shows how a build or an installation is
// getting on: its progress goes to standard error, and a last line on
// standard output says what was made, where, and how big.
class RunReport {
 public:
  RunReport() {
    previous_ = SetRunProgressObserver([this](const RunProgress& p) { Observe(p); });
  }
  ~RunReport() { SetRunProgressObserver(std::move(previous_)); }
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  // The last line; empty when the run built or installed nothing.
  std::string Summary(const TCustomInstall& install) {
    line_.Clear();
    if (!finished_) return {};
    const std::string product = install.Information() && !install.Information()->ProductName().empty()
                                    ? install.Information()->ProductName()
                                    : std::string("the product");
    if (finished_->operation == ifsCompress) {
      auto size_of = [&](const char* name) -> std::optional<uint64_t> {
        const std::string win = finished_->where.empty() ? name : IncludeTrailingBackslash(finished_->where) + name;
        std::optional<std::filesystem::path> host = platform::Machine::Current().Paths().ToHost(win);
        std::error_code ec;
        const uint64_t size = host ? std::filesystem::file_size(*host, ec) : 0;
        if (!host || ec) return std::nullopt;
        return size;
      };
      std::string line = "Built the distribution of " + product + " in " +
                         (finished_->where.empty() ? std::string(".") : finished_->where) + ":";
      std::string parts;
      for (const char* name : {"setup.exe", "setup.1", "files.1"}) {
        if (std::optional<uint64_t> size = size_of(name))
          parts += std::string(parts.empty() ? " " : ", ") + name + " " + platform::FormatByteSize(*size);
      }
      return line + parts;
    }
    return "Installed " + product + " into " + finished_->where + ": " + std::to_string(files_) +
           (files_ == 1 ? " file, " : " files, ") + platform::FormatByteSize(bytes_);
  }

 private:
  void Observe(const RunProgress& p) {
    if (p.finished) {
      finished_ = p;
      line_.Clear();
      return;
    }
    if (p.file_done) {
      ++files_;
      bytes_ += static_cast<uint64_t>(std::max<int64_t>(p.file_size, 0));
    }
    const char* verb = p.operation == ifsCompress ? "Compressing" : p.operation == ifsCopying ? "Copying" : "Installing";
    line_.Show(std::string(verb) + " " + p.file, p.percent);
  }

  RunProgressObserver previous_;
  platform::ProgressLine line_;
  std::optional<RunProgress> finished_;
  int files_ = 0;
  uint64_t bytes_ = 0;
};

}  // namespace

int RunSetupProgram(const std::vector<std::string>& args, const std::string* script,
                    const MainFormFactory& create_form) {
  TApplication& app = TApplication::Instance();
  // Ctrl-C, kill and a closed terminal end a run the way Cancel does.
  platform::CatchInterrupts();
  try {
    const std::filesystem::path exe = platform::OwnProgramFile();
    app.SetExeName(platform::Machine::Current().Paths().ToWindows(exe));
    app.SetParams(args);
    // A resumption after a restart has the user interface of the run that
    // registered it in its arguments (nobody is there to choose).
    AdoptInterfaceArguments(args);
    // The user interface first: a bad WENMOOR_UI or answer file is reported
    // alone, before the script, not in the middle of its first form.
    app.Backend();
    std::optional<RunReport> report;
    if (app.Backend().Name() != "qt") report.emplace();

    std::string text;
    std::string file_name;
    if (script) {
      text = *script;
      file_name = "(built-in script)";
    } else {
      std::filesystem::path dfm = exe;
      dfm.replace_extension(".dfm");
      std::optional<std::string> content = ReadWholeFile(dfm);
      if (!content) {
        std::fprintf(stderr, "Cannot open the install script \"%s\"\n", dfm.c_str());
        return 1;
      }
      text = std::move(*content);
      file_name = dfm.string();
    }

    ComponentPtr<TForm> form;
    if (create_form) {
      form = create_form(text, file_name);
    } else {
      form = CreateUnowned<TForm>();
      app.SetMainForm(form.get());
      ReadRootComponentFromText(text, file_name, *form);
    }
    TCustomInstall* install = CurrentInstall();
    if (!install) {
      std::fprintf(stderr, "%s: the install script has no TInstall component\n", file_name.c_str());
      return 1;
    }
    switch (install->Mode()) {
      case StartupMode::Build:
      case StartupMode::FloppyTransfer:
      case StartupMode::Resume:
      case StartupMode::Design:
        break;
      case StartupMode::Install:
        form->SetVisible(true);
        form->Activate();
        break;
    }
    if (report) {
      if (const std::string summary = report->Summary(*install); !summary.empty()) std::printf("%s\n", summary.c_str());
      std::fflush(stdout);
    }
    int status = ExitStatusOf(install->Result());
    // A silent run checks its answer file; a pending restart goes on with
    // it after the restart, so the answers left may still be meant.
    if (auto* silent = dynamic_cast<HeadlessBackend*>(app.ActiveBackend());
        silent && install->Result() != RunResult::RestartPending && install->Mode() == StartupMode::Install) {
      try {
        silent->FinishRun();
      } catch (const std::exception& e) {
        ShowError(e);
        status = ExitStatusOf(RunResult::Failed);
      }
    }
    // The run is over, and with it the lookups that the kept directories
    // answer; the kernel retires the watches while the script is freed,
    // instead of holding up the program's exit.
    platform::Machine::Current().Paths().StopWatching();
    const std::string cleanup = install->TakeCleanupBatch();
    form.reset();
    if (!cleanup.empty()) {
      // The batch runs in a copy of this process, and every page that this
      // one writes afterwards is copied first: the registry's files are
      // brought up to date before, not at the exit. (Failing, that is
      // tried again, quietly, at the exit.)
      try {
        platform::CurrentRegistry().Sync();
      } catch (const std::exception&) {
      }
      TCustomInstall::StartCleanupBatch(cleanup);
    }
    return status;
  } catch (const std::exception& e) {
    ShowError(e);
    return 1;
  }
}

}  // namespace wenmoor
