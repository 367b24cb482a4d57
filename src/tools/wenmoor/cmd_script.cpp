// `wenmoor script check SCRIPT.dfm`: the dry run of an install script. The
// script is loaded as the setup program loads it (its objects made, their
// properties set, references resolved), nothing is built or installed, and
// what would go wrong only later is reported, each finding with the file and
// the line it stands on:
//
//   - the script is not among the install component's PresetupFiles: the
//     setup.exe built from it unpacks the program without its script; a
//     presetup file that is relative or does not exist;
//   - an IncludeFromDir that is relative (a build resolves it against the
//     directory it happens to run in), a source file that does not exist, a
//     source path longer than an archive member keeps;
//   - an OS set without oswinXP, which is what every Wine prefix reports
//     (Windows XP and every later version): the object is never installed;
//   - a destination that can never exist: characters no Windows path holds.
//
// Exit status 0 when nothing was found, 1 otherwise (and for a script that
// cannot be read at all).
//
// `wenmoor script reference`: every registered class with its published
// properties, as Markdown (docs/script-reference.md is its output).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "archive/file_header_rec.h"
#include "engine/cmp_TInstall.h"
#include "platform/rtl/form_error.h"
#include "platform/rtl/form_parser.h"
#include "platform/rtl/form_reader.h"
#include "platform/rtl/persistent.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "script/cmp_TCustomInstallFile.h"
#include "tools/wenmoor/command.h"

namespace wenmoor::tool {

namespace {

constexpr const char* kUsage =
    "usage: wenmoor script check SCRIPT.dfm\n"
    "       wenmoor script reference\n"
    "\n"
    "check loads the install script as the setup program does, without building or installing\n"
    "anything, and reports with file and line what would go wrong later: the script missing\n"
    "from PresetupFiles, a relative IncludeFromDir, a source file that does not exist, a\n"
    "source path over 100 characters, an OS set without oswinXP (what Wine prefixes\n"
    "report), a destination that can never exist. Source paths are looked up on the machine\n"
    "of WINEPREFIX (drive Z: is the host's /). Exit status 0 when nothing is found.\n"
    "\n"
    "reference prints the reference of every class and property a script can use\n"
    "(Markdown, as in docs/script-reference.md).\n";

// Where the objects and their properties stand in the text.
class Places {
 public:
  explicit Places(const FormObject& root) { Add(root); }
  // The line of `property` of the object `name`; the object's own line
  // without it (or when the property is not written, its default holding).
  FormPos Of(const std::string& name, const std::string& property = "") const {
    auto it = objects_.find(LowerCase(name));
    if (it == objects_.end()) return FormPos{};
    for (const FormProperty& p : it->second->properties)
      if (!property.empty() && CompareText(p.path, property) == 0) return p.pos;
    return it->second->pos;
  }

 private:
  void Add(const FormObject& object) {
    if (!object.name.empty()) objects_.emplace(LowerCase(object.name), &object);
    for (const FormObject& child : object.children) Add(child);
  }
  std::map<std::string, const FormObject*> objects_;
};

class Findings {
 public:
  explicit Findings(std::string file) : file_(std::move(file)) {}
  void Add(FormPos pos, const std::string& text) {
    std::printf("%s:%d: %s\n", file_.c_str(), pos.line, text.c_str());
    ++count_;
  }
  int Count() const { return count_; }

 private:
  std::string file_;
  int count_ = 0;
};

bool IsAbsoluteWindowsPath(const std::string& path) {
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                     path[2] == '\\';
  return drive || path.rfind("\\\\", 0) == 0;
}

// The first character of `path` that no Windows path can hold (a colon
// only after the drive letter); 0 when there is none.
char ForbiddenCharacter(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 32 || std::string_view("<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos) return path[i];
    if (c == ':' && i != 1) return ':';
  }
  return 0;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void CheckPresetupFiles(const TCustomInstall& install, const std::string& script_name, const Places& places,
                        Findings& findings) {
  if (!install.UseLoadingProgram()) return;
  const FormPos pos = places.Of(install.Name(), "PresetupFiles.Strings");
  bool listed = false;
  const TStrings& files = *install.PresetupFiles();
  for (int i = 0; i < files.Count(); ++i) {
    const std::string& file = files[i];
    if (CompareText(ExtractFileName(file), script_name) == 0) listed = true;
    if (!IsAbsoluteWindowsPath(file))
      findings.Add(pos, "the presetup file " + Quoted(file) + " is relative: write its full path (Z:\\...)");
    else if (!platform::FileExists(file))
      findings.Add(pos, "the presetup file " + Quoted(file) + " does not exist");
  }
  if (!listed)
    findings.Add(pos, "the script " + script_name + " is not in the PresetupFiles of " + install.Name() +
                          ": the setup.exe built from it would start the program without its script");
}

void CheckFile(const TCustomInstallFile& file, const Places& places, Findings& findings) {
  const std::string& dir = file.IncludeFromDir();
  if (!IsAbsoluteWindowsPath(dir)) {
    findings.Add(places.Of(file.Name(), "IncludeFromDir"),
                 file.Name() + ": IncludeFromDir " + Quoted(dir) +
                     " is not an absolute path: a build would look for it where it is started; write the "
                     "full path (Z:\\...)");
    return;
  }
  const std::string source = file.SourcePath();
  if (!platform::FileExists(source))
    findings.Add(places.Of(file.Name(), "FileName"), file.Name() + ": the source file " + source + " does not exist");
  if (source.size() > TFileHeaderRec::kFileNameCapacity)
    findings.Add(places.Of(file.Name(), "IncludeFromDir"),
                 file.Name() + ": the source path " + source + " has " + std::to_string(source.size()) +
                     " characters; an archive member keeps at most " +
                     std::to_string(TFileHeaderRec::kFileNameCapacity));
}

void CheckContainer(const TInstallContainer& object, const Places& places, Findings& findings) {
  if (!object.OS().Contains(oswinXP))
    findings.Add(places.Of(object.Name(), "OS"),
                 object.Name() + ": its OS set leaves out oswinXP, which is what every Wine prefix reports "
                                 "(Windows XP and later): it would never be installed there");
  if (const char c = ForbiddenCharacter(object.DestDir()))
    findings.Add(places.Of(object.Name(), "DestDir"),
                 object.Name() + ": the destination " + Quoted(object.DestDir()) + " can never exist: no Windows " +
                     "path holds the character " + (c < 32 ? "with code " + std::to_string(int(c)) : Quoted({c})));
}

int Check(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  Findings findings(path);
  FormObject root;
  ComponentPtr<TForm> form = CreateUnowned<TForm>();
  // The script's objects find their form as the application's main form,
  // as in the setup program; it is given up before the form goes.
  struct MainForm {
    explicit MainForm(TForm* form) { TApplication::Instance().SetMainForm(form); }
    ~MainForm() { TApplication::Instance().SetMainForm(nullptr); }
  } main_form(form.get());
  try {
    root = ParseFormText(text.str(), path);
    ReadRootComponentFromText(text.str(), path, *form);
  } catch (const EFormError& e) {
    findings.Add(FormPos{e.Line(), e.Column()}, e.Reason());
    return 1;
  }
  const Places places(root);
  const std::string script_name = std::filesystem::path(path).filename().string();
  if (const TCustomInstall* install = CurrentInstall())
    CheckPresetupFiles(*install, script_name, places, findings);
  else
    findings.Add(root.pos, "the script has no TInstall component: a setup program cannot run it");
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* component = form->Components(i);
    if (auto* object = dynamic_cast<TInstallContainer*>(component)) CheckContainer(*object, places, findings);
    if (auto* file = dynamic_cast<TCustomInstallFile*>(component)) CheckFile(*file, places, findings);
  }
  if (findings.Count() == 0) {
    std::printf("%s: no problems found\n", path.c_str());
    return 0;
  }
  std::fprintf(stderr, "wenmoor script: %d problem%s found in %s\n", findings.Count(),
               findings.Count() == 1 ? "" : "s", path.c_str());
  return 1;
}

// ---- reference ----------------------------------------------------------------

const char* KindName(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::Integer: return "Integer";
    case TTypeKind::Boolean: return "Boolean";
    case TTypeKind::Enumeration: return "Enumeration";
    case TTypeKind::Set: return "Set";
    case TTypeKind::Float: return "Float";
    case TTypeKind::String: return "String";
    case TTypeKind::Class: return "Object";
    case TTypeKind::Component: return "Reference";
    case TTypeKind::Method: return "Event";
    case TTypeKind::Lines: return "Lines";
    case TTypeKind::Binary: return "Binary";
  }
  return "?";
}

// What the property takes: the names of an enumeration or set, the class
// of an object or a reference.
std::string ValuesOf(const TPropInfo& p) {
  if (p.enum_info) {
    std::string names = p.enum_info->TypeName() + ": ";
    for (int i = 0; i < p.enum_info->Count(); ++i) names += (i ? ", " : "") + p.enum_info->Name(i);
    return names;
  }
  if (p.class_info) return p.class_info().Name();
  return "";
}

// The default as the script writes it; empty when the property has none
// that the writer leaves out.
std::string DefaultOf(const TPropInfo& p) {
  if (!p.default_ordinal) return "";
  const int64_t v = *p.default_ordinal;
  switch (p.kind) {
    case TTypeKind::Boolean: return v ? "True" : "False";
    case TTypeKind::Enumeration: return p.enum_info ? p.enum_info->Name(static_cast<int>(v)) : std::to_string(v);
    case TTypeKind::Set: {
      std::string items;
      for (int i = 0; p.enum_info && i < p.enum_info->Count() && i < 64; ++i)
        if (v & (int64_t{1} << i)) items += (items.empty() ? "" : ", ") + p.enum_info->Name(i);
      return "[" + items + "]";
    }
    default:
      if (p.int_idents)
        if (const char* name = p.int_idents->NameOf(v)) return name;
      return std::to_string(v);
  }
}

std::string Reference() {
  std::vector<const TClassInfo*> classes = TClassInfo::All();
  std::sort(classes.begin(), classes.end(), [](const TClassInfo* a, const TClassInfo* b) {
    return LessText(a->Name(), b->Name());
  });
  std::string out =
      "# Script reference\n"
      "\n"
      "Every class an install script can name, with its published properties: the\n"
      "kind of value each takes, the names it accepts and the default that the script\n"
      "need not write. Generated from the framework's class registry by\n"
      "`wenmoor script reference`; do not edit by hand (a test compares the two).\n"
      "How to write a script with these: [writing-a-script.md](writing-a-script.md).\n"
      "\n"
      "Kinds: Object is an owned sub-object, set through its own properties\n"
      "(`Information.ProductName = 'X'`) or as a list (`PresetupFiles.Strings = ( ... )`);\n"
      "Reference names another object of the script; Event names a handler; Lines is\n"
      "a list of strings.\n";
  for (const TClassInfo* c : classes) {
    out += "\n## " + c->Name() + "\n\n";
    std::string ancestry;
    for (const TClassInfo* p = c->Parent(); p; p = p->Parent()) ancestry += (ancestry.empty() ? "" : " ← ") + p->Name();
    if (!ancestry.empty()) out += "Derives from " + ancestry + ".";
    out += c->CanCreate() ? " A script can create it.\n" : " Abstract: a script names it only through its descendants.\n";
    const std::vector<const TPropInfo*> props = c->Properties();
    if (props.empty()) continue;
    out += "\n| Property | Kind | Values | Default |\n|---|---|---|---|\n";
    for (const TPropInfo* p : props) {
      std::string name = p->name + (p->read_only ? " (read-only)" : "");
      out += "| " + name + " | " + KindName(p->kind) + " | " + ValuesOf(*p) + " | " + DefaultOf(*p) + " |\n";
    }
  }
  return out;
}

int RunScript(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no action given (check or reference)");
  if (args[0] == "reference") {
    if (args.size() > 1) throw UsageError("too many arguments for reference: '" + args[1] + "'");
    std::fputs(Reference().c_str(), stdout);
    return 0;
  }
  if (args[0] != "check") throw UsageError("'" + args[0] + "' is not an action (check or reference)");
  if (args.size() < 2) throw UsageError("check needs the script's file name");
  if (args.size() > 2) throw UsageError("too many arguments for check: '" + args[2] + "'");
  return Check(args[1]);
}

}  // namespace

WENMOOR_COMMAND("script", "Check an install script without running it", kUsage, RunScript)

}  // namespace wenmoor::tool
