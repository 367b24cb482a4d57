// The bare zlib baseline of the benchmarks: one zlib stream, standard input
// to standard output, with the parameters the archive uses (window bits 15,
// memory level 8, the default strategy), in blocks of 256 KiB.
//
//   zlib_tool deflate LEVEL < file > file.z
//   zlib_tool inflate < file.z > file
#include <zlib.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both buffers hold one block. A read may return fewer bytes, and each deflate or inflate call
// produces at most one block of output, which is written before the next call.
constexpr size_t kBlock = 256 * 1024;

// Loops until every byte is written, because write may take only part of the buffer. An
// interrupted write is retried; an error or a zero-byte write gives false.
bool WriteAll(const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A single read, retried only when a signal interrupts it. It returns the byte count, 0 at end of
// input, or -1 on any other error.
ssize_t ReadSome(unsigned char* data, size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

int Deflate(int level) {
  z_stream z{};
  // Window bits 15 selects a zlib header and trailer, not gzip or raw deflate. An out-of-range
  // level makes deflateInit2 fail, so the tool exits with 1.
  if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 1;
  std::vector<unsigned char> in(kBlock), out(kBlock);
  int flush = Z_NO_FLUSH;
  do {
    const ssize_t got = ReadSome(in.data(), in.size());
    if (got < 0) return 1;
    // Only an empty read means end of input. Only then is Z_FINISH passed, so even an empty input
    // yields a complete stream with its trailer.
    flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(got);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      // A completely filled output block means zlib may hold more output for the same input, so
      // the inner loop calls again until some room is left.
      if (!WriteAll(out.data(), out.size() - z.avail_out)) return 1;
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return 0;
}

int Inflate() {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 1;
  std::vector<unsigned char> in(kBlock), out(kBlock);
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const ssize_t got = ReadSome(in.data(), in.size());
    if (got <= 0) return 1;  // the stream ended early
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(got);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR only means no progress was possible, for example once all input is used and
      // more is needed. The outer loop then reads another block instead of failing.
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return 1;
      if (!WriteAll(out.data(), out.size() - z.avail_out)) return 1;
    } while (z.avail_out == 0 && status != Z_STREAM_END);
  }
  inflateEnd(&z);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for a non-numeric argument, and zlib takes level 0 as stored blocks without
  // compression.
  if (argc == 3 && std::strcmp(argv[1], "deflate") == 0) return Deflate(std::atoi(argv[2]));
  if (argc == 2 && std::strcmp(argv[1], "inflate") == 0) return Inflate();
  std::fputs("usage: zlib_tool deflate LEVEL < in > out | zlib_tool inflate < in > out\n", stderr);
  // Exit code 2 marks a usage error, apart from 1 for stream or I/O failures.
  return 2;
}
