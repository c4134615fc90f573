// Prints, as JSON, the texts of the scripts named on its command line without their comments (a
// block comment becomes a space, so no two tokens meet) and without the lines left empty: the
// page carries the program's own scripts so, their sources keep the comments. Found by acorn's
// parser (Debian's node-acorn), so that nothing inside a string, template or regular expression
// is taken for a comment.
'use strict';
const fs = require('node:fs');
const acorn = require('acorn');

const texts = process.argv.slice(2).map((file) => {
  const text = fs.readFileSync(file, 'utf8');
  const comments = [];
  acorn.parse(text, {ecmaVersion: 'latest', sourceType: 'script', allowReturnOutsideFunction: true,
    onComment: (block, _, start, end) => comments.push([start, end, block])});
  let out = '', at = 0;
  for (const [start, end, block] of comments) {
    out += text.slice(at, start) + (block ? ' ' : '');
    at = end;
  }
  out += text.slice(at);
  return out.split('\n').map((line) => line.trimEnd()).filter((line) => line !== '').join('\n') + '\n';
});
process.stdout.write(JSON.stringify(texts));
