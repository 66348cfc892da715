#include "base/qt_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStaticText>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kv {

void NameWidget(QWidget* widget, const char* name, const std::string& caption) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setAccessibleName(QtUi::DisplayText(caption));
  widget->setAccessibleDescription(QString::fromUtf8(name));
}

void Show(QPushButton* widget, const Button& button) {
  widget->setText(QtUi::DisplayText(button.caption));
  widget->setEnabled(button.enabled);
  widget->setVisible(button.visible);
  if (widget->isDefault() != button.is_default) {
    widget->setDefault(button.is_default);
  }
}

void Show(QLabel* widget, const Label& label) {
  widget->setText(QtUi::DisplayText(label.caption));
  widget->setEnabled(label.enabled);
  widget->setVisible(label.visible);
}

void Show(QCheckBox* widget, const CheckBox& box) {
  widget->setText(QtUi::DisplayText(box.caption));
  widget->setChecked(box.checked);
  widget->setEnabled(box.enabled);
  widget->setVisible(box.visible);
}

void Show(QLineEdit* widget, const TextBox& box) {
  const QString text = QtUi::DisplayText(box.text);
  if (widget->text() != text) {
    const QSignalBlocker own_update(widget);
    widget->setText(text);
  }
  widget->setEnabled(box.enabled);
  widget->setVisible(box.visible);
}

}  // namespace kv

namespace kv {

void BindText(QLineEdit* widget, TextBox& box, std::function<void()> changed) {
  QObject::connect(widget, &QLineEdit::textChanged, widget,
                   [&box, changed = std::move(changed)](const QString& text) {
                     box.text = text.toStdString();
                     if (changed) {
                       changed();
                     }
                   });
}

namespace {

// The texts value labels laid out last, newest last, each for its font and for the painter's
// transformation it was drawn with (where on the screen: Qt lays a static text out again when it
// is drawn with another). The cache is a child of the application, so it goes before Qt's fonts.
class LaidOutTexts final : public QObject {
 public:
  static LaidOutTexts& Get() {
    static QPointer<LaidOutTexts> cache;
    if (cache.isNull()) {
      cache = new LaidOutTexts(QCoreApplication::instance());
    }
    return *cache;
  }
  const QStaticText& Find(const QString& text, const QFont& font, const QTransform& where) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return e.text == text && e.where == where && e.font == font;
    });
    if (found != entries_.end()) {
      return found->laid_out;
    }
    if (entries_.size() >= kEntries) {
      entries_.pop_front();
    }
    QStaticText laid_out;
    laid_out.setTextFormat(Qt::PlainText);
    laid_out.setText(text);
    laid_out.prepare(where, font);
    ++made_;
    entries_.push_back(Entry{text, font, where, laid_out});
    return entries_.back().laid_out;
  }
  std::uint64_t Made() const { return made_; }

 private:
  explicit LaidOutTexts(QObject* parent) : QObject(parent) {}
  struct Entry {
    QString text;
    QFont font;
    QTransform where;
    QStaticText laid_out;
  };
  // A window's few value labels, each showing a few values in turn.
  static constexpr std::size_t kEntries = 32;
  std::deque<Entry> entries_;
  std::uint64_t made_ = 0;
};

}  // namespace

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

std::uint64_t ValueLabel::LayoutsMade() {
  return QCoreApplication::instance() != nullptr ? LaidOutTexts::Get().Made() : 0;
}

void ValueLabel::paintEvent(QPaintEvent* event) {
  const QString shown = text();
  const bool simple = textFormat() == Qt::PlainText && !wordWrap() && pixmap().isNull() &&
                      !shown.contains(QLatin1Char('\n'));
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().brush(backgroundRole()));
  if (!simple) {
    painter.end();
    QLabel::paintEvent(event);
    return;
  }
  painter.setFont(font());
  const QStaticText& laid_out = LaidOutTexts::Get().Find(shown, font(), painter.deviceTransform());
  const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QSizeF size = laid_out.size();
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  qreal x = box.left();
  if (align & Qt::AlignRight) {
    x = box.right() + 1 - size.width();
  } else if (align & Qt::AlignHCenter) {
    x = box.left() + (box.width() - size.width()) / 2;
  }
  qreal y = box.top() + (box.height() - size.height()) / 2;
  if (align & Qt::AlignTop) {
    y = box.top();
  } else if (align & Qt::AlignBottom) {
    y = box.bottom() + 1 - size.height();
  }
  painter.setPen(palette().color(foregroundRole()));
  painter.drawStaticText(QPointF(x, y), laid_out);
}

namespace {

class FrameCachingStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_PanelLineEdit || frame == nullptr || option->rect.isEmpty() ||
        painter->device() == nullptr) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const Key key{option->rect.size(), option->state,     option->palette.cacheKey(),
                  frame->lineWidth,    option->direction, painter->device()->devicePixelRatio()};
    auto found = std::find_if(panels_.begin(), panels_.end(),
                              [&key](const Panel& panel) { return panel.key == key; });
    if (found == panels_.end()) {
      if (panels_.size() >= kPanels) {
        panels_.erase(panels_.begin());
      }
      QImage image((QSizeF(key.size) * key.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(key.ratio);
      image.fill(Qt::transparent);
      QStyleOptionFrame at_origin(*frame);
      at_origin.rect.moveTo(0, 0);
      QPainter on_panel(&image);
      QProxyStyle::drawPrimitive(element, &at_origin, &on_panel, widget);
      on_panel.end();
      panels_.push_back({key, std::move(image)});
      found = panels_.end() - 1;
    }
    painter->drawImage(option->rect.topLeft(), found->image);
  }

 private:
  // What the frame's pixels depend on.
  struct Key {
    QSize size;
    QStyle::State state;
    qint64 palette;
    int line_width;
    Qt::LayoutDirection direction;
    qreal ratio;
    bool operator==(const Key& other) const {
      return size == other.size && state == other.state && palette == other.palette &&
             line_width == other.line_width && direction == other.direction && ratio == other.ratio;
    }
  };
  struct Panel {
    Key key;
    QImage image;
  };
  // A window has a few sizes and states of such boxes; the oldest panel goes first.
  static constexpr std::size_t kPanels = 16;
  mutable std::vector<Panel> panels_;
};

}  // namespace

QStyle* CachedFrameStyle() {
  // One for the program, made with the application's style and owned by the application.
  static QPointer<QStyle> style;
  if (style.isNull()) {
    style = new FrameCachingStyle(QApplication::style()->name());
    style->setParent(qApp);
  }
  return style.data();
}

namespace {

// While a box holds fewer lines than it shows, its scroll bar's page step is the number of lines,
// so it changes with every line that comes or goes, and every change repaints the bar (a gradient
// the height of the box). With nothing to scroll the handle fills the groove whatever the step:
// such a change is not repainted.
class TrafficScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override {
    if (change == SliderStepsChange && minimum() == maximum()) {
      return;
    }
    QScrollBar::sliderChange(change);
  }
};

// How far a one-line block is drawn, in its layout's coordinates; none when it is not laid out.
std::optional<qreal> DrawnWidth(const QTextBlock& line) {
  const QTextLayout* layout = line.layout();
  if (layout == nullptr || layout->lineCount() != 1) {
    return std::nullopt;
  }
  const QTextLine laid_out = layout->lineAt(0);
  return laid_out.x() + laid_out.naturalTextWidth();
}

// Brings a line of the box from `was` to `is` by taking out and then putting in only the
// characters between what both begin and end with, and returns the part of the line that looks
// different now, in the layout's coordinates (none when the line was not laid out to tell).
// Qt's plain-text layout repaints a line alone only for a change that stays inside it, and it
// reckons a replacement as long as what went and what came together.
std::optional<QRectF> PutInWithinLine(QTextCursor& cursor, const QTextBlock& line,
                                      const QString& was, const QString& is) {
  qsizetype head = 0;
  while (head < was.size() && head < is.size() && was[head] == is[head]) {
    ++head;
  }
  qsizetype tail = 0;
  while (tail < was.size() - head && tail < is.size() - head &&
         was[was.size() - 1 - tail] == is[is.size() - 1 - tail]) {
    ++tail;
  }
  const int at = line.position() + static_cast<int>(head);
  const qsizetype gone = was.size() - head - tail;
  const qsizetype came = is.size() - head - tail;
  const std::optional<qreal> width_before = DrawnWidth(line);
  // The new characters go in behind the old ones, and then the old ones go. The box takes a
  // change for one within its line while the change's position plus the characters it took out
  // and put in stays inside the line as the change leaves it: put in first, the line is long
  // enough for that; taken out first, a long middle of a line reaches past its end.
  if (came > 0) {
    cursor.setPosition(at + static_cast<int>(gone));
    cursor.insertText(is.mid(head, came));
  }
  if (gone > 0) {
    cursor.setPosition(at);
    cursor.setPosition(at + static_cast<int>(gone), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  const std::optional<qreal> width_after = DrawnWidth(line);
  if (!width_before || !width_after) {
    return std::nullopt;
  }
  // From the character before the change (a glyph next to it may be drawn otherwise with it) to
  // the one after it. The characters before the change are the same as before, and so is where
  // they stand; those after it stand where they stood if the line kept its width. Otherwise the
  // rest of the line moved, as far as the longer of the two lines.
  const QTextLayout* layout = line.layout();
  const QTextLine laid_out = layout->lineAt(0);
  const qreal left = laid_out.cursorToX(static_cast<int>(std::max<qsizetype>(head - 1, 0)));
  const qreal right = *width_before == *width_after
                          ? laid_out.cursorToX(static_cast<int>(std::min<qsizetype>(
                                head + came + 1, static_cast<qsizetype>(is.size()))))
                          : std::max(*width_before, *width_after);
  return QRectF(layout->position().x() + left, layout->position().y() + laid_out.y(), right - left,
                laid_out.height());
}

}  // namespace

TrafficBox::TrafficBox(QWidget* parent, const char* name, const std::string& caption)
    : QPlainTextEdit(parent) {
  NameWidget(this, name, caption);
  setVerticalScrollBar(new TrafficScrollBar(Qt::Vertical, this));
  setReadOnly(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  // The box is only ever written by Show: an undo history would grow with every exchange.
  document()->setUndoRedoEnabled(false);
  PlainGlyphs();
}

void TrafficBox::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    PlainGlyphs();
  }
}

void TrafficBox::PlainGlyphs() {
  // The log's characters need no shaping in a fixed-pitch font: each is its glyph, one cell
  // wide. Without shaping each new line is laid out and drawn at a fraction of the cost.
  QFont plain = font();
  if (plain.styleStrategy() & QFont::PreferNoShaping || !QFontInfo(plain).fixedPitch()) {
    return;
  }
  plain.setStyleStrategy(
      static_cast<QFont::StyleStrategy>(plain.styleStrategy() | QFont::PreferNoShaping));
  setFont(plain);
}

void TrafficBox::Show(const std::string& text) {
  // A CR at the very end waits for its LF, so that the pair gives one line break.
  std::string_view now(text);
  if (!now.empty() && now.back() == '\r') {
    now.remove_suffix(1);
  }
  if (now == shown_) {
    return;
  }
  QTextCursor cursor(document());
  if (now.substr(0, shown_.size()) == shown_) {
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QtUi::DisplayText(std::string(now.substr(shown_.size()))));
  } else {
    // From the first line that differs on; the box counts a line break as one character, as
    // DisplayText gives it.
    const auto differs = std::mismatch(shown_.begin(), shown_.end(), now.begin(), now.end());
    const std::size_t first = static_cast<std::size_t>(differs.first - shown_.begin());
    const std::size_t before = first == 0 ? std::string::npos : shown_.rfind('\n', first - 1);
    const std::size_t line = before == std::string::npos ? 0 : before + 1;
    const int start = static_cast<int>(QtUi::DisplayText(shown_.substr(0, line)).size());
    const QStringList old_lines = QtUi::DisplayText(shown_.substr(line)).split(QLatin1Char('\n'));
    const QStringList new_lines =
        QtUi::DisplayText(std::string(now.substr(line))).split(QLatin1Char('\n'));
    qsizetype differ = 0;
    if (old_lines.size() == new_lines.size()) {
      for (qsizetype i = 0; i < old_lines.size(); ++i) {
        differ += old_lines[i] == new_lines[i] ? 0 : 1;
      }
    }
    if (old_lines.size() == new_lines.size() && differ <= kLinesInPlace) {
      // As many lines as before, a few of them changed (a window refilling its log with the
      // next exchange's frames): each is put in within its own line. Qt would repaint each such
      // line across the whole box; only the characters that changed look different, so the box
      // repaints just those (a reply's few new digits). Anything else that moved (the text
      // scrolled, the lines' height changed) repaints it all.
      const int number = document()->findBlock(start).blockNumber();
      const qreal height = document()->documentLayout()->documentSize().height();
      const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
      QRegion changed;
      bool all = false;
      viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
      for (qsizetype i = 0; i < new_lines.size(); ++i) {
        if (old_lines[i] == new_lines[i]) {
          continue;
        }
        const QTextBlock block = document()->findBlockByNumber(number + static_cast<int>(i));
        const std::optional<QRectF> rect =
            PutInWithinLine(cursor, block, old_lines[i], new_lines[i]);
        if (!rect) {
          all = true;
          continue;
        }
        const QRectF in_view =
            rect->translated(blockBoundingGeometry(block).translated(contentOffset()).topLeft());
        // A pixel more to either side, for a glyph's antialiased edge.
        changed += in_view.toAlignedRect().adjusted(-1, 0, 1, 0);
      }
      viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
      all = all || document()->documentLayout()->documentSize().height() != height ||
            scrolled != QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
      if (all) {
        viewport()->update();
      } else {
        viewport()->update(changed);
      }
    } else {
      cursor.setPosition(start);
      cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
      if (line < now.size()) {
        cursor.insertText(new_lines.join(QLatin1Char('\n')));
      } else {
        cursor.removeSelectedText();
      }
    }
  }
  shown_.assign(now);
  // The caret stays at the end as the text changes before it. Moving it there again would lay
  // the last line out once more to find where it stands; that is needed only when the box can
  // scroll sideways to show it, or when a selection is to go.
  const QTextCursor caret = textCursor();
  if (!caret.atEnd() || caret.hasSelection() || horizontalScrollBar()->maximum() > 0) {
    moveCursor(QTextCursor::End);
  }
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace kv
