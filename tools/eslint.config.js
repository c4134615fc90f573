// ESLint's rules for the project's JavaScript, run from the source folder (the web build's test
// web_lint): the page's files, its start and its emscripten library, and the tests' scripts.
//
// The page's files (platform/web/page/, but start.js) are the body of one function once
// make_page.py has joined them, so each is read with the names the others declare: a name no file
// declares, one declared twice, and one no file uses are errors, as in one file.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const js = require('@eslint/js');
const globals = require('globals');
const espree = require('espree');
const eslintScope = require('eslint-scope');

const ecmaVersion = 2022;
const pageFolder = 'platform/web/page';
const pageStart = pageFolder + '/start.js';
// What make_page.py writes before the page's files, from page_codes.def.
const pageCodes = ['PageEvent', 'PageEventFields', 'PageKey', 'PageKeyOfDom', 'PageModifier', 'FontStyle'];
// What emscripten's runtime gives the library's functions and the start.
const runtime = ['HEAP32', 'HEAPU8', 'UTF8ToString', 'Asyncify', 'addRunDependency', 'removeRunDependency'];

const readonly = (names) => Object.fromEntries(names.map((name) => [name, 'readonly']));
const asPattern = (names) => (names.length ? '^(' + names.join('|') + ')$' : '^$');

// Each page file's top-level names, and the names it uses that it does not declare itself.
function pageFiles() {
  const folder = path.join(__dirname, '..', pageFolder);
  return fs.readdirSync(folder).filter((name) => name.endsWith('.js') && name !== path.basename(pageStart)).sort()
    .map((name) => {
      const text = fs.readFileSync(path.join(folder, name), 'utf8');
      const program = espree.parse(text, {ecmaVersion, sourceType: 'script', range: true, ecmaFeatures: {globalReturn: true}});
      const scopes = eslintScope.analyze(program, {ecmaVersion, sourceType: 'script', nodejsScope: true});
      const body = scopes.globalScope.childScopes[0];
      return {
        file: pageFolder + '/' + name,
        declared: body.variables.map((v) => v.name).filter((v) => v !== 'arguments'),
        used: new Set(scopes.globalScope.through.map((reference) => reference.identifier.name)),
      };
    });
}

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
  {files: ['platform/web/**/*.js'], languageOptions: browser},
  ...page.map(({file, declared}) => {
    const others = page.filter((p) => p.file !== file);
    const usedElsewhere = declared.filter((name) => others.some((p) => p.used.has(name)));
    return {
      files: [file],
      languageOptions: {
        parserOptions: {ecmaFeatures: {globalReturn: true}},
        globals: {...readonly(pageCodes), ...readonly(others.flatMap((p) => p.declared))},
      },
      rules: {'no-unused-vars': ['error', {varsIgnorePattern: asPattern(usedElsewhere)}]},
    };
  }),
  {
    files: [pageStart],
    languageOptions: {globals: readonly(['Zv', 'ZV_WASM', 'ZV_FONT', ...runtime])},
    // The runtime that follows reads Module as a var of the script (and declares it again).
    rules: {'no-var': 'off', 'no-implicit-globals': 'off'},
  },
  {
    files: ['platform/web/library.js'],
    languageOptions: {globals: readonly(['mergeInto', 'LibraryManager', 'Zv', ...runtime])},
  },
  {files: ['tests/**/*.mjs'], languageOptions: {sourceType: 'module', globals: {...globals.node}}},
  {files: ['tools/eslint.config.js'], languageOptions: {sourceType: 'commonjs', globals: {...globals.node}}},
];
