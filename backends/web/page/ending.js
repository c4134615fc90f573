// The program's end: the notice that says how it ended, with a button that starts it again.
let ended = false;
// Firefox, showing a page again from its back/forward cache, forgets the page's icon and asks for
// /favicon.ico, which the page's policy refuses (an error in the console): there Back and Forward
// start the program anew, for a page that listens for unload is not cached. Only Firefox (whose
// windows have mozInnerScreenX) gets the listener: elsewhere unload listeners are deprecated, and
// the cache keeps the game as the player left it.
if ('mozInnerScreenX' in window) window.addEventListener('unload', () => {});
function say(html, className) {
  removeStandIn();
  notice.className = className;
  notice.replaceChildren(...html);
  notice.hidden = false;
}
function restartButton() {
  const again = document.createElement('button');
  again.type = 'button';
  again.className = 'zv-button zv-again';
  again.textContent = 'Start again';
  again.addEventListener('click', () => location.reload());
  return again;
}
function programEnded(code) {
  if (ended) return;
  ended = true;
  closeDialog();
  desk.replaceChildren();
  const text = document.createElement('p');
  text.textContent = code === 0 ? 'Zorvanka has ended.' : 'Zorvanka has ended with exit code ' + code + '.';
  notice.dataset.exitCode = code;
  say([text, restartButton()], 'zv-ended');
  notice.querySelector('button').focus();
}
function failed(what) {
  if (ended) return;
  ended = true;
  closeDialog();
  const text = document.createElement('p');
  text.textContent = typeof WebAssembly !== 'object'
    ? 'Zorvanka cannot run in this browser: it has no WebAssembly, or WebAssembly is turned off.'
    : 'Zorvanka stopped: ' + what;
  say([text, restartButton()], 'zv-failed');
}
