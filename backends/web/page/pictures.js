// Pictures the program carries whose bytes the page fetches (the site): the module holds each
// one's place, zeroed, and ZV_PICTURES says where ({at, size, file}). The program asks for the
// one it paints first; the others are fetched once that board is on the screen.

const awaited = new Map(ZV_PICTURES.map((p) => [p.at, {...p, state: 'absent'}]));
let memory = null;  // the module's memory as bytes, as it is at the call (it may grow)
const restAfter = 500;  // ms after the first board

// Fetches the picture (once), hands its bytes to the module and has every canvas painted again.
function fetchPicture(picture, priority) {
  if (picture.state !== 'absent') return;
  picture.state = 'coming';
  fetch(picture.file, {priority})
    .then((response) => {
      if (!response.ok) throw new Error(picture.file + ': ' + response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    })
    .then((bytes) => {
      if (bytes.byteLength !== picture.size) throw new Error(picture.file + ' is not the picture this page was made with');
      memory().set(new Uint8Array(bytes), picture.at);
      picture.state = 'here';
      repaintCanvases();
      // The rest once the board with this one is painted and a moment has passed (not competing
      // with anything the first board still fetches or paints).
      requestAnimationFrame(() => setTimeout(fetchTheRest, restAfter));
    })
    .catch((error) => failed(String(error)));
}
function fetchTheRest() {
  for (const picture of awaited.values()) fetchPicture(picture, 'low');
}

// Whether the `size` bytes at `at` are there: those the page carries always are; a fetched one once
// it has come (asked before, the page fetches it). `bytes()`: the module's memory, as it is then.
function pictureArrived(at, size, bytes) {
  memory = bytes;
  const picture = awaited.get(at);
  if (!picture || picture.state === 'here') return true;
  if (picture.size !== size) throw new Error('the program asks for a picture this page does not know');
  fetchPicture(picture, 'high');
  return false;
}
