#pragma once

// The "Projekt" page of the V2 and BASIC option dialogs: background
// compilation with its delay, and the serial port of the download.

#include "model/workers/SerialPorts.h"
#include "widgets/options/CustomDialogPage.h"

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;

namespace vexa::ide {

class TProjectOptionsPage : public TCustomDialogPage {
  Q_OBJECT

 public:
  static constexpr int kPortCount = 8;
  static constexpr int kMinDelay = 2;  // x 100 ms
  static constexpr int kMaxDelay = 30;

  using TPortProbe = std::function<std::vector<TSerialPortState>(int Count)>;

  // Each port button shows its device beside it; the ports that open now are
  // enabled, the others show why not. Ports, when given, tells the ports'
  // states instead of SerialPortStates.
  explicit TProjectOptionsPage(bool ForBASIC, QWidget* Parent = nullptr,
                               const TPortProbe& Ports = {});

  void Apply() override;
  void Load() override;

  // The delay label's text for a track bar position, in the default locale.
  static QString DelayText(int Position);

  const bool ForBASIC;
  QCheckBox* cbBkgndCompilation = nullptr;
  QSlider* tbDelay = nullptr;
  QLabel* lblDelay = nullptr;
  QGroupBox* gbDownload = nullptr;
  std::array<QRadioButton*, kPortCount> rbCOM{};
  // The device of each port, and the reason when it cannot be opened.
  std::array<QLabel*, kPortCount> lblCOM{};

 private:
  void UpdateDelayLabel();
  QButtonGroup* ports_ = nullptr;
};

}  // namespace vexa::ide
