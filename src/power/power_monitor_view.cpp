#include "power/power_monitor_view.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kv {
namespace {

// The values of the five series, in the order of their names.
constexpr double PowerSample::*kSeriesValues[] = {
    &PowerSample::charge, &PowerSample::capacity, &PowerSample::supply_voltage,
    &PowerSample::battery_voltage, &PowerSample::temperature};

QList<QPointF> Points(std::vector<ChartPoint>::const_iterator from,
                      std::vector<ChartPoint>::const_iterator to) {
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(to - from));
  for (; from != to; ++from) {
    points.append({from->seconds, from->value});
  }
  return points;
}

// Brings a series from the points it shows to the next ones. A running chart mostly drops or
// changes a few points at the front (the oldest column) and changes or adds a few at the back;
// only those reach the series, so the chart is not given every point again at each status.
void ShowSeries(QLineSeries* series, std::vector<ChartPoint>& drawn,
                const std::vector<ChartPoint>& next) {
  if (next == drawn) {
    return;
  }
  constexpr std::size_t kFewest = 4;
  std::size_t best_removed = 0;  // at the front
  std::size_t best_added = 0;    // at the front
  std::size_t best_kept = 0;
  for (std::size_t removed = 0; removed <= std::min(kFewest, drawn.size()); ++removed) {
    for (std::size_t added = 0; added <= std::min(kFewest, next.size()); ++added) {
      const auto mismatch =
          std::mismatch(drawn.begin() + static_cast<std::ptrdiff_t>(removed), drawn.end(),
                        next.begin() + static_cast<std::ptrdiff_t>(added), next.end());
      const auto kept = static_cast<std::size_t>(mismatch.second - next.begin()) - added;
      if (kept > best_kept) {
        best_kept = kept;
        best_removed = removed;
        best_added = added;
      }
    }
  }
  if (best_kept < drawn.size() / 2) {
    series->replace(Points(next.begin(), next.end()));
    drawn = next;
    return;
  }
  if (best_removed > 0) {
    series->removePoints(0, static_cast<int>(best_removed));
  }
  for (std::size_t i = 0; i < best_added; ++i) {
    series->insert(static_cast<int>(i), QPointF(next[i].seconds, next[i].value));
  }
  const std::size_t tail = best_added + best_kept;  // where the old points end
  const std::size_t stale = drawn.size() - best_removed - best_kept;
  if (stale > 0) {
    series->removePoints(static_cast<int>(tail), static_cast<int>(stale));
  }
  if (tail < next.size()) {
    series->append(Points(next.begin() + static_cast<std::ptrdiff_t>(tail), next.end()));
  }
  drawn = next;
}

void ShowAxis(QValueAxis* axis, AxisRange range) {
  axis->setRange(range.low, range.high);
}

}  // namespace

PowerMonitorView::PowerMonitorView(PowerMonitor& logic, QtUi& ui, QWidget* parent)
    : QtDialogView(logic, ui, parent),
      logic_(logic),
      monitor_start_(AddButton(logic.MonitorStart, "MonitorStart")),
      monitor_stop_(AddButton(logic.MonitorStop, "MonitorStop")),
      verlassen_(AddButton(logic.Verlassen, "Verlassen")),
      label_battery_capacity_(AddLabel(logic.LabelBatteryCapacity, "LabelBatteryCapacity")),
      battery_capacity_(AddBox("BatteryCapacity", logic.LabelBatteryCapacity)),
      label_battery_voltage_(AddLabel(logic.LabelBatteryVoltage, "LabelBatteryVoltage")),
      battery_voltage_(AddBox("BatteryVoltage", logic.LabelBatteryVoltage)),
      label_operation_voltage_(AddLabel(logic.LabelOperationVoltage, "LabelOperationVoltage")),
      operation_voltage_(AddBox("OperationVoltage", logic.LabelOperationVoltage)),
      label_battery_check_capacity_(
          AddLabel(logic.LabelBatteryCheckCapacity, "LabelBatteryCheckCapacity")),
      battery_check_capacity_(AddBox("BatteryCheckCapacity", logic.LabelBatteryCheckCapacity)),
      label_temperature_(AddLabel(logic.LabelTemperature, "LabelTemperature")),
      temperature_(AddBox("Temperature", logic.LabelTemperature)),
      label_charge_controller_state_(
          AddLabel(logic.LabelChargeControllerState, "LabelChargeControllerState")),
      charge_controller_state_(AddBox("ChargeControllerState", logic.LabelChargeControllerState)),
      c_preset_(AddButton(logic.CPreset, "CPreset")),
      t_preset_(new QLineEdit(this)),
      label_percent_(AddLabel(logic.LabelPercent, "LabelPercent")),
      label_datanz_(AddLabel(logic.LabelDatanz, "LabelDatanz")),
      datanz_(new TrafficBox(this, "datanz", logic.LabelDatanz.caption)) {
  setObjectName(QStringLiteral("PowerMonitor"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  // The level box is named by the button it belongs to.
  NameWidget(t_preset_, "TPreset", logic.CPreset.caption);
  t_preset_->setMaximumWidth(70);
  BindText(t_preset_, logic_.TPreset);

  QFont courier(QStringLiteral("Courier"));
  courier.setStyleHint(QFont::TypeWriter);
  courier.setFixedPitch(true);
  datanz_->setFont(courier);
  datanz_->setMinimumHeight(110);

  connect(monitor_start_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.MonitorStartClick(); }); });
  connect(monitor_stop_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.MonitorStopClick(); }); });
  connect(verlassen_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.VerlassenClick(); }); });
  connect(c_preset_, &QPushButton::clicked, this,
          [this] { Run([this] { logic_.CPresetClick(); }); });
  BindTimer(logic_.PowerTimer, [this] { logic_.PowerTimerTick(); });

  BuildChart();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(monitor_start_);
  buttons->addWidget(monitor_stop_);
  buttons->addWidget(verlassen_);
  buttons->addStretch(1);

  auto* values = new QGridLayout;
  const std::pair<QLabel*, QLineEdit*> rows[] = {
      {label_battery_capacity_, battery_capacity_},
      {label_battery_voltage_, battery_voltage_},
      {label_operation_voltage_, operation_voltage_},
      {label_battery_check_capacity_, battery_check_capacity_},
      {label_temperature_, temperature_},
      {label_charge_controller_state_, charge_controller_state_},
  };
  int row = 0;
  for (const auto& [label, box] : rows) {
    box->setReadOnly(true);
    // A new reading every second: the frame comes from the cache.
    box->setStyle(CachedFrameStyle());
    box->setMinimumWidth(170);
    label->setBuddy(box);
    values->addWidget(label, row, 0);
    values->addWidget(box, row, 1);
    ++row;
  }
  values->setRowStretch(row, 1);

  auto* middle = new QHBoxLayout;
  middle->addLayout(values);
  middle->addWidget(chart_view_, 1);

  auto* preset = new QHBoxLayout;
  preset->addWidget(c_preset_);
  preset->addWidget(t_preset_);
  preset->addWidget(label_percent_);
  preset->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addLayout(middle, 1);
  layout->addLayout(preset);
  layout->addWidget(label_datanz_);
  layout->addWidget(datanz_);
  label_datanz_->setBuddy(datanz_);
  // The window takes the size of its content: the chart and the traffic box keep room to read.
  chart_view_->setMinimumSize(560, 300);
  datanz_->setMinimumSize(720, 130);
  FitWindow();
}

QPushButton* PowerMonitorView::AddButton(const Button& button, const char* name) {
  auto* widget = Named(new QPushButton(this), name, button.caption);
  widget->setAutoDefault(false);
  return widget;
}

QLineEdit* PowerMonitorView::AddBox(const char* name, const Label& label) {
  return Named(new QLineEdit(this), name, label.caption);
}

QLabel* PowerMonitorView::AddLabel(const Label& label, const char* name) {
  return Named(new QLabel(this), name, label.caption);
}

void PowerMonitorView::BuildChart() {
  chart_ = new QChart;
  chart_->setTitle(QStringLiteral("Verlauf der Überwachung"));
  chart_->legend()->setAlignment(Qt::AlignBottom);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  const char* const names[] = {"Ladung %", "Kapazität %", "Netzteil V", "Akku V", "Temperatur °C"};
  const ChartAxes axes;
  time_axis_ = new QValueAxis;
  time_axis_->setTitleText(QStringLiteral("Zeit in s"));
  time_axis_->setLabelFormat(QStringLiteral("%d"));
  ShowAxis(time_axis_, axes.seconds);
  percent_axis_ = new QValueAxis;
  // Short enough to stand whole beside the plot; the legend names the series and their units.
  percent_axis_->setTitleText(QStringLiteral("in % / °C"));
  percent_axis_->setLabelFormat(QStringLiteral("%d"));
  percent_axis_->setTickType(QValueAxis::TicksDynamic);
  percent_axis_->setTickAnchor(0.0);
  percent_axis_->setTickInterval(PowerMonitor::kPercentStep);
  ShowAxis(percent_axis_, axes.percent);
  volt_axis_ = new QValueAxis;
  volt_axis_->setTitleText(QStringLiteral("Spannung in V"));
  volt_axis_->setLabelFormat(QStringLiteral("%d"));
  volt_axis_->setTickType(QValueAxis::TicksDynamic);
  volt_axis_->setTickAnchor(0.0);
  volt_axis_->setTickInterval(PowerMonitor::kVoltStep);
  ShowAxis(volt_axis_, axes.volts);
  chart_->addAxis(time_axis_, Qt::AlignBottom);
  chart_->addAxis(percent_axis_, Qt::AlignLeft);
  chart_->addAxis(volt_axis_, Qt::AlignRight);
  for (std::size_t i = 0; i < series_.size(); ++i) {
    series_[i] = new QLineSeries;
    series_[i]->setName(QString::fromUtf8(names[i]));
    chart_->addSeries(series_[i]);
    // A line one pixel wide, in the theme's colour: drawn by the raster engine's fast path for
    // thin lines instead of being stroked as an outline at every repaint.
    QPen pen = series_[i]->pen();
    pen.setWidth(1);
    pen.setCosmetic(true);
    series_[i]->setPen(pen);
    series_[i]->attachAxis(time_axis_);
    series_[i]->attachAxis(i == 2 || i == 3 ? volt_axis_ : percent_axis_);
  }
  chart_view_ = new QChartView(chart_, this);
  NameWidget(chart_view_, "PowerChart", "Verlauf der Überwachung");
  // A picture to look at, not a place for the keyboard.
  chart_view_->setFocusPolicy(Qt::NoFocus);
  chart_view_->setRenderHint(QPainter::Antialiasing);
  chart_view_->setMinimumSize(420, 260);
  // A new size of the plot gives its columns other points.
  connect(chart_, &QChart::plotAreaChanged, this, [this] { RenderChart(); });
}

void PowerMonitorView::RenderChart() {
  // No more points than the plot has pixels across.
  const int width = std::max(4, static_cast<int>(chart_->plotArea().width()));
  if (drawn_version_ == logic_.SamplesVersion() && drawn_width_ == width) {
    return;
  }
  const ChartAxes axes = logic_.Axes();
  // While monitoring, a new status is drawn once the run has moved on by a pixel of the plot:
  // over the hour of a full chart that is every few statuses, over its first minute every one.
  // What it would move sooner is less than a pixel.
  const double pixel = (axes.seconds.high - axes.seconds.low) / width;
  const bool same_run = drawn_width_ == width && logic_.Monitoring() &&
                        logic_.SamplesVersion() > drawn_version_ && !logic_.Samples().empty() &&
                        logic_.SamplesVersion() - drawn_version_ < logic_.Samples().size();
  const double newest = logic_.Samples().empty() ? 0.0 : logic_.Samples().back().seconds;
  if (same_run && newest - drawn_until_ < pixel) {
    return;
  }
  drawn_version_ = logic_.SamplesVersion();
  drawn_width_ = width;
  drawn_until_ = newest;
  for (std::size_t i = 0; i < series_.size(); ++i) {
    ShowSeries(series_[i], drawn_[i],
               PowerMonitor::SeriesPoints(logic_.Samples(), kSeriesValues[i], axes.seconds,
                                          static_cast<std::size_t>(width)));
  }
  if (axes_shown_.Changed(axes)) {
    ShowAxis(time_axis_, axes.seconds);
    ShowAxis(percent_axis_, axes.percent);
    ShowAxis(volt_axis_, axes.volts);
  }
}

void PowerMonitorView::RenderFocus() {
  if (logic_.Monitoring() == monitoring_shown_) {
    return;
  }
  monitoring_shown_ = logic_.Monitoring();
  // The button that was pressed is disabled now; the focus goes to the one that undoes it, not
  // on into a box that only shows a value.
  // Only a level being typed keeps its place.
  const bool typing = focusWidget() == t_preset_;
  QPushButton* next = monitoring_shown_ ? monitor_stop_ : monitor_start_;
  if (!typing && next->isEnabled()) {
    next->setFocus(Qt::OtherFocusReason);
  }
}

void PowerMonitorView::Render() {
  if (caption_shown_.Changed(logic_.Caption)) {
    setWindowTitle(QtUi::DisplayText(logic_.Caption));
  }
  // Stopp before Start, so that the focus Start leaves finds Stopp enabled.
  Show(monitor_stop_, logic_.MonitorStop, buttons_shown_[1]);
  Show(monitor_start_, logic_.MonitorStart, buttons_shown_[0]);
  Show(verlassen_, logic_.Verlassen, buttons_shown_[2]);
  Show(c_preset_, logic_.CPreset, buttons_shown_[3]);
  const std::pair<QLabel*, const Label*> labels[] = {
      {label_battery_capacity_, &logic_.LabelBatteryCapacity},
      {label_battery_voltage_, &logic_.LabelBatteryVoltage},
      {label_operation_voltage_, &logic_.LabelOperationVoltage},
      {label_battery_check_capacity_, &logic_.LabelBatteryCheckCapacity},
      {label_temperature_, &logic_.LabelTemperature},
      {label_charge_controller_state_, &logic_.LabelChargeControllerState},
      {label_percent_, &logic_.LabelPercent},
      {label_datanz_, &logic_.LabelDatanz},
  };
  for (std::size_t i = 0; i < labels_shown_.size(); ++i) {
    Show(labels[i].first, *labels[i].second, labels_shown_[i]);
  }
  const std::pair<QLineEdit*, const TextBox*> boxes[] = {
      {battery_capacity_, &logic_.BatteryCapacity},
      {battery_voltage_, &logic_.BatteryVoltage},
      {operation_voltage_, &logic_.OperationVoltage},
      {battery_check_capacity_, &logic_.BatteryCheckCapacity},
      {temperature_, &logic_.Temperature},
      {charge_controller_state_, &logic_.ChargeControllerState},
      {t_preset_, &logic_.TPreset},
  };
  for (std::size_t i = 0; i < boxes_shown_.size(); ++i) {
    Show(boxes[i].first, *boxes[i].second, boxes_shown_[i]);
  }
  RenderFocus();
  datanz_->Show(logic_.datanz.text);
  RenderChart();
}

}  // namespace kv
