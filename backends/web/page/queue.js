// The queue of what the page's elements report, which the program's message loop reads.
// An event is {what: a PageEvent, id: the element (0: the dialog), and its kind's fields}
// (page_codes.def); the loop takes them one at a time, in order, as PageEventFields' numbers.
const queue = [];
let waiting = null;
function post(what, id, fields) {
  const values = PageEventFields.map((field) => ({what, id, ...fields})[field] | 0);
  if (waiting) {
    const resolve = waiting;
    waiting = null;
    resolve(values);
  } else {
    queue.push(values);
  }
}
function next() {
  return queue.length ? Promise.resolve(queue.shift()) : new Promise((resolve) => { waiting = resolve; });
}
// The next report if one is queued, else null: taken at once, without the wait.
function take() {
  return queue.length ? queue.shift() : null;
}
