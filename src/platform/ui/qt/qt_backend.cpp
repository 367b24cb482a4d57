/*
 * Backs the model's controls with Qt widgets: each control gets a View in views_, keyed by the
 * control's address and stamped with a fresh id, that owns a guarded pointer to its widget. Widget
 * signals reach the model only through UserAction, and the widget is then synced back, so the
 * model has the last word; a view's syncing flag marks the backend's own updates so their signals
 * are not taken as user input. ControlChanged only collects dirty controls; Flush syncs them in a
 * batch and takes screenshots, while ProcessMessages and RunModal pump Qt's events and rethrow any
 * error parked in pending_. Controls that Qt has no widget for are drawn by Paint, and message
 * boxes, input and folder dialogs all run through ExecDialog.
 */
#include "platform/ui/qt/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/choices.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/edits.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/headless/visible_controls.h"
#include "platform/ui/labels.h"
#include "platform/ui/qt/qt_canvas.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/qt_display.h"
#include "platform/ui/qt/qt_folder_browser.h"
#include "platform/ui/qt/qt_widgets.h"
#include "platform/win/interrupts.h"

namespace wenmoor::qt {
namespace {

// Milliseconds since the first call: the static timer is started once, on first use, so the first
// call returns about 0.
int64_t NowMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}

// Adds the time of its scope to a counter.
class BusyClock {
 public:
  // The counter gains nanoseconds, not milliseconds: the timer starts with the object and the
  // destructor adds nsecsElapsed to the referenced total.
  explicit BusyClock(int64_t& total) : total_(total) { timer_.start(); }
  ~BusyClock() { total_ += timer_.nsecsElapsed(); }
  // Not copyable, so one scope's interval cannot be added twice.
  BusyClock(const BusyClock&) = delete;
  BusyClock& operator=(const BusyClock&) = delete;

 private:
  int64_t& total_;
  QElapsedTimer timer_;
};

// Memo text as compared between model and widget: LF line breaks, no
// trailing ones (the model's lines end each in a break, a user's text
// may or may not).
QString NormalizedLines(QString s) {
  // CRLF pairs become LF first, so the trailing-break loop sees only LF. For example, "a\r\nb\r\n"
  // becomes "a\nb", and an empty string stays empty.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  while (s.endsWith(QLatin1Char('\n'))) s.chop(1);
  return s;
}

// Draws `width` nested one-pixel rings, top-left colour on the left and top edges and bottom-right
// colour on the right and bottom. It shrinks r by a pixel per ring, so on return r is the area
// inside the frame. It stops early once r is down to one pixel in either direction.
void Frame3D(QPainter& p, QRect& r, const QColor& top_left, const QColor& bottom_right, int width) {
  for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
    p.setPen(top_left);
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(bottom_right);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
    r.adjust(1, 1, -1, -1);
  }
}

// The button highlight and shadow colours of the model, as Qt colours; bevels, frames and disabled
// text use them.
QColor Highlight() { return ToQColor(clBtnHighlight); }
QColor Shadow() { return ToQColor(clBtnShadow); }

// Only the horizontal flag; callers add the vertical one. Left is the fallback after the switch,
// so any value that is not right or centre comes out left.
int AlignmentFlags(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    case taLeftJustify: break;
  }
  return Qt::AlignLeft;
}

// The picture with the colour of its bottom-left pixel transparent, as
// bitmap buttons and transparent images show it.
QPixmap TransparentPixmap(const QImage& image) {
  // A null image gives an empty pixmap with no mask. Otherwise every pixel of the same colour as
  // the bottom-left one (x 0, y height-1) is masked out.
  QPixmap pixmap = QPixmap::fromImage(image);
  if (image.isNull()) return pixmap;
  const QColor key = image.pixelColor(0, image.height() - 1);
  pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
  return pixmap;
}

// Where a control's children stand inside its widget: its client area's
// offset (a single-bordered panel's client area starts one pixel in).
QPoint ClientOrigin(const TControl& c) {
  // A form's widget is sized to its client area, so its children start at the widget's origin. Any
  // other control is taken to have an even border: 100 wide with a 98-wide client area gives an
  // offset of 1.
  if (dynamic_cast<const TCustomForm*>(&c)) return {};
  return {(c.Width() - c.ClientWidth()) / 2, (c.Height() - c.ClientHeight()) / 2};
}

// Keeps letters, digits, '-' and '_'; a run of other characters becomes one '_', never at the
// start, and trailing ones are removed. "Setup - Welcome!" gives "Setup_-_Welcome". An empty
// result becomes "form", and the result is cut to 60 characters.
std::string FileSafe(const std::string& s) {
  std::string out;
  for (char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    if (std::isalnum(u) || ch == '-' || ch == '_') out += ch;
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? std::string("form") : out.substr(0, 60);
}

}  // namespace

// --- Life -------------------------------------------------------------------

std::unique_ptr<QtBackend> QtBackend::FromEnvironment(const EnvLookup& env) {
  // Checked even when Qt runs already: the environment must offer a display.
  ChooseQtPlatform(env);
  // A set but empty WENMOOR_SCREENSHOTS means no screenshots, the same as unset.
  StartQt(env);
  std::filesystem::path dir;
  if (std::optional<std::string> d = env("WENMOOR_SCREENSHOTS"); d && !d->empty()) dir = *d;
  const std::string autopress = env("WENMOOR_AUTOPRESS").value_or("");
  // Autopress is on for any non-empty value other than "0".
  return std::make_unique<QtBackend>(dir, !autopress.empty() && autopress != "0");
}

QtBackend::QtBackend(std::filesystem::path screenshot_dir, bool autopress)
    : screenshot_dir_(std::move(screenshot_dir)), autopress_(autopress) {
  // The backend needs a running QApplication; without one it reports itself unavailable instead of
  // building widgets.
  if (!QApplication::instance()) throw EBackendUnavailable("Qt has not been started");
  if (!screenshot_dir_.empty()) {
    std::error_code ec;
    // The error-code form of create_directories, so a failure is reported as EBackendUnavailable
    // with the path and reason instead of a filesystem exception.
    std::filesystem::create_directories(screenshot_dir_, ec);
    if (ec) throw EBackendUnavailable("Cannot create the screenshot directory \"%s\": %s", screenshot_dir_.string(),
                                      ec.message());
  }
  // The model's active control follows the keyboard focus.
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [this](QWidget*, QWidget* now) {
    // Looks for the view whose widget just gained focus and stops at the first match. A view being
    // synced is skipped, and the model is told only when the form's active control differs and the
    // control can take focus, so a focus change the model already made is not sent back.
    for (auto& [control, view] : views_) {
      if (view->widget != now || view->syncing) continue;
      auto* win = dynamic_cast<TWinControl*>(view->control);
      TCustomForm* form = win ? GetParentForm(*win) : nullptr;
      if (form && form->ActiveControl() != win && win->CanFocus())
        UserAction([form, win] { form->SetActiveControl(win); });
      return;
    }
  });
}

QtBackend::~QtBackend() {
  // The focus handler captures `this`, so it is disconnected before the views go. Only form
  // windows are deleted: they have no parent widget, and each takes its child widgets with it.
  QObject::disconnect(qApp, &QApplication::focusChanged, qApp, nullptr);
  for (auto& [control, view] : views_)
    if (view->kind == Kind::Form && view->widget) delete view->widget.data();
  views_.clear();
}

// Returns a view only if it still has the same id and a live widget. Callbacks keep (control, id)
// and call this again after any model action, because the action may have destroyed the control,
// reused its address for another, or replaced its widget.
QtBackend::View* QtBackend::Find(const TControl* control, uint64_t id) {
  auto it = views_.find(control);
  if (it == views_.end() || it->second->id != id || !it->second->widget) return nullptr;
  return it->second.get();
}

// No id check here: null when the control has no view or its widget has been deleted.
QWidget* QtBackend::WidgetOf(const TControl& control) const {
  auto it = views_.find(&control);
  return it == views_.end() ? nullptr : it->second->widget.data();
}

// An EUiBackendError is parked in pending_ and the event dispatcher is woken, so a loop waiting
// for events returns and rethrows it; then the result is false. Any other std::exception goes to
// the application's handler. Anything that escapes that, or any non-standard exception, is parked
// too. Only the first parked error is kept.
bool QtBackend::HandleAction(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EUiBackendError&) {
    if (!pending_) pending_ = std::current_exception();
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
    return false;
  } catch (const std::exception& e) {
    try {
      TApplication::Instance().HandleException(e);
    } catch (...) {
      if (!pending_) pending_ = std::current_exception();
    }
  } catch (...) {
    if (!pending_) pending_ = std::current_exception();
  }
  return true;
}

void QtBackend::RethrowPending() {
  if (!pending_) return;
  // pending_ is cleared before the rethrow, so the same error is never thrown twice.
  std::exception_ptr e = std::exchange(pending_, nullptr);
  std::rethrow_exception(e);
}

// --- Building widgets -------------------------------------------------------

QtBackend::View& QtBackend::CreateView(TControl& control, QWidget* parent_widget) {
  // Ids come from a counter that only increases, so a new view never shares an id with an older
  // one for a reused control address.
  auto view = std::make_unique<View>();
  view->id = next_id_++;
  view->control = &control;
  view->kind = KindOf(control);
  const uint64_t id = view->id;
  QWidget* w = nullptr;
  switch (view->kind) {
    case Kind::Form:
      // A form's window is built with no parent widget; it is the only kind that is a top-level
      // window.
      w = new FormWindow(*this, control, id);
      break;
    case Kind::Button:
      w = new QPushButton(parent_widget);
      // Without autoDefault, focus does not make a button the default; which button is the default
      // comes from the model in SyncView.
      static_cast<QPushButton*>(w)->setAutoDefault(false);
      break;
    case Kind::CheckBox:
      w = new QCheckBox(parent_widget);
      break;
    case Kind::RadioGroup:
    case Kind::GroupBox:
      w = new QGroupBox(parent_widget);
      break;
    case Kind::Edit:
      w = new QLineEdit(parent_widget);
      break;
    case Kind::Memo:
      w = new QPlainTextEdit(parent_widget);
      break;
    case Kind::TabControl:
      // A tab control is a backend-drawn widget with a QTabBar inside, kept in view->tabs and
      // placed in SyncView.
      w = new ModelWidget(*this, control, id, parent_widget);
      view->tabs = new QTabBar(w);
      view->tabs->setDrawBase(true);
      break;
    default:
      // Every other kind is a backend-drawn widget that Paint draws.
      w = new ModelWidget(*this, control, id, parent_widget);
      break;
  }
  w->setObjectName(QString::fromStdString(control.Name()));
  view->widget = w;
  View& v = *view;
  // The view is stored before connecting, syncing and building children, so Find and WidgetOf see
  // it during those steps. The map holds a pointer, so v stays valid while children are added.
  views_[&control] = std::move(view);
  Connect(v);
  SyncView(v);
  if (auto* win = dynamic_cast<TWinControl*>(&control)) {
    // Children get views recursively under this widget; SyncChildren then stacks them in the
    // model's order.
    for (int i = 0; i < win->ControlCount(); ++i) CreateView(*win->Controls(i), w);
    SyncChildren(v);
  }
  return v;
}

void QtBackend::Connect(View& v) {
  TControl* c = v.control;
  const uint64_t id = v.id;
  // Runs `action` for a user's input on the control, then shows the
  // model's answer in the widget (which may differ from what was typed).
  auto act = [this, c, id](auto action) {
    View* view = Find(c, id);
    if (!view || view->syncing) return;
    UserAction([&] { action(); });
    if (View* again = Find(c, id)) SyncView(*again);
  };
  switch (v.kind) {
    case Kind::Button:
      QObject::connect(static_cast<QPushButton*>(v.widget.data()), &QPushButton::clicked, v.widget,
                       [act, c] { act([c] { c->Click(); }); });
      break;
    case Kind::CheckBox:
      // The model toggles and SyncView then sets the box from the model's state, so the model
      // decides the next state, for example whether gray comes in the cycle.
      QObject::connect(static_cast<QCheckBox*>(v.widget.data()), &QCheckBox::clicked, v.widget,
                       [act, c] { act([c] { static_cast<TCheckBox*>(c)->Toggle(); }); });
      break;
    case Kind::Edit:
      // textEdited fires only for the user's edits, not for setText, so SyncView writing the text
      // does not loop back. Capturing `text` by reference holds because act runs the action at
      // once.
      QObject::connect(static_cast<QLineEdit*>(v.widget.data()), &QLineEdit::textEdited, v.widget,
                       [act, c](const QString& text) { act([c, &text] { c->SetText(FromQt(text)); }); });
      break;
    case Kind::Memo: {
      auto* memo = static_cast<QPlainTextEdit*>(v.widget.data());
      // textChanged also fires for setPlainText, which is why act checks the syncing flag. Qt's LF
      // breaks become CRLF for the model.
      QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [act, c, memo] {
        act([c, memo] { c->SetText(FromQt(memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")))); });
      });
      break;
    }
    case Kind::TabControl:
      // currentChanged also fires for setCurrentIndex during a sync; the syncing check in act
      // drops those.
      QObject::connect(v.tabs.data(), &QTabBar::currentChanged, v.widget, [act, c](int index) {
        act([c, index] { static_cast<TTabControl*>(c)->SelectTab(index); });
      });
      break;
    default:
      break;
  }
}

// --- Bringing widgets up to date --------------------------------------------

void QtBackend::SyncGeometry(View& v) {
  TControl& c = *v.control;
  QWidget& w = *v.widget;
  // A form is sized by its client area, at least 1×1. A sizeable one first loses any fixed-size
  // limits left by an earlier setFixedSize and is only resized, so the user can still resize it.
  // Any other border is fixed at that size.
  if (v.kind == Kind::Form) {
    // A maximised or minimised window has the size the window system gives it.
    if (static_cast<TCustomForm&>(c).WindowState() != wsNormal) return;
    const bool sizeable = static_cast<TCustomForm&>(c).BorderStyle() == bsSizeable ||
                          static_cast<TCustomForm&>(c).BorderStyle() == bsSizeToolWin;
    const QSize client(std::max(1, c.ClientWidth()), std::max(1, c.ClientHeight()));
    if (sizeable) {
      w.setMinimumSize(0, 0);
      w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      w.resize(client);
    } else {
      w.setFixedSize(client);
    }
    w.move(c.Left(), c.Top());
    return;
  }
  QPoint origin;
  if (TWinControl* parent = c.Parent()) origin = ClientOrigin(*parent);
  // A child's position is relative to its parent's client area, so the parent's client origin is
  // added.
  w.setGeometry(origin.x() + c.Left(), origin.y() + c.Top(), c.Width(), c.Height());
}

void QtBackend::SyncView(View& v) {
  TControl& c = *v.control;
  QWidget& w = *v.widget;
  // Set for the whole sync: every setter below may emit signals that must not reach the model as
  // user input.
  v.syncing = true;
  SyncGeometry(v);
  // A form's visibility is handled by ShowForm and HideForm, not by syncing.
  if (v.kind != Kind::Form) w.setVisible(c.Visible());
  w.setEnabled(c.Enabled());
  // Setting a font or palette makes Qt lay out and repaint again: only
  // when they changed.
  const QFont font = ToQFont(*c.Font());
  if (w.font() != font) w.setFont(font);
  QPalette palette = w.palette();
  const QColor text_color = ToQColor(c.Font()->Color());
  // The font's colour is that of an enabled control: the disabled group
  // keeps the style's grey, so a disabled control looks disabled.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, text_color);
    palette.setColor(group, QPalette::ButtonText, text_color);
    palette.setColor(group, QPalette::Text, text_color);
  }
  palette.setColor(QPalette::Window, ToQColor(c.Color()));
  if (!c.Hint().empty() && c.ShowHint()) w.setToolTip(ToQt(c.Hint()));
  const QString caption = ToQt(c.Caption());
  switch (v.kind) {
    case Kind::Form:
      w.setWindowTitle(caption);
      // Only for a visible window: if the window's state differs from the model's WindowState, it
      // is shown again in the model's state.
      if (w.isVisible()) {
        const TWindowState state = static_cast<TCustomForm&>(c).WindowState();
        const bool shown_in_state = state == wsMaximized   ? w.isMaximized()
                                    : state == wsMinimized ? w.isMinimized()
                                                           : !w.isMaximized() && !w.isMinimized();
        if (!shown_in_state) ShowInState(v);
      }
      break;
    case Kind::Button: {
      auto& button = static_cast<QPushButton&>(w);
      auto& model = static_cast<TButton&>(c);
      button.setText(caption);
      button.setDefault(model.Default());
      if (auto* bit = dynamic_cast<TBitBtn*>(&model); bit && bit->HasGlyph()) {
        QImage glyph = ToQImage(*bit->Glyph());
        if (bit->NumGlyphs() > 1 && !glyph.isNull())
          glyph = glyph.copy(0, 0, glyph.width() / bit->NumGlyphs(), glyph.height());
        const QPixmap pixmap = TransparentPixmap(glyph);
        button.setIcon(QIcon(pixmap));
        button.setIconSize(pixmap.size());
      } else {
        button.setIcon(QIcon());
      }
      break;
    }
    case Kind::CheckBox: {
      auto& box = static_cast<QCheckBox&>(w);
      auto& model = static_cast<TCheckBox&>(c);
      box.setText(caption);
      // Tristate when gray is allowed or currently set, so a grayed model state can be shown even
      // when AllowGrayed is off.
      box.setTristate(model.AllowGrayed() || model.State() == cbGrayed);
      box.setCheckState(model.State() == cbChecked   ? Qt::Checked
                        : model.State() == cbGrayed ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
      // The layout direction decides which side of the box the caption stands on; a left-justified
      // model alignment uses right-to-left.
      box.setLayoutDirection(model.Alignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
      break;
    }
    case Kind::GroupBox:
      static_cast<QGroupBox&>(w).setTitle(caption);
      // Fills the group box's background with the palette's Window colour, which is the model's
      // Color.
      w.setAutoFillBackground(true);
      break;
    case Kind::RadioGroup: {
      auto& box = static_cast<QGroupBox&>(w);
      auto& model = static_cast<TCustomRadioGroup&>(c);
      box.setTitle(caption);
      box.setAutoFillBackground(true);
      const int count = model.Items()->Count();
      // Radio buttons are removed from the end or added until there is one per item. Each new
      // button's handler keeps its index and the view's id.
      while (static_cast<int>(v.radios.size()) > count) {
        delete v.radios.back().data();
        v.radios.pop_back();
      }
      while (static_cast<int>(v.radios.size()) < count) {
        auto* radio = new QRadioButton(&box);
        const int index = static_cast<int>(v.radios.size());
        TControl* ctl = &c;
        const uint64_t id = v.id;
        QObject::connect(radio, &QRadioButton::clicked, radio, [this, ctl, id, index] {
          View* view = Find(ctl, id);
          if (!view || view->syncing) return;
          UserAction([ctl, index] { static_cast<TCustomRadioGroup*>(ctl)->SetItemIndex(index); });
          if (View* again = Find(ctl, id)) SyncView(*again);
        });
        // Not auto-exclusive: the model decides which item is checked, and every sync checks just
        // the item at ItemIndex.
        radio->setAutoExclusive(false);
        radio->show();
        v.radios.emplace_back(radio);
      }
      // The classic arrangement: items fill the columns top to bottom, the
      // rows share the height below the caption.
      const QFontMetrics metrics(font);
      const int columns = std::max(1, model.Columns());
      // For example, 5 items in 2 columns, 200×100, with 15-pixel text: per_column is 3,
      // column_width is (200-10)/2 = 95, free_height is 80, row_height is 26, and top is 16 + (80
      // % 3) / 2 = 17. The fourth item then stands at x 103, y 17, and is 87 wide.
      const int per_column = std::max(1, (count + columns - 1) / columns);
      const int column_width = std::max(1, (c.Width() - 10) / columns);
      const int free_height = c.Height() - metrics.height() - 5;
      const int row_height = std::max(1, free_height / per_column);
      const int top = metrics.height() + 1 + (free_height % per_column) / 2;
      for (int i = 0; i < count; ++i) {
        QRadioButton& radio = *v.radios[static_cast<size_t>(i)];
        radio.setFont(font);
        radio.setPalette(palette);
        radio.setText(ToQt(model.Items()->Strings(i)));
        radio.setChecked(i == model.ItemIndex());
        radio.setEnabled(c.Enabled());
        radio.setGeometry(8 + (i / per_column) * column_width, top + (i % per_column) * row_height,
                          column_width - 8, row_height);
      }
      break;
    }
    case Kind::Edit: {
      auto& edit = static_cast<QLineEdit&>(w);
      auto& model = static_cast<TCustomEdit&>(c);
      // The text is replaced only when the model's differs, so a sync that changes nothing leaves
      // the user's cursor where it is.
      if (edit.text() != ToQt(model.Text())) edit.setText(ToQt(model.Text()));
      edit.setReadOnly(model.ReadOnly());
      // A MaxLength of 0 or less means no model limit; 32767 is used then.
      edit.setMaxLength(model.MaxLength() > 0 ? model.MaxLength() : 32767);
      edit.setFrame(model.BorderStyle() != bsNone);
      // Base is the colour of the edit field itself; it reaches the widget with the palette at the
      // end.
      palette.setColor(QPalette::Base, ToQColor(c.Color()));
      break;
    }
    case Kind::Memo: {
      auto& memo = static_cast<QPlainTextEdit&>(w);
      auto& model = static_cast<TCustomMemo&>(c);
      // Compared after normalising, so a difference only in CRLF or trailing breaks does not reset
      // the text and fire textChanged.
      const QString text = NormalizedLines(ToQt(model.Lines()->Text()));
      if (NormalizedLines(memo.toPlainText()) != text) memo.setPlainText(text);
      memo.setReadOnly(model.ReadOnly());
      memo.setLineWrapMode(model.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      // As a Windows edit box: a scroll bar that ScrollBars names is always
      // there, one it does not name never is (the text still scrolls by
      // keyboard and wheel), so that a box that wraps its lines never grows
      // a horizontal bar for a word or a tab stop wider than itself.
      const TScrollStyle bars = model.ScrollBars();
      memo.setVerticalScrollBarPolicy(bars == ssVertical || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAlwaysOff);
      memo.setHorizontalScrollBarPolicy(bars == ssHorizontal || bars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                               : Qt::ScrollBarAlwaysOff);
      if (model.BorderStyle() == bsNone) memo.setFrameShape(QFrame::NoFrame);
      palette.setColor(QPalette::Base, ToQColor(c.Color()));
      break;
    }
    case Kind::TabControl: {
      auto& model = static_cast<TTabControl&>(c);
      QTabBar& tabs = *v.tabs;
      while (tabs.count() > model.Tabs()->Count()) tabs.removeTab(tabs.count() - 1);
      for (int i = 0; i < model.Tabs()->Count(); ++i) {
        const QString text = ToQt(model.Tabs()->Strings(i));
        if (i < tabs.count()) tabs.setTabText(i, text);
        else tabs.addTab(text);
      }
      tabs.setCurrentIndex(model.TabIndex());
      tabs.setShape(model.TabPosition() == tpBottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
      tabs.setFont(font);
      // The bar takes its preferred height, at most the control's, at the top, or at the bottom
      // for tpBottom.
      const int height = std::min(c.Height(), tabs.sizeHint().height());
      tabs.setGeometry(0, model.TabPosition() == tpBottom ? c.Height() - height : 0, c.Width(), height);
      tabs.setEnabled(c.Enabled());
      break;
    }
    case Kind::Image:
      // The picture is converted once per sync and marked valid, so Paint reuses it instead of
      // converting on every repaint.
      v.image = ToQImage(*static_cast<TImage&>(c).Picture());
      v.image_valid = true;
      break;
    default:
      break;
  }
  // The palette is applied once, after the kind-specific colours such as Base, and only if it
  // changed.
  if (w.palette() != palette) w.setPalette(palette);
  v.syncing = false;
  // Qt's own widgets repaint themselves when a value changes; the backend's
  // are told.
  if (dynamic_cast<ModelWidget*>(&w)) w.update();
}

// Only a container control has children to reconcile.
void QtBackend::SyncChildren(View& v) {
  auto* win = dynamic_cast<TWinControl*>(v.control);
  if (!win) return;
  // Widgets of controls that left this parent go with them.
  std::vector<const TControl*> gone;
  for (auto& [control, child] : views_)
    if (child->widget && child->widget->parentWidget() == v.widget && control->Parent() != win) gone.push_back(control);
  for (const TControl* c : gone) DropView(c);
  for (int i = 0; i < win->ControlCount(); ++i) {
    TControl* child = win->Controls(i);
    auto it = views_.find(child);
    // A control with no view, or a view whose widget is gone, gets a new widget under this one;
    // the stale entry is removed first.
    if (it == views_.end() || !it->second->widget) {
      if (it != views_.end()) views_.erase(it);
      CreateView(*child, v.widget);
      continue;
    }
    View& cv = *it->second;
    // A control that moved here from another parent keeps its widget. It is reparented and
    // resynced, because its geometry depends on the new parent's client origin.
    if (cv.widget->parentWidget() != v.widget) {
      cv.widget->setParent(v.widget);
      SyncView(cv);
    }
  }
  // Bottom first, so that the last raised is in front.
  for (int i = 0; i < win->ControlCount(); ++i)
    if (QWidget* w = WidgetOf(*win->Controls(i))) w->raise();
  // The tab bar goes under every child, so controls placed over the tab strip stay visible.
  if (v.tabs) v.tabs->lower();
}

void QtBackend::DropView(const TControl* control) {
  auto it = views_.find(control);
  if (it == views_.end()) return;
  // The guarded pointer is copied before the erase destroys the View that held it.
  QPointer<QWidget> widget = it->second->widget;
  views_.erase(it);
  if (!widget) return;
  // The views of the widgets inside go too; their controls, if still alive,
  // get new widgets when they appear under a known parent again.
  for (auto i = views_.begin(); i != views_.end();) {
    // Views of widgets inside this one are dropped as well, because deleting the widget deletes
    // theirs.
    if (i->second->widget && widget->isAncestorOf(i->second->widget)) i = views_.erase(i);
    else ++i;
  }
  // Its screenshot state goes too, so a later view of the same address is photographed afresh.
  shot_state_.erase(control);
  // Later: the widget may be the one whose signal is being delivered.
  widget->hide();
  // Hidden and unparented at once, so it vanishes and leaves its parent's children before the
  // deferred deletion.
  widget->setParent(nullptr);
  widget->deleteLater();
}

void QtBackend::ControlChanged(TControl& control, TControlChange what) {
  if (what == TControlChange::Destroyed) {
    DropView(&control);
    return;
  }
  auto it = views_.find(&control);
  // A control that has no view yet is ignored; it gets one when its parent is synced or its form
  // is shown.
  if (it == views_.end()) return;
  View& v = *it->second;
  if (what == TControlChange::ModalResult) {
    // A modal loop waiting for events must look at the form again.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
    return;
  }
  if (what == TControlChange::Focus) {
    if (auto* form = dynamic_cast<TCustomForm*>(&control); form && form->ActiveControl())
      if (QWidget* w = WidgetOf(*form->ActiveControl())) {
        v.syncing = true;
        w->setFocus();
        v.syncing = false;
      }
    return;
  }
  // Each control is listed once; the list is searched linearly.
  if (std::find(dirty_.begin(), dirty_.end(), &control) == dirty_.end()) dirty_.push_back(&control);
  if (what == TControlChange::RepaintNow) {
    const int64_t now = NowMs();
    // Immediate repaints are throttled per view to one per kRepaintNowIntervalMs. A throttled
    // control stays dirty, so a later Flush still syncs it.
    if (now - v.last_repaint_now_ms < kRepaintNowIntervalMs) return;
    v.last_repaint_now_ms = now;
    const BusyClock busy(busy_ns_);
    Flush();
    // Looked up again, because the flush may have dropped or rebuilt the view.
    if (View* again = Find(&control, v.id)) again->widget->repaint();
  }
}

void QtBackend::FlushControl(const TControl* control) {
  auto it = views_.find(control);
  // The control may have lost its view or widget since it was marked.
  if (it == views_.end() || !it->second->widget) return;
  View& v = *it->second;
  SyncView(v);
  SyncChildren(v);
}

void QtBackend::Flush() {
  // A nested call during a flush, or one with nothing dirty, only updates the timestamp and checks
  // screenshots.
  if (flushing_ || dirty_.empty()) {
    last_flush_ms_ = NowMs();
    CheckScreenshots();
    return;
  }
  ++flushing_;
  ++flush_count_;
  // Syncing may mark more controls (a child created under a new parent).
  for (size_t i = 0; i < dirty_.size(); ++i) FlushControl(dirty_[i]);
  dirty_.clear();
  --flushing_;
  last_flush_ms_ = NowMs();
  CheckScreenshots();
}

void QtBackend::ProcessMessages() {
  const BusyClock busy(busy_ns_);
  // Long operations call this per block of a few KB; asking the window
  // system costs about as much as such a block, so it is asked at most
  // every kEventIntervalMs (still far quicker than a user's click).
  const int64_t now = NowMs();
  if (now - last_events_ms_ >= kEventIntervalMs) {
    last_events_ms_ = now;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  // Dirty controls are synced at most every kRepaintIntervalMs from here; a parked error is
  // rethrown either way.
  if (NowMs() - last_flush_ms_ >= kRepaintIntervalMs) Flush();
  RethrowPending();
}

// --- Forms ------------------------------------------------------------------

void QtBackend::ShowForm(TCustomForm& form) {
  auto it = views_.find(&form);
  View* v = it != views_.end() && it->second->widget ? it->second.get() : nullptr;
  // A form shown for the first time, or whose window was deleted, gets a new view.
  if (!v) v = &CreateView(form, nullptr);
  Flush();
  QWidget& w = *v->widget;
  const TFormBorderStyle border = form.BorderStyle();
  // Dialog or plain window by border style; a tool border then replaces all flags with Qt::Tool,
  // and stay-on-top is added after that.
  Qt::WindowFlags flags = border == bsDialog ? Qt::Dialog : Qt::Window;
  if (border == bsNone) flags |= Qt::FramelessWindowHint;
  if (border == bsToolWindow || border == bsSizeToolWin) flags = Qt::Tool;
  if (form.FormStyle() == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  // Without a system menu the title bar has no buttons: the customised title hint shows only the
  // title.
  if (!form.BorderIcons().Contains(biSystemMenu)) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  else {
    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.BorderIcons().Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (form.BorderIcons().Contains(biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
  }
  v->syncing = true;
  // Setting window flags can hide a shown window, so the window is shown again after this, in the
  // model's state.
  w.setWindowFlags(flags);
  w.setWindowModality(form.IsModal() ? Qt::ApplicationModal : Qt::NonModal);
  SyncGeometry(*v);
  ShowInState(*v);
  w.raise();
  w.activateWindow();
  if (TWinControl* active = form.ActiveControl())
    if (QWidget* aw = WidgetOf(*active)) aw->setFocus();
  v->syncing = false;
  // The window system may give a size other than the one asked for, for example when maximised;
  // the model is told.
  AdoptWindowSize(*v);
  // Photographed at the next flush, after the form's OnShow has filled it.
  shot_state_.erase(&form);
}

void QtBackend::ShowInState(View& v) {
  QWidget& w = *v.widget;
  switch (static_cast<TCustomForm&>(*v.control).WindowState()) {
    case wsMaximized:
      // A fixed-size window cannot grow to the screen, so the limits set by SyncGeometry are
      // lifted before maximising.
      w.setMinimumSize(0, 0);
      w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      w.showMaximized();
      break;
    case wsMinimized:
      w.showMinimized();
      break;
    case wsNormal:
      w.showNormal();
      break;
  }
}

void QtBackend::AdoptWindowSize(View& v) {
  // The model learns the size the window system gave (a maximised form
  // realigns its children to the screen).
  TControl* form = v.control;
  const QSize size = v.widget->size();
  // Nothing to do when the window already has the model's client size.
  if (size.width() == form->ClientWidth() && size.height() == form->ClientHeight()) return;
  const uint64_t id = v.id;
  UserAction([form, size] {
    form->SetClientWidth(size.width());
    form->SetClientHeight(size.height());
  });
  // The view is looked up again, because the model's resize ran through a user action that may
  // have dropped it.
  if (View* again = Find(form, id)) SyncChildren(*again);
}

void QtBackend::HideForm(TCustomForm& form) {
  if (QWidget* w = WidgetOf(form)) w->hide();
  // Forgetting the form's screenshot state makes its next showing photographed again.
  shot_state_.erase(&form);
}

void QtBackend::DestroyForm(TCustomForm& form) { DropView(&form); }

namespace {
// How often a modal loop that waits for the user looks for a request to stop.
constexpr int kInterruptPollMs = 200;
}  // namespace

// Runs until the model says the modal form is done, flushing before each wait and rethrowing
// parked errors after it.
void QtBackend::RunModal(TCustomForm& form) {
  // The loop below sleeps until an event comes; a request to stop from
  // outside (Ctrl-C, kill) is no event, so a timer wakes it to look.
  QTimer wake;
  wake.start(kInterruptPollMs);
  while (!form.ModalDone()) {
    // A pending interrupt ends the modal loop with a user abort.
    if (platform::PendingInterrupt()) throw EAIUserAbort();
    Flush();
    RethrowPending();
    // A modal form whose window is gone or that the model hid can never finish here, so this is an
    // error naming the caption, or the name if there is none.
    if (!WidgetOf(form) || !form.Visible())
      throw EUiBackendError("The modal form \"%s\" lost its window", form.Caption().empty() ? form.Name() : form.Caption());
    // At most one automatic press is scheduled at a time.
    if (autopress_ && !press_scheduled_) ScheduleAutopress(form);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    RethrowPending();
  }
}

void QtBackend::ScheduleAutopress(TCustomForm& form) {
  // The flag stays set until the timer fires, so RunModal does not schedule a second press
  // meanwhile.
  press_scheduled_ = true;
  const uint64_t id = views_.at(&form)->id;
  QTimer::singleShot(kAutopressDelayMs, qApp, [this, form_ptr = &form, id] {
    press_scheduled_ = false;
    // Nothing happens if the form lost its view or is no longer modal by the time the timer fires.
    if (!Find(form_ptr, id) || !form_ptr->IsModal()) return;
    Flush();
    const DefaultChoice choice = FindDefaultButton(*form_ptr);
    // presses_ is increased only when a default button exists. With no button, or past
    // kMaxAutopresses, the error is parked through HandleAction, which wakes RunModal to rethrow
    // it.
    if (!choice.button || ++presses_ > kMaxAutopresses) {
      const std::string title = form_ptr->Caption().empty() ? form_ptr->Name() : form_ptr->Caption();
      HandleAction(std::make_exception_ptr(
          EUiBackendError("WENMOOR_AUTOPRESS finds no button to press on the form \"%s\"", title)));
      return;
    }
    TButton* button = choice.button;
    UserAction([button] { button->Click(); });
  });
}

void QtBackend::AutopressDialog(QDialog& dialog) {
  // The timer belongs to the dialog, so it is dropped if the dialog goes away first. It clicks the
  // first enabled, visible default button, or accepts the dialog if there is none.
  QTimer::singleShot(kAutopressDelayMs, &dialog, [&dialog] {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->isDefault() && b->isEnabled() && b->isVisible()) return b->click();
    dialog.accept();
  });
}

// --- Painting ---------------------------------------------------------------

void QtBackend::Paint(View& v, QPainter& p) {
  TControl& c = *v.control;
  const QRect all(0, 0, c.Width(), c.Height());
  switch (v.kind) {
    case Kind::CustomPaint: {
      // The canvas starts with the control's font and colour. An exception from the model's Paint
      // is handed to HandleAction rather than thrown out of Qt's paint event.
      QtCanvas canvas(p);
      canvas.Font().Assign(*c.Font());
      canvas.Brush().color = c.Color();
      try {
        c.Paint(canvas);
      } catch (...) {
        HandleAction(std::current_exception());
      }
      return;
    }
    case Kind::Label: {
      auto& label = static_cast<TCustomLabel&>(c);
      if (!label.Transparent()) p.fillRect(all, ToQColor(c.Color()));
      int flags = AlignmentFlags(label.Alignment()) | Qt::TextExpandTabs;
      flags |= label.Layout() == tlCenter ? Qt::AlignVCenter : label.Layout() == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
      if (label.WordWrap()) flags |= Qt::TextWordWrap;
      p.setFont(ToQFont(*c.Font()));
      const QString text = ToQtLines(label.DisplayText());
      // Disabled text looks engraved: a highlight copy one pixel down and right, then the shadow
      // text over it.
      if (!c.Enabled()) {
        p.setPen(Highlight());
        p.drawText(all.translated(1, 1), flags, text);
        p.setPen(Shadow());
      } else {
        p.setPen(ToQColor(c.Font()->Color()));
      }
      p.drawText(all, flags, text);
      return;
    }
    case Kind::Panel: {
      auto& panel = static_cast<TCustomPanel&>(c);
      QRect r = all;
      p.fillRect(r, ToQColor(c.Color()));
      // A single border is one black pixel inside the edge; the bevels and the border width are
      // inset from there.
      if (panel.BorderStyle() == bsSingle) {
        p.setPen(QColor(0, 0, 0));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
      }
      const int bw = panel.BevelWidth();
      if (panel.BevelOuter() == bvRaised) Frame3D(p, r, Highlight(), Shadow(), bw);
      else if (panel.BevelOuter() == bvLowered) Frame3D(p, r, Shadow(), Highlight(), bw);
      else if (panel.BevelOuter() == bvSpace) r.adjust(bw, bw, -bw, -bw);
      r.adjust(panel.BorderWidth(), panel.BorderWidth(), -panel.BorderWidth(), -panel.BorderWidth());
      if (panel.BevelInner() == bvRaised) Frame3D(p, r, Highlight(), Shadow(), bw);
      else if (panel.BevelInner() == bvLowered) Frame3D(p, r, Shadow(), Highlight(), bw);
      if (!c.Caption().empty()) {
        p.setFont(ToQFont(*c.Font()));
        p.setPen(ToQColor(c.Font()->Color()));
        // The caption is centred vertically in the area left inside the bevels, without
        // accelerator marks.
        p.drawText(r, AlignmentFlags(panel.Alignment()) | Qt::AlignVCenter, ToQt(StripAccelerator(c.Caption())));
      }
      return;
    }
    case Kind::Bevel: {
      auto& bevel = static_cast<TBevel&>(c);
      const bool lowered = bevel.Style() == bsLowered;
      const QColor first = lowered ? Shadow() : Highlight();
      const QColor second = lowered ? Highlight() : Shadow();
      const int w = c.Width(), h = c.Height();
      QRect r = all;
      switch (bevel.Shape()) {
        case bsBox:
          Frame3D(p, r, first, second, 1);
          break;
        case bsFrame: {
          // A frame is two one-pixel rings offset by a pixel: the inner in the second colour, then
          // the outer in the first on top, which gives a grooved or ridged line.
          QRect outer = all.adjusted(0, 0, -1, -1);
          QRect inner = all.adjusted(1, 1, 0, 0);
          Frame3D(p, inner, second, second, 1);
          Frame3D(p, outer, first, first, 1);
          break;
        }
        case bsTopLine:
          p.setPen(first);
          p.drawLine(0, 0, w - 1, 0);
          p.setPen(second);
          p.drawLine(0, 1, w - 1, 1);
          break;
        case bsBottomLine:
          p.setPen(first);
          p.drawLine(0, h - 2, w - 1, h - 2);
          p.setPen(second);
          p.drawLine(0, h - 1, w - 1, h - 1);
          break;
        case bsLeftLine:
          p.setPen(first);
          p.drawLine(0, 0, 0, h - 1);
          p.setPen(second);
          p.drawLine(1, 0, 1, h - 1);
          break;
        case bsRightLine:
          p.setPen(first);
          p.drawLine(w - 2, 0, w - 2, h - 1);
          p.setPen(second);
          p.drawLine(w - 1, 0, w - 1, h - 1);
          break;
        case bsSpacer:
          break;
      }
      return;
    }
    case Kind::Image: {
      auto& image = static_cast<TImage&>(c);
      // Converted here only if no sync has done it yet.
      if (!v.image_valid) {
        v.image = ToQImage(*image.Picture());
        v.image_valid = true;
      }
      if (v.image.isNull()) return;
      const QPixmap pixmap = image.Transparent() ? TransparentPixmap(v.image) : QPixmap::fromImage(v.image);
      // Stretch scales to the whole control and wins over Center; otherwise the image is centred
      // or placed at the top left, unscaled.
      if (image.Stretch()) {
        p.drawPixmap(all, pixmap);
      } else if (image.Center()) {
        p.drawPixmap((c.Width() - pixmap.width()) / 2, (c.Height() - pixmap.height()) / 2, pixmap);
      } else {
        p.drawPixmap(0, 0, pixmap);
      }
      return;
    }
    case Kind::ProgressBar: {
      // Drawn here rather than by Qt's progress bar, which repaints at once
      // on every change: a copy updating two bars per flush would pay for
      // two window repaints each time.
      auto& bar = static_cast<TProgressBar&>(c);
      QRect r = all;
      p.fillRect(r, ToQColor(clBtnFace));
      Frame3D(p, r, Shadow(), Highlight(), 1);
      r.adjust(1, 1, -1, -1);
      const bool vertical = bar.Orientation() == pbVertical;
      const int length = vertical ? r.height() : r.width();
      const int range = bar.Max() - bar.Min();
      // Computed in 64 bits so length × position cannot overflow. 200 pixels, Min 0, Max 100 and
      // Position 30 give 60. A range of 0 or less fills nothing.
      const int filled = range > 0 ? static_cast<int>(int64_t{length} * (bar.Position() - bar.Min()) / range) : 0;
      const QColor fill = ToQColor(clHighlight);
      if (bar.Smooth()) {
        p.fillRect(vertical ? QRect(r.left(), r.bottom() + 1 - filled, r.width(), filled)
                            : QRect(r.left(), r.top(), filled, r.height()),
                   fill);
        return;
      }
      // The classic blocks: two thirds of the bar's thickness, two pixels apart.
      const int thickness = vertical ? r.width() : r.height();
      // A bar 18 pixels thick gets 12-pixel blocks starting every 14 pixels; the last block is cut
      // to the filled length. A vertical bar fills upward from its bottom.
      const int block = std::max(2, thickness * 2 / 3);
      for (int at = 0; at < filled; at += block + 2) {
        const int size = std::min(block, filled - at);
        p.fillRect(vertical ? QRect(r.left(), r.bottom() + 1 - at - size, r.width(), size)
                            : QRect(r.left() + at, r.top(), size, r.height()),
                   fill);
      }
      return;
    }
    case Kind::Plain:
      // A plain control draws nothing.
      return;
    default:
      // Forms, pages, containers and tab strips: their background.
      p.fillRect(all, ToQColor(c.Color()));
      return;
  }
}

// --- Screenshots ------------------------------------------------------------

void QtBackend::TakeScreenshot(QWidget& widget, const std::string& name) {
  if (screenshot_dir_.empty()) return;
  // Numbered by the count of files saved so far, padded to three digits: the seventh shot of
  // "Form1" is "007-Form1.png". A failed save is not counted, so its number is used again.
  std::string number = std::to_string(screenshots_.size() + 1);
  number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
  const std::filesystem::path file = screenshot_dir_ / (number + "-" + FileSafe(name) + ".png");
  if (widget.grab().save(QString::fromStdString(file.string()), "PNG")) screenshots_.push_back(file);
}

void QtBackend::CheckScreenshots() {
  if (screenshot_dir_.empty()) return;
  for (auto& [control, view] : views_) {
    if (view->kind != Kind::Form || !view->widget || !view->widget->isVisible()) continue;
    const auto& form = static_cast<const TCustomForm&>(*control);
    const TCustomForm* page = FrontPage(form);
    // A form is photographed when first seen visible and again whenever its caption or front page
    // changes; erasing its entry elsewhere forces a new shot.
    const std::string state = form.Caption() + "\n" + (page ? page->Name() + "\n" + page->Caption() : std::string());
    auto [it, added] = shot_state_.try_emplace(control, state);
    if (!added && it->second == state) continue;
    it->second = state;
    std::string name = form.Name().empty() ? form.ClassName() : form.Name();
    if (page) name += "-" + (page->Name().empty() ? page->ClassName() : page->Name());
    TakeScreenshot(*view->widget, name);
  }
}

int QtBackend::ExecDialog(QDialog& dialog, const std::string& name) {
  // Flushes first, so forms behind the dialog are current.
  Flush();
  if (!screenshot_dir_.empty())
    QTimer::singleShot(0, &dialog, [this, &dialog, name] { TakeScreenshot(dialog, name); });
  if (autopress_) AutopressDialog(dialog);
  const int result = dialog.exec();
  // Errors parked during the dialog's own loop are thrown once it closes.
  RethrowPending();
  return result;
}

// --- Boxes ------------------------------------------------------------------

namespace {

// A dialog whose Escape and close box can be refused.
class BoxDialog : public QDialog {
 public:
  bool may_reject = true;
  // Escape and the close box both end in reject; refusing it here keeps the dialog open.
  void reject() override {
    if (may_reject) QDialog::reject();
  }
};

}  // namespace

int QtBackend::ShowMessageBox(const MessageBoxRequest& r) {
  BoxDialog box;
  box.setWindowTitle(ToQt(r.caption));
  box.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Escape and the close box answer escape_result, or are disabled.
  box.may_reject = r.escape_result.has_value();
  // With no escape result, the close box is removed too, so only a button can close the box.
  if (!box.may_reject) box.setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* layout = new QVBoxLayout(&box);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  layout->addLayout(top);
  // SP_CustomBase stands for no icon here: only the four message icons replace it.
  QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
  switch (r.icon) {
    case TMessageIcon::Information: icon = QStyle::SP_MessageBoxInformation; break;
    case TMessageIcon::Warning: icon = QStyle::SP_MessageBoxWarning; break;
    case TMessageIcon::Error: icon = QStyle::SP_MessageBoxCritical; break;
    case TMessageIcon::Question: icon = QStyle::SP_MessageBoxQuestion; break;
    case TMessageIcon::None: break;
  }
  if (icon != QStyle::SP_CustomBase) {
    auto* picture = new QLabel(&box);
    picture->setPixmap(box.style()->standardIcon(icon).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    top->addWidget(picture);
  }
  const QString message = ToQtLines(r.text);
  auto* text = new QLabel(message, &box);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setObjectName(QStringLiteral("text"));
  const QFontMetrics metrics(text->font());
  int widest = 0;
  for (const QString& line : message.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  // As wide as the widest line plus 8, but at most 420, so short lines stay whole and longer text
  // wraps at 420.
  text->setMinimumWidth(std::min(widest + 8, 420));
  top->addWidget(text, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  std::optional<int> result;
  for (size_t i = 0; i < r.buttons.size(); ++i) {
    auto* button = new QPushButton(ToQt(r.buttons[i].caption), &box);
    // Only default_button is the default; focus moving to another button does not make it the
    // default.
    button->setAutoDefault(false);
    button->setMinimumWidth(75);
    if (i == r.default_button) {
      button->setDefault(true);
      button->setFocus();
    }
    const int value = r.buttons[i].result;
    // A click records that button's result and accepts. result is a local that the lambda
    // references, which holds because exec runs before this function returns.
    QObject::connect(button, &QPushButton::clicked, &box, [&box, &result, value] {
      result = value;
      box.accept();
    });
    row->addWidget(button);
  }
  row->addStretch(1);
  layout->addLayout(row);
  ExecDialog(box, "message-" + (r.caption.empty() ? std::string("box") : r.caption));
  // Without a click, the box answers escape_result if there is one, otherwise the first button's
  // result, or mrOk when there are no buttons.
  return result ? *result : r.escape_result.value_or(r.buttons.empty() ? mrOk : r.buttons[0].result);
}

std::optional<std::string> QtBackend::InputQuery(const InputQueryRequest& r) {
  QInputDialog dialog;
  dialog.setWindowTitle(ToQt(r.caption));
  dialog.setLabelText(ToQt(r.prompt));
  dialog.setTextValue(ToQt(r.value));
  dialog.setInputMode(QInputDialog::TextInput);
  // Any outcome other than accepting, including Escape, gives no value.
  if (ExecDialog(dialog, "input-" + r.caption) != QDialog::Accepted) return std::nullopt;
  return FromQt(dialog.textValue());
}

std::optional<std::string> QtBackend::BrowseForFolder(const FolderBrowseRequest& r) {
  FolderBrowser browser(r);
  // No folder is returned unless the dialog is accepted.
  if (ExecDialog(browser, "folder-" + r.caption) != QDialog::Accepted) return std::nullopt;
  return browser.Chosen();
}

// --- Metrics ----------------------------------------------------------------

TScreenMetrics QtBackend::ScreenMetrics() const {
  TScreenMetrics m;
  // The primary screen's full geometry; with no screen the metrics keep their defaults.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect g = screen->geometry();
    m.width = g.width();
    m.height = g.height();
  }
  return m;
}

TSize QtBackend::MeasureText(const TFont& font, std::string_view text, int wrap_width) {
  const QFontMetrics metrics(ToQFont(font));
  const QString s = ToQtLines(text);
  if (wrap_width > 0) {
    // Wrapped text is measured inside a box of the wrap width and a height of 2^20, so nothing is
    // cut off. The height is at least one line, so empty text measures as one line.
    const QRect r = metrics.boundingRect(QRect(0, 0, wrap_width, 1 << 20),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, s);
    return TSize{r.width(), std::max(r.height(), metrics.height())};
  }
  TSize size;
  const QStringList lines = s.split(QLatin1Char('\n'));
  for (const QString& line : lines) size.cx = std::max(size.cx, metrics.horizontalAdvance(line));
  // Unwrapped, the width is the widest line's advance and the height is the line count times the
  // line height; empty text is one line of width 0.
  size.cy = static_cast<int>(lines.size()) * metrics.height();
  return size;
}

}  // namespace wenmoor::qt
