/*
 * Checks the button rows of the IDE's dialogs. A proxy style forces each of the four
 * QDialogButtonBox platform orderings in turn, and under each one every listed dialog must show
 * its push buttons on one row, in a fixed left-to-right caption order, with the expected default
 * button. A parameterised suite then clicks OK and Abbrechen on four dialogs and checks the result
 * and that the dialog closes.
 */
#include "widgets/dialogs/DialogButtons.h"

#include "QStringPrinter.h"
#include "TestApp.h"
#include "widgets/dialogs/NewProjectOrModuleDialog.h"
#include "widgets/dialogs/SimulatorInputDialog.h"
#include "widgets/editor/ConfirmReplaceDialog.h"
#include "widgets/editor/PrintSourceDialog.h"
#include "widgets/editor/SearchDialogs.h"
#include "widgets/mainwindow/TipOfTheDayDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace vexa::ide {
namespace {

// Searches every descendant push button, not only those in a button box, and returns the first
// whose text matches exactly, mnemonic ampersand included; returns null when none matches.
QPushButton* ButtonWithText(QDialog& Dialog, const QString& Text) {
  for (QPushButton* button : Dialog.findChildren<QPushButton*>())
    if (button->text() == Text) return button;
  return nullptr;
}

// A style that sorts button boxes the way one platform does.
class TButtonLayoutStyle : public QProxyStyle {
 public:
  // Every other style hint comes from the Fusion base, so only the button order changes between
  // the runs.
  explicit TButtonLayoutStyle(QDialogButtonBox::ButtonLayout Layout)
      : QProxyStyle(QStringLiteral("Fusion")), layout_(Layout) {}
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    // QDialogButtonBox asks the style for this hint to decide where each button role goes in the
    // row.
    if (Hint == SH_DialogButtonLayout) return layout_;
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }

 private:
  QDialogButtonBox::ButtonLayout layout_;
};

// Every dialog with a button row shows its buttons in one row, in its own
// order, whichever way the platform sorts button boxes.
TEST(ButtonRow, EachDialogInItsOwnOrderUnderEveryPlatformLayout) {
  // The application object must exist before any dialog is built.
  test::TestApp();
  // The captions are listed left to right as they appear on screen, and defaultButton indexes that
  // order: for Print, index 1 is "OK", not the settings button.
  const struct {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    QStringList captions;
    int defaultButton;
  } dialogs[] = {
      {"Search", [] { return std::make_unique<TTextSearchDialog>(); }, {"OK", "Abbrechen"}, 0},
      {"Replace", [] { return std::make_unique<TTextReplaceDialog>(); }, {"OK", "Abbrechen"}, 0},
      {"NewItem",
       [] { return std::make_unique<TNewProjectOrModuleDialog>(); },
       {"OK", "Abbrechen"},
       0},
      {"Input", [] { return std::make_unique<TSimulatorInputDialog>(); }, {"OK", "Abbrechen"}, 0},
      {"Print",
       [] { return std::make_unique<TPrintSourceDialog>(); },
       {"&Einstellungen...", "OK", "Abbrechen"},
       1},
      {"ConfirmReplace",
       [] { return std::make_unique<TConfirmReplaceDialog>(); },
       {"&Ja", "&Nein", "Abbrechen", "A&lle"},
       0},
      {"TipOfTheDay",
       [] { return std::make_unique<TTipOfTheDayDialog>(); },
       {QString::fromUtf8("&Nächster Tip"), QString::fromUtf8("&Schließen")},
       1},
  };
  // The current style's name is kept so the last line can bring it back after the forced layouts.
  const QString style = QApplication::style()->name();
  for (auto layout : {QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout,
                      QDialogButtonBox::KdeLayout, QDialogButtonBox::GnomeLayout}) {
    // Dialogs made after this call read the new hint, so each dialog is built fresh inside the
    // loop.
    QApplication::setStyle(new TButtonLayoutStyle(layout));
    for (const auto& d : dialogs) {
      SCOPED_TRACE(testing::Message() << d.name << " under layout " << layout);
      std::unique_ptr<QDialog> dialog = d.make();
      dialog->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
      // Every push button in the dialog is collected, so a button outside the button box would
      // also show up in the caption list.
      QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
      const auto at = [](QPushButton* b) { return b->mapToGlobal(QPoint(0, 0)); };
      // Sorting by global x turns the collected buttons into their on-screen left-to-right order.
      std::sort(buttons.begin(), buttons.end(),
                [&](QPushButton* a, QPushButton* b) { return at(a).x() < at(b).x(); });
      QStringList captions;
      for (QPushButton* b : buttons) {
        captions << b->text();
        // Comparing each button's top with the leftmost one's shows that they all share one row.
        EXPECT_EQ(at(b).y(), at(buttons[0]).y()) << b->text().toStdString();
      }
      EXPECT_EQ(captions, d.captions);
      // Checks the count before buttons[d.defaultButton] is indexed, so a short row fails the test
      // instead of reading past the list.
      ASSERT_EQ(buttons.size(), d.captions.size());
      EXPECT_TRUE(buttons[d.defaultButton]->isDefault());
    }
  }
  QApplication::setStyle(style);
}

// The dialogs whose buttons come from OkCancelButtons.
struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>()> make;
};

class OkCancelDialogs : public testing::TestWithParam<DialogCase> {};

TEST_P(OkCancelDialogs, OkAcceptsAndAbbrechenRejects) {
  test::TestApp();
  for (const char* clicked : {"OK", "Abbrechen"}) {
    SCOPED_TRACE(clicked);
    // A fresh dialog is made for each click because the click closes it.
    std::unique_ptr<QDialog> dialog = GetParam().make();
    dialog->show();
    ASSERT_NE(ButtonWithText(*dialog, "OK"), nullptr);
    ASSERT_NE(ButtonWithText(*dialog, "Abbrechen"), nullptr);
    QTest::mouseClick(ButtonWithText(*dialog, clicked), Qt::LeftButton);
    // The click must go through accept() for OK and reject() for Abbrechen, which is what sets
    // result().
    EXPECT_EQ(dialog->result(), QString(clicked) == "OK" ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
  }
}

// Each dialog's name becomes the test's suffix, e.g.
// Dialogs/OkCancelDialogs.OkAcceptsAndAbbrechenRejects/Search.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, OkCancelDialogs,
    testing::Values(DialogCase{"Search", [] { return std::make_unique<TTextSearchDialog>(); }},
                    DialogCase{"Replace", [] { return std::make_unique<TTextReplaceDialog>(); }},
                    DialogCase{"Print", [] { return std::make_unique<TPrintSourceDialog>(); }},
                    DialogCase{"NewItem",
                               [] { return std::make_unique<TNewProjectOrModuleDialog>(); }}),
    [](const testing::TestParamInfo<DialogCase>& Info) { return std::string(Info.param.name); });

}  // namespace
}  // namespace vexa::ide
