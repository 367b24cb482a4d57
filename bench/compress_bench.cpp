// Archive creation at the highest level against bare zlib over the same
// files, measured in turns (A, B, C, D, A, B, ...) so that the machine's
// drift hits all alike:
//
//   archive     TWnmrCompress::Compress of all files, one call, on every core
//   one-thread  the same on the calling thread alone (as it was before)
//   deflate-1   bare deflate 9 (window bits 15, memory level 8, blocks of
//               64 KB), one stream per file, one thread: one bare process
//   deflate-N   the same spread over N threads, the files dealt out by size
//               (largest first, to the least loaded): the same cores used
//
// The files are about 100 MB of the machine's own binaries and text
// (shared libraries and programs, headers and documentation), copied into
// a throw-away emulated machine. Prints the medians of wall and CPU time
// and the ratios that matter:
//
//   build/bin/compress_bench [--mb 100] [--rounds 3]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "archive/cmp_TWnmrCompress.h"
#include "platform/win/machine.h"

namespace {

using namespace wenmoor;
namespace fs = std::filesystem;

struct File {
  fs::path host;
  std::string win;
  int64_t size;
};

// Regular files of `dirs` (sorted walk, links skipped) of at least 4 KB,
// until `budget` bytes; `want` picks by name.
void Collect(const std::vector<fs::path>& dirs, int64_t budget, const std::function<bool(const fs::path&)>& want,
             std::vector<fs::path>& out) {
  int64_t taken = 0;
  for (const fs::path& dir : dirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         it != end; it.increment(ec)) {
      if (ec) break;
      if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
      if (it->file_size(ec) >= 4096 && want(it->path())) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found) {
      if (taken >= budget) return;
      const auto size = static_cast<int64_t>(fs::file_size(p, ec));
      if (ec || size > budget - taken + (int64_t{1} << 20)) continue;
      out.push_back(p);
      taken += size;
    }
  }
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double Cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One zlib stream per file into `out`, as the archive deflates a member.
void DeflateFiles(const std::vector<const File*>& files, const fs::path& out_path) {
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  std::vector<unsigned char> in(65536), buf(65536);
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  for (const File* f : files) {
    deflateReset(&z);
    std::ifstream src(f->host, std::ios::binary);
    bool ended = false;
    for (;;) {
      if (z.avail_in == 0 && !ended) {
        src.read(reinterpret_cast<char*>(in.data()), static_cast<std::streamsize>(in.size()));
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(src.gcount());
        ended = z.avail_in == 0;
      }
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      const int rc = deflate(&z, ended ? Z_FINISH : Z_NO_FLUSH);
      out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size() - z.avail_out));
      if (rc == Z_STREAM_END) break;
    }
  }
  deflateEnd(&z);
}

void DeflateSpread(const std::vector<File>& files, int threads, const fs::path& out_dir) {
  std::vector<const File*> by_size;
  for (const File& f : files) by_size.push_back(&f);
  std::sort(by_size.begin(), by_size.end(), [](const File* a, const File* b) { return a->size > b->size; });
  std::vector<std::vector<const File*>> shares(static_cast<size_t>(threads));
  std::vector<int64_t> load(static_cast<size_t>(threads));
  for (const File* f : by_size) {
    const auto least = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    shares[least].push_back(f);
    load[least] += f->size;
  }
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] { DeflateFiles(shares[static_cast<size_t>(t)], out_dir / ("part" + std::to_string(t))); });
  for (std::thread& w : workers) w.join();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int64_t mb = 100;
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mb") == 0) mb = std::atoll(argv[i + 1]);
    else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
  }
  const int cores = std::max(1u, std::thread::hardware_concurrency());
  char pattern[] = "/tmp/compress-bench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  int status = 0;
  {
    platform::Machine::TestScope scope(dir / "prefix");
    const fs::path src = dir / "prefix" / "drive_c" / "src";
    fs::create_directories(src);
    fs::create_directories(dir / "out");

    const int64_t budget = mb << 20;
    std::vector<fs::path> picked;
    auto is_text = [](const fs::path& p) {
      const std::string e = p.extension().string();
      return e == ".h" || e == ".hpp" || e == ".txt" || e == ".html" || e == ".py" || e == ".pm" || e == ".xml";
    };
    Collect({"/usr/lib/x86_64-linux-gnu", "/usr/lib", "/usr/bin"}, budget * 6 / 10,
            [&](const fs::path& p) { return !is_text(p) && p.string().find(".so") != std::string::npos; }, picked);
    Collect({"/usr/include", "/usr/share/doc", "/usr/lib/python3"}, budget * 4 / 10, is_text, picked);
    std::vector<File> files;
    TStringList list;
    int64_t total = 0;
    for (const fs::path& p : picked) {
      const std::string name = std::to_string(files.size()) + "_" + p.filename().string().substr(0, 40);
      fs::copy_file(p, src / name, fs::copy_options::overwrite_existing);
      files.push_back({src / name, "C:\\src\\" + name, static_cast<int64_t>(fs::file_size(p))});
      list.Add(files.back().win);
      total += files.back().size;
    }
    std::printf("%zu files, %.1f MB; %d cores; %d rounds in turns\n", files.size(), static_cast<double>(total) / 1048576.0,
                cores, rounds);

    auto archive = [&](int threads) {
      ComponentPtr<TWnmrCompress> c = CreateUnowned<TWnmrCompress>();
      c->SetCompressionLevel(colMax);
      c->SetCompressThreads(threads);
      c->SetCompressedFile("C:\\files.1");
      TStringList copy;
      copy.Assign(list);
      c->SetFilesToProcess(copy);
      c->Compress(lzcOverwrite, 0);
    };
    struct Entry {
      const char* name;
      std::function<void()> run;
      std::vector<double> wall, cpu;
    };
    std::vector<Entry> entries;
    entries.push_back({"archive", [&] { archive(0); }, {}, {}});
    entries.push_back({"one-thread", [&] { archive(1); }, {}, {}});
    entries.push_back({"deflate-1", [&] { DeflateSpread(files, 1, dir / "out"); }, {}, {}});
    entries.push_back({"deflate-N", [&] { DeflateSpread(files, cores, dir / "out"); }, {}, {}});
    for (int r = 0; r < rounds; ++r)
      for (Entry& e : entries) {
        const double w0 = Now(), c0 = Cpu();
        e.run();
        e.wall.push_back(Now() - w0);
        e.cpu.push_back(Cpu() - c0);
        std::printf("  round %d %-10s %7.3f s wall %7.3f s cpu\n", r + 1, e.name, e.wall.back(), e.cpu.back());
        std::fflush(stdout);
      }
    std::map<std::string, std::pair<double, double>> m;
    std::printf("\n%-10s %10s %10s\n", "median", "wall s", "cpu s");
    for (const Entry& e : entries) {
      m[e.name] = {Median(e.wall), Median(e.cpu)};
      std::printf("%-10s %10.3f %10.3f\n", e.name, m[e.name].first, m[e.name].second);
    }
    auto ratio = [&](const char* what, const char* a, const char* b) {
      std::printf("%-52s %6.2f\n", what, m[b].first / m[a].first);
    };
    std::printf("\nspeed, wall time (higher is faster):\n");
    ratio("archive vs one bare deflate process (goal >= 1.8)", "archive", "deflate-1");
    ratio("archive vs bare deflate spread over the cores", "archive", "deflate-N");
    ratio("archive on one thread vs one bare deflate process", "one-thread", "deflate-1");
    ratio("archive vs archive on one thread", "archive", "one-thread");
    std::printf("%-52s %6.2f\n", "archive cpu / bare deflate cpu", m["archive"].second / m["deflate-1"].second);
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return status;
}
