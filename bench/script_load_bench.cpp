// Loading and freeing a large install script: 10,000 install files in 100
// directories under one install component, all owned by one form, read
// from form text the way the setup program reads its script.
//
//   build/bin/script_load_bench
//
// BM_LoadScript times the load alone (the form is freed with the clock
// stopped), BM_FreeScript the tear-down alone (the load runs with the clock
// stopped). Load and tear-down must stay far below the user's patience for
// a script of this size: well under 30 ms of CPU for both together.
//
// Figures (RelWithDebInfo, 2 shared cores, CPU time per round): load 644 ms
// and tear-down 1,115 ms while every removal went to every object and name
// lookups were linear; load 88 ms and tear-down 8 ms since. Measured side by
// side later: load 46 to 52 ms while each script object read the Windows
// version from the registry in its constructor and the reader copied and
// folded names and paths; 22 to 24 ms since. Most of the load now
// is reading the text and the objects' own setters, property and reference
// alike (the references are resolved after every object exists, when the
// parsed text has left the cache). Reading the text on a second thread
// while the objects are built: median load 35.3 ms before and 32.2 ms after
// in one pair of runs; later pairs, on a noisy machine, were too close to
// call. In the setup program, the span of the reader's samples on the main
// thread (perf, six runs each) went from a median of 65 ms to 54.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/cmp_TInstall.h"
#include "platform/rtl/form_reader.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/win/machine.h"

namespace {

using namespace wenmoor;
namespace fs = std::filesystem;

constexpr int kDirectories = 100;
constexpr int kFiles = 10000;

std::string Padded(int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, n);
  return buf;
}

std::string ScriptText() {
  std::string text =
      "object MainForm: TForm\n"
      "  object Install1: TInstall\n"
      "    DestDir = '\\Bench'\n"
      "    DestDirType = psProgramFiles\n"
      "    Information.ProductName = 'Bench'\n"
      "  end\n";
  for (int d = 0; d < kDirectories; ++d) {
    const std::string n = Padded(d, 2);
    text += "  object Dir" + n + ": TInstallDirectory\n    Container = Install1\n" +
            "    DestDirType = psContainerDestDir\n    DestDir = '\\d" + n + "'\n" +
            "    ArchiveFileType = psContainerArchiveFile\n  end\n";
  }
  for (int i = 0; i < kFiles; ++i) {
    const std::string n = Padded(i, 5);
    const std::string file = "'f" + n + ".txt'";
    text += "  object IF" + n + ": TInstallFile\n    Container = Dir" + Padded(i % kDirectories, 2) + "\n" +
            "    FileName = " + file + "\n    DestName = " + file + "\n" +
            "    IncludeFromDir = 'Z:\\tmp\\src\\d" + Padded(i % kDirectories, 2) + "'\n" +
            "    ArchiveFileType = psContainerArchiveFile\n    DestDirType = psContainerDestDir\n" +
            "    UniqueID = " + std::to_string(i % 2000) + "\n  end\n";
  }
  return text + "end\n";
}

// A throw-away machine for the install component's look at the registry.
struct World {
  fs::path dir;
  std::string text = ScriptText();
  World() {
    std::string pattern = (fs::temp_directory_path() / "wenmoor-script-load-bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    TApplication::Instance().SetExeName("C:\\build\\setup.exe");
    TApplication::Instance().SetParams({});
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  ComponentPtr<TForm> Load() const {
    ComponentPtr<TForm> form = CreateUnowned<TForm>();
    ReadRootComponentFromText(text, "bench.dfm", *form);
    if (form->ComponentCount() < kDirectories + kFiles) std::abort();
    return form;
  }
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_LoadScript(benchmark::State& state) {
  World& w = TheWorld();
  platform::Machine::TestScope machine(w.dir / "prefix");
  for (auto _ : state) {
    ComponentPtr<TForm> form = w.Load();
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kDirectories + kFiles));
}
BENCHMARK(BM_LoadScript)->Unit(benchmark::kMillisecond);

void BM_FreeScript(benchmark::State& state) {
  World& w = TheWorld();
  platform::Machine::TestScope machine(w.dir / "prefix");
  for (auto _ : state) {
    state.PauseTiming();
    ComponentPtr<TForm> form = w.Load();
    state.ResumeTiming();
    form.reset();
  }
  state.SetItemsProcessed(state.iterations() * (kDirectories + kFiles));
}
BENCHMARK(BM_FreeScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
