#pragma once

#include "model/settings/VexaColor.h"

#include <QColor>
#include <QImage>
#include <QPalette>

namespace vexa::ide {

// The colour to draw with: a plain colour as it is, a system colour from the
// palette, Default for NoColor and for a system colour without a role.
QColor ResolveColor(TVexaColor Color, const QPalette& Palette, const QColor& Default = QColor());

// The colours of text on paper (the editor, its gutter, the option pages'
// previews): white paper, black text and light faces whatever the desktop's
// palette, for the highlighting defaults are made for a light paper. The
// selection keeps the desktop's highlight and highlighted text, a pair.
QPalette PaperPalette(const QPalette& Desktop);

// A surface is dark when its lightness is below 128.
bool IsDarkSurface(const QColor& Surface);

// A black-line picture as it is drawn on Surface: on a dark surface its
// near-black pixels (lightness and saturation below 64) take the colour Text
// with their alpha kept, the coloured parts stay; on a light surface the
// picture is returned as it is.
QImage StrokesOnSurface(const QImage& Picture, const QColor& Surface, const QColor& Text);

}  // namespace vexa::ide
