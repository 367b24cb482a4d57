#include "platform/rtl/form_reader.h"

#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/rtl/form_parser.h"
#include "platform/rtl/form_property_setter.h"
#include "platform/rtl/form_snapshot.h"

namespace wenmoor {
namespace {

// The objects directly in the root, in the order of the text, each whole.
// The objects are built as they come: a fault in the text is reported when
// the objects before it are built, so that of two faults the first in the
// text is the one reported, whatever its kind.
//
// A large text (an install script of thousands of objects) is parsed on a
// second thread while this one builds the objects already parsed; reading
// the text was a third of the load. A small one is parsed on demand, which
// is cheaper than a thread. Both give the same objects and the same errors.
class RootObjects {
 public:
  static constexpr size_t kThreadedFrom = 256 * 1024;  // bytes of text

  RootObjects(FormParser& parser, const FormObject& head, size_t text_size) : parser_(parser), head_(head) {
    if (text_size >= kThreadedFrom && std::thread::hardware_concurrency() > 1)
      worker_ = std::thread([this] { Parse(); });
  }
  ~RootObjects() {
    if (!worker_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    taken_changed_.notify_one();
    worker_.join();
  }
  RootObjects(const RootObjects&) = delete;
  RootObjects& operator=(const RootObjects&) = delete;

  // The next object, or nullptr after the last; a fault of the text raises
  // where it stands. An object stays valid until the next call: the parsed
  // tree of a script is held one root object at a time, not whole.
  const FormObject* Next() {
    current_ = worker_.joinable() ? Take() : parser_.NextRootChild(head_);
    return current_ ? &*current_ : nullptr;
  }

 private:
  // Objects cross between the threads in batches, so that a lock is taken
  // once for many objects. The parser stays at most kAhead objects ahead:
  // parsing is faster than building, and an unbounded lead would hold the
  // parsed tree of the whole text.
  static constexpr size_t kBatch = 32;
  static constexpr size_t kAhead = 8 * kBatch;

  void Parse() {
    std::vector<FormObject> batch;
    try {
      for (;;) {
        std::optional<FormObject> child = parser_.NextRootChild(head_);
        if (child) batch.push_back(std::move(*child));
        if (child && batch.size() < kBatch) continue;
        std::unique_lock lock(mutex_);
        taken_changed_.wait(lock, [this] { return parsed_.size() < kAhead || stop_; });
        std::move(batch.begin(), batch.end(), std::back_inserter(parsed_));
        batch.clear();
        parsed_changed_.notify_one();
        if (!child) {
          ended_ = true;
          return;
        }
        if (stop_) return;
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      std::move(batch.begin(), batch.end(), std::back_inserter(parsed_));
      error_ = std::current_exception();
      ended_ = true;
      parsed_changed_.notify_one();
    }
  }

  std::optional<FormObject> Take() {
    if (taken_ == received_.size()) {
      received_.clear();
      taken_ = 0;
      std::unique_lock lock(mutex_);
      parsed_changed_.wait(lock, [this] { return !parsed_.empty() || ended_; });
      received_.swap(parsed_);
      taken_changed_.notify_one();
      if (received_.empty()) {
        if (error_) std::rethrow_exception(error_);
        return std::nullopt;
      }
    }
    return std::move(received_[taken_++]);
  }

  FormParser& parser_;
  const FormObject& head_;
  std::optional<FormObject> current_;  // the object handed out last

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable parsed_changed_;
  std::condition_variable taken_changed_;  // parsed_ was emptied, or stop_ set
  std::vector<FormObject> parsed_;  // by the worker, not yet taken (guarded)
  bool ended_ = false;              // the worker is done (guarded)
  bool stop_ = false;               // the load failed: the worker may stop (guarded)
  std::exception_ptr error_;        // the fault that ended the text (guarded)
  std::vector<FormObject> received_;  // the batch being handed out
  size_t taken_ = 0;
};

// One load of one text into one root. Not reusable.
class FormLoad {
 public:
  FormLoad(const std::string& file_name, TComponent& root)
      : file_(file_name), root_(root), setter_(file_name, fixups_) {}

  // Builds everything; on any exception undoes what it did and rethrows.
  // `head` is the root object without its objects, which come from
  // `objects`.
  void Run(const FormObject& head, RootObjects& objects, bool root_existed) {
    for (int i = 0; i < root_.ComponentCount(); ++i) existing_.insert(root_.Components(i));
    try {
      LoadRoot(head, root_existed);
      while (const FormObject* child = objects.Next()) LoadObject(*child, &root_);
      // Names are looked up in the root's own index of its components, so
      // that references may also name the components that objects'
      // constructors added.
      for (const FormFixup& f : fixups_) Resolve(f);
      // Loaded runs an object's own start-up (the install component reads the
      // command line there): its failure is no fault at a place in the text,
      // so its exception passes on as the object raised it, after the rollback.
      for (auto& entry : loading_) entry.first->Loaded();
    } catch (...) {
      Rollback();
      throw;
    }
  }

 private:
  [[noreturn]] void Fail(FormPos pos, std::string reason) const {
    throw EFormError(file_, pos.line, pos.column, std::move(reason));
  }

  // Runs `action`, turning an object's own exception into an EFormError at
  // `pos` (its message as the reason).
  template <class F>
  void Guard(FormPos pos, std::string_view format, TComponent* c, F action) {
    try {
      action();
    } catch (const EFormError&) {
      throw;
    } catch (const Exception& e) {
      Fail(pos, Format(format, c->Name().empty() ? c->ClassName() : c->Name(), e.Message()));
    }
  }

  static bool IsOfClass(const TComponent& c, const std::string& class_name) {
    if (SameText(c.ClassName(), class_name)) return true;
    const TClassInfo* cls = TClassInfo::Find(class_name);
    return cls && c.InheritsFrom(*cls);
  }

  void LoadRoot(const FormObject& ast, bool root_existed) {
    if (root_existed) {
      if (!IsOfClass(root_, ast.class_name))
        Fail(ast.class_pos, Format("The root object is a %s, not a %s", root_.ClassName(), ast.class_name));
      Touch(root_);
    }
    if (!ast.name.empty() && ast.name != root_.Name())
      Guard(ast.name_pos, "Cannot name %s: %s", &root_, [&] { root_.SetName(ast.name); });
    Begin(root_, ast.pos);
    setter_.SetAll(root_, ast.properties);
  }

  void LoadObject(const FormObject& obj, TComponent* parent) {
    TComponent* c = obj.header == FormObject::Header::Inherited ? FindAncestor(obj) : Create(obj, parent);
    Begin(*c, obj.pos);
    setter_.SetAll(*c, obj.properties);
    for (const FormObject& child : obj.children) LoadObject(child, c);
  }

  // An "inherited" object: a component the root had before this load.
  TComponent* FindAncestor(const FormObject& obj) {
    if (obj.name.empty()) Fail(obj.class_pos, "An inherited object needs the name of an existing component");
    TComponent* c = root_.FindComponent(obj.name);
    if (!c || !existing_.count(c)) Fail(obj.name_pos, Format("No existing component %s to inherit", obj.name));
    if (!IsOfClass(*c, obj.class_name))
      Fail(obj.class_pos, Format("Component %s is a %s, not a %s", obj.name, c->ClassName(), obj.class_name));
    Touch(*c);
    return c;
  }

  TComponent* Create(const FormObject& obj, TComponent* parent) {
    const TClassInfo* cls = TClassInfo::Find(obj.class_name);
    if (!cls) Fail(obj.class_pos, Format("Class %s not found", obj.class_name));
    if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
      Fail(obj.class_pos, Format("Class %s is not a component that can be created", cls->Name()));
    // A name that the root's components had or that the text gave already is
    // a fault of the text; one that an object's constructor gave is not:
    // such a component yields it (a file container's automatic specifier
    // yields its name to the stored one). The text's objects are the ones
    // being read (Begin).
    if (TComponent* other = root_.FindComponent(obj.name);
        other && (existing_.count(other) || other->ComponentState().Contains(csReading)))
      Fail(obj.name_pos, Format("A component named %s already exists", obj.name));

    ComponentPtr<> made;
    try {
      made = cls->Create(&root_);
    } catch (const Exception& e) {
      Fail(obj.class_pos, Format("Cannot create %s: %s", cls->Name(), e.Message()));
    }
    if (!obj.name.empty()) Guard(obj.name_pos, "Cannot name %s: %s", made.get(), [&] { made->SetName(obj.name); });
    TComponent* c = root_.InsertComponent(std::move(made));
    Guard(obj.pos, "Cannot place %s: %s", c, [&] { c->SetParentComponent(parent); });
    return c;
  }

  void Begin(TComponent& c, FormPos pos) {
    c.BeginLoading();
    loading_.emplace_back(&c, pos);
  }

  // An existing object is about to change: remember how it was.
  void Touch(TComponent& c) { touched_.emplace_back(&c, PropertySnapshot::Take(c)); }

  // "Name", "Root.Name", or "Other.Name" for a component that Other owns.
  TComponent* Lookup(std::string_view name) const {
    std::string_view rest = name;
    std::string_view first = TakeFirstPart(rest);
    if (rest.empty()) {
      TComponent* c = root_.FindComponent(first);
      return c || !SameText(first, root_.Name()) ? c : &root_;
    }
    if (SameText(first, root_.Name())) first = TakeFirstPart(rest);
    TComponent* c = root_.FindComponent(first);
    while (c && !rest.empty()) c = c->FindComponent(TakeFirstPart(rest));
    return c;
  }

  void Resolve(const FormFixup& f) {
    const std::string& name = f.name;
    auto at = [&] { return f.pos; };
    auto set = [&](auto&& action) {
      try {
        action();
      } catch (const Exception& e) {
        Fail(at(), Format("Cannot set %s: %s", f.path, e.Message()));
      }
    };
    if (f.prop->kind == TTypeKind::Component) {
      if (SameText(name, "nil")) return set([&] { f.prop->set_component(*f.instance, nullptr); });
      TComponent* target = Lookup(name);
      if (!target) Fail(at(), Format("Component %s not found", name));
      const TClassInfo& declared = f.prop->class_info();
      if (!target->InheritsFrom(declared))
        Fail(at(), Format("Component %s is a %s, but %s needs a %s", name, target->ClassName(), f.path,
                          declared.Name()));
      return set([&] { f.prop->set_component(*f.instance, target); });
    }
    if (SameText(name, "nil")) return set([&] { f.prop->clear_method(*f.instance); });
    const std::any* handler = name.find('.') == std::string::npos ? root_.MethodAddress(name) : nullptr;
    if (!handler) Fail(at(), Format("Event handler %s does not exist in %s", name, root_.ClassName()));
    bool bound = false;
    set([&] { bound = f.prop->set_method(*f.instance, *handler, name); });
    if (!bound) Fail(at(), Format("Event handler %s does not match the parameters of %s", name, f.path));
  }

  void Rollback() noexcept {
    // Free what this load added to the root, last first. A component's end
    // may free others with it, so look for the last new one every time.
    for (;;) {
      TComponent* added = nullptr;
      for (int i = root_.ComponentCount() - 1; i >= 0 && !added; --i)
        if (!existing_.count(root_.Components(i))) added = root_.Components(i);
      if (!added) break;
      try {
        added->Free();
      } catch (...) {
        // Free only fails for an unowned component; this one is owned.
      }
    }
    for (auto it = touched_.rbegin(); it != touched_.rend(); ++it) {
      it->second.Restore(*it->first);
      it->first->CancelLoading();
    }
  }

  const std::string& file_;
  TComponent& root_;
  std::vector<FormFixup> fixups_;
  FormPropertySetter setter_;
  std::unordered_set<TComponent*> existing_;                 // the root's components before the load
  std::vector<std::pair<TComponent*, FormPos>> loading_;      // creation order, for Loaded
  std::vector<std::pair<TComponent*, PropertySnapshot>> touched_;  // existing objects the text changes
};

}  // namespace

ComponentPtr<> ReadComponentFromText(std::string_view text, const std::string& file_name) {
  FormParser parser(text, file_name);
  const FormObject ast = parser.ParseRootHead();
  const TClassInfo* cls = TClassInfo::Find(ast.class_name);
  if (!cls) {
    throw EFormError(file_name, ast.class_pos.line, ast.class_pos.column,
                     Format("Class %s not found", ast.class_name));
  }
  if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate()) {
    throw EFormError(file_name, ast.class_pos.line, ast.class_pos.column,
                     Format("Class %s is not a component that can be created", cls->Name()));
  }
  ComponentPtr<> root;
  try {
    root = cls->Create(nullptr);
  } catch (const Exception& e) {
    throw EFormError(file_name, ast.class_pos.line, ast.class_pos.column,
                     Format("Cannot create %s: %s", cls->Name(), e.Message()));
  }
  RootObjects objects(parser, ast, text.size());
  FormLoad(file_name, *root).Run(ast, objects, false);
  return root;
}

void ReadRootComponentFromText(std::string_view text, const std::string& file_name, TComponent& root) {
  FormParser parser(text, file_name);
  const FormObject head = parser.ParseRootHead();
  RootObjects objects(parser, head, text.size());
  FormLoad(file_name, root).Run(head, objects, true);
}

}  // namespace wenmoor
