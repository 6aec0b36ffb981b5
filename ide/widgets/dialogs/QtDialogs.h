#pragma once

#include "model/core/Dialogs.h"

class QWidget;

namespace vexa::ide {

// The window a question is modal over: the active IDE window, or the main
// window while none is active (another program has the keyboard); none
// before the main window exists. Never the splash, which goes away by itself.
QWidget* DialogOwner();

// Message boxes, file dialogs and text inputs with Qt: caption "Dornik Vexa IDE", a beep
// first, German button texts; J and N (also with Alt) answer Ja and Nein.
// Modal over DialogOwner().
class TQtDialogs final : public IDialogs {
 public:
  void ShowError(const QString& Text) override;
  bool Confirm(const QString& Text) override;
  int ConfirmCancel(const QString& Text) override;
  bool ExecuteFileDialog(TFileDialog& Dialog) override;
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
  // TSimulatorInputDialog.
  std::optional<int> SimulatorInput(int Preset) override;

  bool EditModules(TModuleKind Kind, const Ref<IVexaProject>& Project) override;
};

}  // namespace vexa::ide
