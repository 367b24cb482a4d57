// The registry store at the size of a real Wine prefix.
//
//   build/bin/registry_bench
//
// BM_WriteRegistryString: 10,000 WriteRegistryString calls on a prefix whose
// system.reg is the Wine 8 fixture padded to 2 MB. Reports the time per call
// and the bytes the process handed to write(2) per call (wchar of
// /proc/self/io; folds of the journal into system.reg included), next to the
// size of system.reg: a call must cost far less than rewriting the file.
// The closing Sync (fold + fsync) is counted in the bytes and timed apart.
// BM_RecordInstalledFiles: the uninstall records of a 10,000-file install as
// the install writes them, on the same padded prefix: per file, the count
// "Entries" is read and "FileN" is written together with the new count
// (ReadRegistryString, then WriteRegistryStrings) under one key, which thus
// fills up to 10,001 values. BM_RecordInstalledFilesGrouped: the same
// records as a run writes them, held and written in groups
// (UninstallFileRecords).
// BM_LoadWinePrefix: opening the fixture's store and reading one value.
// BM_ParseWineHive: parsing the fixture's system.reg (1.7 MB, in memory)
// into a tree, the part of a load that grows with the hive; its time is
// printed at the end against the goal of 5 ms. BM_WriteWineHive: writing
// that tree back as text after one change, as the fold of a `reg add` does,
// next to BM_CopyWineHive, copying the same text (the floor of any write
// of it); their ratio is printed at the end.
//
// Single operations on a store whose hives are current (nobody else writes):
// BM_QueryValue and BM_KeyExists answer from memory; BM_SetValue appends one
// record ("FileN" = a path, as the uninstall records of an install) and
// BM_ReadRegistryString / BM_WriteRegistryStringOnce go through the
// component library's routines. BM_RawWrite is the floor of a change: one
// write(2) of a record of the same size to a file in the same directory.
// The ratios to it are printed at the end. BM_WriteRegistryStringOnce32 is
// BM_WriteRegistryStringOnce on the fixture with the 32-bit side Wine gives
// it (syswow64): the setup programs' 32-bit view, whose key is walked
// through Wow6432Node on every call.
//
// BM_ImportSiblingKeys/N: `reg import` of a file of N sibling keys in no
// order, each with one value, into a fresh prefix (parsing and applying,
// the closing fold included), then loading the hive it made (load_ms). The
// ratio of 400,000 keys to 40,000 is printed at the end: linear is 10.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win/machine.h"
#include "platform/win/reg_file_reader.h"
#include "platform/win/reg_file_writer.h"
#include "platform/win/reg_journal.h"
#include "platform/win/regedit_file.h"
#include "platform/win/registry_store.h"
#include "registry/routines_Registry.h"
#include "script/uninstall_file_records.h"
#include "times_reporter.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(WENMOOR_SHARED_FIXTURES) / "wine8-prefix";

uint64_t WrittenChars() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

fs::path MakePrefix(const std::string& tag, uint64_t pad_to) {
  const fs::path prefix = fs::temp_directory_path() / ("wenmoor-bench-" + tag + "-" + std::to_string(getpid()));
  fs::remove_all(prefix);
  fs::create_directories(prefix / "drive_c");
  for (const char* name : {"system.reg", "user.reg", "userdef.reg"}) {
    fs::copy_file(kFixture / name, prefix / name);
    fs::permissions(prefix / name, fs::perms::owner_write, fs::perm_options::add);
  }
  // Pad system.reg with keys in Wine's form, as a prefix with many programs has.
  std::ofstream out(prefix / "system.reg", std::ios::app);
  for (int i = 0; fs::file_size(prefix / "system.reg") < pad_to; ++i) {
    for (int k = 0; k < 100; ++k, ++i) {
      out << "\n[Software\\\\Padding\\\\Vendor" << i / 100 << "\\\\Product" << i << "] 1796986036\n"
          << "#time=1dd895cfcbb5f0a\n\"InstallPath\"=\"C:\\\\Program Files\\\\Product" << i << "\"\n"
          << "\"Version\"=dword:" << std::hex << i << std::dec << "\n";
    }
    out.flush();
  }
  return prefix;
}

void BM_WriteRegistryString(benchmark::State& state) {
  const fs::path prefix = MakePrefix("write", 2u << 20);
  const auto hive_size = fs::file_size(prefix / "system.reg");
  {
    wenmoor::platform::Machine::TestScope scope(prefix);
    wenmoor::platform::CurrentRegistry().KeyExists(wenmoor::platform::RootKey::LocalMachine, "Software");
    const uint64_t before = WrittenChars();
    int n = 0;
    for (auto _ : state) {
      wenmoor::WriteRegistryString(wenmoor::hkLocalMachine, "\\Software\\Fennick Software\\Qry\\Files",
                                   "File" + std::to_string(n), "C:\\Program Files\\Qry\\file" + std::to_string(n));
      ++n;
    }
    // The fold of the journal into system.reg that ends the run belongs to
    // the cost of these calls: it is counted in the bytes and timed apart.
    const auto fold_start = std::chrono::steady_clock::now();
    wenmoor::platform::CurrentRegistry().Sync();
    const std::chrono::duration<double, std::milli> fold = std::chrono::steady_clock::now() - fold_start;
    const double calls = static_cast<double>(state.iterations());
    state.counters["write_bytes_per_call"] = static_cast<double>(WrittenChars() - before) / calls;
    state.counters["hive_bytes"] = static_cast<double>(hive_size);
    state.counters["final_sync_ms"] = fold.count();
  }
  fs::remove_all(prefix);
}
BENCHMARK(BM_WriteRegistryString)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_RecordInstalledFiles(benchmark::State& state) {
  const fs::path prefix = MakePrefix("record", 2u << 20);
  {
    wenmoor::platform::Machine::TestScope scope(prefix);
    wenmoor::platform::CurrentRegistry().KeyExists(wenmoor::platform::RootKey::LocalMachine, "Software");
    const std::string key = "\\Software\\Fennick Software\\Qry\\Uninstall\\Files";
    for (auto _ : state) {
      std::string entries;
      wenmoor::ReadRegistryString(wenmoor::hkLocalMachine, key, "Entries", entries, "0");
      const std::string n = std::to_string(std::stoi(entries) + 1);
      wenmoor::WriteRegistryStrings(wenmoor::hkLocalMachine, key,
                                    {{"File" + n, "C:\\Program Files\\Qry\\file" + n + ".txt"}, {"Entries", n}});
    }
    std::string entries;
    wenmoor::ReadRegistryString(wenmoor::hkLocalMachine, key, "Entries", entries, "0");
    if (entries != std::to_string(state.iterations())) state.SkipWithError("lost a record");
  }
  fs::remove_all(prefix);
}
BENCHMARK(BM_RecordInstalledFiles)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// The same records as a run writes them: held and written in groups.
void BM_RecordInstalledFilesGrouped(benchmark::State& state) {
  const fs::path prefix = MakePrefix("grouped", 2u << 20);
  {
    wenmoor::platform::Machine::TestScope scope(prefix);
    wenmoor::platform::CurrentRegistry().KeyExists(wenmoor::platform::RootKey::LocalMachine, "Software");
    const std::string key = "\\Software\\Fennick Software\\Qry\\Uninstall";
    wenmoor::UninstallFileRecords records;
    {
      wenmoor::UninstallFileRecords::Grouping grouping(records);
      int n = 0;
      for (auto _ : state) records.Add(key, "C:\\Program Files\\Qry\\file" + std::to_string(++n) + ".txt");
      grouping.Finish();
    }
    std::string entries;
    wenmoor::ReadRegistryString(wenmoor::hkLocalMachine, key + "\\Files", "Entries", entries, "0");
    if (entries != std::to_string(state.iterations())) state.SkipWithError("lost a record");
  }
  fs::remove_all(prefix);
}
BENCHMARK(BM_RecordInstalledFilesGrouped)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_LoadWinePrefix(benchmark::State& state) {
  const fs::path prefix = MakePrefix("load", 0);
  for (auto _ : state) {
    wenmoor::platform::RegistryStore store(prefix);
    benchmark::DoNotOptimize(store.QueryValue(wenmoor::platform::RootKey::LocalMachine,
                                              "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion"));
  }
  state.counters["hive_bytes"] = static_cast<double>(fs::file_size(prefix / "system.reg"));
  fs::remove_all(prefix);
}
BENCHMARK(BM_LoadWinePrefix)->Unit(benchmark::kMillisecond);

std::string FixtureHiveText() {
  std::ifstream in(kFixture / "system.reg", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_ParseWineHive(benchmark::State& state) {
  const std::string text = FixtureHiveText();
  for (auto _ : state) {
    auto hive = wenmoor::platform::ReadRegFile(text, "system.reg");
    benchmark::DoNotOptimize(hive.get());
    state.PauseTiming();  // freeing the tree is not part of loading it
    hive.reset();
    state.ResumeTiming();
  }
  state.counters["hive_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseWineHive)->Unit(benchmark::kMillisecond);

void BM_WriteWineHive(benchmark::State& state) {
  auto hive = wenmoor::platform::ReadRegFile(FixtureHiveText(), "system.reg");
  hive->SetValue("Software\\Bench", "Value", wenmoor::platform::RegValue::String("data"), 0);
  for (auto _ : state) benchmark::DoNotOptimize(wenmoor::platform::WriteRegFile(*hive));
}
BENCHMARK(BM_WriteWineHive)->Unit(benchmark::kMillisecond);

void BM_CopyWineHive(benchmark::State& state) {
  const std::string text = FixtureHiveText();
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyWineHive)->Unit(benchmark::kMillisecond);

using wenmoor::platform::RegistryStore;
using wenmoor::platform::RegValue;
using wenmoor::platform::RootKey;

constexpr const char* kNtVersion = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kFilesKey = "Software\\Fennick Software\\Qry\\Files";

std::string FileName(int64_t n) { return "File" + std::to_string(n); }
RegValue FilePath(int64_t n) { return RegValue::String("C:\\Program Files\\Qry\\file" + std::to_string(n)); }

// Runs `op(store, n)` once per iteration on one store whose hives are read
// and current before the timing starts.
template <class Op>
void OnOneStore(benchmark::State& state, const std::string& tag, Op op) {
  const fs::path prefix = MakePrefix(tag, 0);
  {
    RegistryStore store(prefix);
    store.KeyExists(RootKey::LocalMachine, kNtVersion);
    int64_t n = 0;
    for (auto _ : state) op(store, n++);
  }
  fs::remove_all(prefix);
}

void BM_QueryValue(benchmark::State& state) {
  OnOneStore(state, "query", [](RegistryStore& store, int64_t) {
    benchmark::DoNotOptimize(store.QueryValue(RootKey::LocalMachine, kNtVersion, "CurrentVersion"));
  });
}
BENCHMARK(BM_QueryValue);

void BM_KeyExists(benchmark::State& state) {
  OnOneStore(state, "exists", [](RegistryStore& store, int64_t) {
    benchmark::DoNotOptimize(store.KeyExists(RootKey::LocalMachine, kNtVersion));
  });
}
BENCHMARK(BM_KeyExists);

void BM_SetValue(benchmark::State& state) {
  OnOneStore(state, "set", [](RegistryStore& store, int64_t n) {
    store.SetValue(RootKey::LocalMachine, kFilesKey, FileName(n), FilePath(n));
  });
}
BENCHMARK(BM_SetValue)->Iterations(10000);

void BM_RawWrite(benchmark::State& state) {
  const fs::path prefix = MakePrefix("raw", 0);
  const std::string record = wenmoor::platform::EncodeRecord(
      {wenmoor::platform::JournalRecord::Op::SetValue, 0, kFilesKey, FileName(5000), FilePath(5000)});
  const int fd = ::open((prefix / "raw").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  for (auto _ : state) {
    if (::write(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) state.SkipWithError("write");
  }
  ::close(fd);
  state.counters["record_bytes"] = static_cast<double>(record.size());
  fs::remove_all(prefix);
}
BENCHMARK(BM_RawWrite)->Iterations(10000);

void BM_ReadRegistryString(benchmark::State& state) {
  const fs::path prefix = MakePrefix("routine-read", 0);
  {
    wenmoor::platform::Machine::TestScope scope(prefix);
    std::string value;
    for (auto _ : state) {
      wenmoor::ReadRegistryString(wenmoor::hkLocalMachine, std::string("\\") + kNtVersion, "CurrentVersion", value, "");
      benchmark::DoNotOptimize(value);
    }
  }
  fs::remove_all(prefix);
}
BENCHMARK(BM_ReadRegistryString);

void WriteRegistryStringOnce(benchmark::State& state, bool thirty_two_bit_side) {
  const fs::path prefix = MakePrefix(thirty_two_bit_side ? "routine-write32" : "routine-write", 0);
  if (thirty_two_bit_side) fs::create_directories(prefix / "drive_c" / "windows" / "syswow64");
  {
    wenmoor::platform::Machine::TestScope scope(prefix);
    wenmoor::platform::CurrentRegistry().KeyExists(RootKey::LocalMachine, "Software");
    int64_t n = 0;
    for (auto _ : state) {
      wenmoor::WriteRegistryString(wenmoor::hkLocalMachine, std::string("\\") + kFilesKey, FileName(n),
                                   *FilePath(n).AsString());
      ++n;
    }
  }
  fs::remove_all(prefix);
}
void BM_WriteRegistryStringOnce(benchmark::State& state) { WriteRegistryStringOnce(state, false); }
BENCHMARK(BM_WriteRegistryStringOnce)->Iterations(10000);
void BM_WriteRegistryStringOnce32(benchmark::State& state) { WriteRegistryStringOnce(state, true); }
BENCHMARK(BM_WriteRegistryStringOnce32)->Iterations(10000);

void BM_ImportSiblingKeys(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  std::string text = "REGEDIT4\n";
  uint32_t x = 2463534242u;
  for (uint32_t i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    text += "\n[HKEY_LOCAL_MACHINE\\Software\\Imp\\K" + std::to_string(x) + "-" + std::to_string(i) +
            "]\n\"Path\"=\"C:\\\\Imp\"\n";
  }
  double load_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path prefix = fs::temp_directory_path() / ("wenmoor-bench-import-" + std::to_string(getpid()));
    fs::remove_all(prefix);
    fs::create_directories(prefix / "drive_c");
    state.ResumeTiming();
    {
      wenmoor::platform::RegistryStore store(prefix);
      wenmoor::platform::ApplyRegeditEntries(store, wenmoor::platform::ParseRegeditFile(text, "keys.reg"));
      store.Sync();
    }
    state.PauseTiming();
    const auto load_start = std::chrono::steady_clock::now();
    {
      wenmoor::platform::RegistryStore store(prefix);
      benchmark::DoNotOptimize(store.KeyExists(wenmoor::platform::RootKey::LocalMachine, "Software\\Imp"));
    }
    load_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - load_start).count();
    fs::remove_all(prefix);
    state.ResumeTiming();
  }
  state.counters["load_ms"] = load_ms;
}
BENCHMARK(BM_ImportSiblingKeys)->Arg(40000)->Arg(400000)->Iterations(1)->Unit(benchmark::kMillisecond);

class RatioReporter : public wenmoor::bench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const Times* few = Find("BM_ImportSiblingKeys/40000/");
    const Times* many = Find("BM_ImportSiblingKeys/400000/");
    if (few && many) {
      std::printf("BM_ImportSiblingKeys 400,000 / 40,000 keys: %.2f by wall time (linear: 10)\n", many->real / few->real);
    }
    if (const Times* parse = Find("BM_ParseWineHive")) {
      // In the benchmark's unit, milliseconds.
      std::printf("BM_ParseWineHive: %.2f ms by wall time (goal: at most 5)\n", parse->real);
    }
    const Times* write = Find("BM_WriteWineHive");
    const Times* copy = Find("BM_CopyWineHive");
    if (write && copy) std::printf("BM_WriteWineHive / BM_CopyWineHive: %.2f by wall time\n", write->real / copy->real);
    const Times* raw = Find("BM_RawWrite/");
    if (!raw) return;
    for (const char* name : {"BM_SetValue/", "BM_WriteRegistryStringOnce/", "BM_WriteRegistryStringOnce32/"}) {
      if (const Times* t = Find(name)) {
        std::printf("%.*s / BM_RawWrite: %.2f by wall time\n", static_cast<int>(std::strlen(name) - 1), name,
                    t->real / raw->real);
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return wenmoor::bench::RunWith(reporter, argc, argv);
}
