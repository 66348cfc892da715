#include "power/qt_power_chart.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr int kMargin = 6;      // around everything
constexpr int kGap = 4;         // between a text and what it belongs to
constexpr int kTickLength = 4;  // a tick mark outside the plot
constexpr int kSwatch = 10;     // a legend entry's square of colour
constexpr int kLegendSpacing = 14;
// A series is drawn from a point this many pixels outside the strip being painted, so that the
// strip's pixels of each line come out as they do when the whole line is drawn.
constexpr int kStripReach = 3;
// A chart moving on drops or changes at most this many points at the front of a series.
constexpr std::size_t kFewest = 4;

const char* const kSeriesNames[PowerChart::kSeries] = {"Ladung %", "Kapazität %", "Netzteil V",
                                                       "Akku V", "Temperatur °C"};
const QColor kSeriesColours[PowerChart::kSeries] = {
    QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53), QColor(0xf6, 0xa6, 0x25),
    QColor(0x6d, 0x5f, 0xd5), QColor(0xbf, 0x59, 0x3e)};
const QColor kGridColour(0xe0, 0xe0, 0xe0);

bool OnVoltAxis(std::size_t series) {
  return series == 2 || series == 3;
}

QString TickText(double value) {
  return QString::number(std::llround(value));
}

QFont TitleFont(QFont font) {
  font.setBold(true);
  return font;
}

// Ticks at the multiples of step inside the range (the axes start and end on one).
std::vector<double> Multiples(AxisRange range, double step) {
  std::vector<double> values;
  if (!(step > 0.0) || !(range.high >= range.low)) {
    return values;
  }
  for (double v = std::ceil(range.low / step - 1e-9) * step; v <= range.high + 1e-9; v += step) {
    values.push_back(v);
  }
  return values;
}

// A step for the seconds that gives at most one tick for every 80 pixels.
double SecondsStep(AxisRange range, int width) {
  const double span = std::max(1.0, range.high - range.low);
  const double most = std::max(2, width / 80);
  for (double step :
       {1.0, 2.0, 5.0, 10.0, 15.0, 20.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1200.0, 1800.0}) {
    if (span / step <= most) {
      return step;
    }
  }
  double step = 3600.0;
  while (span / step > most) {
    step *= 2.0;
  }
  return step;
}

}  // namespace

PowerChart::PowerChart(QWidget* parent) : QWidget(parent) {
  // Everything is painted here, the background included.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setBackgroundRole(QPalette::Base);
  Layout();
}

QString PowerChart::SeriesName(std::size_t index) {
  return QString::fromUtf8(kSeriesNames[index]);
}

QString PowerChart::AxisTitle(Axis axis) {
  switch (axis) {
    case Axis::kSeconds:
      return QStringLiteral("Zeit in s");
    case Axis::kPercent:
      // Short enough to stand whole beside the plot; the legend names the series and units.
      return QStringLiteral("in % / °C");
    case Axis::kVolts:
      return QStringLiteral("Spannung in V");
  }
  return {};
}

void PowerChart::OnPlotResized(std::function<void()> resized) {
  resized_ = std::move(resized);
}

void PowerChart::SetAxes(const ChartAxes& axes) {
  if (axes == axes_) {
    return;
  }
  axes_ = axes;
  Layout();
  update();
}

void PowerChart::SetSeries(std::size_t index, std::vector<ChartPoint> points) {
  std::vector<ChartPoint>& drawn = series_.at(index);
  if (points == drawn) {
    return;
  }
  const QRegion changed = Changed(drawn, points);
  drawn = std::move(points);
  if (!changed.isEmpty()) {
    update(changed);
  }
}

QRegion PowerChart::Changed(const std::vector<ChartPoint>& drawn,
                            const std::vector<ChartPoint>& next) const {
  if (drawn.empty() && next.empty()) {
    return {};
  }
  if (drawn.empty() || next.empty()) {
    const std::vector<ChartPoint>& some = drawn.empty() ? next : drawn;
    return Strip(some.front().seconds, some.back().seconds);
  }
  // The longest run of points both have, after a few dropped or added at the front.
  std::size_t removed = 0;
  std::size_t added = 0;
  std::size_t kept = 0;
  for (std::size_t r = 0; r <= std::min(kFewest, drawn.size()); ++r) {
    for (std::size_t a = 0; a <= std::min(kFewest, next.size()); ++a) {
      const auto differ = std::mismatch(drawn.begin() + static_cast<std::ptrdiff_t>(r), drawn.end(),
                                        next.begin() + static_cast<std::ptrdiff_t>(a), next.end());
      const auto run = static_cast<std::size_t>(differ.second - next.begin()) - a;
      if (run > kept) {
        kept = run;
        removed = r;
        added = a;
      }
    }
  }
  const double first = std::min(drawn.front().seconds, next.front().seconds);
  const double last = std::max(drawn.back().seconds, next.back().seconds);
  if (kept == 0) {
    return Strip(first, last);
  }
  QRegion changed;
  if (removed > 0 || added > 0) {
    // From the oldest point either has to the first one kept: the line into it changed.
    changed += Strip(first, next[added].seconds);
  }
  if (removed + kept < drawn.size() || added + kept < next.size()) {
    // From the last point kept to the newest either has: the line out of it changed.
    changed += Strip(next[added + kept - 1].seconds, last);
  }
  return changed;
}

QRect PowerChart::Strip(double from_seconds, double to_seconds) const {
  const int left = static_cast<int>(std::floor(XOf(from_seconds))) - kStripReach;
  const int right = static_cast<int>(std::ceil(XOf(to_seconds))) + kStripReach;
  return QRect(left, plot_.top(), right - left + 1, plot_.height()) & plot_;
}

double PowerChart::XOf(double seconds) const {
  const double span = axes_.seconds.high - axes_.seconds.low;
  if (!(span > 0.0)) {
    return plot_.left();
  }
  return plot_.left() + (seconds - axes_.seconds.low) / span * (plot_.width() - 1);
}

double PowerChart::YOf(double value, const AxisRange& range) const {
  const double span = range.high - range.low;
  if (!(span > 0.0)) {
    return plot_.bottom();
  }
  return plot_.bottom() - (value - range.low) / span * (plot_.height() - 1);
}

std::vector<PowerChart::Tick> PowerChart::Ticks(AxisRange range, double step) {
  std::vector<Tick> ticks;
  for (double v : Multiples(range, step)) {
    ticks.push_back({v, TickText(v)});
  }
  return ticks;
}

bool PowerChart::Layout() {
  const int old_width = plot_.width();
  const QFontMetrics metrics(font());
  const QFontMetrics title_metrics(TitleFont(font()));
  const int line = metrics.height();

  percent_ticks_ = Ticks(axes_.percent, PowerMonitor::kPercentStep);
  volt_ticks_ = Ticks(axes_.volts, PowerMonitor::kVoltStep);
  const auto widest = [&metrics](const std::vector<Tick>& ticks) {
    int most = 0;
    for (const Tick& tick : ticks) {
      most = std::max(most, metrics.horizontalAdvance(tick.text));
    }
    return most;
  };

  // The legend: its entries in rows as wide as the widget allows, each row centred.
  const int room = std::max(1, width() - 2 * kMargin);
  std::vector<std::vector<std::size_t>> rows(1);
  std::array<int, kSeries> entry_width{};
  int row_width = 0;
  for (std::size_t i = 0; i < kSeries; ++i) {
    entry_width[i] = kSwatch + kGap + metrics.horizontalAdvance(SeriesName(i));
    const int needed =
        row_width == 0 ? entry_width[i] : row_width + kLegendSpacing + entry_width[i];
    if (row_width > 0 && needed > room) {
      rows.emplace_back();
      row_width = entry_width[i];
    } else {
      row_width = needed;
    }
    rows.back().push_back(i);
  }
  const int legend_height = static_cast<int>(rows.size()) * line;
  const int legend_top = height() - kMargin - legend_height;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    int total = 0;
    for (std::size_t i : rows[r]) {
      total += (total == 0 ? 0 : kLegendSpacing) + entry_width[i];
    }
    int x = kMargin + std::max(0, (room - total) / 2);
    const int y = legend_top + static_cast<int>(r) * line;
    for (std::size_t i : rows[r]) {
      legend_[i].swatch = QRect(x, y + (line - kSwatch) / 2, kSwatch, kSwatch);
      legend_[i].text_at = QPoint(x + kSwatch + kGap, y + metrics.ascent());
      x += entry_width[i] + kLegendSpacing;
    }
  }

  title_ = QRect(kMargin, kMargin, room, title_metrics.height());
  const int top = title_.bottom() + 1 + kGap + line / 2;
  const int left = kMargin + line + kGap + widest(percent_ticks_) + kGap + kTickLength;
  const int right = kMargin + line + kGap + widest(volt_ticks_) + kGap + kTickLength;
  const int bottom = kMargin + legend_height + kGap + line + kGap + line + kTickLength;
  plot_ =
      QRect(left, top, std::max(2, width() - left - right), std::max(2, height() - top - bottom));

  seconds_ticks_ = Ticks(axes_.seconds, SecondsStep(axes_.seconds, plot_.width()));
  return plot_.width() != old_width;
}

void PowerChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (Layout() && resized_) {
    resized_();
  }
}

void PowerChart::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    if (Layout() && resized_) {
      resized_();
    }
    update();
  }
}

void PowerChart::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (!plot_.contains(event->rect())) {
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    PaintFrame(painter);
  }
  for (const QRect& rect : event->region()) {
    const QRect inside = rect & plot_;
    if (!inside.isEmpty()) {
      PaintPlot(painter, inside);
    }
  }
}

void PowerChart::PaintFrame(QPainter& painter) const {
  const QColor text = palette().color(QPalette::WindowText);
  const QFontMetrics metrics(font());
  const int line = metrics.height();
  painter.setPen(text);

  painter.setFont(TitleFont(font()));
  painter.drawText(title_, Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUtf8(kTitle));
  painter.setFont(font());

  // The ticks and their values: percent at the left, volts at the right, seconds below.
  for (const Tick& tick : percent_ticks_) {
    const int y = static_cast<int>(std::lround(YOf(tick.value, axes_.percent)));
    painter.drawLine(plot_.left() - kTickLength, y, plot_.left() - 1, y);
    const int w = metrics.horizontalAdvance(tick.text);
    painter.drawText(plot_.left() - kTickLength - kGap - w, y - line / 2 + metrics.ascent(),
                     tick.text);
  }
  for (const Tick& tick : volt_ticks_) {
    const int y = static_cast<int>(std::lround(YOf(tick.value, axes_.volts)));
    painter.drawLine(plot_.right() + 1, y, plot_.right() + kTickLength, y);
    painter.drawText(plot_.right() + kTickLength + kGap, y - line / 2 + metrics.ascent(),
                     tick.text);
  }
  const int ticks_top = plot_.bottom() + 1;
  for (const Tick& tick : seconds_ticks_) {
    const int x = static_cast<int>(std::lround(XOf(tick.value)));
    painter.drawLine(x, ticks_top, x, ticks_top + kTickLength - 1);
    const int w = metrics.horizontalAdvance(tick.text);
    painter.drawText(x - w / 2, ticks_top + kTickLength + metrics.ascent(), tick.text);
  }

  // The axes' titles: the seconds' under their values, the others turned along their axes.
  const int seconds_title_top = ticks_top + kTickLength + line + kGap;
  painter.drawText(QRect(plot_.left(), seconds_title_top, plot_.width(), line),
                   Qt::AlignHCenter | Qt::AlignVCenter, AxisTitle(Axis::kSeconds));
  painter.save();
  painter.translate(kMargin, plot_.center().y());
  painter.rotate(-90.0);
  painter.drawText(QRect(-plot_.height() / 2, 0, plot_.height(), line),
                   Qt::AlignHCenter | Qt::AlignVCenter, AxisTitle(Axis::kPercent));
  painter.restore();
  painter.save();
  painter.translate(width() - kMargin, plot_.center().y());
  painter.rotate(90.0);
  painter.drawText(QRect(-plot_.height() / 2, 0, plot_.height(), line),
                   Qt::AlignHCenter | Qt::AlignVCenter, AxisTitle(Axis::kVolts));
  painter.restore();

  for (std::size_t i = 0; i < kSeries; ++i) {
    painter.fillRect(legend_[i].swatch, kSeriesColours[i]);
    painter.drawText(legend_[i].text_at, SeriesName(i));
  }
}

void PowerChart::PaintPlot(QPainter& painter, const QRect& rect) const {
  painter.save();
  painter.setClipRect(rect);
  painter.fillRect(rect, palette().color(QPalette::Base));

  // The grid: a line at each value of the percent axis and at each tick of the seconds.
  painter.setPen(kGridColour);
  for (const Tick& tick : percent_ticks_) {
    const int y = static_cast<int>(std::lround(YOf(tick.value, axes_.percent)));
    if (y >= rect.top() && y <= rect.bottom()) {
      painter.drawLine(rect.left(), y, rect.right(), y);
    }
  }
  for (const Tick& tick : seconds_ticks_) {
    const int x = static_cast<int>(std::lround(XOf(tick.value)));
    if (x >= rect.left() && x <= rect.right()) {
      painter.drawLine(x, rect.top(), x, rect.bottom());
    }
  }

  // Each series, from the last point before the strip to the first one after it. The lines are
  // not antialiased: the raster engine then draws a line's pixels alike whether the line is cut
  // at a strip's edge or drawn whole (an antialiased line cut there comes out a shade different).
  const double span = axes_.seconds.high - axes_.seconds.low;
  const double per_pixel = plot_.width() > 1 ? span / (plot_.width() - 1) : span;
  const double from = axes_.seconds.low + (rect.left() - kStripReach - plot_.left()) * per_pixel;
  const double to = axes_.seconds.low + (rect.right() + kStripReach - plot_.left()) * per_pixel;
  QPolygonF line;
  for (std::size_t i = 0; i < kSeries; ++i) {
    const std::vector<ChartPoint>& points = series_[i];
    const AxisRange& range = OnVoltAxis(i) ? axes_.volts : axes_.percent;
    auto begin = std::lower_bound(points.begin(), points.end(), from,
                                  [](const ChartPoint& p, double s) { return p.seconds < s; });
    if (begin != points.begin()) {
      --begin;
    }
    auto end = std::upper_bound(begin, points.end(), to,
                                [](double s, const ChartPoint& p) { return s < p.seconds; });
    if (end != points.end()) {
      ++end;
    }
    line.clear();
    for (auto p = begin; p != end; ++p) {
      line.append(QPointF(XOf(p->seconds), YOf(p->value, range)));
    }
    QPen pen(kSeriesColours[i], 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    if (points.size() == 1 && line.size() == 1) {
      // A run of one status: its place, until the second one gives a line.
      painter.drawPoint(line.front());
    } else if (line.size() > 1) {
      painter.drawPolyline(line);
    }
  }

  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(plot_.adjusted(0, 0, -1, -1));
  painter.restore();
}

}  // namespace kv
