#pragma once
// The forms name the Korean system fonts of the desktop they were drawn on
// (굴림, 굴림체, 바탕, 돋움, 궁서). installFontSubstitutions() maps them to
// the Nanum fonts: the proportional Gothic for 굴림 and 돋움, the
// fixed-pitch coding Gothic for 굴림체, Myeongjo for 바탕 and 궁서. The
// romanised names (Gulim, GulimChe, Batang, Dotum, Gungsuh) map alike.
// Call it once per process, before the first form is created.

void installFontSubstitutions();
