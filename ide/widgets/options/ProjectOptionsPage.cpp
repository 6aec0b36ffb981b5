/*
 * Shows and edits the project options of one language, V2 or BASIC, chosen once by ForBASIC. The
 * constructor builds a check box for background compilation and a slider for its delay in steps of
 * 100 ms, with a label beside it. It also builds one radio button per serial port, enabled only
 * when the probe reports that port as available. Load copies that language's options globals into
 * the controls, and Apply writes them back, both through the same ForBASIC switch, so a page never
 * touches the other language's options.
 */
#include "widgets/options/ProjectOptionsPage.h"

#include "model/settings/Options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cerrno>

namespace vexa::ide {

TProjectOptionsPage::TProjectOptionsPage(bool ForBASIC, QWidget* Parent, const TPortProbe& Ports)
    : TCustomDialogPage(Parent), ForBASIC(ForBASIC) {
  setObjectName(QStringLiteral("ProjectOptionsPage"));
  setWindowTitle(QStringLiteral("Projekt"));

  cbBkgndCompilation = new QCheckBox(QString::fromUtf8("Au&tomatisch übersetzen nach"), this);
  cbBkgndCompilation->setObjectName(QStringLiteral("cbBkgndCompilation"));
  tbDelay = new QSlider(Qt::Horizontal, this);
  tbDelay->setObjectName(QStringLiteral("tbDelay"));
  tbDelay->setRange(kMinDelay, kMaxDelay);
  // A page step of 7 moves the delay by 0.7 seconds, matching the tick spacing.
  tbDelay->setPageStep(7);
  tbDelay->setTickInterval(7);
  tbDelay->setTickPosition(QSlider::TicksBelow);
  // Load overwrites this with the stored delay; 10 shows until then.
  tbDelay->setValue(10);
  lblDelay = new QLabel(this);
  lblDelay->setObjectName(QStringLiteral("lblDelay"));
  // Room for the longest text, so that the slider does not jump.
  lblDelay->setMinimumWidth(lblDelay->fontMetrics().horizontalAdvance(DelayText(kMaxDelay)) + 8);
  connect(tbDelay, &QSlider::valueChanged, this, &TProjectOptionsPage::UpdateDelayLabel);

  gbDownload = new QGroupBox(QString::fromUtf8("Download des Anwenderprogramms über"), this);
  gbDownload->setObjectName(QStringLiteral("gbDownload"));
  ports_ = new QButtonGroup(this);
  auto* grid = new QGridLayout(gbDownload);
  grid->setColumnStretch(1, 1);
  // A probe, when given, replaces the real port query.
  const std::vector<TSerialPortState> states =
      Ports ? Ports(kPortCount) : SerialPortStates(kPortCount);
  for (int n = 1; n <= kPortCount; ++n) {
    // A list shorter than kPortCount leaves the remaining ports with an empty device and ENOENT,
    // so their buttons are disabled and show the failure reason.
    const TSerialPortState state =
        std::size_t(n) <= states.size() ? states[std::size_t(n - 1)] : TSerialPortState{{}, ENOENT};
    auto* button = new QRadioButton(QStringLiteral("COM &%1").arg(n), gbDownload);
    button->setObjectName(QStringLiteral("rbCOM%1").arg(n));
    button->setEnabled(state.Available());
    // The button id is the port number, 1 to kPortCount.
    ports_->addButton(button, n);
    QString text = QString::fromStdString(state.Device);
    if (!state.Available())
      text += QString::fromUtf8(" – ") + OpenFailureReason(state.Device, state.Error, true);
    auto* device = new QLabel(text, gbDownload);
    device->setObjectName(QStringLiteral("lblCOM%1").arg(n));
    grid->addWidget(button, n - 1, 0);
    grid->addWidget(device, n - 1, 1);
    // rbCOM and lblCOM hold port n at index n - 1.
    rbCOM[std::size_t(n - 1)] = button;
    lblCOM[std::size_t(n - 1)] = device;
  }

  auto* delayRow = new QHBoxLayout;
  delayRow->addWidget(tbDelay, 1);
  delayRow->addWidget(lblDelay);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbBkgndCompilation);
  layout->addLayout(delayRow);
  layout->addSpacing(8);
  layout->addWidget(gbDownload);
  layout->addStretch();
  // Sets the label's first text, because the slider's initial setValue ran before the connection
  // was made.
  UpdateDelayLabel();
}

QString TProjectOptionsPage::DelayText(int Position) {
  // Position is in tenths of a second: position 13 gives 1.3, with one decimal and the locale's
  // decimal sign.
  return QStringLiteral("%1 Sekunden").arg(QLocale().toString(Position * 0.1, 'f', 1));
}

void TProjectOptionsPage::UpdateDelayLabel() { lblDelay->setText(DelayText(tbDelay->value())); }

void TProjectOptionsPage::Load() {
  const bool background =
      ForBASIC ? options::BackgroundCompilationBASIC : options::BackgroundCompilationV2;
  const int delay =
      ForBASIC ? options::BackgroundCompilationDelayBASIC : options::BackgroundCompilationDelayV2;
  const int port = ForBASIC ? options::DownloadComBASIC : options::DownloadComV2;
  cbBkgndCompilation->setChecked(background);
  // The stored delay is in milliseconds and is rounded to the nearest slider step: 1250 gives 13,
  // and 1249 gives 12. Values outside the range are clamped by the slider, so 100 ms shows as
  // position 2.
  tbDelay->setValue((delay + 50) / 100);
  // An exclusive group cannot uncheck its checked button: loosen it for that.
  ports_->setExclusive(false);
  for (QRadioButton* button : rbCOM) button->setChecked(false);
  ports_->setExclusive(true);
  // A stored port that is out of range or now disabled leaves every button unchecked.
  if (port >= 1 && port <= kPortCount && rbCOM[std::size_t(port - 1)]->isEnabled())
    rbCOM[std::size_t(port - 1)]->setChecked(true);
  UpdateDelayLabel();
}

void TProjectOptionsPage::Apply() {
  // -1 means no port is checked; Apply also stores this after Load found the saved port
  // unavailable.
  int port = -1;
  for (int n = 1; n <= kPortCount; ++n) {
    if (rbCOM[std::size_t(n - 1)]->isChecked()) {
      port = n;
      break;
    }
  }
  // The reverse of Load: position 13 gives 1300 ms.
  const int delay = tbDelay->value() * 100;
  if (ForBASIC) {
    options::BackgroundCompilationBASIC = cbBkgndCompilation->isChecked();
    options::BackgroundCompilationDelayBASIC = delay;
    options::DownloadComBASIC = port;
  } else {
    options::BackgroundCompilationV2 = cbBkgndCompilation->isChecked();
    options::BackgroundCompilationDelayV2 = delay;
    options::DownloadComV2 = port;
  }
}

}  // namespace vexa::ide
