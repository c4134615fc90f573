/* The lowest floor of a board drawn by WebAssembly, for make bench: the same board as
   floor-web.c's, from a module with no runtime at all, which its page's own few lines of script
   compile and instantiate as it arrives (bench/floor-web.sh). Its two imports are the page's. */
#define IMPORT(name) __attribute__((import_module("board"), import_name(name)))

IMPORT("fill") void fill(int x, int y, int width, int height, int rgb);
IMPORT("number") void number(int n, int x, int y);

/* Fifteen squares and the gap (in the third row, which the canvas' middle row crosses, as the
   bench looks for a board: several colours along that row), each `side` pixels. */
__attribute__((export_name("draw"))) void draw(int side) {
  fill(0, 0, 4 * side, 4 * side, 0x204060);
  for (int cell = 0, n = 1; cell < 16; ++cell) {
    const int x = (cell % 4) * side, y = cell / 4 * side;
    fill(x + 1, y, side - 2, side - 1, cell == 10 ? 0x000000 : 0xefefef);
    if (cell != 10) number(n++, x + side / 3, y + side / 2);
  }
}
