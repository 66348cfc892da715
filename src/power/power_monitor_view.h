#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <vector>

#include "base/qt_ui.h"
#include "base/qt_widgets.h"
#include "power/power_monitor.h"
#include "power/qt_power_chart.h"

namespace kv {

// The power-supply monitor: the three buttons, the six values with the chart of the run beside
// them, the level to simulate, and the traffic box.
class PowerMonitorView final : public QtDialogView {
 public:
  PowerMonitorView(PowerMonitor& logic, QtUi& ui, QWidget* parent);
  void Render() override;

 private:
  QPushButton* AddButton(const Button& button, const char* name);
  QLineEdit* AddBox(const char* name, const Label& label);
  QLabel* AddLabel(const Label& label, const char* name);
  void BuildChart();
  void RenderChart();
  void RenderFocus();

  PowerMonitor& logic_;
  QPushButton* monitor_start_;
  QPushButton* monitor_stop_;
  QPushButton* verlassen_;
  QLabel* label_battery_capacity_;
  QLineEdit* battery_capacity_;
  QLabel* label_battery_voltage_;
  QLineEdit* battery_voltage_;
  QLabel* label_operation_voltage_;
  QLineEdit* operation_voltage_;
  QLabel* label_battery_check_capacity_;
  QLineEdit* battery_check_capacity_;
  QLabel* label_temperature_;
  QLineEdit* temperature_;
  QLabel* label_charge_controller_state_;
  QLineEdit* charge_controller_state_;
  QPushButton* c_preset_;
  QLineEdit* t_preset_;
  QLabel* label_percent_;
  QLabel* label_datanz_;
  TrafficBox* datanz_;
  PowerChart* chart_ = nullptr;
  std::uint64_t drawn_version_ = ~std::uint64_t{0};
  int drawn_width_ = -1;
  double drawn_until_ = 0.0;  // the newest status drawn (seconds of the run)
  ChartAxes drawn_axes_;
  Rendered<std::string> caption_shown_;
  std::array<Rendered<Button>, 4> buttons_shown_;
  std::array<Rendered<Label>, 8> labels_shown_;
  std::array<Rendered<TextBox>, 7> boxes_shown_;
  bool monitoring_shown_ = false;
};

}  // namespace kv
