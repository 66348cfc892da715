#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "power/power_monitor.h"

namespace kv {

// The chart of a monitoring run: five series over the seconds of the run, percent and degrees
// Celsius on the left axis, volts on the right, the title above and the legend below.
//
// It paints only what changed. A new status changes the plot at its right edge (and, once the
// hour is full, at its left edge, where the oldest points go): only those strips of the plot are
// painted again, each with everything that lies in it (background, grid, every series), so the
// picture is the same as one painted whole. New axes or a new size paint the whole chart.
class PowerChart final : public QWidget {
 public:
  static constexpr std::size_t kSeries = 5;
  // The chart's title, drawn above it; also its accessible name.
  static constexpr const char* kTitle = "Verlauf der Überwachung";
  enum class Axis { kSeconds, kPercent, kVolts };

  explicit PowerChart(QWidget* parent);

  // The axes' ranges; the series must lie inside them.
  void SetAxes(const ChartAxes& axes);
  // The points of series `index` (0 charge, 1 capacity, 2 supply voltage, 3 battery voltage,
  // 4 temperature), in the order of their seconds.
  void SetSeries(std::size_t index, std::vector<ChartPoint> points);
  // Called when the plot changes its size by itself (the window was resized), so that the
  // series can be given as many points as the plot now has pixels across.
  void OnPlotResized(std::function<void()> resized);

  const ChartAxes& Axes() const { return axes_; }
  const std::vector<ChartPoint>& Series(std::size_t index) const { return series_.at(index); }
  static QString SeriesName(std::size_t index);
  static QString AxisTitle(Axis axis);
  // The plot inside the axes, in the widget's coordinates; a pixel column for each point across.
  QRect PlotArea() const { return plot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Tick {
    double value;
    QString text;
  };

  // A tick at each multiple of step inside the range, with its value's text.
  static std::vector<Tick> Ticks(AxisRange range, double step);
  // Places the plot, the ticks and the legend for the widget's size, font and axes; true when
  // the plot changed its width.
  bool Layout();
  double XOf(double seconds) const;
  double YOf(double value, const AxisRange& range) const;
  // The strips of the plot that differ between a series' points and the next ones.
  QRegion Changed(const std::vector<ChartPoint>& drawn, const std::vector<ChartPoint>& next) const;
  QRect Strip(double from_seconds, double to_seconds) const;
  void PaintFrame(class QPainter& painter) const;
  void PaintPlot(class QPainter& painter, const QRect& rect) const;

  ChartAxes axes_;
  std::array<std::vector<ChartPoint>, kSeries> series_;
  std::function<void()> resized_;
  QRect plot_;
  QRect title_;
  std::vector<Tick> seconds_ticks_;
  std::vector<Tick> percent_ticks_;
  std::vector<Tick> volt_ticks_;
  struct LegendEntry {
    QRect swatch;
    QPoint text_at;
  };
  std::array<LegendEntry, kSeries> legend_{};
};

}  // namespace kv
