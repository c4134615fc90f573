// The fonts: the window font the page carries, and the line heights and text widths measured in them.
// The window font "MS Sans Serif" has a stand-in whose "0" is 13 pixels high at 11 pixels, as
// the window's layout expects; the program starts once the browser has it.
const windowFamily = 'ZvWindowFont';
function loadFont(bytes) {
  const face = new FontFace(windowFamily, bytes);
  document.fonts.add(face);
  return face.load().catch((error) => {
    console.error('zorvanka: the built-in window font could not be loaded: ' + error);
  });
}
// The height of a line of text in a font `pixels` high, as a desktop's font engine gives it:
// the ascent and the descent each rounded up to whole pixels.
function fontHeight(fontName, pixels, style) {
  pixels = Math.abs(pixels);
  if (fontName === 'MS Sans Serif') {
    const {unitsPerEm, ascender, descender} = WindowFontMetrics;
    return Math.ceil(ascender * pixels / unitsPerEm - 1e-9) + Math.ceil(-descender * pixels / unitsPerEm - 1e-9);
  }
  measurer.font = cssFont(fontName, pixels, style);
  const m = measurer.measureText('0');
  return Math.ceil(m.fontBoundingBoxAscent) + Math.ceil(m.fontBoundingBoxDescent);
}
// `style`: FontStyle bits.
function cssFont(fontName, height, style) {
  const family = fontName === 'MS Sans Serif' ? windowFamily : JSON.stringify(fontName) + ', ' + windowFamily;
  return (style & FontStyle.Italic ? 'italic ' : '') + (style & FontStyle.Bold ? 'bold ' : '') + Math.abs(height) + 'px ' + family;
}
const measurer = document.createElement('canvas').getContext('2d');
function textWidth(font, text) {
  measurer.font = font;
  return Math.ceil(measurer.measureText(text).width);
}
const messageFont = '12px ' + windowFamily;
const messageLine = () => fontHeight('MS Sans Serif', 12, 0);
