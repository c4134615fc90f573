// ESLint's rules for the project's JavaScript, run from the source folder (the web build's test
// web_lint): the page's files, its start and its emscripten library, and the tests' scripts.
//
// The page's files (backends/web/page/, but start.js) are the body of one function once
// make_page.py has joined them, so each is read with the names the others declare: a name no file
// declares, one declared twice, and one no file uses are errors, as in one file. Two rules of
// its own hold the page's interface both ways: library.js and start.js use only members of Zv
// that page/interface.js returns, and it returns none that they do not use.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const js = require('@eslint/js');
const globals = require('globals');
const espree = require('espree');
const eslintScope = require('eslint-scope');

const ecmaVersion = 2022;
const pageFolder = 'backends/web/page';
const pageStart = pageFolder + '/start.js';
// What make_page.py writes before the page's files, from page_codes.def, the pictures the page
// fetches and the picture that checks the browser's decoder (before the page's function), and
// what gives the page its own decoder (sources/*.js).
const pageCodes = ['PageEvent', 'PageEventFields', 'PageKey', 'PageKeyOfDom', 'PageModifier', 'FontStyle', 'WindowFontMetrics',
  'ZV_PICTURES', 'ZV_PROBE', 'zvDecoderModule'];
// What the script after the markup's frame (frame.js) declares for the page's files.
const frame = 'backends/web/frame.js';
const frameNames = ['zvTouchScreen', 'zvFitWindow', 'zvFrame'];
// What emscripten's runtime gives the library's functions and the start.
const runtime = ['HEAP32', 'HEAPU8', 'HEAPU32', 'UTF8ToString', 'Asyncify', 'addRunDependency', 'removeRunDependency'];
const library = 'backends/web/library.js';

const parse = (file) => espree.parse(fs.readFileSync(path.join(__dirname, '..', file), 'utf8'),
  {ecmaVersion, sourceType: 'script', range: true, ecmaFeatures: {globalReturn: true}});
const readonly = (names) => Object.fromEntries(names.map((name) => [name, 'readonly']));
const asPattern = (names) => (names.length ? '^(' + names.join('|') + ')$' : '^$');

// Each page file's top-level names, and the names it uses that it does not declare itself.
function pageFiles() {
  const folder = path.join(__dirname, '..', pageFolder);
  return fs.readdirSync(folder).filter((name) => name.endsWith('.js') && name !== path.basename(pageStart)).sort()
    .map((name) => {
      const program = parse(pageFolder + '/' + name);
      const scopes = eslintScope.analyze(program, {ecmaVersion, sourceType: 'script', nodejsScope: true});
      const body = scopes.globalScope.childScopes[0];
      return {
        file: pageFolder + '/' + name,
        declared: body.variables.map((v) => v.name).filter((v) => v !== 'arguments'),
        used: new Set(scopes.globalScope.through.map((reference) => reference.identifier.name)),
      };
    });
}

// Every node of `file`'s syntax tree for which `test` holds.
function nodesOf(file, test) {
  const found = [];
  JSON.stringify(parse(file), (key, value) => {
    if (value && typeof value.type === 'string' && test(value)) found.push(value);
    return value;
  });
  return found;
}

// The library's own helpers, its keys that start with "$": emscripten makes them functions of the
// runtime without the "$".
const libraryHelpers = () => nodesOf(library, (n) => n.type === 'Property' && n.key.type === 'Identifier' &&
  n.key.name.startsWith('$')).map((n) => n.key.name.slice(1));
// The members of Zv, the object page/interface.js returns.
const zvMembers = () => new Set(nodesOf(pageFolder + '/interface.js', (n) => n.type === 'ReturnStatement')[0]
  .argument.properties.map((property) => property.key.name));
// The members of Zv that library.js and the start use.
const zvUses = () => new Set([library, pageStart].flatMap((file) => nodesOf(file,
  (n) => n.type === 'MemberExpression' && n.object.name === 'Zv').map((n) => n.property.name)));

// A rule that reports the nodes `selector` picks whose name (`nameOf`) is not in the set `known()`.
function knownNames(description, selector, nameOf, known, message) {
  return {
    meta: {type: 'problem', docs: {description}, schema: []},
    create(context) {
      const names = known();
      return {
        [selector](node) {
          if (!names.has(nameOf(node))) context.report({node, message, data: {name: nameOf(node)}});
        },
      };
    },
  };
}
const zvRule = knownNames('Zv has the member used', 'MemberExpression[object.name="Zv"]',
  (node) => (node.computed ? '' : node.property.name), zvMembers, 'Zv has no member "{{name}}" (page/interface.js)');
const zvMemberRule = knownNames('a member of Zv is used', 'ReturnStatement > ObjectExpression > Property',
  (node) => node.key.name, zvUses, 'Zv\'s member "{{name}}" is used neither by library.js nor by start.js');

const rules = {
  'no-shadow': ['error', {builtinGlobals: true}],
  'no-var': 'error',
  'prefer-const': 'error',
  'eqeqeq': ['error', 'always'],
  'no-implicit-globals': 'error',
};
const browser = {sourceType: 'script', globals: {...globals.browser}};

const page = pageFiles();
module.exports = [
  js.configs.recommended,
  {files: ['**/*.js'], languageOptions: {ecmaVersion}, rules},
  {files: ['backends/web/**/*.js'], languageOptions: browser},
  ...page.map(({file, declared}) => {
    const others = page.filter((p) => p.file !== file);
    const usedElsewhere = declared.filter((name) => others.some((p) => p.used.has(name)));
    return {
      files: [file],
      languageOptions: {
        parserOptions: {ecmaFeatures: {globalReturn: true}},
        globals: {...readonly(pageCodes), ...readonly(frameNames), ...readonly(others.flatMap((p) => p.declared))},
      },
      rules: {'no-unused-vars': ['error', {varsIgnorePattern: asPattern(usedElsewhere)}]},
    };
  }),
  {plugins: {zorvanka: {rules: {zv: zvRule, 'zv-member': zvMemberRule}}}},
  {files: [pageStart, library], rules: {'zorvanka/zv': 'error'}},
  {files: [pageFolder + '/interface.js'], rules: {'zorvanka/zv-member': 'error'}},
  {
    files: [pageStart],
    languageOptions: {globals: readonly(['Zv', 'zvModule', 'zvFont', ...runtime])},
    // The runtime that follows reads Module as a var of the script (and declares it again).
    rules: {'no-var': 'off', 'no-implicit-globals': 'off'},
  },
  // What gives the start the module and the font (the one page's, the site's): in the script before it.
  {
    files: ['backends/web/sources/*.js'],
    languageOptions: {globals: readonly(['ZV_WASM', 'ZV_FONT', 'ZV_DECODER', 'ZV_PICTURES'])},
    rules: {'no-implicit-globals': 'off', 'no-unused-vars': ['error', {varsIgnorePattern: '^zv(Module|Font|DecoderModule)$'}]},
  },
  // The fit of the markup's frame, whose names the page's files use.
  {
    files: [frame],
    rules: {'no-implicit-globals': 'off', 'no-unused-vars': ['error', {varsIgnorePattern: asPattern(frameNames)}]},
  },
  // The site's service worker, after the SITE its build declares.
  {
    files: ['backends/web/site/sw.js'],
    languageOptions: {globals: {...globals.serviceworker, ...readonly(['SITE'])}},
    rules: {'no-implicit-globals': 'off'},
  },
  {
    files: [library],
    languageOptions: {globals: readonly(['mergeInto', 'LibraryManager', 'Zv', ...runtime, ...libraryHelpers()])},
  },
  {files: ['tests/**/*.mjs'], languageOptions: {sourceType: 'module', globals: {...globals.node}}},
  {files: ['tools/eslint.config.js', 'backends/web/uncommented.js'],
    languageOptions: {sourceType: 'commonjs', globals: {...globals.node}}},
];
