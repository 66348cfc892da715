#include "power/power_monitor_view.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "base/qt_widgets.h"

namespace kv {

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
      datanz_(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("PowerMonitor"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  // The level box is named by the button it belongs to.
  NameWidget(t_preset_, "TPreset", logic.CPreset.caption);
  t_preset_->setMaximumWidth(70);
  connect(t_preset_, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_.TPreset.text = text.toStdString(); });

  NameWidget(datanz_, "datanz", logic.LabelDatanz.caption);
  datanz_->setReadOnly(true);
  datanz_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  datanz_->setLineWrapMode(QPlainTextEdit::NoWrap);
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
  time_axis_ = new QValueAxis;
  time_axis_->setTitleText(QStringLiteral("Sekunden"));
  time_axis_->setLabelFormat(QStringLiteral("%d"));
  percent_axis_ = new QValueAxis;
  percent_axis_->setTitleText(QStringLiteral("% / °C"));
  percent_axis_->setRange(0, 100);
  percent_axis_->setTickCount(6);
  percent_axis_->setLabelFormat(QStringLiteral("%d"));
  volt_axis_ = new QValueAxis;
  volt_axis_->setTitleText(QStringLiteral("V"));
  volt_axis_->setRange(0, 15);
  volt_axis_->setTickCount(6);
  volt_axis_->setLabelFormat(QStringLiteral("%d"));
  chart_->addAxis(time_axis_, Qt::AlignBottom);
  chart_->addAxis(percent_axis_, Qt::AlignLeft);
  chart_->addAxis(volt_axis_, Qt::AlignRight);
  for (std::size_t i = 0; i < series_.size(); ++i) {
    series_[i] = new QLineSeries;
    series_[i]->setName(QString::fromUtf8(names[i]));
    chart_->addSeries(series_[i]);
    series_[i]->attachAxis(time_axis_);
    series_[i]->attachAxis(i == 2 || i == 3 ? volt_axis_ : percent_axis_);
  }
  chart_view_ = new QChartView(chart_, this);
  NameWidget(chart_view_, "PowerChart", "Verlauf der Überwachung");
  chart_view_->setRenderHint(QPainter::Antialiasing);
  chart_view_->setMinimumSize(420, 260);
}

void PowerMonitorView::RenderChart() {
  if (drawn_version_ == logic_.SamplesVersion()) {
    return;
  }
  drawn_version_ = logic_.SamplesVersion();
  const std::deque<PowerSample>& samples = logic_.Samples();
  std::array<QList<QPointF>, 5> points;
  double low = 0.0;
  double high = 60.0;
  double top = 100.0;
  for (const PowerSample& s : samples) {
    points[0].append({s.seconds, s.charge});
    points[1].append({s.seconds, s.capacity});
    points[2].append({s.seconds, s.supply_voltage});
    points[3].append({s.seconds, s.battery_voltage});
    points[4].append({s.seconds, s.temperature});
    top = std::max({top, s.charge, s.capacity, s.temperature});
  }
  if (!samples.empty()) {
    // From the start of the run while it is all kept, then from the oldest kept status.
    low = samples.size() < PowerMonitor::kChartSamples ? 0.0 : samples.front().seconds;
    high = std::max(low + 60.0, samples.back().seconds);
  }
  for (std::size_t i = 0; i < series_.size(); ++i) {
    series_[i]->replace(points[i]);
  }
  time_axis_->setRange(low, high);
  percent_axis_->setRange(0, top);
}

void PowerMonitorView::Render() {
  setWindowTitle(QtUi::DisplayText(logic_.Caption));
  Show(monitor_start_, logic_.MonitorStart);
  Show(monitor_stop_, logic_.MonitorStop);
  Show(verlassen_, logic_.Verlassen);
  Show(c_preset_, logic_.CPreset);
  Show(label_battery_capacity_, logic_.LabelBatteryCapacity);
  Show(label_battery_voltage_, logic_.LabelBatteryVoltage);
  Show(label_operation_voltage_, logic_.LabelOperationVoltage);
  Show(label_battery_check_capacity_, logic_.LabelBatteryCheckCapacity);
  Show(label_temperature_, logic_.LabelTemperature);
  Show(label_charge_controller_state_, logic_.LabelChargeControllerState);
  Show(label_percent_, logic_.LabelPercent);
  Show(label_datanz_, logic_.LabelDatanz);
  Show(battery_capacity_, logic_.BatteryCapacity);
  Show(battery_voltage_, logic_.BatteryVoltage);
  Show(operation_voltage_, logic_.OperationVoltage);
  Show(battery_check_capacity_, logic_.BatteryCheckCapacity);
  Show(temperature_, logic_.Temperature);
  Show(charge_controller_state_, logic_.ChargeControllerState);
  Show(t_preset_, logic_.TPreset);
  const QString traffic = QtUi::DisplayText(logic_.datanz.text);
  if (datanz_->toPlainText() != traffic) {
    datanz_->setPlainText(traffic);
    datanz_->verticalScrollBar()->setValue(datanz_->verticalScrollBar()->maximum());
  }
  RenderChart();
}

}  // namespace kv
