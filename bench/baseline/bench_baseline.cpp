// The baselines the speed table measures our programs against: what the
// same work costs when done with bare zlib and bare system calls, with
// nothing of ours in the way.
//
//   bench-baseline deflate LEVEL JOBS OUT DIR
//       every regular file under DIR (sorted), one zlib stream each at
//       LEVEL (0-9), written after a small header (name, sizes) into OUT;
//       with JOBS > 1 that many processes take every JOBS-th file each and
//       write OUT.1 ... OUT.JOBS.
//   bench-baseline inflate IN... -C DIR
//       the files of one or more such outputs, inflated into DIR, with the
//       directories they need.
//   bench-baseline rewrite FILE
//       an atomic, durable rewrite of FILE with its own bytes: a temporary
//       file written, synced and renamed over it, and the directory synced.
//
// The header is not a format anyone keeps; it is the least that lets the
// inflate side write the files back.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "bench-baseline: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(path);
  std::vector<uint8_t> data;
  struct stat st {};
  if (::fstat(fd, &st) == 0) data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) Die(path);
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  ::close(fd);
  return data;
}

void WriteAll(int fd, const void* data, size_t size, const std::string& what) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) Die(what);
    p += n;
    size -= static_cast<size_t>(n);
  }
}

// Deflates `files[i]` for every i = part (mod jobs) into `out`, a file at a
// time in 64 KiB blocks, as an archiver that streams its sources would.
void DeflateFiles(const std::vector<fs::path>& files, const fs::path& root, int level, size_t part, size_t jobs,
                  const std::string& out) {
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die(out);
  std::vector<uint8_t> in(1 << 16), made;
  std::vector<uint8_t> block(1 << 16);
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) Die("deflateInit");
  for (size_t i = part; i < files.size(); i += jobs) {
    const int src = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0) Die(files[i]);
    deflateReset(&z);
    made.clear();
    uint64_t size = 0;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
      const ssize_t n = ::read(src, in.data(), in.size());
      if (n < 0) Die(files[i]);
      flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
      size += static_cast<uint64_t>(n);
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
      do {
        z.next_out = block.data();
        z.avail_out = static_cast<uInt>(block.size());
        deflate(&z, flush);
        made.insert(made.end(), block.data(), block.data() + (block.size() - z.avail_out));
      } while (z.avail_out == 0);
    }
    ::close(src);
    const std::string name = files[i].lexically_relative(root).string();
    const uint64_t sizes[3] = {name.size(), size, made.size()};
    WriteAll(fd, sizes, sizeof sizes, out);
    WriteAll(fd, name.data(), name.size(), out);
    WriteAll(fd, made.data(), made.size(), out);
  }
  deflateEnd(&z);
  ::close(fd);
}

int Deflate(int level, int jobs, const std::string& out, const std::string& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  if (jobs <= 1) {
    DeflateFiles(files, dir, level, 0, 1, out);
    return 0;
  }
  std::vector<pid_t> children;
  for (int j = 0; j < jobs; ++j) {
    const pid_t pid = ::fork();
    if (pid < 0) Die("fork");
    if (pid == 0) {
      DeflateFiles(files, dir, level, static_cast<size_t>(j), static_cast<size_t>(jobs),
                   out + "." + std::to_string(j + 1));
      std::_Exit(0);
    }
    children.push_back(pid);
  }
  int failed = 0;
  for (const pid_t pid : children) {
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = 1;
  }
  return failed;
}

int Inflate(const std::vector<std::string>& inputs, const fs::path& dir) {
  std::vector<uint8_t> block(1 << 16);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Die("inflateInit");
  for (const std::string& input : inputs) {
    const std::vector<uint8_t> data = ReadAll(input);
    size_t at = 0;
    while (at + 24 <= data.size()) {
      uint64_t sizes[3];
      std::memcpy(sizes, data.data() + at, sizeof sizes);
      at += sizeof sizes;
      if (at + sizes[0] + sizes[2] > data.size()) {
        errno = EINVAL;
        Die(input);
      }
      const fs::path target = dir / std::string(reinterpret_cast<const char*>(data.data() + at), sizes[0]);
      at += sizes[0];
      int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 && errno == ENOENT) {
        fs::create_directories(target.parent_path());
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      }
      if (fd < 0) Die(target);
      inflateReset(&z);
      z.next_in = const_cast<uint8_t*>(data.data() + at);
      z.avail_in = static_cast<uInt>(sizes[2]);
      int rc = Z_OK;
      while (rc != Z_STREAM_END) {
        z.next_out = block.data();
        z.avail_out = static_cast<uInt>(block.size());
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
          errno = EINVAL;
          Die(target);
        }
        WriteAll(fd, block.data(), block.size() - z.avail_out, target);
      }
      ::close(fd);
      at += sizes[2];
    }
  }
  inflateEnd(&z);
  return 0;
}

int Rewrite(const fs::path& file) {
  const std::vector<uint8_t> data = ReadAll(file);
  const fs::path temp = file.string() + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die(temp);
  WriteAll(fd, data.data(), data.size(), temp);
  if (::fsync(fd) != 0) Die(temp);
  ::close(fd);
  if (::rename(temp.c_str(), file.c_str()) != 0) Die(file);
  const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int dfd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0 || ::fsync(dfd) != 0) Die(parent);
  ::close(dfd);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench-baseline deflate LEVEL JOBS OUT DIR\n"
               "       bench-baseline inflate IN... -C DIR\n"
               "       bench-baseline rewrite FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "deflate")
    return Deflate(std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), args[3], args[4]);
  if (args.size() >= 4 && args[0] == "inflate" && args[args.size() - 2] == "-C")
    return Inflate({args.begin() + 1, args.end() - 2}, args.back());
  if (args.size() == 2 && args[0] == "rewrite") return Rewrite(args[1]);
  return Usage();
}
