#pragma once

// The glyphs of the editor's gutter: bookmarks 0..9, then line markers 1..8
// (glyph = marker + 9), each 11 x 14 pixels on a transparent ground.

#include <QImage>

namespace vexa::ide {

constexpr int kGlyphWidth = 11;
constexpr int kGlyphHeight = 14;
constexpr int kBookmarkGlyphs = 10;
constexpr int kGutterGlyphs = 18;

// Glyph 0..17; numbers outside are clamped.
const QImage& GutterGlyph(int Index);

}  // namespace vexa::ide
