#include "base/qt_widgets.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/event_count.h"
#include "support/qt_app.h"

namespace kv {
namespace {

// What the document of a box was told: every change as (position, removed, added).
struct Changes {
  explicit Changes(QPlainTextEdit& box) {
    QObject::connect(box.document(), &QTextDocument::contentsChange,
                     [this](int position, int removed, int added) {
                       seen.push_back({position, removed, added});
                     });
  }
  struct Change {
    int position;
    int removed;
    int added;
  };
  std::vector<Change> seen;
};

TEST(TrafficBox, AppendsWhatIsNewAndRefillsOnlyAReplacedLog) {
  test::QtApp();
  TrafficBox box(nullptr, "datanz", "Ausgetauschte Daten");
  EXPECT_TRUE(box.isReadOnly());
  EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(box.lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(box.accessibleName(), QStringLiteral("Ausgetauschte Daten"));
  EXPECT_EQ(box.accessibleDescription(), QStringLiteral("datanz"));
  box.resize(300, 80);

  std::string log = "PC -> KV  S";
  box.Show(log);
  Changes changes(box);
  for (int i = 0; i < 40; ++i) {
    const int before = box.document()->characterCount() - 1;
    const std::string line = "PC <- KV  Zeile " + std::to_string(i) + " \xC3\xA4<CR>";
    log += "\r\n" + line;
    box.Show(log);
    // Only the new line went in, at the end; nothing before it was taken out.
    ASSERT_EQ(changes.seen.size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(changes.seen.back().removed, 0);
    EXPECT_EQ(changes.seen.back().position, before);
    EXPECT_EQ(box.document()->lastBlock().text(), QString::fromUtf8(line.c_str()));
    // The caret is at the end and the newest line shows.
    EXPECT_EQ(box.textCursor().position(), box.document()->characterCount() - 1);
    EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
  }
  EXPECT_EQ(box.document()->blockCount(), 41);
  EXPECT_EQ(box.toPlainText(), QtUi::DisplayText(log));

  // The same text again changes nothing.
  changes.seen.clear();
  box.Show(log);
  EXPECT_TRUE(changes.seen.empty());

  // A CR that ends the text waits for its LF: the pair is one line break.
  log += "\r";
  box.Show(log);
  log += "\nPC -> KV  A";
  box.Show(log);
  EXPECT_EQ(box.toPlainText(), QtUi::DisplayText(log));
  EXPECT_EQ(box.document()->blockCount(), 42);

  // Emptied, then filled again with a text of the same length: shown as it is.
  box.Show("");
  EXPECT_EQ(box.toPlainText(), QString());
  box.Show("PC -> KV  S");
  box.Show("PC -> KV  T");
  EXPECT_EQ(box.toPlainText(), QStringLiteral("PC -> KV  T"));
  box.Show("anders");
  EXPECT_EQ(box.toPlainText(), QStringLiteral("anders"));
}

// A traffic box of that size on screen; null when the display does not show it.
std::unique_ptr<TrafficBox> ShownTrafficBox(QSize size) {
  test::QtApp();
  auto box = std::make_unique<TrafficBox>(nullptr, "datanz", "Ausgetauschte Daten");
  box->resize(size);
  box->show();
  if (!QTest::qWaitForWindowExposed(box.get())) {
    return nullptr;
  }
  return box;
}

std::string Exchange(int n, int lines) {
  std::string log = "PC -> KV  S\r\nPC <- KV  A\r\nPC -> KV  >\xC3\xBF<CR>";
  for (int i = 3; i < lines; ++i) {
    log += "\r\nPC <- KV  Antwort " + std::to_string(n) + "." + std::to_string(i) + "<CR>";
  }
  return log;
}

// A window that empties its log at each exchange fills it with much the same lines again: only
// the lines from the first that differs are put in again, and the scroll bar is not repainted
// while everything fits.
TEST(TrafficBox, ALogFilledAgainChangesOnlyFromItsFirstDifferentLine) {
  const std::unique_ptr<TrafficBox> shown = ShownTrafficBox(QSize(400, 240));
  ASSERT_NE(shown, nullptr);
  TrafficBox& box = *shown;
  box.Show(Exchange(0, 5));
  QCoreApplication::processEvents();
  Changes changes(box);
  test::EventCount bar(*box.verticalScrollBar(), QEvent::Paint);
  test::EventCount text(*box.viewport(), QEvent::Paint);
  const int three_lines = box.document()->findBlockByNumber(3).position();

  for (int n = 1; n <= 6; ++n) {
    changes.seen.clear();
    const std::string log = Exchange(n, n % 2 == 0 ? 5 : 4);
    box.Show(log);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.toPlainText(), QtUi::DisplayText(log));
    ASSERT_EQ(changes.seen.size(), 1U) << n;
    EXPECT_EQ(changes.seen.front().position, three_lines) << n;
    EXPECT_EQ(box.textCursor().position(), box.document()->characterCount() - 1);
  }
  // A shorter log, the same log emptied, a log that differs in its first line.
  for (const std::string& log : {std::string("PC -> KV  S"), std::string(), Exchange(7, 3),
                                 std::string("PC -> KV  T\r\nPC <- KV  A")}) {
    box.Show(log);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.toPlainText(), QtUi::DisplayText(log));
  }
  EXPECT_GT(text.count, 0);
  EXPECT_EQ(bar.count, 0);
  // Nothing to undo is kept, however many exchanges the box shows.
  EXPECT_EQ(box.document()->availableUndoSteps(), 0);

  // More lines than the box shows: now the bar has something to show, and shows it.
  std::string long_log = Exchange(8, 5);
  for (int i = 0; i < 30; ++i) {
    long_log += "\r\nPC <- KV  Zeile " + std::to_string(i);
  }
  box.Show(long_log);
  QCoreApplication::processEvents();
  EXPECT_GT(bar.count, 0);
  EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
}

// The caret follows the log's end however the text changed before it: a last line wider than
// the box scrolls the box sideways to the caret, a selection the user made goes, and a box with
// nothing to scroll sideways keeps its caret at the end.
TEST(TrafficBox, TheCaretFollowsTheEndAndALongLastLineScrollsToIt) {
  const std::unique_ptr<TrafficBox> shown = ShownTrafficBox(QSize(200, 120));
  ASSERT_NE(shown, nullptr);
  TrafficBox& box = *shown;
  const auto at_end = [&box] {
    return box.textCursor().position() == box.document()->characterCount() - 1 &&
           !box.textCursor().hasSelection();
  };
  box.Show("PC -> KV  S\r\nPC <- KV  A");
  box.Show("PC -> KV  S\r\nPC <- KV  B");
  EXPECT_TRUE(at_end());
  EXPECT_EQ(box.horizontalScrollBar()->value(), 0);

  const std::string wide = "PC <- KV  >" + std::string(80, '7') + "<CR>";
  box.Show("PC -> KV  S\r\n" + wide);
  EXPECT_TRUE(at_end());
  EXPECT_GT(box.horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(box.horizontalScrollBar()->value(), 0);

  // Scrolled back by hand: the next change brings the caret into view again.
  box.horizontalScrollBar()->setValue(0);
  box.Show("PC -> KV  S\r\n" + wide.substr(0, wide.size() - 5) + "8<CR>");
  EXPECT_TRUE(at_end());
  EXPECT_GT(box.horizontalScrollBar()->value(), 0);

  // A selection made in the box goes with the next change, as the caret moves to the end.
  box.Show("PC -> KV  S\r\nPC <- KV  A");
  box.selectAll();
  ASSERT_TRUE(box.textCursor().hasSelection());
  box.Show("PC -> KV  S\r\nPC <- KV  N");
  EXPECT_TRUE(at_end());
}

int DifferingPixels(const QImage& a, const QImage& b);

// The frames of a power monitor's exchange: its request, the reply's digits, the last line.
std::string ReplyFrames(const char* reply, const char* last) {
  return std::string("PC -> KV  S\r\nPC <- KV  A\r\nPC -> KV  >\xC3\xBF<CR>\r\nPC <- KV  >") +
         reply + "<CR>\r\n" + last;
}

// A window that refills its log with the next exchange's frames has as many lines as before, a
// few of them different: those lines are put in, each in its own, and only they are repainted.
// Where more lines differ, or another number of them, the text from the first is put in anew.
TEST(TrafficBox, ALogRefilledWithAFewChangedLinesRepaintsThoseLines) {
  const std::unique_ptr<TrafficBox> shown = ShownTrafficBox(QSize(600, 200));
  ASSERT_NE(shown, nullptr);
  TrafficBox& box = *shown;
  box.Show(ReplyFrames("01B203B62EDE19E000800005", "PC -> KV  A"));
  QCoreApplication::processEvents();
  const int line = QFontMetrics(box.font()).lineSpacing();
  struct Case {
    const char* what;
    std::string log;
    // At most, the line of the caret (the last) included; 0: the box may repaint all it shows.
    int lines_repainted;
  };
  const Case cases[] = {
      {"the reply", ReplyFrames("01B203B62EDE19E000900005", "PC -> KV  A"), 2},
      {"the reply and the last line", ReplyFrames("01B303B62EDE19E000900005", "PC -> KV  N"), 2},
      {"the reply from its start to its end",
       ReplyFrames("E1B303B62EDE19E000900035", "PC -> KV  N"), 2},
      {"a line emptied", ReplyFrames("01B303B62EDE19E000900005", ""), 0},
      {"a line filled again", ReplyFrames("01B303B62EDE19E000900005", "PC -> KV  \xC3\xA4"), 1},
      {"a line more", ReplyFrames("01B303B62EDE19E000900005", "PC -> KV  A\r\nPC <- KV  A"), 0},
      {"a line less", ReplyFrames("01B303B62EDE19E000900005", "PC -> KV  A"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::PaintedRegion painted(*box.viewport());
    box.Show(c.log);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.toPlainText(), QtUi::DisplayText(c.log));
    EXPECT_EQ(box.textCursor().position(), box.document()->characterCount() - 1);
    if (c.lines_repainted > 0) {
      EXPECT_FALSE(painted.region.isEmpty());
      EXPECT_LE(painted.region.boundingRect().height(), c.lines_repainted * line + line / 2 + 4);
    }
  }
  // Every line different: put in anew, as one text.
  std::string other;
  for (int i = 0; i < 5; ++i) {
    other += (i == 0 ? "" : "\r\n") + std::string("PC <- KV  Zeile ") + std::to_string(i);
  }
  box.Show(other);
  EXPECT_EQ(box.toPlainText(), QtUi::DisplayText(other));
}

// What a window shows of the box: its pixels in the window's backing store, as painted so far.
QImage OnScreen(QWidget& widget) {
  return widget.screen()->grabWindow(widget.winId()).toImage();
}

// A changed line is repainted only where its characters changed, and what the box then shows
// is what a box shows that gets the same log at once, in a proportional and in a fixed-pitch
// font, and in a box too low for the whole log.
TEST(TrafficBox, ALineChangedInPlaceLooksAsIfShownAnew) {
  struct Look {
    QFont font;
    QSize size;  // the lower one shows the log's last lines, scrolled down
  };
  for (const Look& look :
       {Look{QApplication::font(), QSize(420, 150)},
        Look{QFontDatabase::systemFont(QFontDatabase::FixedFont), QSize(420, 150)},
        Look{QFontDatabase::systemFont(QFontDatabase::FixedFont), QSize(420, 60)}}) {
    const QFont& font = look.font;
    SCOPED_TRACE(font.family().toStdString() + " " + std::to_string(look.size.height()));
    const std::unique_ptr<TrafficBox> shown = ShownTrafficBox(look.size);
    ASSERT_NE(shown, nullptr);
    TrafficBox& box = *shown;
    box.setFont(font);
    box.Show(ReplyFrames("01B203B62EDE19E000800005", "PC -> KV  A"));
    QCoreApplication::processEvents();
    if (look.size.height() < 100) {
      ASSERT_GT(box.verticalScrollBar()->value(), 0);
    }
    const QFontMetrics metrics(box.font());
    struct Case {
      const char* what;
      std::string log;
      int changed_characters;  // 0: not told
    };
    const Case cases[] = {
        {"one digit", ReplyFrames("01B203B62EDE19E000900005", "PC -> KV  A"), 1},
        {"two digits far apart", ReplyFrames("01B203B62EDE19E000900015", "PC -> KV  A"), 0},
        {"a digit and the last line", ReplyFrames("01B303B62EDE19E000900015", "PC -> KV  N"), 0},
        {"a narrow digit for a wide one", ReplyFrames("11B303B62EDE19E000900015", "PC -> KV  N"),
         0},
        {"a shorter reply", ReplyFrames("11B303B62EDE19E0009", "PC -> KV  N"), 0},
        {"a longer reply", ReplyFrames("11B303B62EDE19E00090001544", "PC -> KV  N"), 0},
        {"a line emptied", ReplyFrames("11B303B62EDE19E00090001544", ""), 0},
        {"a line filled again", ReplyFrames("11B303B62EDE19E00090001544", "PC -> KV  \xC3\xA4"), 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      test::PaintedRegion painted(*box.viewport());
      box.Show(c.log);
      QCoreApplication::processEvents();
      ASSERT_EQ(box.toPlainText(), QtUi::DisplayText(c.log));
      EXPECT_FALSE(painted.region.isEmpty());
      if (c.changed_characters > 0) {
        // The changed characters and one to either side, not the line across the box.
        EXPECT_LE(painted.region.boundingRect().width(),
                  (c.changed_characters + 2) * metrics.maxWidth() + 2);
      }
      const std::unique_ptr<TrafficBox> fresh = ShownTrafficBox(box.size());
      ASSERT_NE(fresh, nullptr);
      fresh->setFont(font);
      fresh->Show(c.log);
      QCoreApplication::processEvents();
      const QImage got = OnScreen(box);
      const QImage expected = OnScreen(*fresh);
      ASSERT_EQ(got.size(), expected.size());
      EXPECT_EQ(DifferingPixels(got, expected), 0);
    }
  }
}

// The log in a fixed-pitch font is drawn without shaping (each character its glyph), and looks
// as a text box draws it with shaping, the characters a traffic log holds included.
TEST(TrafficBox, AFixedPitchLogIsDrawnUnshapedAndLooksTheSame) {
  test::QtApp();
  QFont courier(QStringLiteral("Courier"));
  courier.setStyleHint(QFont::TypeWriter);
  courier.setFixedPitch(true);
  if (!QFontInfo(courier).fixedPitch()) {
    GTEST_SKIP() << "no fixed-pitch font here";
  }
  TrafficBox box(nullptr, "datanz", "Ausgetauschte Daten");
  QPlainTextEdit shaped;
  for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&box), &shaped}) {
    edit->setFont(courier);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->resize(520, 160);
  }
  EXPECT_TRUE(box.font().styleStrategy() & QFont::PreferNoShaping);
  EXPECT_FALSE(shaped.font().styleStrategy() & QFont::PreferNoShaping);
  const std::string log =
      "PC -> KV  S\r\nPC <- KV  A\r\nPC -> KV  >\xC3\xBF<CR>\r\n"
      "PC <- KV  >01B203B62EDE19E000800005<CR>\r\nPC -> KV  Ve fi ffl WAV \xC3\xA4\xC3\xB6\xC3\x9F";
  box.Show(log);
  shaped.setPlainText(QtUi::DisplayText(log));
  box.moveCursor(QTextCursor::Start);
  shaped.moveCursor(QTextCursor::Start);
  const QImage got = box.viewport()->grab().toImage();
  const QImage expected = shaped.viewport()->grab().toImage();
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(DifferingPixels(got, expected), 0);
}

TEST(BindText, EveryChangeOfTheTextReachesTheLogicButTheViewsOwnDoNot) {
  test::QtApp();
  QLineEdit edit;
  TextBox box;
  int changed = 0;
  BindText(&edit, box, [&] { ++changed; });

  // A program's setText, the accessibility interface (as screen readers, voice control and test
  // tools set a value), pasting, and typing.
  edit.setText(QStringLiteral("012"));
  EXPECT_EQ(box.text, "012");
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&edit);
  ASSERT_NE(access, nullptr);
  access->setText(QAccessible::Value, QStringLiteral("345"));
  EXPECT_EQ(box.text, "345");
  ASSERT_NE(access->editableTextInterface(), nullptr);
  access->editableTextInterface()->replaceText(0, 3, QStringLiteral("6789"));
  EXPECT_EQ(box.text, "6789");
  QApplication::clipboard()->setText(QStringLiteral("50"));
  edit.selectAll();
  edit.paste();
  EXPECT_EQ(box.text, "50");
  edit.insert(QStringLiteral("1"));
  EXPECT_EQ(box.text, "501");
  const int by_others = changed;
  EXPECT_EQ(by_others, 5);

  // What the view shows of the logic's state is not handed back as a change.
  box.text = "7";
  Show(&edit, box);
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
  EXPECT_EQ(changed, by_others);
  // UTF-8 both ways.
  edit.setText(QStringLiteral("Kühl"));
  EXPECT_EQ(box.text, "K\xC3\xBChl");
}

// Pixels of two pictures that differ; they must be of one size.
int DifferingPixels(const QImage& a, const QImage& b) {
  int differ = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      differ += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
  }
  return differ;
}

// The values a probe shows come back in turn, and the connection test's window is made anew at
// each showing: a value already laid out for its place is not laid out again, neither when it
// comes back nor in the next window's label at the same place.
TEST(ValueLabel, AValueLaidOutOnceIsNotLaidOutAgain) {
  test::QtApp();
  const auto layouts_of_a_showing = [] {
    QWidget window;
    window.resize(200, 60);
    ValueLabel value(&window);
    value.setGeometry(20, 10, 120, 30);
    window.show();
    static_cast<void>(QTest::qWaitForWindowExposed(&window));
    value.repaint();
    const std::uint64_t before = ValueLabel::LayoutsMade();
    for (int round = 0; round < 2; ++round) {
      for (const char* text : {"2400", "4800", "9600", "19200"}) {
        value.setText(QString::fromUtf8(text));
        value.repaint();
      }
    }
    return ValueLabel::LayoutsMade() - before;
  };
  EXPECT_EQ(layouts_of_a_showing(), 4u);
  EXPECT_EQ(layouts_of_a_showing(), 0u);
}

// A value label draws its text as a plain-text label draws it, for each alignment, after a change
// of text and of font; a text it does not lay out itself (more than one line) is drawn by the
// label. It is plain by itself: a text that looks like markup is shown as it stands.
TEST(ValueLabel, DrawsItsTextAsALabelDoes) {
  test::QtApp();
  struct Case {
    const char* text;
    Qt::Alignment align;
  };
  const Case cases[] = {
      {"19200", Qt::AlignLeft | Qt::AlignVCenter},
      {"ungerade", Qt::AlignLeft | Qt::AlignVCenter},
      {"9600", Qt::AlignRight | Qt::AlignVCenter},
      {"Even", Qt::AlignHCenter | Qt::AlignTop},
      {"4800", Qt::AlignLeft | Qt::AlignBottom},
      {"zwei\nZeilen", Qt::AlignLeft | Qt::AlignVCenter},
      {"", Qt::AlignLeft | Qt::AlignVCenter},
      {"<b>9600</b>", Qt::AlignLeft | Qt::AlignVCenter},
  };
  QWidget window;
  window.resize(320, 120);
  QLabel plain(&window);
  plain.setTextFormat(Qt::PlainText);
  ValueLabel value(&window);
  EXPECT_EQ(value.textFormat(), Qt::PlainText);
  for (QLabel* label : {&plain, static_cast<QLabel*>(&value)}) {
    label->setGeometry(0, 0, 140, 44);
  }
  const auto same = [&](const char* what) {
    const QImage expected = plain.grab().toImage();
    const QImage got = value.grab().toImage();
    // Pixel by pixel: the value label is opaque, so its picture has no alpha channel.
    ASSERT_EQ(got.size(), expected.size()) << what;
    EXPECT_EQ(DifferingPixels(got, expected), 0) << what;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (QLabel* label : {&plain, static_cast<QLabel*>(&value)}) {
      label->setAlignment(c.align);
      label->setText(QString::fromUtf8(c.text));
    }
    same("text");
  }
  QFont bold = plain.font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.5);
  for (QLabel* label : {&plain, static_cast<QLabel*>(&value)}) {
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(QStringLiteral("19200"));
    label->setFont(bold);
  }
  same("font");
  for (QLabel* label : {&plain, static_cast<QLabel*>(&value)}) {
    label->setEnabled(false);
  }
  same("disabled");
}

// A box with the cached frame looks as one with the style's own, in each state it can be in and
// at each size; after a change of state or size the cache gives that state's frame, not the last.
TEST(CachedFrameStyle, ABoxLooksAsWithTheStylesOwnFrame) {
  test::QtApp();
  QWidget window;
  window.resize(400, 200);
  QLineEdit own(&window);
  QLineEdit cached(&window);
  cached.setStyle(CachedFrameStyle());
  struct Case {
    const char* what;
    QSize size;
    bool read_only;
    bool enabled;
    bool frame;
  };
  const Case cases[] = {
      {"read-only", {170, 24}, true, true, true},
      {"editable", {170, 24}, false, true, true},
      {"disabled", {170, 24}, true, false, true},
      {"wider", {230, 30}, true, true, true},
      {"without frame", {170, 24}, true, true, false},
      {"read-only again", {170, 24}, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (QLineEdit* box : {&own, &cached}) {
      box->resize(c.size);
      box->setReadOnly(c.read_only);
      box->setEnabled(c.enabled);
      box->setFrame(c.frame);
      box->setText(QStringLiteral("12.000V"));
    }
    const QImage expected = own.grab().toImage();
    const QImage got = cached.grab().toImage();
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(DifferingPixels(got, expected), 0);
  }
}

}  // namespace
}  // namespace kv
