/* The floor of a board drawn by WebAssembly, for make bench: a program whose main draws fifteen
   numbered squares on a canvas and does nothing else, built by Debian's emscripten as its own
   page, module and runtime (bench/floor-web.sh). Whatever a game does before its board comes on
   top of this. */
#include <emscripten.h>

EM_JS(void, draw_board, (int side), {
  const canvas = document.getElementById('puzzlecanvas');
  canvas.width = canvas.height = 4 * side;
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#204060';
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  ctx.font = '33px sans-serif';
  ctx.textBaseline = 'middle';
  // Fifteen squares and the gap (in the third row, which the canvas' middle row crosses, as the
  // bench looks for a board: several colours along that row).
  for (let cell = 0, number = 1; cell < 16; ++cell) {
    const x = (cell % 4) * side, y = Math.floor(cell / 4) * side;
    ctx.fillStyle = cell === 10 ? '#000000' : '#efefef';
    ctx.fillRect(x + 1, y, side - 2, side - 1);
    if (cell === 10) continue;
    ctx.fillStyle = '#000000';
    ctx.fillText(String(number++), x + side / 3, y + side / 2);
  }
});

int main(void) {
  draw_board(104);
  return 0;
}
