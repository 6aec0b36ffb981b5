#include "widgets/views/VexaDockable.h"

#include "model/core/Services.h"
#include "widgets/views/VexaMainForm.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vexa::ide {

namespace {

// The first widget of Form, in focus order, that takes the focus by key.
QWidget* FirstFocusable(QWidget* Form) {
  if (Form->focusPolicy() & Qt::TabFocus) return Form;
  for (QWidget* w = Form->nextInFocusChain(); w && w != Form; w = w->nextInFocusChain()) {
    if (Form->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(Form) &&
        (w->focusPolicy() & Qt::TabFocus))
      return w;
  }
  return nullptr;
}

// Selects Dock's tab. The main window does so on raise(); a floating tab
// group does not.
void SelectTab(QDockWidget* Dock) {
  if (const TDockTab tab = TabOf(Dock); tab.Bar) tab.Bar->setCurrentIndex(tab.Index);
}

// A widget the person can see.
bool InSight(const QWidget* Widget) {
  return Widget->isVisible() && !Widget->visibleRegion().isEmpty();
}

// Gives the focus to the active editor, or to the main window's editor area
// when no editor is open.
void FocusEditorArea(QWidget* MainForm) {
  if (VexaIDE && VexaIDE->GetMainForm()) MainForm = VexaIDE->GetMainForm();
  auto* main = qobject_cast<TVexaMainForm*>(MainForm);
  if (!main) return;
  main->activateWindow();
  if (Ref<IVexaSourceEditor> editor = VexaIDE ? VexaIDE->GetActiveEditor() : nullptr) {
    editor->Activate();
    if (main->focusWidget() && InSight(main->focusWidget())) return;
  }
  // An editor is no longer the active one once the focus has left it: the
  // page in front holds it. The page control itself passes the focus on to
  // its tab bar.
  QTabWidget* pages = main->PageControl();
  QWidget* page = pages->currentWidget();
  QWidget* target = page ? FirstFocusable(page) : nullptr;
  (target ? target : pages)->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// --- TVexaDockable ---

TVexaDockable::TVexaDockable(QWidget* MainForm) : FMainForm(MainForm) {}

TVexaDockable::~TVexaDockable() {
  if (FDock) {
    FDock->Detach();
    delete FDock.data();
  }
}

QString TVexaDockable::GetName() {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  QString name = QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
  const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
  return scope < 0 ? name : name.mid(scope + 2);
}

void TVexaDockable::EnsureForm(QWidget* Owner) {
  if (FDock) return;
  auto* dock = new TVexaDockWidget(this, Owner);
  dock->setObjectName(GetName());
  QWidget* form = CreateForm(Owner);
  if (!form) {
    delete dock;
    return;
  }
  if (!form->windowTitle().isEmpty()) dock->setWindowTitle(form->windowTitle());
  QObject::connect(form, &QWidget::windowTitleChanged, dock, &QWidget::setWindowTitle);
  dock->setWidget(form);
  dock->FitMinimumSize();
  FDock = dock;
  FForm = form;
}

namespace {

// A new floating window comes up centred over the main window and wholly on
// the main window's screen (else Qt leaves it wherever the dock layout put it).
void PlaceOverMainWindow(QWidget* Dock) {
  QWidget* main = Dock->parentWidget() ? Dock->parentWidget()->window() : nullptr;
  QScreen* screen = main ? main->screen() : Dock->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QRect r(QPoint(), Dock->size().boundedTo(area.size()));
  r.moveCenter(main && main->isVisible() ? main->frameGeometry().center() : area.center());
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
  Dock->resize(r.size());
  Dock->move(r.topLeft());
}

}  // namespace

void TVexaDockable::Show(bool Focus) {
  if (!FDock) {
    QWidget* owner = VexaIDE ? VexaIDE->GetMainForm() : nullptr;
    EnsureForm(owner ? owner : FMainForm.data());
    if (!FDock) return;
    // A new form floats by itself, at the size it had when last closed.
    if (auto* main = qobject_cast<QMainWindow*>(FDock->parentWidget()))
      main->addDockWidget(Qt::LeftDockWidgetArea, FDock);
    FDock->setFloating(true);
    if (FData.UndockRight > 0 && FData.UndockBottom > 0)
      FDock->resize(FData.UndockRight, FData.UndockBottom);
    PlaceOverMainWindow(FDock);
  }
  QWidget* focus = QApplication::focusWidget();
  FDock->show();
  // Brings a tab behind another tool window to the front; a floating
  // window comes above the others.
  FDock->raise();
  SelectTab(FDock);
  // Behind another tab still, it cannot take the focus. No key may go to a
  // tab just hidden, nor to where Qt moved the focus from it (the next in
  // the chain, such as the editor pages' tab bar): then the editors take it.
  if (!Focus || !InSight(FForm)) {
    QWidget* now = QApplication::focusWidget();
    if (focus && (!InSight(focus) || !now || !InSight(now))) FocusEditorArea(FMainForm);
    return;
  }
  FDock->window()->activateWindow();
  QWidget* target = FForm->focusWidget();
  if (!target || !FForm->isAncestorOf(target)) target = FirstFocusable(FForm);
  (target ? target : FForm.data())->setFocus(Qt::OtherFocusReason);
}

void TVexaDockable::Close() {
  if (FDock) FDock->close();
}

void TVexaDockable::DockInto(QWidget* Owner, QWidget* Site) {
  auto* main = qobject_cast<TVexaMainForm*>(Site ? Site->parentWidget() : nullptr);
  if (Owner) FMainForm = Owner;
  EnsureForm(Owner ? Owner : main);
  if (!FDock) return;
  if (main)
    main->DockClient(FDock, Site);
  else
    FDock->show();
}

bool TVexaDockable::FormClose(TVexaDockWidget* Dock) {
  FData = TVexaToolWindowData{};
  FData.AllowDocking = Dock->AllowDocking();
  FData.StayOnTop = Dock->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  FData.UndockRight = Dock->UndockWidth();
  FData.UndockBottom = Dock->UndockHeight();
  FData.LRDockWidth = Dock->LRDockWidth();
  FData.TBDockHeight = Dock->TBDockHeight();
  FData.DockSiteName = Dock->DockSiteName();
  if (!Dock->isFloating()) return false;
  // Deferred: this runs inside the dock widget's own close.
  Dock->Detach();
  if (FDock == Dock) {
    FDock = nullptr;
    FForm = nullptr;
  }
  Dock->deleteLater();
  return true;
}

}  // namespace vexa::ide
