/*
 * Paints one message row per call: a margin on the left in the palette's Base colour, holding the
 * arrow when the row is the view's current message, then the text area, filled and coloured by
 * selection, focus and the message's kind. sizeHint reports the row height, which grows with the
 * font.
 */
#include "widgets/views/MessageDelegate.h"

#include "widgets/shared/PaletteColors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vexa::ide {

TMessageDelegate::TMessageDelegate(IMessageView* View, QPixmap Arrow, QObject* Parent)
    : QStyledItemDelegate(Parent), FView(View), FArrow(std::move(Arrow)) {}

// Worked example: a font with line spacing 19 gives max(17, 21) = 21; spacing 14 gives 17.
int TMessageDelegate::RowHeight(const QFont& Font) {
  return std::max(kRowHeight, 2 + QFontMetrics(Font).lineSpacing());
}

QSize TMessageDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const {
  return {Option.rect.width(), RowHeight(Option.font)};
}

void TMessageDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                             const QModelIndex& Index) const {
  const QRect cell = Option.rect;
  const int row = Index.row();
  const Ref<IVexaMessage> message = FView->GetMessage(row);
  Painter->save();

  // Clamped to the cell, so a 10-pixel-wide cell gets only 10 pixels of margin.
  const QRect margin(cell.left(), cell.top(), std::min(kMargin, cell.width()), cell.height());
  Painter->fillRect(margin, Option.palette.color(QPalette::Base));
  // Centred vertically: a 17-pixel cell and a 9-pixel arrow put it 4 pixels below the top.
  if (row == FView->GetCurrentIndex() && !FArrow.isNull())
    Painter->drawPixmap(cell.left() + 4, cell.top() + (cell.height() - FArrow.height()) / 2,
                        FArrow);

  const QRect text(QPoint(cell.left() + kMargin, cell.top()), cell.bottomRight());
  const bool selected = Option.state.testFlag(QStyle::State_Selected);
  const bool focused = selected && Option.state.testFlag(QStyle::State_HasFocus);
  // The error red is made for a light row: it goes on the paper's colours, except in the focused
  // row, which keeps the desktop's highlight pair.
  const bool red = !focused && message && message->GetKind() == TMessageKind::Error;
  const QPalette palette = red ? PaperPalette(Option.palette) : Option.palette;
  QColor background = palette.color(QPalette::Base);
  // Focus outranks plain selection.
  if (focused)
    background = palette.color(QPalette::Highlight);
  else if (selected)
    background = palette.color(QPalette::Button);
  Painter->fillRect(text, background);

  if (message) {
    QColor color = palette.color(QPalette::Text);
    if (focused)
      color = palette.color(QPalette::HighlightedText);
    else if (red)
      color = QColor::fromRgb(kErrorColor);
    else if (selected)
      color = palette.color(QPalette::ButtonText);
    // The clip keeps long text inside the cell; restore() drops it with the pen and font.
    Painter->setClipRect(text);
    Painter->setPen(color);
    Painter->setFont(Option.font);
    // The 2-pixel offset is the one RowHeight allows for.
    Painter->drawText(text.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      message->GetText());
  }
  Painter->restore();
}

}  // namespace vexa::ide
