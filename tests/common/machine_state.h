// The whole state of an emulated machine, for tests that say "the machine
// is as it was": the registry as `wenmoor reg export` writes it (every root
// that is stored), and the file tree of drive C: with each file's name,
// content, last-write time, permissions and DOS attributes (directories by
// name and permissions: their times change with every entry made and
// removed in them, as on Windows).
#pragma once

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace wenmoor::test {

struct MachineState {
  std::map<std::string, std::string> registry;  // root -> its export
  std::map<std::string, std::string> files;     // path below drive_c -> what it is

  bool operator==(const MachineState&) const = default;
};

namespace machine_state_detail {

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Describe(const std::filesystem::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return "gone";
  std::ostringstream d;
  char attrib[64] = {};
  const ssize_t n = ::lgetxattr(p.c_str(), "user.DOSATTRIB", attrib, sizeof attrib - 1);
  d << "mode " << std::oct << (st.st_mode & 07777) << std::dec << " dosattrib " << (n > 0 ? std::string(attrib, n) : "-");
  if (S_ISLNK(st.st_mode)) {
    d << " link to " << std::filesystem::read_symlink(p).string();
  } else if (S_ISDIR(st.st_mode)) {
    d << " directory";
  } else {
    d << " file of " << st.st_size << " bytes written " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec
      << " content " << std::hash<std::string>()(Slurp(p));
  }
  return d.str();
}

}  // namespace machine_state_detail

// `wenmoor` is the command-line tool; the prefix must exist. `keys` are
// what is exported (whole roots by default), `below` the part of drive C:
// that is listed (all of it by default).
inline MachineState CaptureMachineState(const std::filesystem::path& prefix, const std::filesystem::path& wenmoor,
                                        const std::vector<std::string>& keys = {"HKLM", "HKCU", "HKU"},
                                        const std::filesystem::path& below = {}) {
  namespace fs = std::filesystem;
  // A setup program that ends leaves its clean-up batch running for a
  // moment after it (it removes the program's temporary copy, then itself):
  // the state is read once it is done.
  for (int i = 0; i < 500; ++i) {
    bool batch = false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(prefix / "drive_c" / "windows" / "temp", ec))
      batch = batch || e.path().extension() == ".bat";
    if (!batch) break;
    ::usleep(20000);
  }
  MachineState state;
  const fs::path out = prefix.parent_path() / "state-export.reg";
  for (const std::string& root : keys) {
    const std::string command = "WINEPREFIX='" + prefix.string() + "' '" + wenmoor.string() + "' reg export '" + root +
                                "' '" + out.string() + "' /y >/dev/null 2>&1";
    std::string text = std::system(command.c_str()) == 0 ? machine_state_detail::Slurp(out) : "no such key";
    // The export is UTF-16; its zero bytes only stand in the way of reading a difference.
    std::erase(text, '\0');
    state.registry[root] = text;
    fs::remove(out);
  }
  const fs::path drive_c = prefix / "drive_c" / below;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(drive_c, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    state.files[fs::relative(it->path(), drive_c).string()] = machine_state_detail::Describe(it->path());
  return state;
}

// What differs, one line each, for a failure message.
inline std::string StateDifference(const MachineState& before, const MachineState& after) {
  std::ostringstream d;
  for (const auto& [root, text] : before.registry) {
    const auto other = after.registry.find(root);
    if (other == after.registry.end() || other->second == text) continue;
    // The first differing line of the export, with a little context.
    std::istringstream a(text), b(other->second);
    std::string la, lb, key;
    while (true) {
      const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
      if (!ga && !gb) break;
      if (ga && !la.empty() && la[0] == '[') key = la;
      if (la != lb || ga != gb) {
        d << "registry " << root << " under " << key << ": before \"" << (ga ? la : "<end>") << "\", after \""
          << (gb ? lb : "<end>") << "\"\n";
        break;
      }
    }
  }
  for (const auto& [path, what] : before.files) {
    const auto other = after.files.find(path);
    if (other == after.files.end()) d << "gone: " << path << " (" << what << ")\n";
    else if (other->second != what) d << "changed: " << path << ": " << what << " -> " << other->second << "\n";
  }
  for (const auto& [path, what] : after.files)
    if (!before.files.count(path)) d << "new: " << path << " (" << what << ")\n";
  return d.str();
}

}  // namespace wenmoor::test
