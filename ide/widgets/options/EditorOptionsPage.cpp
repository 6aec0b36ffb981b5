/*
 * Lets the user change the editor options: a set of switches, a fixed-pitch font face and size,
 * and paired background and foreground colours for special lines, all shown live in a read-only
 * preview. Load copies the options into the controls and into the working SpecialColors array, and
 * Apply writes them back; the options themselves do not change in between. Colour entry i edits
 * SpecialColors[i] and is shown on preview line i / 2 + 1, and clicking a preview line selects its
 * entry. UpdateLock keeps changes the page makes to the controls itself from being stored as user
 * edits. storedFace_ and servedFace_ preserve a stored face name that the system serves through a
 * different family.
 */
#include "widgets/options/EditorOptionsPage.h"

#include "model/settings/Options.h"
#include "model/text/SpecialLines.h"
#include "widgets/editor/SourceEditorForm.h"
#include "widgets/editor/VexaEditControl.h"
#include "widgets/options/ColorButton.h"
#include "widgets/shared/PaletteColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace vexa::ide {

namespace {

// The option value of each colour entry, in list order.
TVexaColor* const kColorOptions[TEditorOptionsPage::kSpecialColorCount] = {
    &options::SelectedTextBG,
    &options::SelectedTextFG,
    &options::ErrorLineBG,
    &options::ErrorLineFG,
    &options::CurrentLineBG,
    &options::CurrentLineFG,
    &options::BreakpointLineBG,
    &options::BreakpointLineFG,
    &options::InvalidBreakpointLineBG,
    &options::InvalidBreakpointLineFG,
};

// Row for row with kColorOptions: even rows are backgrounds and odd rows are the foregrounds of
// the same preview line.
const char* const kColorEntries[TEditorOptionsPage::kSpecialColorCount] = {
    "Hintergrund markierter Text",
    "Markierter Text",
    "Hintergrund Fehlermarkierung",
    "Fehlermarkierung",
    "Hintergrund Ausführungsposition",
    "Ausführungsposition",
    "Hintergrund Haltepunkt",
    "Haltepunkt",
    "Hintergrund deaktivierter Haltepunkt",
    "Deaktivierter Haltepunkt",
};

// One line per colour pair, in pair order, so entry index appears on line index / 2 + 1.
const char* const kPreviewText =
    "Markierter Text\n"
    "Aktuelle Fehlermarkierung\n"
    "Aktuelle Ausführungsposition\n"
    "Haltepunkt\n"
    "Deaktivierter Haltepunkt";

// Offered for smoothly scalable faces; other faces list only the sizes the font database reports
// for them.
constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24};

// Line 1 shows the selected-text colours with a marker and an indicator of
// its own, beside the control's four line looks.
constexpr int kSelectedLineMarker = 22;
constexpr int kSelectedLineIndicator = 12;

// The selected-text defaults are the system's highlight colours.
constexpr TVexaColor kHighlight = TVexaColor::System(13);
constexpr TVexaColor kHighlightText = TVexaColor::System(14);

QCheckBox* CheckBox(QWidget* Parent, const char* Name, const char* Caption) {
  auto* box = new QCheckBox(QString::fromUtf8(Caption), Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

QComboBox* DropDown(QWidget* Parent, const char* Name) {
  auto* box = new QComboBox(Parent);
  box->setObjectName(QString::fromLatin1(Name));
  box->setEditable(false);
  return box;
}

}  // namespace

// SpecialColors holds only default-constructed colours until Load fills it from the options.
TEditorOptionsPage::TEditorOptionsPage(QWidget* Parent) : TCustomDialogPage(Parent) {
  setObjectName(QStringLiteral("EditorOptionsPage"));
  setWindowTitle(QStringLiteral("Editor"));
  SpecialColors.fill(TVexaColor());

  cbSearchTextAtCaret = CheckBox(this, "cbSearchTextAtCaret", "Te&xt am Cursor suchen");
  cbIndentLine = CheckBox(this, "cbIndentLine", "&Automatischer Zeileneinzug");
  cbInsertMode = CheckBox(this, "cbInsertMode", "E&infügemodus");
  cbSyntaxHighlighting = CheckBox(this, "cbSyntaxHighlighting", "S&yntaxhervorhebung verwenden");
  cbShowRightEdge = CheckBox(this, "cbShowRightEdge", "Rechter &Rand");
  cbShowGutter = CheckBox(this, "cbShowGutter", "&Leiste der Zeilensymbole anzeigen");
  cbDragDropEditing = CheckBox(this, "cbDragDropEditing", "Bearbeiten mit &Ziehen und Ablegen");

  cbFontFace = DropDown(this, "cbFontFace");
  cbFontFace->setMinimumContentsLength(18);
  cbFontSize = DropDown(this, "cbFontSize");
  cbFontSize->setMinimumContentsLength(3);
  cbSpecialColors = DropDown(this, "cbSpecialColors");
  for (const char* entry : kColorEntries) cbSpecialColors->addItem(QString::fromUtf8(entry));
  cbtnSpecialLineColor = new TColorButton(this);
  cbtnSpecialLineColor->setObjectName(QStringLiteral("cbtnSpecialLineColor"));
  cbSpecialColorDefault = CheckBox(this, "cbSpecialColorDefault", "Vorgabe");

  SynEditPreview = new TVexaEditControl(this);
  SynEditPreview->setObjectName(QStringLiteral("SynEditPreview"));
  SynEditPreview->setText(QString::fromUtf8(kPreviewText));
  SynEditPreview->setReadOnly(true);
  // With no focus, no caret and no scroll bars, the preview stays a still picture of the colours.
  SynEditPreview->setFocusPolicy(Qt::NoFocus);
  SynEditPreview->setCaretWidth(0);
  SynEditPreview->setCaretLineVisible(false);
  SynEditPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SynEditPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SynEditPreview->setMinimumHeight(110);
  // The filter sits on the viewport, which receives the mouse events; see eventFilter for what it
  // swallows.
  SynEditPreview->viewport()->installEventFilter(this);
  SynEditPreview->markerDefine(QsciScintilla::Background, kSelectedLineMarker);
  SynEditPreview->indicatorDefine(QsciScintilla::TextColorIndicator, kSelectedLineIndicator);
  // Cases 2 to 5 are the text's error, execution, breakpoint and deactivated-breakpoint lines;
  // every other line gets 0.
  SynEditPreview->OnGetLineMarker = [](int Line) {
    switch (Line) {
      case 2: return int(LineMarkerError);
      case 3: return int(LineMarkerExecution);
      case 4: return 1;
      case 5: return int(LineMarkerBreakpointUnknown);
      default: return 0;
    }
  };
  SynEditPreview->OnGetLineLook = [](int Line) {
    switch (Line) {
      case 2: return int(LineLookError);
      case 3: return int(LineLookExecution);
      case 4: return int(LineLookBreakpoint);
      case 5: return int(LineLookInvalidBreakpoint);
      default: return 0;
    }
  };

  // A face the user chooses is stored by its own name.
  connect(cbFontFace, &QComboBox::currentIndexChanged, this, [this] {
    // Load fills and selects faces with this signal blocked, so only a choice made by the user
    // clears the served-face mapping.
    servedFace_.clear();
    FaceChanged();
  });
  connect(cbFontSize, &QComboBox::currentIndexChanged, this, [this] { UpdatePreviewFont(); });
  connect(cbSpecialColors, &QComboBox::currentIndexChanged, this,
          [this] { SpecialColorSelected(); });
  connect(cbSpecialColorDefault, &QCheckBox::toggled, this, &TEditorOptionsPage::DefaultToggled);
  connect(cbtnSpecialLineColor, &TColorButton::ColorChosen, this, &TEditorOptionsPage::ColorChosen);
  // The preview's gutter follows the check box at once, before Apply.
  connect(cbShowGutter, &QCheckBox::toggled, SynEditPreview, &TVexaEditControl::SetGutterVisible);

  // Switches on the left, font and colours on the right, the preview below.
  auto* switches = new QVBoxLayout;
  for (QCheckBox* box : {cbSearchTextAtCaret, cbIndentLine, cbInsertMode, cbSyntaxHighlighting,
                         cbShowRightEdge, cbShowGutter, cbDragDropEditing})
    switches->addWidget(box);
  switches->addStretch();

  auto* font = new QGridLayout;
  auto* faceLabel = new QLabel(QStringLiteral("Schriftart:"), this);
  faceLabel->setBuddy(cbFontFace);
  auto* sizeLabel = new QLabel(QString::fromUtf8("Schriftgrösse:"), this);
  sizeLabel->setBuddy(cbFontSize);
  font->addWidget(faceLabel, 0, 0);
  font->addWidget(sizeLabel, 0, 1);
  font->addWidget(cbFontFace, 1, 0);
  font->addWidget(cbFontSize, 1, 1);
  font->setColumnStretch(0, 1);

  auto* colorLabel = new QLabel(QStringLiteral("Darstellung:"), this);
  colorLabel->setBuddy(cbSpecialColors);
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(cbSpecialColors, 1);
  colorRow->addWidget(cbtnSpecialLineColor);
  colorRow->addWidget(cbSpecialColorDefault);

  auto* right = new QVBoxLayout;
  right->addLayout(font);
  right->addSpacing(8);
  right->addWidget(colorLabel);
  right->addLayout(colorRow);
  right->addStretch();

  auto* top = new QHBoxLayout;
  top->addLayout(switches);
  top->addSpacing(12);
  top->addLayout(right, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(SynEditPreview, 1);
}

TEditorOptionsPage::~TEditorOptionsPage() = default;

// Returns every non-private fixed-pitch family, sorted without regard to case. removeDuplicates
// drops only exact repeats.
QStringList TEditorOptionsPage::FixedPitchFaces() {
  QStringList faces;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isFixedPitch(family)) continue;
    faces << family;
  }
  faces.sort(Qt::CaseInsensitive);
  faces.removeDuplicates();
  return faces;
}

// Returns an empty list for an empty or unknown face. For a bitmap face that reports 12, 8, 12 and
// 0, sorting gives 0, 8, 12, 12, unique gives 0, 8, 12, and dropping non-positive sizes leaves 8
// and 12.
QList<int> TEditorOptionsPage::FaceSizes(const QString& Face) {
  if (Face.isEmpty() || !QFontDatabase::families().contains(Face)) return {};
  if (QFontDatabase::isSmoothlyScalable(Face))
    return {std::begin(kStandardSizes), std::end(kStandardSizes)};
  QList<int> sizes = QFontDatabase::pointSizes(Face);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  sizes.removeIf([](int Size) { return Size <= 0; });
  return sizes;
}

void TEditorOptionsPage::Load() {
  cbIndentLine->setChecked(options::AutoIndent);
  cbInsertMode->setChecked(options::InsertMode);
  cbSearchTextAtCaret->setChecked(options::SearchTextAtCaret);
  cbDragDropEditing->setChecked(options::DragDropEditing);
  cbShowRightEdge->setChecked(options::ShowRightEdge);
  cbShowGutter->setChecked(options::ShowGutter);
  cbSyntaxHighlighting->setChecked(options::UseSyntaxHighlighting);
  SynEditPreview->SetGutterVisible(options::ShowGutter);
  for (int i = 0; i < kSpecialColorCount; ++i) SpecialColors[std::size_t(i)] = *kColorOptions[i];

  QFont font(options::EditorFontFace);
  // A stored size of 0 or less falls back to 10 points. The TypeWriter hint lets Qt match a
  // fixed-pitch family when the stored face is missing.
  font.setPointSize(options::EditorFontSize > 0 ? options::EditorFontSize : 10);
  font.setStyleHint(QFont::TypeWriter);
  previewFont_ = font;
  SynEditPreview->setFont(font);
  storedFace_ = options::EditorFontFace;
  servedFace_.clear();

  // This blocker lasts to the end of Load, so no face selection made here clears servedFace_.
  // FaceChanged is called directly instead.
  const QSignalBlocker faces(cbFontFace);
  cbFontFace->clear();
  cbFontFace->addItems(FixedPitchFaces());
  // MatchFixedString compares without regard to case. A result of -1 means the stored face is not
  // in the fixed-pitch list.
  int face = cbFontFace->findText(storedFace_, Qt::MatchFixedString);
  if (face < 0) {
    // A face the system serves through another family (the default face
    // through its fixed-pitch stand-in) selects that family.
    const QString family = QFontInfo(font).family();
    const int served = cbFontFace->findText(family, Qt::MatchFixedString);
    // Only a different family that is itself fixed-pitch and in the list is accepted. servedFace_
    // records its item text so that UpdatePreviewFont and Apply keep using storedFace_.
    if (served >= 0 && storedFace_.compare(family, Qt::CaseInsensitive) != 0 &&
        QFontDatabase::isFixedPitch(family)) {
      face = served;
      servedFace_ = cbFontFace->itemText(served);
    }
  }
  // If face is still -1, no item is selected and UpdatePreviewFont keeps the family already in
  // previewFont_.
  cbFontFace->setCurrentIndex(face);
  FaceChanged();
  {
    const QSignalBlocker sizes(cbFontSize);
    // A size that is not in the list gives index -1 and empty text, and UpdatePreviewFont then
    // keeps the size from previewFont_.
    cbFontSize->setCurrentIndex(cbFontSize->findText(QString::number(options::EditorFontSize)));
  }
  UpdatePreviewFont();

  // Every preview line is coloured first, then entry 0 is shown. setCurrentIndex(0) emits no
  // change when 0 is already current, so that case calls SpecialColorSelected directly.
  for (int line = 1; line <= kPreviewLines; ++line) UpdatePreviewLine(line);
  if (cbSpecialColors->currentIndex() == 0) {
    SpecialColorSelected();
  } else {
    cbSpecialColors->setCurrentIndex(0);
  }
}

// Rebuilds the size list for the current face and keeps the shown size if the new list contains
// it. If 13 is shown and the new face offers only the standard sizes, findText returns -1, the box
// goes empty and the preview keeps its previous point size.
void TEditorOptionsPage::FaceChanged() {
  const QString shown = cbFontSize->currentText();
  {
    const QSignalBlocker block(cbFontSize);
    cbFontSize->clear();
    for (int size : FaceSizes(cbFontFace->currentText()))
      cbFontSize->addItem(QString::number(size));
    cbFontSize->setCurrentIndex(cbFontSize->findText(shown));
  }
  UpdatePreviewFont();
}

// Built on previewFont_, so an empty face or size text leaves that part of the font unchanged. The
// served family's item maps back to storedFace_, so Apply stores the original name.
void TEditorOptionsPage::UpdatePreviewFont() {
  QFont font = previewFont_;
  QString face = cbFontFace->currentText();
  if (!face.isEmpty()) {
    if (!servedFace_.isEmpty() && face == servedFace_) face = storedFace_;
    font.setFamily(face);
  }
  bool ok = false;
  const int size = cbFontSize->currentText().toInt(&ok);
  if (ok && size > 0) font.setPointSize(size);
  previewFont_ = font;
  SynEditPreview->setFont(font);
  SynEditPreview->RepaintLine(-1);
}

// Shows the stored colour of the chosen entry. Default is checked when the colour IsNone, and the
// button then keeps its previous colour. UpdateLock stops DefaultToggled and ColorChosen from
// storing these changes.
void TEditorOptionsPage::SpecialColorSelected() {
  const int index = cbSpecialColors->currentIndex();
  if (index < 0 || index >= kSpecialColorCount) return;
  const TVexaColor color = SpecialColors[std::size_t(index)];
  ++UpdateLock;
  cbSpecialColorDefault->setChecked(color.IsNone());
  cbtnSpecialLineColor->setEnabled(!cbSpecialColorDefault->isChecked());
  if (!color.IsNone()) cbtnSpecialLineColor->SetColor(color);
  --UpdateLock;
}

void TEditorOptionsPage::DefaultToggled(bool Checked) {
  if (UpdateLock > 0) return;
  const int index = cbSpecialColors->currentIndex();
  if (index < 0 || index >= kSpecialColorCount) return;
  cbtnSpecialLineColor->setEnabled(!Checked);
  TVexaColor& color = SpecialColors[std::size_t(index)];
  if (Checked) {
    color = index == 0 ? kHighlight : index == 1 ? kHighlightText : TVexaColor();
  } else {
    color = cbtnSpecialLineColor->Color();
  }
  UpdatePreviewLine(index / 2 + 1);
}

// Choosing a colour always clears Default. The lock stops that setChecked(false) from running
// DefaultToggled, which would store the colour and redraw the line on its own.
void TEditorOptionsPage::ColorChosen(TVexaColor Color) {
  if (UpdateLock > 0) return;
  const int index = cbSpecialColors->currentIndex();
  if (index < 0 || index >= kSpecialColorCount) return;
  ++UpdateLock;
  cbSpecialColorDefault->setChecked(false);
  cbtnSpecialLineColor->setEnabled(true);
  --UpdateLock;
  SpecialColors[std::size_t(index)] = Color;
  UpdatePreviewLine(index / 2 + 1);
}

void TEditorOptionsPage::UpdatePreviewLine(int Line) {
  if (Line < 1 || Line > kPreviewLines) return;
  const QPalette palette = PaperPalette(SynEditPreview->palette());
  const TVexaColor background = SpecialColors[std::size_t((Line - 1) * 2)];
  const TVexaColor foreground = SpecialColors[std::size_t(Line * 2 - 1)];
  const QColor bg = ResolveColor(background, palette);
  const QColor fg = ResolveColor(foreground, palette);
  if (Line == 1) {
    const int l = Line - 1;
    if (bg.isValid()) {
      SynEditPreview->setMarkerBackgroundColor(bg, kSelectedLineMarker);
      // markersAtLine returns a bit mask, and the marker is added only when its bit is clear, so
      // repeated updates do not add it again.
      if (!(SynEditPreview->markersAtLine(l) & (1u << kSelectedLineMarker)))
        SynEditPreview->markerAdd(l, kSelectedLineMarker);
    } else {
      SynEditPreview->markerDelete(l, kSelectedLineMarker);
    }
    // The indicator range covers the line's text but not its line end.
    const long start = SynEditPreview->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, l);
    const long end = SynEditPreview->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, l);
    // Fill and clear act on the current indicator, so it has to be set first.
    SynEditPreview->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kSelectedLineIndicator);
    if (fg.isValid()) {
      SynEditPreview->setIndicatorForegroundColor(fg, kSelectedLineIndicator);
      SynEditPreview->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, start, end - start);
    } else {
      SynEditPreview->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, start, end - start);
    }
    SynEditPreview->viewport()->update();
    return;
  }
  // Lines 2..5 are the control's looks 1..4, in the same order.
  SynEditPreview->DefineLineLook(Line - 1, bg, fg);
}

void TEditorOptionsPage::PreviewLineClicked(int Line) {
  if (Line < 1 || Line > kPreviewLines) return;
  const int background = (Line - 1) * 2;
  cbSpecialColors->setCurrentIndex(cbSpecialColors->currentIndex() == background ? background + 1
                                                                                 : background);
}

bool TEditorOptionsPage::eventFilter(QObject* Watched, QEvent* Event) {
  // Every press, double click, release and move on the preview is swallowed, whatever the button,
  // so the editor never moves a caret or makes a selection.
  if (Watched == SynEditPreview->viewport()) {
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        // The preview has no caret and no selection: a click only chooses
        // the entry of its line.
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton) {
          // lineAt gives a 0-based line, or a negative value when the point is not on a line.
          const int line = SynEditPreview->lineAt(mouse->position().toPoint());
          if (line >= 0) PreviewLineClicked(line + 1);
        }
        return true;
      }
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove: return true;
      default: break;
    }
  }
  return TCustomDialogPage::eventFilter(Watched, Event);
}

// Writes the controls and the working colours back to the options. The face comes from
// previewFont_, so a served face is stored under storedFace_.
void TEditorOptionsPage::Apply() {
  options::AutoIndent = cbIndentLine->isChecked();
  options::InsertMode = cbInsertMode->isChecked();
  options::SearchTextAtCaret = cbSearchTextAtCaret->isChecked();
  options::DragDropEditing = cbDragDropEditing->isChecked();
  options::ShowRightEdge = cbShowRightEdge->isChecked();
  options::ShowGutter = cbShowGutter->isChecked();
  options::UseSyntaxHighlighting = cbSyntaxHighlighting->isChecked();
  for (int i = 0; i < kSpecialColorCount; ++i) *kColorOptions[i] = SpecialColors[std::size_t(i)];
  options::EditorFontFace = previewFont_.family();
  options::EditorFontSize = previewFont_.pointSize();
}

}  // namespace vexa::ide
