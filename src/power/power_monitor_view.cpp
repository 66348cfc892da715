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
    if (box != charge_controller_state_) {
      // Numbers and their units need no shaping, and look the same without it (a test compares
      // the pixels); the state's words keep it, for their kerning.
      QFont unshaped = box->font();
      unshaped.setStyleStrategy(QFont::PreferNoShaping);
      box->setFont(unshaped);
    }
    label->setBuddy(box);
    values->addWidget(label, row, 0);
    values->addWidget(box, row, 1);
    ++row;
  }
  values->setRowStretch(row, 1);

  auto* middle = new QHBoxLayout;
  middle->addLayout(values);
  middle->addWidget(chart_, 1);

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
  chart_->setMinimumSize(560, 300);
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
  chart_ = new PowerChart(this);
  NameWidget(chart_, "PowerChart", PowerChart::kTitle);
  // A picture to look at, not a place for the keyboard.
  chart_->setFocusPolicy(Qt::NoFocus);
  // A new size of the plot gives its columns other points.
  chart_->OnPlotResized([this] { RenderChart(); });
}

void PowerMonitorView::RenderChart() {
  if (drawn_version_ == logic_.SamplesVersion() && drawn_width_ == chart_->PlotArea().width()) {
    return;
  }
  // The axes first: their values take room beside the plot, which gives it its width.
  const ChartAxes axes = logic_.Axes();
  chart_->SetAxes(axes);
  // No more points than the plot has pixels across.
  const int width = std::max(4, chart_->PlotArea().width());
  // While monitoring, a new status is drawn once the run has moved on by a pixel of the plot:
  // over the hour of a full chart that is every few statuses, over its first minute every one.
  // What it would move sooner is less than a pixel.
  const double pixel = (axes.seconds.high - axes.seconds.low) / width;
  const bool same_run = drawn_width_ == width && logic_.Monitoring() &&
                        logic_.SamplesVersion() > drawn_version_ && !logic_.Samples().empty() &&
                        logic_.SamplesVersion() - drawn_version_ < logic_.Samples().size();
  const double newest = logic_.Samples().empty() ? 0.0 : logic_.Samples().back().seconds;
  if (same_run && axes == drawn_axes_ && newest - drawn_until_ < pixel) {
    return;
  }
  drawn_version_ = logic_.SamplesVersion();
  drawn_width_ = width;
  drawn_until_ = newest;
  drawn_axes_ = axes;
  for (std::size_t i = 0; i < PowerChart::kSeries; ++i) {
    chart_->SetSeries(i, PowerMonitor::SeriesPoints(logic_.Samples(), kSeriesValues[i],
                                                    axes.seconds, static_cast<std::size_t>(width)));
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
