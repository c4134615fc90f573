// The program's end: the notice that says how it ended, with a button that starts it again.
let ended = false;
// Back and Forward start the program anew rather than show it from the back/forward cache:
// Firefox, showing a page from its cache, forgets the page's icon and asks for /favicon.ico,
// which the page's policy refuses (an error in the console). A page that listens for unload is
// not cached.
window.addEventListener('unload', () => {});
function say(html, className) {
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
