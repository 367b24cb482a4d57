// The folder browser of the Qt backend: a tree of the machine's drives and
// folders (read through the platform's file services, so it shows Windows
// paths), an optional button that creates a folder and an optional edit
// box in which a path can be typed.
//
// With the edit box, OK offers what was typed or selected last; without
// it, the selected folder. The request's confirm decides whether the
// browser closes with it (a refused path leaves the browser open). The
// create button hands the selected folder and the typed path to the
// request's create_folder; the tree is then read again and the folder it
// made selected.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "platform/ui/backend.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace wenmoor::qt {

class FolderBrowser : public QDialog {
 public:
  explicit FolderBrowser(const FolderBrowseRequest& request);

  // The folder chosen (a Windows path), after the dialog was accepted.
  const std::string& Chosen() const { return chosen_; }
  // The path the browser stands on: selected or typed.
  const std::string& CurrentPath() const { return current_; }
  // Selects `path` (or the nearest existing folder above it) in the tree;
  // true when the path itself was found.
  bool SelectPath(const std::string& path);

  void accept() override;

 private:
  void Fill();
  void Expand(QTreeWidgetItem* item);
  void SelectionChanged();
  void Typed(const QString& text);
  void CreateFolder();
  void UpdateButtons();

  FolderBrowseRequest request_;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::string current_;
  std::string chosen_;
  bool typing_ = false;
  bool selecting_ = false;
};

}  // namespace wenmoor::qt
