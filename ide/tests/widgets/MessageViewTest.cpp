/*
 * Tests TMessageViewer: a list of messages with one current row, stepping between error rows,
 * removing messages by project, opening a message's module editor, and the form that paints and
 * clicks the rows. Each test gets a NiceMock IDE installed as VexaIDE before the viewer is built,
 * and messages are mocks from MakeMessage that return fixed values. The stepping and go-to cases
 * are parameterized tables. The form tests show the viewer at 400 by 200 pixels. They then grab
 * the list's viewport as an image and count pixels to check the error colour and the current-row
 * mark.
 */
#include "widgets/views/MessageViewer.h"

#include "MockIntfs.h"
#include "TestApp.h"
#include "model/core/Services.h"
#include "widgets/views/MessageDelegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <vector>

namespace vexa::ide {
namespace {

using namespace test;
using testing::_;
using testing::NiceMock;
using testing::Return;

// One-letter kinds keep the AddKinds lists and the StepCase rows short enough to read as a row
// picture.
constexpr TMessageKind E = TMessageKind::Error;
constexpr TMessageKind I = TMessageKind::Information;

// The five getters are fixed by ON_CALL, and NiceMock keeps any other call silent. The shared Ref
// lets the viewer hold the message and lets tests compare it by pointer, as at the GetMessage
// checks after RemoveMessagesOf.
Ref<IVexaMessage> MakeMessage(TMessageKind Kind, int Line = 0, Ref<IVexaModule> Module = nullptr,
                              Ref<IVexaProject> Source = nullptr, QString Text = "Meldung") {
  auto message = std::make_shared<NiceMock<MockVexaMessage>>();
  ON_CALL(*message, GetKind()).WillByDefault(Return(Kind));
  ON_CALL(*message, GetLine()).WillByDefault(Return(Line));
  ON_CALL(*message, GetModule()).WillByDefault(Return(Module));
  ON_CALL(*message, GetSource()).WillByDefault(Return(Source));
  ON_CALL(*message, GetText()).WillByDefault(Return(Text));
  return message;
}

class MessageViewTest : public testing::Test {
 protected:
  // The mock IDE is put into VexaIDE before the viewer exists, so every call the viewer makes
  // through VexaIDE reaches ide_.
  void SetUp() override {
    TestApp();
    ide_ = std::make_shared<NiceMock<MockVexaIDE>>();
    VexaIDE = ide_;
    viewer_ = std::make_shared<TMessageViewer>();
  }

  // The viewer is destroyed before ReleaseServices, so it goes while the services it was built
  // with are still there.
  void TearDown() override {
    viewer_.reset();
    ReleaseServices();
  }

  // Messages of the given kinds, from one project.
  void AddKinds(std::initializer_list<TMessageKind> Kinds) {
    for (TMessageKind kind : Kinds) viewer_->Add(MakeMessage(kind, 1, module_, project_));
  }

  // The typed pointer is kept for setting expectations; VexaIDE holds the same object.
  std::shared_ptr<NiceMock<MockVexaIDE>> ide_;
  std::shared_ptr<TMessageViewer> viewer_;
  // Both are compared by pointer, for example in ShowModuleEditor(module_), so each test uses
  // these exact objects.
  Ref<IVexaModule> module_ = std::make_shared<NiceMock<MockVexaModule>>();
  Ref<IVexaProject> project_ = std::make_shared<NiceMock<MockVexaProject>>();
};

// GetMessage returns nullptr outside 0..count-1: with three messages, both 3 and -1 are out of
// range.
TEST_F(MessageViewTest, TheFirstMessageBecomesCurrentAndLaterOnesLeaveIt) {
  EXPECT_EQ(viewer_->GetCurrentIndex(), -1);
  AddKinds({I});
  EXPECT_EQ(viewer_->GetCurrentIndex(), 0);
  viewer_->SetCurrentIndex(0);
  AddKinds({E, I});
  EXPECT_EQ(viewer_->GetCurrentIndex(), 0);
  EXPECT_EQ(viewer_->GetCount(), 3);
  EXPECT_EQ(viewer_->GetMessage(1)->GetKind(), E);
  EXPECT_EQ(viewer_->GetMessage(3), nullptr);
  EXPECT_EQ(viewer_->GetMessage(-1), nullptr);
}

// Clear resets the current row to -1, so the next Add makes row 0 current again. As the only
// message, that error has nothing after it, so CanNextError is false.
TEST_F(MessageViewTest, AfterClearTheNextFirstMessageIsCurrentAgain) {
  AddKinds({I, I, I});
  viewer_->SetCurrentIndex(2);
  viewer_->Clear();
  EXPECT_EQ(viewer_->GetCount(), 0);
  EXPECT_EQ(viewer_->GetCurrentIndex(), -1);
  AddKinds({E});
  EXPECT_EQ(viewer_->GetCurrentIndex(), 0);
  EXPECT_FALSE(viewer_->CanNextError());
}

// SetCurrentIndex clamps too-large values: 7 with three messages gives 2, the last row. -1 stays
// -1, meaning no current row.
TEST_F(MessageViewTest, SetCurrentIndexCutsAtTheLastMessage) {
  AddKinds({I, I, I});
  viewer_->SetCurrentIndex(7);
  EXPECT_EQ(viewer_->GetCurrentIndex(), 2);
  viewer_->SetCurrentIndex(-1);
  EXPECT_EQ(viewer_->GetCurrentIndex(), -1);
}

// Errors at rows 2 and 5 of six messages.
struct StepCase {
  // Current is the row set before stepping. AfterNext and AfterPrev are the rows after NextError
  // and PrevError, each starting from Current. When no error lies in that direction the row stays
  // at Current, as in the case starting at 5.
  int Current;
  bool CanNext;
  int AfterNext;
  bool CanPrev;
  int AfterPrev;
};

// gtest prints a failing parameter with this, so only the start row shows.
void PrintTo(const StepCase& c, std::ostream* os) { *os << "current " << c.Current; }

class MessageViewStepTest : public MessageViewTest, public testing::WithParamInterface<StepCase> {};

TEST_P(MessageViewStepTest, NextAndPreviousErrorSkipOtherMessagesAndStopAtTheEnds) {
  const StepCase c = GetParam();
  AddKinds({I, I, E, I, I, E});
  viewer_->SetCurrentIndex(c.Current);
  EXPECT_EQ(viewer_->CanNextError(), c.CanNext);
  EXPECT_EQ(viewer_->CanPrevError(), c.CanPrev);
  viewer_->NextError();
  EXPECT_EQ(viewer_->GetCurrentIndex(), c.AfterNext);
  // The current row is reset so that PrevError also starts from c.Current, not from where
  // NextError left it.
  viewer_->SetCurrentIndex(c.Current);
  viewer_->PrevError();
  EXPECT_EQ(viewer_->GetCurrentIndex(), c.AfterPrev);
}

// The errors sit at rows 2 and 5. From 3, the next error is 5 and the previous one is 2. From 2,
// itself an error, the next is 5 and there is no previous, so the row stays at 2. The current row
// never counts as its own neighbour. From 0 or 1, the next error is 2 and the row stays on a
// backward step.
INSTANTIATE_TEST_SUITE_P(Rows, MessageViewStepTest,
                         testing::Values(StepCase{3, true, 5, true, 2},
                                         StepCase{5, false, 5, true, 2},
                                         StepCase{2, true, 5, false, 2},
                                         StepCase{0, true, 2, false, 0},
                                         StepCase{1, true, 2, false, 1}));

// Row 0 must be reachable backwards. From 2, PrevError lands on 0, and after that there is no
// earlier error.
TEST_F(MessageViewTest, ASingleErrorInRowZeroIsReachedBackwards) {
  AddKinds({E, I, I});
  viewer_->SetCurrentIndex(2);
  EXPECT_TRUE(viewer_->CanPrevError());
  EXPECT_FALSE(viewer_->CanNextError());
  viewer_->PrevError();
  EXPECT_EQ(viewer_->GetCurrentIndex(), 0);
  EXPECT_FALSE(viewer_->CanPrevError());
}

// Row 0 stays current, so CanNextError turns true only when an error is added after it. It turns
// false again once RemoveMessagesOf(project_) has taken every message.
TEST_F(MessageViewTest, TheErrorRangeFollowsLaterMessages) {
  AddKinds({I, I});
  EXPECT_FALSE(viewer_->CanNextError());
  AddKinds({E});
  EXPECT_TRUE(viewer_->CanNextError());
  viewer_->RemoveMessagesOf(project_);
  EXPECT_FALSE(viewer_->CanNextError());
}

// Row 0, the information message, is current after the first Add. NextError moves to the error and
// opens module_. The returned editor must get the message's line, 12.
TEST_F(MessageViewTest, StepToAnErrorOpensItsModule) {
  auto editor = std::make_shared<NiceMock<MockVexaSourceEditor>>();
  viewer_->Add(MakeMessage(I, 3, module_, project_));
  viewer_->Add(MakeMessage(E, 12, module_, project_));
  EXPECT_CALL(*ide_, ShowModuleEditor(module_)).WillOnce(Return(editor));
  EXPECT_CALL(*editor, SetErrorLine(12));
  viewer_->NextError();
}

// Worked case for removing project_: a1, free1, a2 and free2 go, including the messages without a
// source. b1 and b2 move to rows 0 and 1. The current row was 4 (b2) and three removed rows lay
// before it, so it becomes 1. b1 is information, so there is no error before b2 and none after it.
TEST_F(MessageViewTest, RemovingOneProjectsMessagesKeepsTheOthersAndDropsThoseWithoutSource) {
  Ref<IVexaProject> other = std::make_shared<NiceMock<MockVexaProject>>();
  const std::vector<Ref<IVexaMessage>> messages = {
      MakeMessage(E, 1, module_, project_, "a1"), MakeMessage(I, 0, nullptr, nullptr, "free1"),
      MakeMessage(I, 2, module_, other, "b1"),    MakeMessage(E, 3, module_, project_, "a2"),
      MakeMessage(E, 4, module_, other, "b2"),    MakeMessage(I, 0, nullptr, nullptr, "free2")};
  for (const auto& m : messages) viewer_->Add(m);
  viewer_->SetCurrentIndex(4);  // "b2", behind three messages that go
  viewer_->RemoveMessagesOf(project_);
  ASSERT_EQ(viewer_->GetCount(), 2);
  EXPECT_EQ(viewer_->GetMessage(0), messages[2]);
  EXPECT_EQ(viewer_->GetMessage(1), messages[4]);
  EXPECT_EQ(viewer_->GetCurrentIndex(), 1);
  EXPECT_FALSE(viewer_->CanPrevError());
  EXPECT_FALSE(viewer_->CanNextError());

  // The current message itself goes: nothing is current.
  viewer_->RemoveMessagesOf(other);
  EXPECT_EQ(viewer_->GetCount(), 0);
  EXPECT_EQ(viewer_->GetCurrentIndex(), -1);
}

struct GoToCase {
  // Name names the test instance. EditorShown chooses whether ShowModuleEditor returns the editor
  // mock or nullptr. ErrorLine is the line SetErrorLine must receive.
  const char* Name;
  TMessageKind Kind;
  int Line;
  bool EditorShown;
  int ErrorLine;  // 0: SetErrorLine is not called
};

void PrintTo(const GoToCase& c, std::ostream* os) { *os << c.Name; }

class MessageViewGoToTest : public MessageViewTest, public testing::WithParamInterface<GoToCase> {};

// The single message is current, so GoToCurrent always opens module_. SetErrorLine is either
// expected once with ErrorLine or forbidden.
TEST_P(MessageViewGoToTest, OpensTheModuleAndMarksOnlyAnErrorLine) {
  const GoToCase c = GetParam();
  auto editor = std::make_shared<NiceMock<MockVexaSourceEditor>>();
  viewer_->Add(MakeMessage(c.Kind, c.Line, module_, project_));
  EXPECT_CALL(*ide_, ShowModuleEditor(module_))
      .WillOnce(Return(c.EditorShown ? Ref<IVexaSourceEditor>(editor) : nullptr));
  if (c.ErrorLine > 0)
    EXPECT_CALL(*editor, SetErrorLine(c.ErrorLine));
  else
    EXPECT_CALL(*editor, SetErrorLine(_)).Times(0);
  viewer_->GoToCurrent();
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageViewGoToTest,
                         testing::Values(GoToCase{"ErrorLine7", E, 7, true, 7},
                                         GoToCase{"ErrorLine0", E, 0, true, 0},
                                         GoToCase{"ErrorNoLine", E, -1, true, 0},
                                         GoToCase{"InformationLine7", I, 7, true, 0},
                                         GoToCase{"NoEditor", E, 7, false, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// With no messages the current row is -1, so none of the three calls may open an editor.
TEST_F(MessageViewTest, GoToCurrentWithoutMessagesDoesNothing) {
  EXPECT_CALL(*ide_, ShowModuleEditor(_)).Times(0);
  viewer_->GoToCurrent();
  viewer_->NextError();
  viewer_->PrevError();
}

// --- the form ---

class MessageViewFormTest : public MessageViewTest {
 protected:
  // The ASSERT here ends the test if the viewer has no form yet. The resize and the wait for
  // exposure give the list a laid-out, painted viewport for grab(). The wait's result is ignored.
  void SetUp() override {
    MessageViewTest::SetUp();
    viewer_->Show(false);
    form_ = viewer_->ViewerForm();
    ASSERT_NE(form_, nullptr);
    form_->window()->resize(400, 200);
    (void)QTest::qWaitForWindowExposed(form_->window());
  }

  QListView* List() const { return form_->dgMessages; }
  // Maps a row of the form's model to its rectangle in viewport coordinates.
  QRect RowRect(int Row) const { return List()->visualRect(form_->Model()->index(Row)); }

  // Pixels of the row's text area that are plainly red.
  int RedPixels(int Row) const {
    // Pending repaints are processed first so the grab shows the latest state. The left kMargin
    // pixels hold the mark, so only the text area is scanned. A pixel counts as red when red is
    // above 180 and green and blue are below 90.
    QCoreApplication::processEvents();
    const QImage image = List()->viewport()->grab().toImage();
    const QRect rect = RowRect(Row).adjusted(TMessageDelegate::kMargin, 0, 0, 0);
    int red = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right() && x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
      }
    return red;
  }

  // Pixels of the row's left margin that differ from the background.
  int MarkPixels(int Row) const {
    // Nothing is processed here; the callers processed pending events just before.
    const QImage image = List()->viewport()->grab().toImage();
    const QRect rect = RowRect(Row);
    const QColor base = List()->palette().color(QPalette::Base);
    int marked = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x < rect.left() + TMessageDelegate::kMargin; ++x)
        if (image.pixelColor(x, y) != base) ++marked;
    return marked;
  }

  // Set in SetUp from ViewerForm(); the form belongs to the viewer.
  TMessageViewerForm* form_ = nullptr;
};

TEST_F(MessageViewFormTest, AnEmptyViewShowsOneBlankRowAndTheRowsFollowTheList) {
  EXPECT_EQ(form_->windowTitle(), "Meldungen");
  EXPECT_FALSE(form_->CurrentMessageBitmap.isNull());
  // An empty view still reports one row, whose DisplayRole data is invalid. With messages, the row
  // count equals the message count.
  EXPECT_EQ(form_->Model()->rowCount(), 1);
  EXPECT_FALSE(form_->Model()->data(form_->Model()->index(0), Qt::DisplayRole).isValid());
  AddKinds({I, E, I});
  EXPECT_EQ(form_->Model()->rowCount(), 3);
  EXPECT_EQ(RowRect(1).height(), TMessageDelegate::kRowHeight);
  viewer_->Clear();
  EXPECT_EQ(form_->Model()->rowCount(), 1);
}

// A large font of the view (a desktop's large text) gets rows tall enough for
// its descenders; a small one keeps 17 pixels.
TEST_F(MessageViewFormTest, TheRowsGrowWithTheViewsFont) {
  // A 30-pixel font gives rows of 2 plus its line spacing when that is above kRowHeight. A 6-pixel
  // font falls back to kRowHeight.
  AddKinds({I, E});
  for (int pixels : {30, 6}) {
    QFont font = List()->font();
    font.setPixelSize(pixels);
    form_->setFont(font);
    QCoreApplication::processEvents();
    const int spacing = QFontMetrics(List()->font()).lineSpacing();
    EXPECT_EQ(RowRect(1).height(), std::max(TMessageDelegate::kRowHeight, 2 + spacing)) << pixels;
  }
  // After the loop the 6-pixel font is still set, so the small case holds outside the loop too.
  EXPECT_EQ(RowRect(1).height(), TMessageDelegate::kRowHeight);
}

TEST_F(MessageViewFormTest, AnErrorRowIsRedAndOnlyTheCurrentRowHasTheArrow) {
  // The first message added is current, so row 0 has the mark and row 1 is the red error.
  viewer_->Add(MakeMessage(I, 0, nullptr, project_, "Übersetzung gestartet"));
  viewer_->Add(MakeMessage(E, 7, module_, project_, "robot (7) : Fehler"));
  EXPECT_EQ(RedPixels(0), 0);
  EXPECT_GT(RedPixels(1), 0);
  EXPECT_GT(MarkPixels(0), 0);
  EXPECT_EQ(MarkPixels(1), 0);
  // Under a dark desktop the red stands on white; the current row keeps the desktop's highlight.
  QPalette dark(QColor(60, 60, 60), QColor(40, 40, 40));
  dark.setColor(QPalette::Base, QColor(30, 30, 30));
  List()->setPalette(dark);
  EXPECT_GT(RedPixels(1), 0);
  const QImage image = List()->viewport()->grab().toImage();
  // Sampled one pixel past the margin and one below the row's top, on the row's background.
  const QPoint inside(TMessageDelegate::kMargin + 1, 1);
  EXPECT_EQ(image.pixelColor(RowRect(1).topLeft() + inside), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(RowRect(0).topLeft() + inside),
            List()->palette().color(QPalette::Highlight));
  // Moving the current row moves the mark from row 0 to row 1.
  viewer_->SetCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(MarkPixels(0), 0);
  EXPECT_GT(MarkPixels(1), 0);
}

TEST_F(MessageViewFormTest, ADoubleClickOpensTheModuleAtTheErrorLine) {
  auto editor = std::make_shared<NiceMock<MockVexaSourceEditor>>();
  viewer_->Add(MakeMessage(I, 0, nullptr, project_, "Übersetzung gestartet"));
  viewer_->Add(MakeMessage(E, 7, module_, project_, "robot (7) : Fehler"));
  EXPECT_CALL(*ide_, ShowModuleEditor(module_)).WillOnce(Return(editor));
  EXPECT_CALL(*editor, SetErrorLine(7));
  const QPoint row = RowRect(1).center();
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, row);
  EXPECT_EQ(viewer_->GetCurrentIndex(), 1);
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, row);
}

TEST_F(MessageViewFormTest, StepsScrollTheCurrentRowIntoView) {
  // Forty information rows come before the error at row 40. With rows of at least kRowHeight, row
  // 40 lies below the 200-pixel window until the list scrolls.
  for (int i = 0; i < 40; ++i) AddKinds({I});
  AddKinds({E});
  viewer_->NextError();
  EXPECT_EQ(viewer_->GetCurrentIndex(), 40);
  // The list's own current index follows the viewer, and the row's rectangle meets the viewport,
  // so it was scrolled into view.
  EXPECT_EQ(List()->currentIndex().row(), 40);
  EXPECT_TRUE(List()->viewport()->rect().intersects(RowRect(40)));
}

}  // namespace
}  // namespace vexa::ide
