/*
 * Shows a dialog that lets the user pick a folder from a tree of drive roots, listing each
 * folder's subfolders only when it is first expanded. The chosen path lives in current_, which
 * follows the tree selection and, when the edit box exists, the typed text. Two flags keep the
 * handlers from fighting: selecting_ mutes SelectionChanged while the code itself changes the
 * tree, and typing_ stops SelectionChanged from rewriting the edit box while the user types. OK
 * runs accept, which checks the path with the request's confirm before closing.
 */
#include "platform/ui/qt/qt_folder_browser.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/rtl/sysutils.h"
#include "platform/rtl/typeinfo.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace wenmoor::qt {
namespace {

// Each real item stores its full Windows path under this role; the placeholder children made by
// AddFolder store nothing, which is how Expand tells them apart.
constexpr int kPathRole = Qt::UserRole;

std::string PathOf(const QTreeWidgetItem* item) {
  // A null item gives an empty path, so callers may pass currentItem() when nothing is selected.
  return item ? FromQt(item->data(0, kPathRole).toString()) : std::string();
}

// An item that has not been listed yet carries one empty child, so that
// it shows an expander.
void AddFolder(QTreeWidgetItem* parent_item, QTreeWidget* tree, const QString& text, const std::string& path) {
  auto* item = parent_item ? new QTreeWidgetItem(parent_item) : new QTreeWidgetItem(tree);
  item->setText(0, text);
  item->setData(0, kPathRole, ToQt(path));
  new QTreeWidgetItem(item);
}

}  // namespace

FolderBrowser::FolderBrowser(const FolderBrowseRequest& request) : request_(request) {
  setWindowTitle(ToQt(request.caption.empty() ? std::string("Browse for Folder") : request.caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("tree"));
  tree_->setHeaderHidden(true);
  tree_->setMinimumSize(320, 280);
  layout->addWidget(tree_, 1);
  if (request.show_path_edit) {
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("path"));
    layout->addWidget(edit_);
    // textEdited fires only on user edits, not on the setText in SelectionChanged, so writing the
    // selection into the box does not loop back into Typed.
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { Typed(text); });
  }
  auto* row = new QHBoxLayout;
  if (request.show_create_button) {
    create_ = new QPushButton(ToQt(request.create_caption.empty() ? std::string("Create Folder") : request.create_caption), this);
    create_->setObjectName(QStringLiteral("create"));
    // Only OK is the default button, so Enter accepts the dialog rather than pressing another
    // button that has focus.
    create_->setAutoDefault(false);
    row->addWidget(create_);
    QObject::connect(create_, &QPushButton::clicked, this, [this] { CreateFolder(); });
  }
  row->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setAutoDefault(false);
  for (QPushButton* b : {ok_, cancel}) {
    b->setMinimumWidth(75);
    row->addWidget(b);
  }
  layout->addLayout(row);
  QObject::connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  QObject::connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Expand(item); });
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
  // Fill must run before SelectPath, which searches the top-level drive items; UpdateButtons runs
  // last so the buttons match whatever the start left selected or typed.
  Fill();
  if (!request.initial_directory.empty()) SelectPath(request.initial_directory);
  UpdateButtons();
}

void FolderBrowser::Fill() {
  // clear() and the new items can change the current item and emit currentItemChanged; the flag
  // keeps SelectionChanged from running in between.
  selecting_ = true;
  tree_->clear();
  for (char drive : platform::Machine::Current().Paths().Drives()) {
    // For drive 'C' the stored path is "C:\" and the label shows "C:".
    const std::string root = std::string(1, drive) + ":\\";
    AddFolder(nullptr, tree_, ToQt(root.substr(0, 2)), root);
  }
  selecting_ = false;
}

void FolderBrowser::Expand(QTreeWidgetItem* item) {
  // Only an item whose single child is the path-less placeholder is listed; a listed folder with
  // one real subfolder has a path on that child and is left alone.
  if (item->childCount() != 1 || !item->child(0)->data(0, kPathRole).isNull()) return;  // listed already
  delete item->takeChild(0);
  const std::string dir = PathOf(item);
  for (const platform::FindData& entry : platform::FindFiles(IncludeTrailingBackslash(dir) + "*"))
    if (entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY)
      AddFolder(item, nullptr, ToQt(entry.name), IncludeTrailingBackslash(dir) + entry.name);
}

bool FolderBrowser::SelectPath(const std::string& path) {
  platform::PathMap& paths = platform::Machine::Current().Paths();
  const std::optional<platform::WinPath> parsed = paths.Parse(path);
  if (!parsed) return false;
  QTreeWidgetItem* item = nullptr;
  for (int i = 0; i < tree_->topLevelItemCount() && !item; ++i)
    if (PathOf(tree_->topLevelItem(i))[0] == parsed->drive) item = tree_->topLevelItem(i);
  if (!item) return false;
  bool found = true;
  // Each level is expanded before it is searched, and names match without regard to case. If a
  // component is missing the walk stops and the deepest folder reached is selected: for
  // C:\Users\nobody with no such folder, C:\Users is selected and false returned.
  for (const std::string& component : parsed->components) {
    item->setExpanded(true);
    Expand(item);
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < item->childCount() && !next; ++i)
      if (SameText(FromQt(item->child(i)->text(0)), component)) next = item->child(i);
    if (!next) {
      found = false;
      break;
    }
    item = next;
  }
  // The flag stops setCurrentItem from running SelectionChanged itself, so it runs once, after the
  // scroll.
  selecting_ = true;
  tree_->setCurrentItem(item);
  tree_->scrollToItem(item);
  selecting_ = false;
  SelectionChanged();
  return found;
}

void FolderBrowser::SelectionChanged() {
  if (selecting_) return;
  // With no current item, current_ keeps its last value.
  if (QTreeWidgetItem* item = tree_->currentItem()) current_ = PathOf(item);
  if (edit_ && !typing_) edit_->setText(ToQt(current_));
  UpdateButtons();
}

void FolderBrowser::Typed(const QString& text) {
  typing_ = true;
  const std::string typed = FromQt(text);
  // Only an existing directory moves the tree; current_ is set afterwards so the typed text, not
  // the selected item's path, is what OK offers.
  if (platform::DirectoryExists(typed)) SelectPath(typed);
  current_ = typed;
  typing_ = false;
  UpdateButtons();
}

void FolderBrowser::UpdateButtons() {
  // With an edit box the typed or selected text must not be blank; without one an item must be
  // selected.
  const bool chosen = edit_ ? !IsBlank(current_) : tree_->currentItem() != nullptr;
  ok_->setEnabled(chosen);
  if (create_) create_->setEnabled(chosen);
}

void FolderBrowser::CreateFolder() {
  if (!request_.create_folder) return;
  const std::string typed = edit_ ? FromQt(edit_->text()) : std::string();
  // The callback gets the selected folder (empty when none) and the edit text (empty without an
  // edit box); an empty optional means nothing was made.
  const std::optional<std::string> made = request_.create_folder(PathOf(tree_->currentItem()), typed);
  if (!made) return;
  // As the shell's browser is opened again on the new folder.
  Fill();
  // The tree is rebuilt just above because a folder listed earlier is never listed again, so only
  // a fresh tree shows the new folder; SelectPath then expands down to it.
  SelectPath(*made);
}

void FolderBrowser::accept() {
  // Trim drops surrounding blanks from the edit's path; without an edit box the selected item's
  // path is taken as is.
  const std::string path = edit_ ? Trim(current_) : PathOf(tree_->currentItem());
  // An empty path, or one the request's confirm rejects, leaves chosen_ untouched and skips
  // QDialog::accept.
  if (path.empty()) return;
  if (request_.confirm && !request_.confirm(path)) return;
  chosen_ = path;
  QDialog::accept();
}

}  // namespace wenmoor::qt
