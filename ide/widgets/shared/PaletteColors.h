#pragma once

#include "model/settings/VexaColor.h"

#include <QColor>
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

}  // namespace vexa::ide
