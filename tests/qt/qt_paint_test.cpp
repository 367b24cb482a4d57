// Drawing in the Qt backend: owner-drawn controls through the canvas,
// text metrics of real fonts, repaint throttling, screenshots, and the
// choice of the backend from the environment.
#include <QImage>
#include <chrono>
#include <map>

#include "platform/ui/canvas.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/labels.h"
#include "qt_fixture.h"

namespace wenmoor {
namespace {

// Left half red, right half a blue polygon, a white line across the middle.
class Swatch : public TControl {
 public:
  // The control is marked owner-drawn, so every pixel the test checks comes from Paint.
  explicit Swatch(TComponent* owner) : TControl(owner) { SetControlStyle({csCustomPaint}); }
  // Paint splits the control at half its width: with 100 x 40 it fills x 0 to 49 red, makes x 50
  // to 99 a blue polygon, and draws white from (0, 20) to (90, 20); paints counts the calls.
  void Paint(TCanvas& canvas) override {
    const int w = Width(), h = Height();
    canvas.Brush().color = clRed;
    canvas.FillRect({0, 0, w / 2, h});
    canvas.Brush().color = clBlue;
    // Clearing the pen keeps the polygon from getting an outline in the pen's colour.
    canvas.Pen().style = psClear;
    canvas.Polygon({{w / 2, 0}, {w, 0}, {w, h}, {w / 2, h}});
    canvas.Pen() = TPen{clWhite, 1, psSolid};
    canvas.MoveTo(0, h / 2);
    // The end point at x = w - 10 is left out, so with w = 100 the last white pixel is at x = 89
    // and x = 90 stays blue.
    canvas.LineTo(w - 10, h / 2);
    ++paints;
  }
  int paints = 0;
};

class QtPaintTest : public QtFixture {
 protected:
  // The directory is handed to QtFixture; QtScreenshotTest passes its own, while plain paint tests
  // pass none.
  explicit QtPaintTest(std::filesystem::path dir = {}) : QtFixture(std::move(dir)), form_(CreateUnowned<TForm>()) {
    form_->SetName("Main");
    form_->SetCaption("Paint");
    form_->SetBorderStyle(bsSingle);
    form_->SetClientWidth(300);
    form_->SetClientHeight(200);
  }
  ComponentPtr<TForm> form_;
};

TEST_F(QtPaintTest, AnOwnerDrawnControlPaintsThroughTheCanvas) {
  auto* swatch = Create<Swatch>(form_.get());
  swatch->SetParent(form_.get());
  swatch->SetBounds(10, 10, 100, 40);
  form_->Show();
  // grab renders only the control's own widget, so the image has its 100 x 40 size and starts at
  // its corner.
  const QImage image = WidgetOf(*swatch)->grab().toImage();
  ASSERT_EQ(image.size(), QSize(100, 40));
  EXPECT_GT(swatch->paints, 0);
  EXPECT_EQ(image.pixelColor(10, 5), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(90, 5), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(50, 20), QColor(255, 255, 255)) << "the line";
  EXPECT_EQ(image.pixelColor(89, 20), QColor(255, 255, 255)) << "the line's last pixel";
  EXPECT_EQ(image.pixelColor(90, 20), QColor(0, 0, 255)) << "a line leaves out its end point";
}

TEST_F(QtPaintTest, TextIsMeasuredWithTheRealFont) {
  TFont font;
  font.SetName("Arial");
  font.SetHeight(-11);
  const TSize narrow = backend_->MeasureText(font, "iiiiiiii", 0);
  const TSize wide = backend_->MeasureText(font, "WWWWWWWW", 0);
  EXPECT_GT(wide.cx, narrow.cx) << "proportional widths, not an average";
  // The CR LF pair splits the text into two lines, so the height is twice that of one line of the
  // same font.
  EXPECT_EQ(backend_->MeasureText(font, "one\r\ntwo", 0).cy, 2 * narrow.cy);
  const std::string sentence = "A sentence long enough to need more than one line at this width.";
  // A limit of 120 makes the text wrap within that width; this sentence needs at least three
  // lines.
  const TSize wrapped = backend_->MeasureText(font, sentence, 120);
  EXPECT_LE(wrapped.cx, 120);
  EXPECT_GE(wrapped.cy, 3 * narrow.cy);
  const TSize regular = backend_->MeasureText(font, "abcdefgh", 0);
  font.SetStyle({fsBold});
  EXPECT_GT(backend_->MeasureText(font, "abcdefgh", 0).cx, regular.cx);

  auto* label = Create<TLabel>(form_.get());
  label->SetParent(form_.get());
  label->SetFont(font);
  label->SetCaption("Auto-sized");
  // Once its caption is set, the label takes the width the backend measures for that text in its
  // font.
  EXPECT_EQ(label->Width(), backend_->MeasureText(font, "Auto-sized", 0).cx);
}

TEST_F(QtPaintTest, RepaintsDuringALongOperationAreThrottled) {
  auto* bar = Create<TProgressBar>(form_.get());
  bar->SetParent(form_.get());
  bar->SetBounds(10, 10, 200, 16);
  bar->SetMax(1000000);
  form_->Show();
  backend_->Flush();
  const long before = backend_->FlushCount();
  const auto start = std::chrono::steady_clock::now();
  int position = 0;
  // ProcessMessages runs after every step for 400 ms, as a long operation would call it; only the
  // throttle keeps each call from flushing.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(400)) {
    bar->SetPosition(++position);
    ProcessMessages();
  }
  const auto elapsed_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const long flushes = backend_->FlushCount() - before;
  EXPECT_GT(position, 1000) << "ProcessMessages is cheap";
  EXPECT_GE(flushes, 1) << "the bar moves during the operation";
  // At most one flush per repaint interval, plus one; for example, 400 ms elapsed with a 40 ms
  // interval would allow 11.
  EXPECT_LE(flushes, elapsed_ms / qt::QtBackend::kRepaintIntervalMs + 1) << position << " updates";

  const long flushed = backend_->FlushCount();
  bar->SetPosition(bar->Max() / 2);
  // Repaint flushes at once, outside the throttle, and exactly once.
  bar->Repaint();
  EXPECT_EQ(backend_->FlushCount(), flushed + 1) << "Repaint brings the widgets up to date at once";
  // Half the maximum should fill about half the bar, within five hundredths.
  EXPECT_NEAR(FilledShare(WidgetOf(*bar)), 0.5, 0.05);
}

// A fresh directory for the pictures of one test, removed afterwards.
struct ScreenshotDir {
  // The steady clock count makes the name new for each test, so pictures from different runs do
  // not mix.
  ScreenshotDir()
      : dir(std::filesystem::temp_directory_path() /
            ("wenmoor-shots-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {}
  ~ScreenshotDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing in the destructor.
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

// ScreenshotDir is listed as the first base, so it is built before QtPaintTest and dir is ready to
// pass to it; it is also destroyed last.
class QtScreenshotTest : private ScreenshotDir, public QtPaintTest {
 protected:
  QtScreenshotTest() : QtPaintTest(dir) {}
};

TEST_F(QtScreenshotTest, FormsArePhotographedWhenShownAndWhenTheirPageChanges) {
  auto add_page = [&](const std::string& name, TColor color) {
    auto* page = Create<TForm>(form_.get());
    page->SetName(name);
    page->SetParent(form_.get());
    page->SetBounds(0, 0, 300, 200);
    page->SetColor(color);
    page->Show();
    return page;
  };
  TForm* one = add_page("PageOne", clBlack);
  // What OnShow fills in is in the picture: it is taken at the next flush.
  form_->OnShow.Assign([one](TObject*) { one->SetColor(clWhite); });
  form_->Show();
  // Show takes no picture; the picture is taken at the next flush, after OnShow has turned PageOne
  // white.
  EXPECT_TRUE(backend_->Screenshots().empty());
  backend_->Flush();
  ASSERT_EQ(backend_->Screenshots().size(), 1u);
  // Names are a running number, the form's name and the name of the page shown.
  EXPECT_EQ(backend_->Screenshots()[0].filename(), "001-Main-PageOne.png");
  QImage first(QString::fromStdString(backend_->Screenshots()[0].string()));
  EXPECT_EQ(first.size(), QSize(300, 200));
  EXPECT_EQ(first.pixelColor(150, 100), QColor(255, 255, 255));

  // A flush with nothing changed takes no new picture; adding PageTwo is a change, and it gets
  // number 002.
  backend_->Flush();
  EXPECT_EQ(backend_->Screenshots().size(), 1u) << "nothing changed, no new picture";
  add_page("PageTwo", clYellow);
  backend_->Flush();
  ASSERT_EQ(backend_->Screenshots().size(), 2u);
  EXPECT_EQ(backend_->Screenshots()[1].filename(), "002-Main-PageTwo.png");
  EXPECT_EQ(QImage(QString::fromStdString(backend_->Screenshots()[1].string())).pixelColor(150, 100),
            QColor(255, 255, 0));

  // The click is queued before ShowMessage, which blocks; the message box is photographed too,
  // making the third picture.
  Later([] { ButtonIn(ModalWindow(), "OK")->click(); }, 50);
  ShowMessage("Saved as a picture too");
  ASSERT_EQ(backend_->Screenshots().size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(backend_->Screenshots()[2]));
}

// Qt asked for and unable to start is an error, not a silent run; Qt chosen
// for a display that does not answer gives way (with a notice) to what a
// run without a display gets: here, with no terminal, nobody to ask.
TEST(QtBackendChoice, AQtThatCannotStartIsNeverSilent) {
  // expected is the backend's Name, or empty when ChooseBackend must throw; mentions is text that
  // the notice or the error must contain.
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;  // empty: EBackendUnavailable
    std::string mentions;  // in the notice or the error
  };
  const std::vector<Case> cases = {
      {{{"WENMOOR_UI", "qt"}}, "", "no display"},
      {{{"WENMOOR_UI", "qt"}, {"DISPLAY", ":97"}}, "", "DISPLAY=:97"},
      {{{"DISPLAY", ":97"}}, "none", "DISPLAY=:97"},
      {{{"WENMOOR_UI", "qt"}, {"QT_QPA_PLATFORM", "nosuchplatform"}}, "", "nosuchplatform"},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, "qt", ""},
      {{{"WENMOOR_UI", "qt"}, {"QT_QPA_PLATFORM", "offscreen"}}, "qt", ""},
  };
  for (const Case& c : cases) {
    // Answers from the case's map, and nullopt for any variable the case leaves unset.
    const EnvLookup env = [&c](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    std::string said;
    try {
      std::unique_ptr<UiBackend> backend =
          ChooseBackend(env, [&](const std::string& line) { said += line; }, /*person_at_terminal=*/false);
      ASSERT_NE(backend, nullptr);
      EXPECT_EQ(backend->Name(), c.expected) << said;
    } catch (const EBackendUnavailable& e) {
      EXPECT_EQ(c.expected, "") << e.what();
      said = e.what();
    }
    // When a case expects no mention, a backend that starts must not print any notice.
    if (c.mentions.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.mentions), std::string::npos) << said;
    }
  }
}

}  // namespace
}  // namespace wenmoor
